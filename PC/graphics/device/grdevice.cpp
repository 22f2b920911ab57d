#include "PC/graphics/device/grdevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/grpointer.h"
#include "PC/graphics/raster/raster.h"
#include "PC/params/equipplist.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/panelstate.h"
#include "System/servicetrace.h"

GrDevice* grDevice = nullptr;

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kRed{255, 0, 0};
constexpr RGBColor kGreen{0, 255, 0};
constexpr RGBColor kBlue{0, 0, 255};
constexpr RGBColor kCyan{0, 255, 255};
constexpr RGBColor kMagenta{255, 0, 255};
constexpr RGBColor kYellow{255, 255, 0};
constexpr RGBColor kWhite{255, 255, 255};

// The title the window is made with, kept for the whole run.
char imageWindowTitle[64];

std::int32_t Sign(std::int32_t v) { return (v > 0) - (v < 0); }

// The midpoint walk over one quadrant of an ellipse about the origin, from (0, ry) to (rx, 0):
// visit(x, y) for every step; the caller mirrors it into the other quadrants.
template <typename Visit>
void WalkEllipseQuadrant(std::int32_t rx, std::int32_t ry, Visit visit) {
    const std::int64_t a2 = static_cast<std::int64_t>(rx) * rx,
                       b2 = static_cast<std::int64_t>(ry) * ry;
    std::int64_t x = 0, y = ry;
    std::int64_t d = (x + 1) * (x + 1) * b2 + (y - 1) * (y - 1) * a2 - a2 * b2;
    for (;;) {
        visit(x, y);
        if (y <= 0) break;
        if (d < 0 && 2 * d + 2 * a2 * y <= a2) {
            ++x;
            d += b2 * (2 * x + 1);
        } else if (d > 0 && 2 * d - 2 * b2 * x > b2) {
            --y;
            d += a2 * (1 - 2 * y);
        } else {
            ++x;
            --y;
            d += b2 * (2 * x + 1) + a2 * (1 - 2 * y);
        }
    }
}

}  // namespace

// ---- GrDevice ----------------------------------------------------------------------------------

GrDevice::GrDevice() { TraceServiceCall("GrDevice::GrDevice"); }

GrDevice::~GrDevice() {
    if (grDevice == this) grDevice = nullptr;
}

std::uint8_t* GrDevice::Address(std::int32_t x, std::int32_t y) { return ::PixelAddress(x, y); }

void GrDevice::SetMode(std::int32_t mode) { rasterState.mode = mode_ = mode; }
void GrDevice::SetOperation(std::int32_t operation) {
    rasterState.operation = operation_ = operation;
}
void GrDevice::SetPenSize(std::int32_t size) { penSize_ = std::clamp(size, 1, 16); }
void GrDevice::SetBackground(std::int32_t index) { rasterState.background = background_ = index; }
void GrDevice::SetColor(std::int32_t index) { rasterState.colour = colour_ = index; }
void GrDevice::SetDepth(std::int32_t depth) { rasterState.depth = depth_ = depth; }

void GrDevice::SetSize(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
    rasterState.width = static_cast<std::uint32_t>(width);
    rasterState.height = static_cast<std::uint32_t>(height);
}

void GrDevice::SetFrameBuffer(std::uint8_t* buffer) {
    rasterState.frameBuffer = frameBuffer_ = buffer;
}

void GrDevice::ResetPalette() {
    SetFixedColors();
    SetFixedGraphicColors();
}

void GrDevice::SetFixedGraphicColors() {
    SetGraphicColor(240, kBlack);
    SetGraphicColor(241, kRed);
    SetGraphicColor(242, kGreen);
    SetGraphicColor(243, kWhite);
}

void GrDevice::SetFixedColors() {
    SetPaletteEntry(0, kBlack);
    const RGBColor graphic[] = {kRed, kCyan, kGreen, kMagenta, kBlue, kYellow, kBlack, kWhite};
    for (int i = 0; i < 8; ++i) SetPaletteEntry(248 + i, graphic[i]);
}

void GrDevice::SetGraphicColor(std::int32_t index, const RGBColor& colour) {
    SetPaletteEntry(index < 240 ? 240 + index : index, colour);
}

void GrDevice::ClearAll(std::int32_t colour) {
    const std::int32_t mode = mode_;
    SetMode(2);
    Clear(colour);
    SetMode(mode);
}

