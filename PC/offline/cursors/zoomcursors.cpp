#include "PC/offline/cursors/zoomcursors.h"

#include <algorithm>
#include <cstdlib>

#include "PC/graphics/device/grdevice.h"

// ---- GrResizeCursor ----------------------------------------------------------------------------

GrResizeCursor::GrResizeCursor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
    : GrCursor(0) {
    hotX_ = hotY_ = width_ = height_ = 8;
    setEnds(0, 0, 8, 8);
    setPos(4, 4);
    setLimits(x1, y1, x2, y2);
    start();
}

void GrResizeCursor::start() {
    colour_ = 243;
    active_ = movable_ = drawn_ = grabbed_ = false;
    style_ = 0;
}

void GrResizeCursor::clamp(std::int16_t& p, std::int16_t& q) {
    if (grabbed_) {
        const std::int32_t h = std::max(x2_ - x1_, 8) >> 1;
        if (limitX2_ < p + h) {
            p = static_cast<std::int16_t>(limitX2_ - h);
        } else if (p - h < limitX1_) {
            p = static_cast<std::int16_t>(limitX1_ + h);
        }
        if (limitY2_ < q + h) {
            q = static_cast<std::int16_t>(limitY2_ - h);
        } else if (q - h < limitY1_) {
            q = static_cast<std::int16_t>(limitY1_ + h);
        }
        setEnds(static_cast<std::int16_t>(p - h), static_cast<std::int16_t>(q - h),
                static_cast<std::int16_t>(p + h), static_cast<std::int16_t>(q + h));
        width_ = height_ = static_cast<std::int16_t>(2 * h);
        return;
    }
    const std::int32_t d = std::abs(p - x_) > std::abs(q - y_) ? p - x_ : q - y_;
    std::int16_t ux = static_cast<std::int16_t>(x2_ + d), uy = static_cast<std::int16_t>(y2_ + d);
    std::int16_t lx = static_cast<std::int16_t>(x1_ - d), ly = static_cast<std::int16_t>(y1_ - d);
    GrCursor::clamp(ux, uy);
    GrCursor::clamp(lx, ly);
    p = static_cast<std::int16_t>((lx + ux) >> 1);
    q = static_cast<std::int16_t>((ly + uy) >> 1);
    const std::int32_t s = std::min(ux - lx, uy - ly);
    const std::int32_t h = s < 8 ? 4 : s >> 1;
    setEnds(static_cast<std::int16_t>(p - h), static_cast<std::int16_t>(q - h),
            static_cast<std::int16_t>(p + h), static_cast<std::int16_t>(q + h));
    width_ = height_ = static_cast<std::int16_t>(2 * h);
}

void GrResizeCursor::show() {
    if (!active_ || drawn_) return;
    drawn_ = true;
    hotX_ = static_cast<std::int16_t>(x2_ - x1_);
    hotY_ = static_cast<std::int16_t>(y2_ - y1_);
    width_ = static_cast<std::int16_t>(2 * hotX_);
    height_ = static_cast<std::int16_t>(2 * hotY_);
    box_.SetMode(mode_);
    box_.SetOperation(style_);
    box_.SetColor(colour_);
    box_.Set(x1_, y1_, x2_, y2_, 0);
    box_.Save();
    box_.Draw();
}

void GrResizeCursor::hide() {
    if (!active_ || !drawn_) return;
    drawn_ = false;
    box_.Restore();
}

void GrResizeCursor::getRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                             std::int16_t& y2) const {
    x1 = x1_;
    y1 = y1_;
    x2 = x2_;
    y2 = y2_;
}

void GrResizeCursor::repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                 std::int16_t y2) {
    if (!drawn_) return;
    box_.Update(GrRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)},
                true);
}

void GrResizeCursor::setRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (!movable_) return;
    if (active_) hide();
    setEnds(x1, y1, x2, y2);
    std::int16_t p = static_cast<std::int16_t>((x1 + x2) >> 1),
                 q = static_cast<std::int16_t>((y1 + y2) >> 1);
    setPos(p, q);
    clamp(p, q);
    setPos(p, q);
    if (active_) show();
}

// ---- GrTwinLineCursor --------------------------------------------------------------------------

GrTwinLineCursor::GrTwinLineCursor(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                   std::int16_t y2)
    : GrCursor(0) {
    width_ = height_ = hotX_ = hotY_ = 0;
    setLimits(x1, y1, x2, y2);
    start();
}

void GrTwinLineCursor::start() {
    colour_ = 243;
    active_ = movable_ = drawn_ = grabbed_ = false;
    style_ = 3;
}

