#include "PC/graphics/windows/imagedevice.h"

#include "PC/graphics/windows/gwinlist.h"
#include "platform/ui/uitypes.h"

namespace {
using Target = ImagePointerHost::Target;

constexpr int kShapeFirst = 1296;
constexpr int kShapeLast = 1307;
constexpr int kPlaceThird = -9;
constexpr int kPlaceAt = -100;
constexpr int kHideAway = -20;
}  // namespace

ImageDevice::ImageDevice(PointerPoller* reader, ImagePointerHost& host, GwinList* list)
    : reader_(reader), host_(host), list_(list) {
    shiftFactor = 1.0f;
    deviceState = DC_CARET_ON;
    image_ = DC_MOUSE_BUSY;
    mode_ = 1;
}

GwinList* ImageDevice::List() const { return list_ ? list_ : gwinList; }

std::int32_t ImageDevice::CursorFor(int shape) {
    namespace ui = platform::ui;
    switch (shape) {
    case 1296: return ui::cursorArrow;
    case 1297: return ui::cursorIBeam;
    case 1298: return ui::cursorWait;
    case 1299: return ui::cursorSizeAll;
    case 1300: return ui::cursorSizeWE;
    case 1301: return ui::cursorSizeNS;
    case 1302: return ui::cursorSizeNWSE;
    case 1303: return ui::cursorSizeNESW;
    case 1304:
    case 1305:
    case 1306: return ui::cursorCross;
    default: return ui::cursorHelp;
    }
}

int ImageDevice::Event(const UI_EVENT& event) {
    const int oldState = deviceState, oldShape = image_;
    const int code = event.type;
    if (code == DC_CARET_OFF) {
        deviceState = DC_CARET_OFF;
    } else if (code == DC_CARET_ON) {
        deviceState = DC_CARET_ON;
        host_.PlacePointer(x_ - hotX_, y_ - hotY_);
    } else if (code == DC_CARET_HIDDEN || code == kHideAway) {
        // Outside the screen, which hides it.
        std::int32_t w = 0, h = 0;
        host_.ScreenSize(w, h);
        host_.PlacePointer(w, h);
        deviceState = DC_CARET_HIDDEN;
    } else if (code >= kShapeFirst && code <= kShapeLast) {
        if (deviceState != DC_CARET_OFF && help_ <= 0) image_ = enter_ > 0 ? DC_MOUSE_BUSY : code;
    } else if (code == DC_MOUSE_NORMAL) {
        PostPosition(0);
    } else if (code == kPlaceThird) {
        std::int32_t w = 0, h = 0;
        host_.ScreenSize(w, h);
        x_ = w / 3;
        y_ = h / 3;
    } else if (code == kPlaceAt) {
        x_ = event.data.position.x;
        y_ = event.data.position.y;
    }
    UpdateShape(oldState, oldShape);
    return code;
}

void ImageDevice::UpdateShape(int oldState, int oldShape) {
    if (deviceState == oldState && image_ == oldShape) return;
    host_.SetCursor(Target::screen,
                    deviceState == DC_CARET_ON ? CursorFor(image_) : platform::ui::cursorNone);
}

void ImageDevice::PostPosition(std::int32_t raw) {
    UI_EVENT event(E_MOUSE, raw);
    event.modifiers = raw & 0x0F;
    event.data.position.x = x_;
    event.data.position.y = y_;
    host_.Post(event);
}

void ImageDevice::Poll() {
    if (reader_) reader_->Poll();
}

void ImageDevice::SetMode(int mode) {
    if (mode == mode_) return;
    if (mode_ != 0) LeaveToZero();
    if (mode == 1) {
        mode_ = 1;
        Event(UI_EVENT(DC_MOUSE_NORMAL, 0));
        Event(UI_EVENT(DC_CARET_ON, 0));
    } else if (mode == 2) {
        mode_ = 2;
        if (GwinList* list = List()) list->ShowHere();
        host_.SetCursor(Target::image, platform::ui::cursorNone);
        host_.Capture(Target::image, true, false, 0, 0);
    }
}

void ImageDevice::LeaveToZero() {
    const int old = mode_;
    mode_ = 0;
    if (old == 1) {
        host_.Capture(Target::screen, false, false, 0, 0);
    } else if (old == 2) {
        if (GwinList* list = List()) list->HideCursor();
        host_.Capture(Target::image, false, false, 0, 0);
        host_.SetCursor(Target::image, platform::ui::cursorArrow);
    }
}

void ImageDevice::SetModeHeld(int mode) {
    ReleaseHold();
    if (mode == 0) return;
    SetMode(mode);
    if (mode == 1) held_ = true;
    if (mode == 2) {
        if (GwinList* list = List()) list->SetKeep();
    }
}

void ImageDevice::ReleaseHold() {
    held_ = false;
    if (GwinList* list = List()) list->ClearKeep();
}

bool ImageDevice::IsHeld() const {
    if (held_) return true;
    const GwinList* list = List();
    return list && list->GetKeep();
}

void ImageDevice::OnPointerInput(PointerRecord* input) {
    if (!input) return;
    Scale(*input);
    if (input->source != mode_ && IsHeld()) return;
    const int before = mode_;
    SetMode(input->source);
    if (mode_ == 0) return;
    std::int32_t buttons = input->rawCode;
    if (busy_ > 0) buttons &= 0xFF;
    UI_EVENT event(E_MOUSE, buttons);
    event.modifiers = buttons & 0x0F;
    if (mode_ == 1) {
        x_ = input->x;
        y_ = input->y;
        event.data.position.x = x_;
        event.data.position.y = y_;
        host_.Post(event);
    } else if (GwinList* list = List()) {
        std::int32_t dx = input->xMotion, dy = input->yMotion;
        if (before != 2) {
            // Taken over where the system pointer stood (picture y runs upward).
            list->HideCursor();
            list->ShowAt(input->x, kPictureTop - input->y);
            dx = dy = 0;
        }
        list->MouseMove(dx, -dy, buttons);
        if (list->IsPointerShown()) {
            std::int32_t px = 0, py = 0;
            list->GetPosition(px, py);
            host_.Capture(Target::image, true, true, px, kPictureTop - py);
            event.data.position.x = px;
            event.data.position.y = py;
        }
    }
    lastButtons_ = buttons;
    NoteActivity(event);
}

void ImageDevice::Enter() {
    if (enter_++ > 0) return;
    Event(UI_EVENT(DC_MOUSE_BUSY, 0));
    if (GwinList* list = List()) list->SwitchCursor(true);
}

void ImageDevice::Leave(bool force) {
    --enter_;
    if (enter_ >= 1 && !force) return;
    enter_ = 0;
    Event(UI_EVENT(DC_MOUSE_NORMAL, 0));
    if (GwinList* list = List()) list->SwitchCursor(false);
}

void ImageDevice::LeaveBusy(bool force) {
    --busy_;
    if (busy_ <= 0 || force) busy_ = 0;
}

void ImageDevice::LeaveHelp(bool force) {
    --help_;
    if (help_ >= 1 && !force) return;
    help_ = 0;
    Event(UI_EVENT(DC_MOUSE_NORMAL, 0));
}

void ImageDevice::LeaveFourth(bool force) {
    --fourth_;
    if (fourth_ <= 0 || force) fourth_ = 0;
}
