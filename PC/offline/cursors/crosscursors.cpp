#include "PC/offline/cursors/crosscursors.h"

#include <algorithm>

#include "PC/graphics/device/grdevice.h"

// ---- GrCrossCursor -----------------------------------------------------------------------------

GrCrossCursor::GrCrossCursor(std::int16_t n, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                             std::int16_t y2)
    : GrCursor(0) {
    hotX_ = hotY_ = n;
    width_ = height_ = static_cast<std::int16_t>(2 * n + 1);
    colour_ = 243;
    setLimits(x1, y1, x2, y2);
    style_ = 0;
    extentX1_ = extentY1_ = static_cast<std::int16_t>(-n);
    extentX2_ = extentY2_ = n;
    saveUnder_.assign(static_cast<std::size_t>(width_ + height_), 0);
}

// The arms are recomputed from the position at every use, which is why the position changes
// only through moveTo (which takes the cross off first). Cutting to the device as well keeps a
// cross whose limits reach past the device from reading fewer pixels than it writes.
GrCrossCursor::Arms GrCrossCursor::arms() const {
    const std::int32_t w = grDevice ? grDevice->Width() : 0, h = grDevice ? grDevice->Height() : 0;
    Arms a{};
    a.left = std::max({std::int32_t{limitX1_}, x_ + extentX1_, 0});
    a.right = std::min({std::int32_t{limitX2_}, x_ + extentX2_, w - 1});
    a.bottom = std::max({std::int32_t{limitY1_}, y_ + extentY1_, 0});
    a.top = std::min({std::int32_t{limitY2_}, y_ + extentY2_, h - 1});
    a.horizontal = a.left <= a.right && y_ >= 0 && y_ < h;
    a.vertical = a.bottom <= a.top && x_ >= 0 && x_ < w;
    return a;
}

void GrCrossCursor::draw() {
    if (!grDevice) return;
    const Arms a = arms();
    const std::size_t second = a.horizontal ? static_cast<std::size_t>(a.right - a.left + 1) : 0;
    if (a.horizontal) grDevice->ReadLine(saveUnder_.data(), a.left, y_, a.right, y_, 0);
    if (a.vertical) grDevice->ReadLine(saveUnder_.data() + second, x_, a.bottom, x_, a.top, 0);
    applyPen();
    if (a.horizontal) grDevice->Line(a.left, y_, a.right, y_, 0);
    if (a.vertical) grDevice->Line(x_, a.bottom, x_, a.top, 0);
}

void GrCrossCursor::erase() {
    if (!grDevice) return;
    const Arms a = arms();
    const std::size_t second = a.horizontal ? static_cast<std::size_t>(a.right - a.left + 1) : 0;
    grDevice->SetMode(2);
    grDevice->SetOperation(0);
    if (a.horizontal) grDevice->WriteLine(saveUnder_.data(), a.left, y_, a.right, y_, 0);
    if (a.vertical) grDevice->WriteLine(saveUnder_.data() + second, x_, a.bottom, x_, a.top, 0);
}

void GrCrossCursor::setSize(std::int16_t w, std::int16_t h) {
    saveUnder_.assign(static_cast<std::size_t>(2 * w + 2 * h + 2), 0);
    width_ = w;
    height_ = h;
    extentX1_ = static_cast<std::int16_t>(-w);
    extentY1_ = static_cast<std::int16_t>(-h);
    extentX2_ = w;
    extentY2_ = h;
}

void GrCrossCursor::repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                std::int16_t y2) {
    if (!grDevice || !drawn_ || !overlaps(x1, y1, x2, y2)) return;
    const Arms a = arms();
    const std::int32_t rx1 = std::max<std::int32_t>(a.left, std::min(x1, x2));
    const std::int32_t rx2 = std::min<std::int32_t>(a.right, std::max(x1, x2));
    const std::int32_t ry1 = std::max<std::int32_t>(a.bottom, std::min(y1, y2));
    const std::int32_t ry2 = std::min<std::int32_t>(a.top, std::max(y1, y2));
    if (rx1 > rx2 || ry1 > ry2) return;
    grDevice->SetMode(2);
    grDevice->SetOperation(0);
    grDevice->SetColor(colour_);
    const bool onRow = a.horizontal && y_ >= ry1 && y_ <= ry2;
    const bool onColumn = a.vertical && x_ >= rx1 && x_ <= rx2;
    const std::size_t second = a.horizontal ? static_cast<std::size_t>(a.right - a.left + 1) : 0;
    if (onRow) grDevice->ReadLine(saveUnder_.data() + (rx1 - a.left), rx1, y_, rx2, y_, 0);
    if (onColumn) {
        grDevice->ReadLine(saveUnder_.data() + second + (ry1 - a.bottom), x_, ry1, x_, ry2, 0);
        grDevice->Line(x_, ry1, x_, ry2, 0);
    }
    if (onRow) grDevice->Line(rx1, y_, rx2, y_, 0);
}

