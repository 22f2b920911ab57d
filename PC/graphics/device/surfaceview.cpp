#include "PC/graphics/device/surfaceview.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "PC/graphics/device/plotaxes.h"
#include "PC/graphics/raster/raster.h"
#include "PC/graphics/raster/signal.h"
#include "PC/toolkit/core/uievent.h"
#include "System/debug.h"

namespace {

constexpr std::int32_t kColumns = 1024;
constexpr std::int32_t kColourGain = 3840;

bool StopHere(std::int32_t line, bool stopOnKey) {
    return stopOnKey && line % 8 == 0 && RenderKeyWaiting();
}

// The renderers draw image colours into the underlay, replacing what is there.
class ImageLayer {
public:
    ImageLayer() : mode_(grDevice->Mode()), operation_(grDevice->Operation()) {
        grDevice->SetMode(rmUnderlay);
        grDevice->SetOperation(roReplace);
    }
    ~ImageLayer() {
        grDevice->SetMode(mode_);
        grDevice->SetOperation(operation_);
        grDevice->InvalidateAll();
    }
    ImageLayer(const ImageLayer&) = delete;
    ImageLayer& operator=(const ImageLayer&) = delete;

private:
    std::int32_t mode_, operation_;
};

// The floating horizon of the shaded renderers: last colour (240: never drawn), low and high.
struct Horizon {
    std::vector<std::uint8_t> colour = std::vector<std::uint8_t>(kColumns, 240);
    std::vector<std::int16_t> low = std::vector<std::int16_t>(kColumns, 0);
    std::vector<std::int16_t> high = std::vector<std::int16_t>(kColumns, 0);

    SurfaceLine Line(std::int32_t n, std::int32_t angle, bool shade, const LightVector& light) {
        SurfaceLine s;
        s.n = n;
        s.lastColour = colour.data();
        s.lowHorizon = low.data();
        s.highHorizon = high.data();
        s.columns = kColumns;
        s.angle = angle;
        s.shade = shade;
        s.lightX = light.x;
        s.lightY = light.y;
        s.lightZ = light.z;
        s.sqrtTable = SqrtTable1024();
        return s;
    }
};

// The line before line 0 of a shaded view: 2 x line 0 - line 1.
std::vector<std::int16_t> LineBeforeFirst(const std::int16_t* image, std::int32_t width,
                                          std::int32_t lines) {
    std::vector<std::int16_t> before(image, image + width);
    if (lines >= 2) ReflectLine(before.data(), image + width, image, width);
    return before;
}

std::int16_t Short(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

bool Usable(const std::int16_t* image, std::int32_t n) {
    if (grDevice == nullptr || image == nullptr || n < 2 || n > kColumns) {
        Debug("3-D view: nothing to draw (%d samples a line)\n", n);
        return false;
    }
    return true;
}

void RawPixel(std::int32_t x, std::int32_t y, std::uint8_t colour) {
    if (x < 0 || x >= kColumns || y < 0 || y >= grDevice->Height()) return;
    *grDevice->Address(x, y) = colour;
}

}  // namespace

Projected ProjectPoint(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t angle) {
    if (angle == 30)
        return {(((y - (y >> 5) - (x >> 2)) >> 1) + z - (z >> 3)) >> 4,
                (x + (y >> 2) - (x >> 4)) >> 4};
    return {(y - (y >> 3) + (z >> 1)) >> 4, x >> 4};
}

LightVector LightDirection(std::int32_t illumination) {
    switch (illumination) {
    case 1: return {-3840, 0, 245760};
    case 2: return {0, -3840, 245760};
    case 3: return {3840, 0, 245760};
    case 4: return {0, 3840, 245760};
    default: return {0, 0, 245760};
    }
}

GrPort& SurfacePort(std::int32_t angle) { return angle == 30 ? surfacePort30 : surfacePort60; }

bool RenderKeyWaiting() { return eventManager != nullptr && eventManager->KeyWaiting(); }

bool RenderSurface(const std::int16_t* image, std::int32_t n, std::int32_t illumination,
                   std::int32_t angle, bool colourMode) {
    if (RenderKeyWaiting() || !Usable(image, n)) return false;
    const ImageLayer layer;
    Horizon horizon;
    std::vector<std::uint8_t> colours(colourMode ? static_cast<std::size_t>(n) : 0);
    std::vector<std::int16_t> before =
        colourMode ? std::vector<std::int16_t>() : LineBeforeFirst(image, n, n);
    const GrPort& port = SurfacePort(angle);
    const std::int32_t ox = 2 * port.XOrigin(), oy = 2 * port.YOrigin();
    SurfaceLine s = horizon.Line(n, angle, !colourMode, LightDirection(illumination));
    const std::int16_t* previous = before.data();
    for (std::int32_t j = 0; j < n; ++j) {
        if (StopHere(j, true)) return false;
        const std::int16_t* line = image + static_cast<std::ptrdiff_t>(j) * n;
        if (colourMode) LineToColorIndex(colours.data(), line, n, 0, 0, kColourGain);
        const Projected start = ProjectPoint(0, 32 * j, 0, angle),
                        end = ProjectPoint(32 * (n - 1), 32 * j, 0, angle);
        s.a0 = Short(start.vertical + oy);
        s.a1 = Short(end.vertical + oy);
        s.b0 = Short(start.horizontal + ox);
        s.b1 = Short(end.horizontal + ox);
        s.samples = line;
        s.previous = previous;
        s.colours = colours.data();
        DrawSurfaceLine(s);
        previous = line;
    }
    return true;
}

bool RenderShadedTop(const std::int16_t* image, std::int32_t width, std::int32_t lines,
                     std::int32_t illumination, bool stopOnKey, const GrPort& port) {
    if ((stopOnKey && RenderKeyWaiting()) || !Usable(image, width) || lines < 1) return false;
    const ImageLayer layer;
    Horizon horizon;
    const std::vector<std::int16_t> before = LineBeforeFirst(image, width, lines);
    const std::int32_t ox = 2 * port.XOrigin(), oy = 2 * port.YOrigin();
    SurfaceLine s = horizon.Line(width, 0, true, LightDirection(illumination));
    const std::int16_t* previous = before.data();
    for (std::int32_t i = 0; i < lines; ++i) {
        if (StopHere(i, stopOnKey)) return false;
        const std::int16_t* line = image + static_cast<std::ptrdiff_t>(i) * width;
        s.a0 = s.a1 = Short(oy + 2 * i);
        s.b0 = Short(ox);
        s.b1 = Short(ox + 2 * width);
        s.samples = line;
        s.previous = previous;
        DrawSurfaceLine(s);
        previous = line;
    }
    return true;
}

bool RenderShadedTopSquare(const std::int16_t* image, std::int32_t n, std::int32_t illumination,
                           bool stopOnKey, const GrPort& port) {
    return RenderShadedTop(image, n, n, illumination, stopOnKey, port);
}

namespace {

// The floating horizon of the line plot, in whole pixels per column.
class LinePlotter {
public:
    LinePlotter(bool shading) : shading_(shading) {}

