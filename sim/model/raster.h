// Where the controller's scan puts the tip: the raster as the scan set-up and the geometry
// registers make it. The X output is offset + size x (fast share x u + slow share x v), where
// u runs over the data part of a trace (-1/2 .. 1/2), v over the frame (-1/2 .. 1/2), the size
// scales the whole 24-bit output span and the offset moves it by up to half of it; Y likewise.
// The shares carry the rotation (a rotated scan has fast and slow parts on both axes) and the
// rounding (the turnaround takes what the fast share leaves of the output).
//
// The slow axis moves on while a line is traced and retraced, so trace and retrace of one
// raster line lie a half band apart; in a bidirectional scan (the lines halved) each of them
// is an image row of its own. Interleave lines retrace the path of their main line.
#pragma once
#include <cstdint>

namespace sim::model {

struct RasterSetup {
    int points = 0;  // A: samples per half-line
    int lines = 0;   // B: raster lines per frame, as loaded (interleave doubles them)
    // Shares of the X and Y output (the set-up's amplitude words / 2^23).
    double xFast = 0, xSlow = 0, yFast = 0, ySlow = 0;
    bool yDisable = false;    // the slow axis stays at the frame's centre
    bool interleave = false;  // raster lines alternate main and interleave
    // Geometry registers: sizes as fractions of the full output span, offsets of its half.
    double xSize = 0, ySize = 0, xOffset = 0, yOffset = 0;
};

// Where a half-line went: its first and last sample in acquisition order, µm.
struct LinePlace {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Output drives (24-bit steps) of sample `i` of frame line `frameLine` in direction `direction`
// (0 trace, 1 retrace); frame lines 0 .. 2B-1 run up the frame and down again.
struct RasterDrive {
    double x = 0, y = 0;
};
RasterDrive RasterPoint(const RasterSetup& setup, int frameLine, int direction, int i);

// The slow position v of a half-line (-1/2 .. 1/2).
double RasterSlow(const RasterSetup& setup, int frameLine, int direction);

}  // namespace sim::model
