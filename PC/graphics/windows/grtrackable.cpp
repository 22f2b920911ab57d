#include "PC/graphics/windows/grtrackable.h"

#include <algorithm>

void GrMarkCursor::MoveTo(std::int32_t x, std::int32_t y) {
    x_ = std::clamp(x, 0, 1023);
    y_ = std::clamp(y, 0, 767);
}

void GrMarkCursor::Reset() { visible_ = drawn_ = following_ = selected_ = false; }

bool GrMarkCursor::HitTest(std::int32_t x, std::int32_t y) const {
    return x >= x_ - reach_ && x <= x_ + reach_ && y >= y_ - reach_ && y <= y_ + reach_;
}

void GrMarkCursor::Bounds(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                          std::int32_t& y2) const {
    x1 = x_ - reach_;
    y1 = y_ - reach_;
    x2 = x_ + reach_;
    y2 = y_ + reach_;
}