void GrDevice::Clear(std::int32_t colour) {
    if (colour == -1) colour = LayerBackground();
    const std::int32_t operation = operation_, foreground = colour_;
    SetOperation(0);
    if (mode_ == 2) {
        if (frameBuffer_) ::FillPixels(frameBuffer_, colour, width_ * height_);
    } else {
        SetColor(colour);
        Rectangle(0, 0, width_ - 1, height_ - 1, GrFill);
    }
    SetColor(foreground);
    SetOperation(operation);
    InvalidateAll();
}

void GrDevice::PutPixel(std::int32_t x, std::int32_t y, std::int32_t) {
    ::PutPixel(x, y);
    Damage(x, y, x, y);
}

void GrDevice::SetPixelValue(std::int32_t x, std::int32_t y, std::int32_t value) {
    if (!frameBuffer_) return;
    *Address(x, y) = static_cast<std::uint8_t>(value);
    Damage(x, y, x, y);
}

std::uint8_t GrDevice::GetPixel(std::int32_t x, std::int32_t y) {
    return frameBuffer_ ? *Address(x, y) : 0;
}

void GrDevice::PatternLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                           bool last) {
    std::uint32_t bit = 1;
    WalkBresenham(x1, y1, x2, y2, last, [&](std::int32_t x, std::int32_t y) {
        if (linePattern_ & bit) ::PutPixel(x, y);
        bit = bit == 0x8000 ? 1 : bit << 1;
    });
}

void GrDevice::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t flags) {
    const bool last = !(flags & GrNoLast);
    if (flags & GrPattern) {
        PatternLine(x1, y1, x2, y2, last);
    } else {
        RasterLine(x1, y1, x2, y2, last);
    }
    Damage(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void GrDevice::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                         std::int32_t flags) {
    if (flags & GrFill) {
        for (std::int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            Line(x1, y, x2, y, flags);
        return;
    }
    Line(x1, y1, x2, y1, flags);
    if (y2 != y1) Line(x1, y2, x2, y2, flags);
    if (std::abs(y2 - y1) > 1) {
        const std::int32_t step = y2 > y1 ? 1 : -1;
        Line(x1, y1 + step, x1, y2 - step, flags);
        if (x2 != x1) Line(x2, y1 + step, x2, y2 - step, flags);
    }
}

void GrDevice::PolylineOffset(const std::int16_t* xs, const std::int16_t* ys, std::int32_t dx,
                              std::int32_t dy, std::int32_t n, std::int32_t flags) {
    if (n <= 0) return;
    std::vector<std::int16_t> px(static_cast<std::size_t>(n)), py(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        px[i] = static_cast<std::int16_t>(xs[i] + dx);
        py[i] = static_cast<std::int16_t>(ys[i] + dy);
    }
    PolylineXY(px.data(), py.data(), n, flags);
}

void GrDevice::PolylineXY(const std::int16_t* xs, const std::int16_t* ys, std::int32_t n,
                          std::int32_t flags) {
    if (n <= 0) return;
    if (flags & GrFill) {
        std::vector<GrPoint> points(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) points[i] = GrPoint{xs[i], ys[i]};
        Polygon(points.data(), n, flags);
        return;
    }
    const std::int32_t segment = flags | GrNoLast;
    for (std::int32_t i = 0; i + 1 < n; ++i) Line(xs[i], ys[i], xs[i + 1], ys[i + 1], segment);
    if (flags & GrClosed) {
        Line(xs[n - 1], ys[n - 1], xs[0], ys[0], segment);
    } else if (!(flags & GrNoLast)) {
        PutPixel(xs[n - 1], ys[n - 1]);
    }
}

void GrDevice::Polygon(const GrPoint* points, std::int32_t n, std::int32_t flags) {
    if (n <= 0) return;
    if (flags & GrFill) {
        FillPolygon(points, n, flags);
        return;
    }
    std::vector<std::int16_t> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        xs[i] = points[i].x;
        ys[i] = points[i].y;
    }
    PolylineXY(xs.data(), ys.data(), n, flags);
}

// Each edge counts the row through its start vertex; the row through its end vertex only at a
// peak or a valley (the next edge counts a monotone pass), so every row gets pairs of crossings.
void GrDevice::FillPolygon(const GrPoint* points, std::int32_t n, std::int32_t flags) {
    std::int32_t ymin = 32767, ymax = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        ymin = std::min<std::int32_t>(ymin, points[i].y);
        ymax = std::max<std::int32_t>(ymax, points[i].y);
    }
    for (std::int32_t y = ymin + 1; y < ymax; ++y) {
        crossings_.clear();
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t j = (i + 1) % n;
            const std::int32_t xi = points[i].x, yi = points[i].y, xj = points[j].x,
                               yj = points[j].y;
            if ((y > yi && y > yj) || (y < yi && y < yj) || yi == yj) continue;
            if (y == yj) {
                std::int32_t k = (j + 1) % n;
                for (std::int32_t steps = 0; points[k].y == y && steps < n; ++steps)
                    k = (k + 1) % n;
                if (Sign(yj - yi) != -Sign(points[k].y - y)) continue;
            }
            const std::int32_t dx = xj - xi, dy = yj - yi;
            std::int64_t product = static_cast<std::int64_t>(dx) * (y - yi);
            const std::int64_t half = dy >> 1;
            product += (product >= 0) == (dy >= 0) ? half : -half;
            crossings_.push_back(xi + static_cast<std::int32_t>(product / dy));
        }
        std::sort(crossings_.begin(), crossings_.end());
        for (std::size_t c = 0; c + 1 < crossings_.size(); c += 2)
            Line(crossings_[c], y, crossings_[c + 1], y, flags);
    }
}

