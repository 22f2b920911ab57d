#include "PC/graphics/windows/grcursortrack.h"

#include <algorithm>

namespace {
std::int16_t Held(std::int32_t v, std::int32_t high) {
    return static_cast<std::int16_t>(std::clamp(v, 0, high));
}
}  // namespace

GrCursorTrack::GrCursorTrack(std::unique_ptr<GrCursor> cursor) : cursor_(std::move(cursor)) {
    cursor_->setLimits(0, 0, 1023, 767);
}

void GrCursorTrack::Show() {
    if (cursor_->isActive()) {
        cursor_->show();
    } else {
        cursor_->activate();
    }
}

void GrCursorTrack::MoveTo(std::int32_t x, std::int32_t y) {
    const std::int16_t cx = Held(x, 1023), cy = Held(y, 767);
    // A cursor that was never switched on does not move itself; it is placed.
    if (cursor_->isMovable()) {
        cursor_->moveTo(cx, cy);
    } else {
        cursor_->setPos(cx, cy);
    }
}

void GrCursorTrack::MoveBy(std::int32_t dx, std::int32_t dy) {
    if (cursor_->isMovable()) {
        cursor_->moveBy(dx, dy);
        return;
    }
    std::int32_t x = 0, y = 0;
    Position(x, y);
    MoveTo(x + dx, y + dy);
}

void GrCursorTrack::Position(std::int32_t& x, std::int32_t& y) const {
    std::int16_t cx = 0, cy = 0;
    cursor_->getPos(cx, cy);
    x = cx;
    y = cy;
}

void GrCursorTrack::RepaintProfile(const std::int16_t* values, std::int32_t x0, std::int32_t y0,
                                   std::int32_t step, std::int32_t n, std::int32_t colour,
                                   std::int32_t operation) {
    const auto narrow = [](std::int32_t v) {
        return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, INT16_MIN, INT16_MAX));
    };
    cursor_->repaintProfile(values, narrow(x0), narrow(y0), narrow(step), narrow(n), narrow(colour),
                            narrow(operation));
}

void GrCursorTrack::Reset() {
    cursor_->deactivate();
    cursor_->setGrabbed(false);
    following_ = false;
}

bool GrCursorTrack::HitTest(std::int32_t x, std::int32_t y) const {
    return cursor_->grab(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

void GrCursorTrack::Bounds(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                           std::int32_t& y2) const {
    std::int16_t a = 0, b = 0, c = 0, d = 0;
    cursor_->getRect(a, b, c, d);
    x1 = a;
    y1 = b;
    x2 = c;
    y2 = d;
}
