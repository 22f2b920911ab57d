#include "PC/offline/offlinerender.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/grpointer.h"
#include "PC/offline/offlinedisplay.h"
#include "System/servicetrace.h"

namespace {

// The height-colour gain of a magnification: trunc(magnification x 240 / 65536).
std::int32_t HeightGain(std::int32_t magnification) {
    const std::int64_t g = static_cast<std::int64_t>(magnification) * 240 / 65536;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(g, 0, std::numeric_limits<std::int32_t>::max()));
}

void NoteUnrenderedType(std::int32_t plotType) {
    if (plotType == kPlotEqualArea)
        ServiceNoteOnce("DrawOfflineImage equal area",
                        "DrawOfflineImage: equal-area colours are not rendered yet; the image is "
                        "drawn in height colours\n");
    else if (plotType == kPlotIlluminate)
        ServiceNoteOnce("DrawOfflineImage illuminate",
                        "DrawOfflineImage: shaded relief (illumination) is not rendered yet; the "
                        "image is drawn in height colours\n");
}

}  // namespace

void ResampleRotated(const OfflineRenderSource& source, std::int16_t* destination,
                     std::int32_t width, std::int32_t height, std::int32_t rotation) {
    if (source.data == nullptr || source.columns < 1 || source.rows < 1 || width < 1 || height < 1)
        return;
    const std::int64_t w = width, h = height, columns = source.columns, rows = source.rows;
    // A sample's offset is the sum of one part that depends on the picture column and one that
    // depends on the picture row; a quarter turn swaps which source axis each one walks.
    std::vector<std::int64_t> byColumn(static_cast<std::size_t>(w)),
        byRow(static_cast<std::size_t>(h));
    for (std::int64_t x = 0; x < w; ++x) {
        std::int64_t& o = byColumn[static_cast<std::size_t>(x)];
        switch (rotation) {
        case 90: o = (w - 1 - x) * rows / w * columns; break;
        case 180: o = (w - 1 - x) * columns / w; break;
        case 270: o = x * rows / w * columns; break;
        default: o = x * columns / w; break;
        }
    }
    for (std::int64_t y = 0; y < h; ++y) {
        std::int64_t& o = byRow[static_cast<std::size_t>(y)];
        switch (rotation) {
        case 90: o = y * columns / h; break;
        case 180: o = (h - 1 - y) * rows / h * columns; break;
        case 270: o = (h - 1 - y) * columns / h; break;
        default: o = y * rows / h * columns; break;
        }
    }
    for (std::int64_t y = 0; y < h; ++y) {
        const std::int16_t* in = source.data + byRow[static_cast<std::size_t>(y)];
        std::int16_t* out = destination + y * w;
        for (std::int64_t x = 0; x < w; ++x) out[x] = in[byColumn[static_cast<std::size_t>(x)]];
    }
}

int DrawOfflineImage(const GrPort& port, const OfflineRenderSource& source, std::int32_t width,
                     std::int32_t height, std::int32_t rotation, std::int32_t magnification,
                     std::int32_t illumination, std::int32_t plotType) {
    (void)illumination;
    if (grDevice == nullptr || source.data == nullptr || source.columns < 1 || source.rows < 1)
        return 1;
    // Held to the device, so that no row is written outside the picture.
    const std::int32_t x = port.XOrigin(), y = port.YOrigin();
    if (x < 0 || y < 0) return 1;
    width = std::min(width, grDevice->Width() - x);
    height = std::min(height, grDevice->Height() - y);
    if (width < 1 || height < 1) return 1;
    NoteUnrenderedType(plotType);

    std::vector<std::int16_t> work(static_cast<std::size_t>(width) * height);
    ResampleRotated(source, work.data(), width, height, rotation);
    const GrPointerAside aside(x, y, x + width - 1, y + height - 1);
    const std::int32_t mode = grDevice->Mode();
    grDevice->SetMode(1);
    grDevice->SamplesToBlock(x, y, work.data(), width, height, HeightGain(magnification));
    grDevice->SetMode(mode);
    return 0;
}

int RedrawOfflineImage(const GrPort& port, const OfflineRenderSource& source, std::int32_t width,
                       std::int32_t height, std::int32_t rotation, std::int32_t magnification,
                       std::int32_t illumination, std::int32_t plotType) {
    return DrawOfflineImage(port, source, width, height, rotation, magnification, illumination,
                            plotType);
}

void ApplyOfflineColors() {
    if (colorTables == nullptr) {
        ServiceNoteOnce("ApplyOfflineColors",
                        "ApplyOfflineColors: there are no colour tables; the palette is kept\n");
        return;
    }
    const OfflineDisplaySettings s = OfflineDisplay();
    colorTables->Select(static_cast<std::int16_t>(s.colorTable),
                        static_cast<std::int16_t>(s.colorContrast),
                        static_cast<std::int16_t>(s.colorOffset));
}

FrameCorners PlotValues(const std::int16_t* data, std::int32_t samplesPerLine,
                        std::int32_t plotWidth, std::int32_t rotation, std::int32_t magnification,
                        std::int32_t pitch, const GrPort& port) {
    // An oblique frame reads the data's corners; without data it is the flat one.
    if (data == nullptr || samplesPerLine < 2) pitch = 0;
    return SurfaceFrameCorners(data, samplesPerLine, plotWidth, rotation, magnification, pitch,
                               port);
}