// ---- GrSpanCursor ------------------------------------------------------------------------------

GrSpanCursor::GrSpanCursor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                           bool horizontal)
    : GrCrossCursor(1, x1, y1, x2, y2), horizontal_(horizontal) {
    if (horizontal) {
        extentX1_ = x1;
        extentY1_ = 0;
        extentX2_ = x2;
        extentY2_ = 1;
        width_ = static_cast<std::int16_t>(x2 - x1);
        height_ = 1;
    } else {
        extentX1_ = 0;
        extentY1_ = y1;
        extentX2_ = 1;
        extentY2_ = y2;
        width_ = 1;
        height_ = static_cast<std::int16_t>(y2 - y1);
    }
}

void GrSpanCursor::draw() {
    if (!grDevice) return;
    line_.SetMode(mode_);
    line_.SetOperation(style_);
    line_.SetColor(colour_);
    if (horizontal_) {
        line_.Set(limitX1_, y_, limitX2_, y_, GrNoLast);
    } else {
        line_.Set(x_, limitY1_, x_, limitY2_, GrNoLast);
    }
    line_.Save();
    line_.Draw();
}

void GrSpanCursor::erase() { line_.Restore(); }

void GrSpanCursor::getRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                           std::int16_t& y2) const {
    if (horizontal_) {
        x1 = limitX1_;
        x2 = limitX2_;
        y1 = y2 = y_;
    } else {
        x1 = x2 = x_;
        y1 = limitY1_;
        y2 = limitY2_;
    }
}

// The part of the line inside the rectangle is read again and drawn again.
void GrSpanCursor::repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (!grDevice || !drawn_ || !overlaps(x1, y1, x2, y2)) return;
    // The line leaves out its far end.
    const std::int32_t lx1 = horizontal_ ? limitX1_ : x_, ly1 = horizontal_ ? y_ : limitY1_;
    const std::int32_t lx2 = horizontal_ ? limitX2_ - 1 : x_, ly2 = horizontal_ ? y_ : limitY2_ - 1;
    const GrRect piece{std::max<std::int32_t>(lx1, std::min(x1, x2)),
                       std::max<std::int32_t>(ly1, std::min(y1, y2)),
                       std::min<std::int32_t>(lx2, std::max(x1, x2)),
                       std::min<std::int32_t>(ly2, std::max(y1, y2))};
    if (piece.x1 > piece.x2 || piece.y1 > piece.y2) return;
    line_.Update(piece);
    grDevice->SetMode(mode_);
    grDevice->SetOperation(style_);
    grDevice->SetColor(colour_);
    grDevice->Line(piece.x1, piece.y1, piece.x2, piece.y2, 0);
}

void GrSpanCursor::repaintProfile(const std::int16_t* values, std::int16_t x0, std::int16_t y0,
                                  std::int16_t step, std::int16_t count, std::int16_t colour,
                                  std::int16_t style) {
    if (!grDevice || horizontal_ || !drawn_ || !values || step == 0 || count < 3) return;
    const std::int32_t i = std::clamp((x_ - x0) / step, 1, count - 2);
    std::vector<GrPoint> points, piece;
    grDevice->SetOperation(style);
    grDevice->SetColor(colour);
    for (std::int32_t k = i - 1; k <= i; ++k) {
        grDevice->LinePoints(piece, x0 + step * k, y0 + values[k], x0 + step * (k + 1),
                             y0 + values[k + 1], GrNoLast);
        points.insert(points.end(), piece.begin(), piece.end());
    }
    grDevice->SetColor(colour_);
    grDevice->SetMode(2);
    grDevice->SetOperation(0);
    std::uint8_t* saved = line_.Pixels();
    for (const GrPoint& p : points) {
        if (p.x < x_) continue;
        if (p.x > x_) break;
        const std::int32_t k = p.y - limitY1_;
        if (k < 0 || k >= height_) continue;
        saved[k] = CombineStyle(saved[k], colour, style);
        grDevice->PutPixel(x_, k + limitY1_);
    }
    grDevice->SetOperation(style);
    grDevice->SetColor(colour);
}
