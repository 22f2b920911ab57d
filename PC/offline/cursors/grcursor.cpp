#include "PC/offline/cursors/grcursor.h"

#include <algorithm>

#include "PC/graphics/device/grdevice.h"

namespace {

bool gwinListActive = false;

// The fractions of scaled moves, shared by every cursor.
float carryX = 0.0f;
float carryY = 0.0f;

}  // namespace

void SetGwinListActive(bool active) { gwinListActive = active; }
bool GwinListActive() { return gwinListActive; }

GrCursor::GrCursor(std::int16_t mode) : mode_(mode) {}

GrCursor::~GrCursor() = default;

void GrCursor::ResetMoveCarries() {
    carryX = 0.0f;
    carryY = 0.0f;
}

void GrCursor::clamp(std::int16_t& x, std::int16_t& y) {
    if (x < limitX1_) {
        x = limitX1_;
    } else if (x > limitX2_) {
        x = limitX2_;
    }
    if (y < limitY1_) {
        y = limitY1_;
    } else if (y > limitY2_) {
        y = limitY2_;
    }
}

void GrCursor::setLimits(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    limitX1_ = x1;
    limitY1_ = y1;
    limitX2_ = x2;
    limitY2_ = y2;
}

void GrCursor::moveTo(std::int16_t x, std::int16_t y) {
    if (!movable_) return;
    if (active_) hide();
    clamp(x, y);
    setPos(x, y);
    if (active_) show();
}

void GrCursor::show() {
    if (!active_ || drawn_) return;
    drawn_ = true;
    draw();
}

void GrCursor::hide() {
    if (!active_ || !drawn_) return;
    drawn_ = false;
    erase();
}

void GrCursor::getPos(std::int16_t& x, std::int16_t& y) const {
    x = x_;
    y = y_;
}

void GrCursor::setPos(std::int16_t x, std::int16_t y) {
    x_ = x;
    y_ = y;
}

void GrCursor::setSize(std::int16_t w, std::int16_t h) {
    width_ = w;
    height_ = h;
}

void GrCursor::getSize(std::int16_t& w, std::int16_t& h) const {
    w = width_;
    h = height_;
}

void GrCursor::applyPen() {
    if (!grDevice) return;
    grDevice->SetMode(mode_);
    grDevice->SetOperation(style_);
    grDevice->SetColor(colour_);
    grDevice->SetBackground(colour_);
}

void GrCursor::activate() {
    if (active_) return;
    active_ = true;
    movable_ = true;
    show();
}

void GrCursor::deactivate() {
    if (!active_) return;
    hide();
    active_ = false;
}

void GrCursor::setAnchor(std::int16_t x, std::int16_t y) {
    x1_ = x;
    y1_ = y;
}

void GrCursor::anchorHere() {
    x1_ = x_;
    y1_ = y_;
}

void GrCursor::endHere() {
    x2_ = x_;
    y2_ = y_;
}

void GrCursor::setEnds(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
}

void GrCursor::getRect(std::int16_t& x1, std::int16_t& y1, std::int16_t& x2,
                       std::int16_t& y2) const {
    x1 = x_ - hotX_;
    y1 = y_ - hotY_;
    x2 = x_ - hotX_ + width_;
    y2 = y_ - hotY_ + height_;
}

bool GrCursor::overlaps(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const {
    if (!drawn_) return false;
    const std::int16_t minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const std::int16_t minY = std::min(y1, y2), maxY = std::max(y1, y2);
    std::int16_t left = 0, bottom = 0, right = 0, top = 0;
    getRect(left, bottom, right, top);
    return minX <= right && maxX >= left && minY <= top && maxY >= bottom;
}

void GrCursor::setStepScale(float sx, float sy) {
    stepScaleX_ = sx;
    stepScaleY_ = sy == -1.0f ? sx : sy;
}

void GrCursor::moveBy(std::int32_t dx, std::int32_t dy) {
    const float fx = static_cast<float>(dx) * stepScaleX_ + carryX;
    const float fy = static_cast<float>(dy) * stepScaleY_ + carryY;
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    carryX = fx - static_cast<float>(ix);
    carryY = fy - static_cast<float>(iy);
    if (ix == 0 && iy == 0) return;
    moveTo(static_cast<std::int16_t>(x_ + ix), static_cast<std::int16_t>(y_ + iy));
    if (moveNotify_) moveNotify_();
}

void GrCursor::centreOnChild(const GrCursorParent& window, std::int32_t index) {
    deactivate();
    GrRect r;
    if (window.childRect(index, r))
        setPos(static_cast<std::int16_t>((r.x1 + r.x2) >> 1),
               static_cast<std::int16_t>((r.y1 + r.y2) >> 1));
    activate();
}

void GrCursor::setTwinSide(std::int16_t side) {
    twinSide_ = side;
    if (side == 0) {
        twinOffX1_ = twinOffY1_ = 0;
        twinOffX2_ = twinDX_;
        twinOffY2_ = twinDY_;
    } else {
        twinOffX1_ = static_cast<std::int16_t>(-twinDX_);
        twinOffY1_ = static_cast<std::int16_t>(-twinDY_);
        twinOffX2_ = twinOffY2_ = 0;
    }
}

std::uint8_t GrCursor::CombineStyle(std::uint8_t saved, std::int16_t colour, std::int16_t style) {
    const auto c = static_cast<std::uint8_t>(colour);
    switch (style) {
    case 0: return c;
    case 1: return static_cast<std::uint8_t>(saved | c);
    case 2: return static_cast<std::uint8_t>(saved & c);
    case 3: return static_cast<std::uint8_t>(saved ^ c);
    default: return saved;
    }
}
