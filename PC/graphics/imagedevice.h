// The pointer input device of the screen: built over the gui's pointer reader, it takes each
// pointer record and queues it as an E_MOUSE event for the window manager. The image window's
// own pointer work (scaling for captured drags, the pointer images on the native cursor) comes
// with the graphics windows.
#pragma once
#include "PC/toolkit/display/inputdevices.h"
#include "PC/toolkit/manager/guiimagedevice.h"

class ImageDevice : public GuiImageDevice, public MouseScaler {
public:
    explicit ImageDevice(PointerPoller* reader);

    void Poll() override;
    void* InputTarget() override { return static_cast<MouseScaler*>(this); }
    void OnPointerInput(PointerRecord* input) override;

private:
    PointerPoller* reader_;
};