    // One profile: its points at (column, row) with their colours.
    void Draw(const std::vector<std::int32_t>& xs, const std::vector<std::int32_t>& ys,
              const std::vector<std::uint8_t>& colours) {
        const std::size_t n = xs.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) Segment(xs[i - 1], xs[i], ys[i], colours[i - 1], colours[i]);
            if (Inside(xs[i])) current_[static_cast<std::size_t>(xs[i])] = ys[i];
        }
        const std::int32_t last = std::min(xs.empty() ? -1 : xs.back(), kColumns - 1);
        for (std::int32_t x = 0; x <= last; ++x)
            horizon_[static_cast<std::size_t>(x)] = std::max(horizon_[static_cast<std::size_t>(x)],
                                                             current_[static_cast<std::size_t>(x)]);
    }

private:
    static bool Inside(std::int32_t x) { return x >= 0 && x < kColumns; }
    std::int32_t HorizonAt(std::int32_t x) const {
        return Inside(x) ? horizon_[static_cast<std::size_t>(x)] : 0x7FFFFFFF;
    }
    // Below (or on) the horizon of its column, in 1/1024 pixels.
    bool Hidden(std::int64_t px, std::int64_t py) const {
        return static_cast<std::int32_t>((py + 512) >> 10) <=
               HorizonAt(static_cast<std::int32_t>((px + 512) >> 10));
    }

