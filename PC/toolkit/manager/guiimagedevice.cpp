#include "PC/toolkit/manager/guiimagedevice.h"

GuiImageDevice::GuiImageDevice() : UI_DEVICE(E_MOUSE, DC_CARET_ON) { state = 1; }

int GuiImageDevice::Event(const UI_EVENT& event) {
    const int code = event.type;
    if (code == DC_CARET_OFF || code == DC_CARET_ON || code == DC_CARET_HIDDEN) {
        deviceState = code;
    } else if (code == DC_MOUSE_NORMAL) {
        image_ = busy_ ? DC_MOUSE_BUSY : DC_CARET_INSERT;
    } else if (code >= DC_CARET_INSERT && code <= DC_CARET_INSERT + 11) {
        image_ = busy_ ? DC_MOUSE_BUSY : code;
    }
    return code;
}

void GuiImageDevice::EnterBusy() {
    if (busy_++ == 0) Event(UI_EVENT(DC_MOUSE_BUSY, 0));
}

void GuiImageDevice::LeaveBusy(bool force) {
    if (busy_ == 0) return;
    busy_ = force ? 0 : busy_ - 1;
    if (busy_ == 0) Event(UI_EVENT(DC_MOUSE_NORMAL, 0));
}

void GuiImageDevice::SetMode(int mode) {
    if (mode == mode_) return;
    if (mode_ != 0 && mode != 0) mode_ = 0;
    mode_ = mode;
    if (mode == 1) {
        Event(UI_EVENT(DC_MOUSE_NORMAL, 0));
        Event(UI_EVENT(DC_CARET_ON, 0));
    }
}

void GuiImageDevice::NoteActivity(const UI_EVENT& input) {
    const ActionEvent ae(input);
    activity_.Dispatch(ae);
}
