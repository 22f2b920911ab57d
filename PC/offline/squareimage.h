// Square 16-bit images of the off-line views: resampling to another size and drawing into the
// picture in the 240 table colours.
#pragma once
#include <cstdint>

// Resamples the oldSize x oldSize image into the newSize x newSize destination (nearest sample;
// rows first). Nothing for a size below 1.
void ResizeSquareImage(std::int16_t* destination, const std::int16_t* source, int newSize,
                       int oldSize);

// Resamples the srcWidth x srcHeight image into the dstWidth x dstHeight destination (nearest
// sample; rows first). Rotation is not built yet: a non-zero angle is said once in the debug log
// and the image is resampled unrotated. Nothing for a size below 1.
void ResizeRotateImage(std::int16_t* destination, const std::int16_t* source, int dstWidth,
                       int dstHeight, int srcWidth, int srcHeight, int angle, int flags);

class GrPlot {
public:
    // Draws the size x size image with its lower-left corner at screen point (x, y), the full
    // 16-bit range spread over the table colours 0 to 239. The value scale bar (flag set) is not
    // built yet: only the image is drawn then.
    static void drawScaleBar(const std::int16_t* image, int size, int x, int y, int scaleBar);
};
