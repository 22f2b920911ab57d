#include "PC/graphics/device/grdisplay.h"

#include <algorithm>

bool NativeGrDisplay::Request(RequestRecord* record) { return DisplayDriver(record) != 0; }

MemoryDisplay::MemoryDisplay()
    : memory_(static_cast<std::size_t>(kHeight + 2 * kSpareRows) * kWidth, 0) {}

int MemoryDisplay::Count(std::int32_t code) const {
    return static_cast<int>(std::count_if(sent_.begin(), sent_.end(), [code](const Sent& s) { return s.code == code; }));
}

void MemoryDisplay::Record(const RequestRecord* record, std::int32_t a, std::int32_t b, std::int32_t c,
                           std::int32_t d) {
    if (recording_) sent_.push_back(Sent{record->code, record->window, a, b, c, d});
}

bool MemoryDisplay::Request(RequestRecord* record) {
    switch (record->code) {
        case DR_IMAGE_CREATE: {
            auto* r = static_cast<ImageCreateRecord*>(record);
            Record(record, r->x, r->y, r->flags, 0);
            if (failCreate_ || open_) return false;
            title_ = r->title ? r->title : "";
            left_ = r->x;
            top_ = r->y;
            state_ = r->flags & 3;
            open_ = true;
            r->window = kWindow;
            r->pixels = Pixels();
            r->colourTable = palette_;
            return true;
        }
        case DR_INVALIDATE: {
            const auto* r = static_cast<InvalidateRecord*>(record);
            Record(record, r->left, r->lowY, r->right, r->highY);
            return open_ && r->window == kWindow;
        }
        case DR_PLACEMENT: {
            auto* r = static_cast<PlacementRecord*>(record);
            Record(record, 0, 0, 0, 0);
            if (!open_ || r->window != kWindow) return false;
            r->left = left_;
            r->top = top_;
            r->width = kWidth;
            r->height = kHeight;
            r->state = state_;
            return true;
        }
        case DR_WINDOW_DESTROY:
            Record(record, 0, 0, 0, 0);
            if (!open_ || record->window != kWindow) return false;
            open_ = false;
            return true;
        default:
            Record(record, 0, 0, 0, 0);
            return false;
    }
}