    void Segment(std::int32_t fromX, std::int32_t x, std::int32_t y, std::uint8_t fromColour,
                 std::uint8_t colour) {
        if (!Inside(fromX) || !Inside(x)) return;
        const std::int32_t fromY = current_[static_cast<std::size_t>(fromX)];
        if (!(y > horizon_[static_cast<std::size_t>(x)] ||
              fromY > horizon_[static_cast<std::size_t>(fromX)]))
            return;
        const std::int32_t dy = y - fromY;
        std::int32_t k = 0, columnStep = 0, rowStep = 0;
        if (x == fromX) {
            k = std::abs(dy);
            rowStep = dy < 0 ? -1024 : 1024;
        } else if (std::abs(dy) <= 1) {
            k = 1;
            columnStep = 1024;
            rowStep = 1024 * dy;
        } else {
            k = std::abs(dy);
            columnStep = 1024 / k;
            rowStep = (dy * 1024) / k;
        }
        const std::int64_t x0 = std::int64_t{fromX} << 10, y0 = std::int64_t{fromY} << 10;
        while (k > 0 && Hidden(x0 + std::int64_t{k} * columnStep, y0 + std::int64_t{k} * rowStep))
            --k;
        std::int32_t value = fromColour * 256;
        const std::int32_t colourStep =
            shading_ && k > 1 ? ((colour - fromColour) * 256) / (k - 1) : 0;
        for (std::int32_t m = 0; m < k; ++m, value += colourStep) {
            const std::int64_t px = x0 + std::int64_t{m} * columnStep,
                               py = y0 + std::int64_t{m} * rowStep;
            if (Hidden(px, py)) continue;
            RawPixel(static_cast<std::int32_t>((px + 512) >> 10),
                     static_cast<std::int32_t>((py + 512) >> 10),
                     static_cast<std::uint8_t>(std::clamp(value >> 8, 0, 255)));
        }
    }

    bool shading_;
    std::vector<std::int32_t> current_ = std::vector<std::int32_t>(kColumns, 0);
    std::vector<std::int32_t> horizon_ = std::vector<std::int32_t>(kColumns, 0);
};

}  // namespace

bool RenderLinePlot(const std::int16_t* image, std::int32_t n, std::int32_t angle, bool shading,
                    std::int32_t spacing) {
    if (RenderKeyWaiting() || !Usable(image, n)) return false;
    spacing = std::max(spacing, 1);
    const ImageLayer layer;
    LinePlotter plotter(shading);
    const std::int32_t s = angle == 30 ? 3 : 1;
    const GrPort& port = SurfacePort(angle);
    const std::int32_t ox = 2 * port.XOrigin(), oy = 2 * port.YOrigin();
    std::vector<std::uint8_t> colours(static_cast<std::size_t>(n), 255);
    std::vector<std::int32_t> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; j += spacing) {
        if (StopHere(j, true)) return false;
        const std::int16_t* line = image + static_cast<std::ptrdiff_t>(j) * n;
        const Projected start = ProjectPoint(0, 32 * j, 0, angle),
                        end = ProjectPoint(32 * (n - 1), 32 * j, 0, angle);
        const std::int64_t h0 = start.horizontal + ox, v0 = start.vertical + oy;
        const std::int64_t dH = ((end.horizontal + ox - h0) * 512) / (n - 1),
                           dV = ((end.vertical + oy - v0) * 512) / (n - 1);
        if (shading) LineToColorIndex(colours.data(), line, n, 0, 0, kColourGain);
        std::int64_t h = h0 * 512, v = v0 * 512;
        for (std::int32_t i = 0; i < n; ++i, h += dH, v += dV) {
            const std::int32_t z = ((line[i] << s) - line[i]) << (5 - s);
            ys[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((z + v + 512) >> 10);
            xs[static_cast<std::size_t>(i)] = static_cast<std::int32_t>((h + 512) >> 10);
        }
        plotter.Draw(xs, ys, colours);
    }
    return true;
}

std::pair<std::int32_t, std::int32_t> FrameCornerHeights(const std::int16_t* image, std::int32_t n,
                                                         std::int32_t frameWidth,
                                                         std::int32_t rotation) {
    if (image == nullptr || n < 2) return {0, 0};
    const std::int32_t last = n * n - 1;
    // The corners and the step one column inward, by rotation.
    std::int32_t front = n - 1, far = last, inward = -1;
    switch (rotation) {
    case 90:
        front = 0;
        far = n - 1;
        inward = n;
        break;
    case 180:
        front = n * (n - 1);
        far = 0;
        inward = 1;
        break;
    case 270:
        front = last;
        far = n * (n - 1);
        inward = -n;
        break;
    default: break;
    }
    auto height = [&](std::int32_t corner) -> std::int32_t {
        if (n > frameWidth) {
            const std::int32_t k = n == 512 && frameWidth == 128 ? 4 : 2;
            // The k x k block at the corner, reaching into the image.
            const std::int32_t row = corner / n, column = corner % n;
            const std::int32_t r0 = row == 0 ? 0 : row - k + 1,
                               c0 = column == 0 ? 0 : column - k + 1;
            std::int32_t sum = 0;
            for (std::int32_t r = r0; r < r0 + k; ++r)
                for (std::int32_t c = c0; c < c0 + k; ++c) sum += image[r * n + c];
            return sum >> k;
        }
        const std::int32_t c = image[corner], q = image[corner + inward];
        if (n < frameWidth)
            return n == 128 && frameWidth == 512 ? (7 * c - 3 * q) >> 2 : (3 * c - q) >> 1;
        return c;
    };
    return {height(front), height(far)};
}

