#include "PC/offline/squareimage.h"

#include <cstddef>

#include "PC/graphics/device/grdevice.h"
#include "System/servicetrace.h"

void ResizeSquareImage(std::int16_t* destination, const std::int16_t* source, int newSize,
                       int oldSize) {
    if (newSize < 1 || oldSize < 1) return;
    for (int row = 0; row < newSize; ++row) {
        const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(row * oldSize / newSize) * oldSize;
        std::int16_t* out = destination + static_cast<std::ptrdiff_t>(row) * newSize;
        for (int column = 0; column < newSize; ++column)
            out[column] = source[from + column * oldSize / newSize];
    }
}

void ResizeRotateImage(std::int16_t* destination, const std::int16_t* source, int dstWidth,
                       int dstHeight, int srcWidth, int srcHeight, int angle, int flags) {
    (void)flags;
    if (angle != 0)
        ServiceNoteOnce("ResizeRotateImage",
                        "ResizeRotateImage: rotation is not built yet; resampled unrotated\n");
    if (dstWidth < 1 || dstHeight < 1 || srcWidth < 1 || srcHeight < 1) return;
    for (int row = 0; row < dstHeight; ++row) {
        const std::ptrdiff_t from =
            static_cast<std::ptrdiff_t>(std::int64_t{row} * srcHeight / dstHeight) * srcWidth;
        std::int16_t* out = destination + static_cast<std::ptrdiff_t>(row) * dstWidth;
        for (int column = 0; column < dstWidth; ++column)
            out[column] = source[from + std::int64_t{column} * srcWidth / dstWidth];
    }
}

void GrPlot::drawScaleBar(const std::int16_t* image, int size, int x, int y, int scaleBar) {
    if (scaleBar)
        ServiceNoteOnce("GrPlot::drawScaleBar",
                        "GrPlot::drawScaleBar: the value scale bar is not built yet\n");
    if (!grDevice || !image || size < 1) return;
    // Full range over the table: a sample times 240 / 65536 around the middle colour.
    constexpr std::int32_t kTableGain = 240;
    grDevice->SetMode(1);
    // The device writes the block from its top row down.
    grDevice->SamplesToSquare(x, y + size - 1, image, size, kTableGain);
    grDevice->SetMode(0);
}
