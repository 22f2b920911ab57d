// The offline image renderer and the colour and frame set-up the offline screens draw with.
//
// DrawOfflineImage turns a 16-bit image into a width x height picture at a port's origin: the
// image is resampled (nearest sample) to the picture's size, turned by a quarter-turn rotation,
// and its heights are mapped onto the table colours 0 to 239 (colour 120 + sample x gain / 65536,
// gain = magnification x 240 / 65536). Row 0 goes to the origin's row, each further row one
// pixel higher. Shaded relief ("Illuminate") and equal-area colours are not rendered yet: those
// plot types are drawn in height colours (said once in the debug log).
#pragma once
#include <cstdint>

#include "PC/graphics/device/surfaceview.h"

class GrPort;

// Plot types as the renderer takes them: "TV Plot Type" index minus 1.
enum OfflinePlotType : std::int32_t { kPlotEqualArea = -1, kPlotIlluminate = 0, kPlotHeight = 1 };

// The picture's source: columns x rows samples, row 0 first. The renderer never reads outside.
struct OfflineRenderSource {
    const std::int16_t* data = nullptr;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

// Draws the picture (held to the drawing device); 0 drawn, 1 nothing drawn (no device, no
// samples, or an empty picture).
int DrawOfflineImage(const GrPort& port, const OfflineRenderSource& source, std::int32_t width,
                     std::int32_t height, std::int32_t rotation, std::int32_t magnification,
                     std::int32_t illumination, std::int32_t plotType);
// The redraw entry (after a display setting changed): the same picture again.
int RedrawOfflineImage(const GrPort& port, const OfflineRenderSource& source, std::int32_t width,
                       std::int32_t height, std::int32_t rotation, std::int32_t magnification,
                       std::int32_t illumination, std::int32_t plotType);

// The work image of the renderer: the source resampled to width x height and turned by rotation
// degrees counter-clockwise (0, 90, 180 or 270; others are taken as 0). Exposed for tests.
void ResampleRotated(const OfflineRenderSource& source, std::int16_t* destination,
                     std::int32_t width, std::int32_t height, std::int32_t rotation);

// Selects the offline list's colour table with its contrast and offset for the display.
void ApplyOfflineColors();

// The frame of a plot as PlotValues lays it out for DrawPlotFrame: the six corner points of the
// frame of a plotWidth-pixel view at the port. Pitch 0 is the flat frame round the top view (the
// data are not read then); pitch 30 or 60 the oblique views' frame, whose far corners are read
// from the samplesPerLine x samplesPerLine data.
FrameCorners PlotValues(const std::int16_t* data, std::int32_t samplesPerLine,
                        std::int32_t plotWidth, std::int32_t rotation, std::int32_t magnification,
                        std::int32_t pitch, const GrPort& port);
