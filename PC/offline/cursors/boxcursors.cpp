#include "PC/offline/cursors/boxcursors.h"

#include <algorithm>
#include <cstdlib>

#include "PC/graphics/device/grdevice.h"

// ---- GrSquareCursor ----------------------------------------------------------------------------

GrSquareCursor::GrSquareCursor(std::int16_t half, std::int16_t colour, std::int16_t x1,
                               std::int16_t y1, std::int16_t x2, std::int16_t y2)
    : GrCursor(2) {
    hotX_ = hotY_ = half;
    width_ = height_ = static_cast<std::int16_t>(2 * half);
    extentX1_ = extentY1_ = static_cast<std::int16_t>(-half);
    extentX2_ = extentY2_ = half;
    colour_ = colour;
    style_ = 0;
    const std::int16_t in = static_cast<std::int16_t>(half + 1);
    setLimits(static_cast<std::int16_t>(std::min(x1, x2) + in),
              static_cast<std::int16_t>(std::min(y1, y2) + in),
              static_cast<std::int16_t>(std::max(x1, x2) - in),
              static_cast<std::int16_t>(std::max(y1, y2) - in));
    setPos(static_cast<std::int16_t>((x1 + x2) >> 1), static_cast<std::int16_t>((y1 + y2) >> 1));
}

void GrSquareCursor::draw() {
    square_.SetMode(mode_);
    square_.SetOperation(style_);
    square_.SetColor(colour_);
    square_.Set(x_ + extentX1_, y_ + extentY1_, x_ + extentX2_, y_ + extentY2_, GrFill);
    square_.Save();
    square_.Draw();
}

void GrSquareCursor::erase() { square_.Restore(); }

bool GrSquareCursor::grab(std::int16_t x, std::int16_t y) {
    grabbed_ = !locked_ && std::abs(x - x_) <= hotX_ && std::abs(y - y_) <= hotY_;
    return grabbed_;
}

void GrSquareCursor::repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                 std::int16_t y2) {
    if (!drawn_ || !overlaps(x1, y1, x2, y2)) return;
    square_.Update(GrRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)},
                   true);
}

// ---- GrBoxCursor -------------------------------------------------------------------------------

GrBoxCursor::GrBoxCursor(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
    : GrCursor(0) {
    colour_ = 243;
    style_ = 0;
    setLimits(x1, y1, x2, y2);
    setPos(static_cast<std::int16_t>((x1 + x2) >> 1), static_cast<std::int16_t>((y1 + y2) >> 1));
    anchorHere();
    endHere();
}

void GrBoxCursor::draw() {
    band_.SetMode(mode_);
    band_.SetOperation(style_);
    band_.SetColor(colour_);
    band_.Set(x1_, y1_, x_, y_, 0);
    band_.Save();
    band_.Draw();
}

void GrBoxCursor::erase() { band_.Restore(); }

void GrBoxCursor::getRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                          std::int16_t& y2) const {
    x1 = std::min(x1_, x_);
    y1 = std::min(y1_, y_);
    x2 = std::max(x1_, x_);
    y2 = std::max(y1_, y_);
}

void GrBoxCursor::getEnds(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                          std::int16_t& y2) const {
    x1 = x1_;
    y1 = y1_;
    x2 = x_;
    y2 = y_;
}

void GrBoxCursor::repaintRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (!drawn_ || !overlaps(x1, y1, x2, y2)) return;
    band_.Update(GrRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)},
                 true);
}