FrameCorners SurfaceFrameCorners(const std::int16_t* image, std::int32_t n, std::int32_t frameWidth,
                                 std::int32_t rotation, std::int32_t scale, std::int32_t angle,
                                 const GrPort& topPort) {
    if (angle != 30 && angle != 60) {
        const std::int32_t m = topPort.XOrigin(), t = topPort.YOrigin(), b = frameWidth;
        return {GrPoint{Short(m - 1), Short(t + b)}, GrPoint{Short(m - 1), Short(t - 1)},
                GrPoint{Short(m + b), Short(t + b)}, GrPoint{Short(m + b), Short(t - 1)},
                GrPoint{Short(m + b), Short(t + b)}, GrPoint{Short(m + b), Short(t - 1)}};
    }
    const auto [front, far] = FrameCornerHeights(image, n, frameWidth, rotation);
    const std::int32_t extent = 32 * ((n == frameWidth ? n : frameWidth) - 1);
    std::int16_t raw[2] = {Short(front), Short(far)}, scaled[2] = {0, 0};
    ScaleLineToDisplay(scaled, raw, 2, 0, 0, scale * 128 / 2048, -4096, 4064);
    const GrPort& port = SurfacePort(angle);
    const std::int32_t ox = 2 * port.XOrigin(), oy = 2 * port.YOrigin();
    auto corner = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
        const Projected p = ProjectPoint(x, y, z, angle);
        return GrPoint{Short((p.horizontal + ox) >> 1), Short((p.vertical + oy) >> 1)};
    };
    return {corner(0, 0, 4064),
            corner(0, 0, -4096),
            corner(extent, 0, scaled[0]),
            corner(extent, 0, -4096),
            corner(extent, extent, scaled[1]),
            corner(extent, extent, -4096)};
}

void DrawPlotFrame(const FrameCorners& p, std::int32_t angle, double xSpan, double zSpan,
                   const char* heightUnit, const char* lateralUnit) {
    const bool oblique = angle == 30 || angle == 60;
    std::int32_t d = oblique ? 8 : 0;
    plotPen.SetColor(243);
    plotPen.SetOperation(0);
    plotPen.SetModeValue(0);
    auto low = [&d](const GrPoint& q) { return GrPoint{q.x, Short(q.y - d)}; };
    auto edge = [](const GrPoint& a, const GrPoint& b) { plotPen.Line(a.x, a.y, b.x, b.y); };
    if (oblique) {
        edge(p[0], low(p[1]));
        DrawLabelText(p[0].x - 12, p[0].y + 32, heightUnit ? heightUnit : "", 90);
        DrawAxis(p[1].x, p[1].y, p[0].x, p[0].y, zSpan, 0, 2, 1, 1, angle == 30 ? 3 : 2, 0.0, 1);
        plotPen.SetColor(243);
    }
    edge(low(p[1]), low(p[3]));
    if (angle == 30) {
        edge(p[2], low(p[3]));
        edge(p[4], low(p[5]));
        edge(low(p[3]), low(p[5]));
    } else {
        edge(low(p[3]), p[4]);
    }
    DrawLabelText(p[3].x + 12, p[3].y - 60, lateralUnit ? lateralUnit : "", 0);
    if (angle == 60) d = 0;
    const GrPoint front0 = low(p[1]), front1 = low(p[3]);
    DrawAxis(front0.x, front0.y, front1.x, front1.y, xSpan, 0, 0, 0, 1, 0, 0.0, 1);
    const GrPoint second0 = oblique ? low(p[3]) : p[3], second1 = oblique ? low(p[5]) : p[4];
    DrawAxis(second0.x, second0.y, second1.x, second1.y, xSpan, 0, 1, 0, 1, 0, 0.0, 1);
}