void GrDevice::Ellipse(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry,
                       std::int32_t flags) {
    const bool fill = flags & GrFill;
    WalkEllipseQuadrant(rx, ry, [&](std::int64_t x, std::int64_t y) {
        const auto ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y);
        if (fill) {
            Line(cx + ix, cy + iy, cx - ix, cy + iy, 0);
            Line(cx + ix, cy - iy, cx - ix, cy - iy, 0);
        } else {
            PutPixel(cx + ix, cy + iy);
            PutPixel(cx - ix, cy + iy);
            PutPixel(cx + ix, cy - iy);
            PutPixel(cx - ix, cy - iy);
        }
    });
}

void GrDevice::Trace(const std::int16_t* values, std::int32_t x0, std::int32_t y0,
                     std::int32_t step, std::int32_t n, std::int32_t flags) {
    if (n <= 0) return;
    std::vector<std::int16_t> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        xs[i] = static_cast<std::int16_t>(x0 + i * step);
        ys[i] = static_cast<std::int16_t>(y0 + values[i]);
    }
    PolylineXY(xs.data(), ys.data(), n, flags & ~GrFill);
    if (GrPointer* pointer = GrPointerCursor(); pointer && pointer->IsShown())
        pointer->RepaintProfile(values, x0, y0, step, n, colour_, operation_);
}

void GrDevice::Glyph(std::int32_t x, std::int32_t y, const std::uint16_t* rows, std::int32_t scale,
                     std::int32_t angle) {
    std::int32_t width = kCellWidth, height = kCellHeight;
    const std::uint16_t* bits = rows;
    std::uint16_t turned[16];
    if (angle == 90) {
        RotateGlyph16(turned, rows, 90);
        bits = turned;
        width = kCellHeight;
        height = kCellWidth;
        x -= 16;
    } else if (angle != 0) {
        return;
    }
    DrawGlyphBits(x, y, width, height, bits, scale);
    const std::int32_t s = std::max(scale, 1);
    Damage(x, y, x + width * s - 1, y + height * s - 1);
}

void GrDevice::ReadSpan(std::uint8_t* destination, std::int32_t x, std::int32_t y, std::int32_t n) {
    ::ReadSpan(destination, x, y, n);
}

std::int32_t GrDevice::ReadLine(std::uint8_t* buffer, std::int32_t x1, std::int32_t y1,
                                std::int32_t x2, std::int32_t y2, std::int32_t flags) {
    return ReadLinePixels(buffer, x1, y1, x2, y2, !(flags & GrNoLast));
}

void GrDevice::WriteSpan(const std::uint8_t* source, std::int32_t x, std::int32_t y,
                         std::int32_t n) {
    ::WriteSpan(source, x, y, n);
    Damage(x, y, x + n - 1, y);
}

