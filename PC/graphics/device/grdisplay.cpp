#include "PC/graphics/device/grdisplay.h"

#include <algorithm>
#include <cstring>

#include "PC/toolkit/native/nativedraw.h"
#include "platform/ui/font.h"
#include "platform/ui/guithread.h"
#include "platform/ui/surface.h"

namespace ui = platform::ui;

bool NativeGrDisplay::Request(RequestRecord* record) { return DisplayDriver(record) != 0; }

MemoryDisplay::MemoryDisplay()
    : memory_(static_cast<std::size_t>(kHeight + 2 * kSpareRows) * kWidth, 0) {}

int MemoryDisplay::Count(std::int32_t code) const {
    return static_cast<int>(std::count_if(sent_.begin(), sent_.end(),
                                          [code](const Sent& s) { return s.code == code; }));
}

void MemoryDisplay::Record(const RequestRecord* record, std::int32_t a, std::int32_t b,
                           std::int32_t c, std::int32_t d, const char* text) {
    if (recording_)
        sent_.push_back(Sent{record->code, record->window, a, b, c, d, text ? text : ""});
}

// Fonts, measuring and text into the picture, as the native layer does them.
bool MemoryDisplay::TextRequest(RequestRecord* record) {
    const bool fonts = ui::GuiAvailable();
    switch (record->code) {
    case DR_FONT_CREATE: {
        auto* r = static_cast<FontCreateRecord*>(record);
        r->window = fonts ? ui::CreateFontByHeight(r->height, r->fixedPitch != 0) : 0;
        Record(record, r->size, r->height, r->fixedPitch, static_cast<std::int32_t>(r->window));
        return r->window != 0;
    }
    case DR_FONT_DELETE:
        Record(record, static_cast<std::int32_t>(record->window), 0, 0, 0);
        return fonts && ui::DeleteFont(record->window);
    case DR_TEXT_EXTENT: {
        auto* r = static_cast<TextExtentRecord*>(record);
        const bool ok = fonts && open_ && r->window == kWindow && r->text != nullptr;
        const ui::TextSize size =
            ok ? ui::MeasureText(r->font, r->text, static_cast<int>(std::strlen(r->text)))
               : ui::TextSize{};
        r->width = size.width;
        r->height = size.height;
        Record(record, static_cast<std::int32_t>(r->font), r->angle, r->width, r->height, r->text);
        return ok;
    }
    case DR_IMAGE_TEXT: {
        const auto* r = static_cast<ImageTextRecord*>(record);
        Record(record, r->x, r->y, static_cast<std::int32_t>(r->font), r->angle, r->text);
        if (recording_)
            texts_.push_back(SentText{r->text ? r->text : "", r->font, r->x, r->y, r->textIndex,
                                      r->backIndex, r->opaque, r->xorMode, r->angle});
        if (!fonts || !open_ || r->window != kWindow || r->text == nullptr) return false;
        // y counts upwards from the bottom row; the origin is in the whole memory.
        const ui::Transform t = RotationTransform(r->angle, r->x, kHeight - r->y + kSpareRows);
        ui::DrawTextIndexed8(memory_.data(), kWidth, kHeight + 2 * kSpareRows, kWidth, r->font,
                             r->text, static_cast<int>(std::strlen(r->text)), t,
                             static_cast<std::uint8_t>(r->textIndex & 0xFF),
                             static_cast<std::uint8_t>(r->backIndex & 0xFF), r->opaque != 0,
                             r->xorMode != 0);
        return true;
    }
    default: return false;
    }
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
    case DR_FONT_CREATE:
    case DR_FONT_DELETE:
    case DR_TEXT_EXTENT:
    case DR_IMAGE_TEXT: return TextRequest(record);
    default: Record(record, 0, 0, 0, 0); return false;
    }
}
