// Pixel work on the image window's 8-bit frame buffer: addressing, the pixel rule that combines
// a colour with the pixel under it by layer and raster operation, lines and spans, span and line
// copies, 16-pixel glyph rows, and turning rows of 16-bit samples into colour indices.
//
// The routines read the drawing state from the one RasterState record, which the drawing device
// keeps in step with its own setters. They never report errors: whatever lies outside the
// rules (a start outside the buffer, an unknown layer) is simply not drawn.
//
// Coordinates: x to the right from the left edge, y upward from the bottom row. The buffer holds
// rows of `width` bytes, the top row first, so pixel (x, y) is at
// frameBuffer + (height - 1 - y) * width + x and one row up is `width` bytes toward the start.
#pragma once
#include <cstdint>

struct RasterState {
    std::uint8_t* frameBuffer = nullptr;
    std::uint32_t width = 1024;
    std::uint32_t height = 768;
    std::int32_t depth = 8;
    std::int32_t mode = 0;        // 0 overlay, 1 underlay, 2 direct
    std::int32_t operation = 0;   // 0 replace, 1 or, 2 and, 3 exclusive or
    std::int32_t colour = 0;      // low byte used
    std::int32_t background = 0;  // low byte used
};
extern RasterState rasterState;

// Drawing layers and raster operations.
enum RasterMode : std::int32_t { rmOverlay = 0, rmUnderlay = 1, rmDirect = 2 };
enum RasterOperation : std::int32_t { roReplace = 0, roOr = 1, roAnd = 2, roXor = 3 };

// The graphics background of the overlay layer; 241..244 are the graphic colours proper.
constexpr std::uint8_t kGraphicsBackground = 240;

// The new pixel when colour c is drawn over pixel p in that layer with that operation (p
// unchanged for any other pair).
std::uint8_t PixelRule(std::int32_t mode, std::int32_t operation, std::uint8_t p, std::uint8_t c);

// The address of (x, y), both clamped into the buffer.
std::uint8_t* PixelAddress(std::int32_t x, std::int32_t y);
// True when (x, y) lies in the buffer.
bool PixelInside(std::int32_t x, std::int32_t y);

void PutPixel(std::int32_t x, std::int32_t y);
// A line between two inside points (nothing when either lies outside); vertical and horizontal
// lines go to the spans. Without `last` the end point is left out.
void RasterLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool last);
// A horizontal span: the left end and the row must be inside; the right end is cut at the edge.
void RasterHSpan(std::int32_t x1, std::int32_t y, std::int32_t x2, bool last);
// A vertical span: both ends must be inside.
void RasterVSpan(std::int32_t x, std::int32_t y1, std::int32_t y2, bool last);

// Source bytes combined with the span's pixels by the pixel rule (the byte in place of the
// colour); the start must be inside and the span is cut at the right edge.
void WriteSpan(const std::uint8_t* source, std::int32_t x, std::int32_t y, std::int32_t n);
void ReadSpan(std::uint8_t* destination, std::int32_t x, std::int32_t y, std::int32_t n);
// The colour combined with count bytes from the address by the pixel rule.
void FillPixels(std::uint8_t* address, std::int32_t colour, std::int32_t count);
// The pixels RasterLine would draw, in its order, copied to / from consecutive buffer bytes
// (writing stores the bytes as they are). Both answer the number of pixels copied.
std::int32_t ReadLinePixels(std::uint8_t* buffer, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                            std::int32_t y2, bool last);
std::int32_t WriteLinePixels(const std::uint8_t* buffer, std::int32_t x1, std::int32_t y1,
                             std::int32_t x2, std::int32_t y2, bool last);

// A glyph is 16 rows of 16 bits. Angle 0 copies, 90 turns it; any other angle writes nothing.
void RotateGlyph16(std::uint16_t* destination, const std::uint16_t* source, std::int32_t angle);
// Draws cellHeight rows of cellWidth (at most 16) bits, bit 0 leftmost, set bits in the colour
// and clear ones in the background; the first row at y and each further row higher.
void DrawGlyphBits(std::int32_t x, std::int32_t y, std::int32_t cellWidth, std::int32_t cellHeight,
                   const std::uint16_t* rows, std::int32_t scale);

// n samples into colour indices 0..239 with a linear baseline removed: a sample on the baseline
// gives 120; gain has 16 fraction bits.
void LineToColorIndex(std::uint8_t* destination, const std::int16_t* samples, std::int32_t n,
                      std::int32_t offset, std::int32_t slope, std::int32_t gain);
// An n x n block of samples at the destination address, each further row one pixel higher.
void BlockToColorIndex(std::uint8_t* destination, const std::int16_t* samples, std::int32_t n,
                       std::int32_t gain);
// Histogram equalisation of an n x n block into colour indices. bins is a power of two; the
// histogram holds bins zeroed counters and is used up.
void EqualizedBlockToDisplay(const std::int16_t* samples, std::int32_t n, std::int32_t* histogram,
                             std::int32_t bins, std::uint8_t* destination);

// One line of the shaded 3-D surface view, drawn with a floating horizon. Positions are in half
// pixels: the line's baseline runs from column b0 / 2 to b1 / 2 while its base row moves from
// a0 to a1. Each sample's colour comes from shading (the surface normal against the light) or
// from the given colour bytes; a column is drawn only where the surface rises above what was
// drawn there before, and a rise of more than one pixel is filled with colours running from the
// column's last colour to the new one.
struct SurfaceLine {
    std::int16_t a0 = 0, a1 = 0;             // base row, start and end
    std::int16_t b0 = 0, b1 = 0;             // column, start and end
    std::int32_t n = 0;                      // samples (512 and 256 step the position finer)
    const std::int16_t* samples = nullptr;   // this line
    const std::int16_t* previous = nullptr;  // the line before (shading)
    const std::uint8_t* colours = nullptr;   // given colours (without shading)
    // Per column of the window: last colour (240 and above: never drawn), horizons.
    std::uint8_t* lastColour = nullptr;
    std::int16_t* lowHorizon = nullptr;
    std::int16_t* highHorizon = nullptr;
    std::int32_t columns = 0;
    std::int32_t angle = 30;  // degrees: 30 and 60 give the height its slant
    bool shade = true;
    std::int32_t lightX = 0, lightY = 0, lightZ = 0;
    // round(sqrt(i) x 1024) for i = 0..1023 (SqrtTable1024); shading draws nothing without it.
    const std::uint16_t* sqrtTable = nullptr;
};
void DrawSurfaceLine(const SurfaceLine& line);

// The Bresenham path from (x1, y1) to (x2, y2) shared by the line routines and the drawing
// device: x major on ties, the error starting at 2e - d, d + 1 points (d without the last).
template <class Visit>
std::int32_t WalkBresenham(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                           bool last, Visit visit) {
    std::int32_t dx = x2 - x1, dy = y2 - y1;
    const std::int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const bool xMajor = dx >= dy;
    const std::int32_t d = xMajor ? dx : dy, e = xMajor ? dy : dx;
    const std::int32_t count = d + (last ? 1 : 0);
    std::int32_t error = 2 * e - d;
    std::int32_t x = x1, y = y1;
    for (std::int32_t i = 0; i < count; ++i) {
        visit(x, y);
        if (error < 0) {
            error += 2 * e;
        } else {
            error += 2 * (e - d);
            if (xMajor)
                y += sy;
            else
                x += sx;
        }
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
    return count;
}
