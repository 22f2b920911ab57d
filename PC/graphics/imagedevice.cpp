#include "PC/graphics/imagedevice.h"

#include "PC/graphics/device/grdevice.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/native/displayrequest.h"
#include "platform/ui/window.h"

NativeHandle DisplayPointerHost::WindowOf(Target window) const {
    if (window == Target::image) return grDevice ? grDevice->Window() : 0;
    return screenWindow_ ? screenWindow_() : 0;
}

void DisplayPointerHost::SetCursor(Target window, std::int32_t cursorId) {
    SetCursorRecord record{};
    record.code = DR_SET_CURSOR;
    record.window = WindowOf(window);
    record.cursor = cursorId;
    if (record.window) DisplayRequest(&record);
}

void DisplayPointerHost::Capture(Target window, bool on, bool usePosition, std::int32_t x,
                                 std::int32_t y) {
    CaptureRecord record{};
    record.code = DR_CAPTURE;
    record.window = WindowOf(window);
    record.begin = on ? 1 : 0;
    record.usePosition = usePosition ? 1 : 0;
    record.x = x;
    record.y = y;
    if (record.window) DisplayRequest(&record);
}

void DisplayPointerHost::PlacePointer(std::int32_t x, std::int32_t y) {
    platform::ui::SetCursorPos(platform::ui::Point{x, y});
}

void DisplayPointerHost::ScreenSize(std::int32_t& width, std::int32_t& height) {
    const platform::ui::Rect r = platform::ui::ScreenRect();
    width = r.right - r.left;
    height = r.bottom - r.top;
}

void DisplayPointerHost::Post(const UI_EVENT& event) {
    if (eventManager) eventManager->Put(event, Q_END);
}

ImageDevice* GuiImageWindowDevice() {
    return guiObject ? dynamic_cast<ImageDevice*>(guiObject->GetImageDevice()) : nullptr;
}