void GrTwinLineCursor::update(std::int16_t x) {
    const std::int32_t l1 = limitX1_, l2 = limitX2_;
    std::int32_t c = x1_, b = x;
    if (grabbed_) {
        const std::int32_t h = std::max(x2_ - x1_, 8);
        if (l2 < b + h) {
            b = l2 - h;
        } else if (b - h < l1) {
            b = l1 + h;
        }
        x1_ = static_cast<std::int16_t>(b);
        x_ = static_cast<std::int16_t>(b);
        x2_ = static_cast<std::int16_t>(b + h);
        return;
    }
    if (b > l2 - 1) {
        c -= b - (l2 - 1);
        b = l2 - 1;
    }
    if (b < c + 8) {
        b = c + 8;
        if (b > l2) {
            b = l2;
            c = l2 - 8;
        }
    }
    std::int32_t h = b - c;
    if (c - h < l1) {
        // The pair never grows wider than the limits: the right line would land past them.
        h = std::min(h, (l2 - l1) / 2);
        c = l1 + h;
        if (h < 8) {
            h = 8;
            c = l1 + 8;
        }
    }
    x1_ = static_cast<std::int16_t>(c);
    x2_ = static_cast<std::int16_t>(c + h);
    x_ = x2_;
}

void GrTwinLineCursor::show() {
    if (!active_ || drawn_) return;
    drawn_ = true;
    update(x_);
    hotX_ = static_cast<std::int16_t>(x2_ - x1_);
    for (GrLineSave* line : {&left_, &right_}) {
        const std::int32_t at = line == &left_ ? x1_ - hotX_ : x2_;
        line->SetMode(mode_);
        line->SetOperation(style_);
        line->SetColor(colour_);
        line->Set(at, limitY1_, at, limitY2_, GrNoLast);
    }
    left_.Save();
    right_.Save();
    left_.Draw();
    right_.Draw();
}

void GrTwinLineCursor::hide() {
    if (!active_ || !drawn_) return;
    drawn_ = false;
    hotX_ = static_cast<std::int16_t>(x2_ - x1_);
    right_.Restore();
    left_.Restore();
}

void GrTwinLineCursor::setGrabbed(bool b) {
    x_ = b ? x1_ : x2_;
    grabbed_ = b;
}

void GrTwinLineCursor::getLines(std::int16_t& left, std::int16_t& right) const {
    left = static_cast<std::int16_t>(2 * x1_ - x2_);
    right = x2_;
}

void GrTwinLineCursor::setLines(std::int16_t left, std::int16_t right) {
    if (!movable_) return;
    if (active_) hide();
    x2_ = right;
    x1_ = static_cast<std::int16_t>((left + right) / 2);
    setGrabbed(grabbed_);
    if (active_) show();
}

void GrTwinLineCursor::repaintProfile(const std::int16_t* values, std::int16_t x0, std::int16_t y0,
                                      std::int16_t step, std::int16_t count, std::int16_t colour,
                                      std::int16_t style) {
    if (!grDevice || !drawn_ || !values || step == 0 || count < 2) return;
    repaintLine(left_, x1_ - hotX_, values, x0, y0, step, count, colour, style);
    repaintLine(right_, x2_, values, x0, y0, step, count, colour, style);
    grDevice->SetOperation(style);
    grDevice->SetColor(colour);
}

void GrTwinLineCursor::repaintLine(GrLineSave& line, std::int32_t x, const std::int16_t* values,
                                   std::int16_t x0, std::int16_t y0, std::int16_t step,
                                   std::int16_t count, std::int16_t colour, std::int16_t style) {
    const std::int32_t i = std::min((x - x0) / step, count - 2);
    if (i < 0 || line.Buffer().empty()) return;
    grDevice->SetOperation(style);
    grDevice->SetColor(colour);
    std::vector<GrPoint> points, piece;
    for (std::int32_t k = std::max(i - 1, 0); k <= i; ++k) {
        grDevice->LinePoints(piece, x0 + step * k, y0 + values[k], x0 + step * (k + 1),
                             y0 + values[k + 1], GrNoLast);
        points.insert(points.end(), piece.begin(), piece.end());
    }
    grDevice->SetColor(colour_);
    grDevice->SetMode(2);
    grDevice->SetOperation(0);
    std::uint8_t* saved = line.Pixels();
    const std::int32_t rows = limitY2_ - limitY1_;
    for (const GrPoint& p : points) {
        if (p.x < x) continue;
        if (p.x > x) break;
        const std::int32_t k = p.y - limitY1_;
        if (k < 0 || k >= rows) continue;
        saved[k] = CombineStyle(saved[k], colour, style);
        grDevice->PutPixel(x, p.y);
    }
}