std::int32_t GrDevice::WriteLine(const std::uint8_t* buffer, std::int32_t x1, std::int32_t y1,
                                 std::int32_t x2, std::int32_t y2, std::int32_t flags) {
    const std::int32_t n = WriteLinePixels(buffer, x1, y1, x2, y2, !(flags & GrNoLast));
    Damage(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    return n;
}

std::int32_t GrDevice::LinePoints(std::vector<GrPoint>& points, std::int32_t x1, std::int32_t y1,
                                  std::int32_t x2, std::int32_t y2, std::int32_t flags) {
    points.clear();
    return WalkBresenham(
        x1, y1, x2, y2, !(flags & GrNoLast), [&points](std::int32_t x, std::int32_t y) {
            points.push_back(GrPoint{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
        });
}

std::int32_t GrDevice::EllipsePoints(std::vector<GrPoint>& points, std::int32_t cx, std::int32_t cy,
                                     std::int32_t rx, std::int32_t ry) {
    points.clear();
    auto add = [&points](std::int64_t px, std::int64_t py) {
        points.push_back(GrPoint{static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)});
    };
    WalkEllipseQuadrant(rx, ry, [&](std::int64_t x, std::int64_t y) {
        add(cx + x, cy + y);
        add(cx - x, cy + y);
        add(cx + x, cy - y);
        add(cx - x, cy - y);
    });
    return static_cast<std::int32_t>(points.size());
}

void GrDevice::SamplesToRow(std::int32_t x, std::int32_t y, const std::int16_t* samples,
                            std::int32_t n, std::int32_t offset, std::int32_t slope,
                            std::int32_t gain) {
    if (!frameBuffer_) return;
    LineToColorIndex(Address(x, y), samples, n, offset, slope, gain);
    Damage(x, y, x + n - 1, y);
}

void GrDevice::WriteRowRaw(std::int32_t x, std::int32_t y, const std::uint8_t* source,
                           std::int32_t n) {
    if (!frameBuffer_ || n <= 0) return;
    std::memcpy(Address(x, y), source, static_cast<std::size_t>(n));
    Damage(x, y, x + n - 1, y);
}

void GrDevice::ReadRowRaw(std::int32_t x, std::int32_t y, std::uint8_t* destination,
                          std::int32_t n) {
    if (!frameBuffer_ || n <= 0) return;
    std::memcpy(destination, Address(x, y), static_cast<std::size_t>(n));
}

void GrDevice::SamplesToSquare(std::int32_t x, std::int32_t y, const std::int16_t* samples,
                               std::int32_t n, std::int32_t gain) {
    if (!frameBuffer_) return;
    BlockToColorIndex(Address(x, y), samples, n, gain);
    Damage(x, y, x + n - 1, y + n - 1);
}

void GrDevice::SamplesToBlock(std::int32_t x, std::int32_t y, const std::int16_t* samples,
                              std::int32_t width, std::int32_t rows, std::int32_t gain) {
    if (!frameBuffer_) return;
    for (std::int32_t i = 0; i < rows; ++i)
        LineToColorIndex(Address(x, y + i), samples + static_cast<std::ptrdiff_t>(i) * width, width,
                         0, 0, gain);
    Damage(x, y, x + width - 1, y + rows - 1);
}

void GrDevice::EqualizedToSquare(std::int32_t x, std::int32_t y, const std::int16_t* samples,
                                 std::int32_t n, std::int32_t* histogram, std::int32_t bins) {
    if (!frameBuffer_) return;
    EqualizedBlockToDisplay(samples, n, histogram, bins, Address(x, y));
    Damage(x, y, x + n - 1, y + n - 1);
}

void GrDevice::EraseRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const std::int32_t foreground = colour_;
    SetColor(LayerBackground());
    Rectangle(x1, y1, x2, y2, GrFill);
    SetColor(foreground);
}

void GrDevice::SetDashPattern(std::int32_t on, std::int32_t off) {
    const auto n = static_cast<std::uint16_t>(on), m = static_cast<std::uint16_t>(off);
    const std::uint32_t period = std::uint32_t{n} + m;
    if (period == 0) {
        SetLinePattern(0xffff);
        return;
    }
    const std::uint32_t unit = n >= 32 ? 0xffffffffu : ((1u << n) - 1u);
    const std::uint32_t shifted = m >= 32 ? 0u : unit << m;
    std::uint32_t pattern = 0;
    for (std::uint32_t counter = 0; counter < 16; counter += period)
        pattern = (period >= 32 ? 0u : pattern << period) | shifted;
    SetLinePattern(static_cast<std::uint16_t>(pattern));
}

// ---- GrScreenDevice ----------------------------------------------------------------------------

GrScreenDevice::GrScreenDevice(GrDisplay& display) : display_(display) {}

GrScreenDevice::~GrScreenDevice() {
    if (rasterState.frameBuffer == frameBuffer_) rasterState.frameBuffer = nullptr;
}

const char* GrScreenDevice::TitleFor(int microscope) {
    return microscope == 19 ? "Series Orrin LRP Image" : "Corvane Image";
}

bool GrScreenDevice::Open() {
    TraceServiceCall("GrDevice::Open");
    std::snprintf(imageWindowTitle, sizeof imageWindowTitle, "%s",
                  TitleFor(Pequip ? Pequip->GetMicroscope() : 0));
    title_ = imageWindowTitle;

    Placement placement;
    if (!panelState.ReadNamedPlacement(title_, placement)) placement.Clear();
    ImageCreateRecord create;
    create.code = DR_IMAGE_CREATE;
    create.title = title_;
    create.x = placement.X;
    create.y = placement.Y;
    create.width = 1024;
    create.height = 768;
    create.flags = (placement.State.Test(psfMin) ? 1 : 0) | (placement.State.Test(psfMax) ? 2 : 0);
    if (!display_.Request(&create) || !create.pixels || !create.colourTable) sys_abort(title_);
    window_ = create.window;
    palette_ = create.colourTable;

    damaged_ = false;
    SetFrameBuffer(create.pixels);
    open_ = true;
    SetSize(1024, 768);
    SetDepth(8);
    SetLinePattern(0xffff);
    SetPenSize(1);
    SetMode(1);
    SetOperation(0);
    ResetPalette();
    ClearAll(-1);
    return true;
}

void GrScreenDevice::Close() {
    TraceServiceCall("GrDevice::Close");
    if (!open_) return;
    PlacementRecord where;
    where.code = DR_PLACEMENT;
    where.window = window_;
    // The answer of a placement request is its filled record, not its return value.
    display_.Request(&where);
    if (where.width > 0 && where.height > 0) {
        Placement placement;
        placement.X = where.left;
        placement.Y = where.top;
        placement.Xs = where.width;
        placement.Ys = where.height;
        placement.State.Set(psfMin, (where.state & 1) != 0);
        placement.State.Set(psfMax, (where.state & 2) != 0);
        panelState.WriteNamedPlacement(title_, placement);
    } else {
        Debug(
            "GrScreenDevice: the image window did not tell its placement; the stored one is kept\n");
    }
    RequestRecord destroy;
    destroy.code = DR_WINDOW_DESTROY;
    destroy.window = window_;
    display_.Request(&destroy);
    window_ = 0;
    palette_ = nullptr;
    open_ = false;
    damaged_ = false;
    if (rasterState.frameBuffer == frameBuffer_) rasterState.frameBuffer = nullptr;
    frameBuffer_ = nullptr;
}

void GrScreenDevice::Damage(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (x2 < x1 || y2 < y1) return;
    if (!damaged_) {
        damaged_ = true;
        dx1_ = x1;
        dy1_ = y1;
        dx2_ = x2;
        dy2_ = y2;
        return;
    }
    dx1_ = std::min(dx1_, x1);
    dy1_ = std::min(dy1_, y1);
    dx2_ = std::max(dx2_, x2);
    dy2_ = std::max(dy2_, y2);
}

bool GrScreenDevice::Flush() {
    if (!damaged_) return false;
    damaged_ = false;
    if (!open_) return false;
    InvalidateRecord repaint;
    repaint.code = DR_INVALIDATE;
    repaint.window = window_;
    repaint.left = dx1_;
    repaint.lowY = dy1_;
    repaint.right = dx2_;
    repaint.highY = dy2_;
    return display_.Request(&repaint);
}

void GrScreenDevice::SetPaletteEntry(std::int32_t index, const RGBColor& colour) {
    if (index < 0 || index >= 256 || !palette_) return;
    platform::ui::BgrxEntry& entry = palette_[index];
    entry.blue = static_cast<std::uint8_t>(colour.blue);
    entry.green = static_cast<std::uint8_t>(colour.green);
    entry.red = static_cast<std::uint8_t>(colour.red);
    Damage(0, 0, 1023, 767);
}

RGBColor GrScreenDevice::GetPaletteEntry(std::int32_t index) const {
    if (index < 0 || index >= 256 || !palette_) return RGBColor{};
    const platform::ui::BgrxEntry& entry = palette_[index];
    return RGBColor{entry.red, entry.green, entry.blue};
}
