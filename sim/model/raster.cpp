#include "sim/model/raster.h"

#include <algorithm>

namespace sim::model {

namespace {
constexpr double kSpan = 16777216.0;  // the 24-bit output span in steps
}  // namespace

double RasterSlow(const RasterSetup& s, int frameLine, int direction) {
    if (s.yDisable) return 0;
    const int lines = std::max(s.lines, 1);
    const int f = ((frameLine % (2 * lines)) + 2 * lines) % (2 * lines);
    const bool up = f < lines;
    const int raster = up ? f : 2 * lines - 1 - f;
    const int bands = s.interleave ? std::max(lines / 2, 1) : lines;
    const int band = std::min(s.interleave ? raster / 2 : raster, bands - 1);
    // The trace takes the first half of its band on the way up, the second on the way down.
    const double within = (direction + 0.5) / 2;
    return (band + (up ? within : 1 - within)) / bands - 0.5;
}

RasterDrive RasterPoint(const RasterSetup& s, int frameLine, int direction, int i) {
    const int points = std::max(s.points, 1);
    const double along = (i + 0.5) / points - 0.5;
    const double u = direction ? -along : along;
    const double v = RasterSlow(s, frameLine, direction);
    return {s.xOffset * kSpan / 2 + s.xSize * kSpan * (s.xFast * u + s.xSlow * v),
            s.yOffset * kSpan / 2 + s.ySize * kSpan * (s.yFast * u + s.ySlow * v)};
}

}  // namespace sim::model
