#include "PC/toolkit/display/inputdevices.h"

#include "PC/toolkit/core/uimap.h"
#include "PC/toolkit/display/uiwin32display.h"
#include "PC/toolkit/native/keytranslate.h"
#include "PC/toolkit/native/nativewindow.h"
#include "System/debug.h"
#include "System/timer.h"

DisplayResetHooks displayResetHooks;
std::int32_t mouseSpeed = 10;

namespace {

// The reset timer: its action lays out the screen again.
class ResetTimer : public Timer {
public:
    explicit ResetTimer(KeyboardDevice& device) : device_(device) {}
    void Fire() override { device_.ResetDisplay(); }

private:
    KeyboardDevice& device_;
};

UI_WIN32_DISPLAY* ScreenDisplay() { return dynamic_cast<UI_WIN32_DISPLAY*>(displayObject); }

void NoWindowManagerOnce() {
    static bool said = false;
    if (said) return;
    said = true;
    Debug(dtGui,
          "KeyboardDevice::ResetDisplay: no window manager yet; windows are not laid out again\n");
}

int WindowManagerEvent(const UI_EVENT& event) {
    if (!displayResetHooks.windowManagerEvent) {
        NoWindowManagerOnce();
        return S_UNKNOWN;
    }
    return displayResetHooks.windowManagerEvent(event);
}

}  // namespace

std::int32_t ModifiersOfShiftState(std::int32_t shift) {
    std::int32_t modifiers = shift & 0x0F;
    if (modifiers & (SS_RIGHT_SHIFT | SS_LEFT_SHIFT)) modifiers |= SS_RIGHT_SHIFT | SS_LEFT_SHIFT;
    return modifiers;
}

// ---- The keyboard device --------------------------------------------------------------------

KeyboardDevice::KeyboardDevice(int initialState)
    : UI_DEVICE(E_KEY, initialState), resetTimer(std::make_unique<ResetTimer>(*this)) {
    state = 1;
}

KeyboardDevice::~KeyboardDevice() {
    resetTimer.reset();
    state = 0;
}

int KeyboardDevice::Event(const UI_EVENT& event) {
    if (event.type == DC_INPUT_OFF || event.type == DC_INPUT_ON) deviceState = event.type;
    return deviceState;
}

void KeyboardDevice::Poll() {
    if (!state) return;
    UI_WIN32_DISPLAY* display = ScreenDisplay();
    if (!display || !display->screenHandle) return;
    const bool keyWaits =
        display->keyRing && display->keyRing->hasData.load(std::memory_order_relaxed);

    if (!keyWaits) {
        if (!display->damage || !display->damage->valid.load(std::memory_order_relaxed)) return;
        TakeDamageRecord taken;
        taken.code = DR_TAKE_DAMAGE;
        taken.window = display->screenHandle;
        if (!DisplayDriver(&taken)) return;
        if (taken.windowWidth != display->width || taken.windowHeight != display->height) {
            display->width = taken.windowWidth;
            display->height = taken.windowHeight;
            // Re-armed by every size change: one reset after the last one.
            if (resetTimer) resetTimer->Start(resetDelay);
        }
        if (eventManager)
            eventManager->Put(UI_EVENT(S_REDISPLAY_REGION, 0,
                                       Region{taken.left, taken.top, taken.right, taken.bottom}),
                              Q_END);
        return;
    }

    TakeKeyRecord taken;
    taken.code = DR_TAKE_KEY;
    taken.window = display->screenHandle;
    if (!DisplayDriver(&taken)) return;

    UI_EVENT event(E_KEY, taken.keyCode);
    event.data.words[0] = taken.shift;
    event.data.words[1] = taken.character;
    switch (taken.keyCode) {
    case KEY_ALT_ALONE:
        event.type = S_ALT_KEY;
        event.rawCode = 0;
        event.data.words[1] = 0;
        break;
    case KEY_FOCUS_IN:
        event.type = msgFocusIn;
        event.rawCode = 0;
        event.data.words[1] = 0;
        break;
    case KEY_FOCUS_OUT:
        event.type = msgFocusOut;
        event.rawCode = 0;
        event.data.words[1] = 0;
        break;
    case KEY_COMMAND:
        // The shift word carries the command's selector, the character its value.
        event.type = taken.shift;
        event.rawCode = taken.character;
        Debug(dtProfiler, "Custom_event: %d\n", event.rawCode);
        break;
    case KEY_FORWARDED:
        event.type = msgForwardedKey;
        event.rawCode = taken.character;
        break;
    default: break;
    }

    event.modifiers = ModifiersOfShiftState(taken.shift);
    const bool ctrlAlt = (event.modifiers & (SS_CTRL | SS_ALT)) == (SS_CTRL | SS_ALT);
    if (ctrlAlt && (event.rawCode & 0xFF) == 0)
        event.rawCode |= 0xD0;
    else if ((event.modifiers & (SS_RIGHT_SHIFT | SS_LEFT_SHIFT)) && (event.rawCode & 0xFF) == 0xE0)
        event.rawCode = (event.rawCode & ~0xFF) | 0xE1;

    if (deviceState != DC_INPUT_OFF && eventManager) eventManager->Put(event, Q_END);
}

void KeyboardDevice::ResetDisplay() {
    UI_DISPLAY* display = displayObject;
    if (!display) return;
    if (eventManager) eventManager->Event(UI_EVENT(DC_INPUT_HANDED_OFF, 0), E_DEVICE);

    WindowManagerEvent(UI_EVENT(S_RESET_DISPLAY, 0));
    if (eventManager) eventManager->Event(UI_EVENT(S_RESET_DISPLAY, 0), E_DEVICE);

    // The whole screen becomes background.
    const int right = display->width - 1;
    const int bottom = display->height - 1;
    display->DefineRegion(kBackgroundScreen, 0, 0, right, bottom);
    display->Rectangle(kWholeScreen, 0, 0, right, bottom, &backgroundPalette, 0, true, false,
                       nullptr);

    if (displayResetHooks.setScreenSize)
        displayResetHooks.setScreenSize(display->width, display->height);
    else
        NoWindowManagerOnce();

    if (eventManager)
        eventManager->Event(UI_EVENT(S_RESET_DISPLAY, 0, static_cast<void*>(display)), E_DEVICE);
    WindowManagerEvent(UI_EVENT(S_RESET_DISPLAY, 0, static_cast<void*>(display)));

    if (eventManager) eventManager->Event(UI_EVENT(DC_INPUT_ON, 0), E_DEVICE);
}

// ---- The pointer reader ---------------------------------------------------------------------

void PointerReader::Poll() {
    UI_WIN32_DISPLAY* display = ScreenDisplay();
    const bool screenHasData = display && display->screenHandle && display->mouseRing &&
                               display->mouseRing->hasData.load(std::memory_order_relaxed);
    const bool imageHasData =
        imageWindow && imageMouseRing && imageMouseRing->hasData.load(std::memory_order_relaxed);
    if (!screenHasData && !imageHasData) return;

    // Stay with the window that delivered the last entry while it has more.
    int chosen;
    if (source == kScreenSource)
        chosen = screenHasData ? kScreenSource : kImageSource;
    else
        chosen = imageHasData ? kImageSource : kScreenSource;

    TakeMouseRecord taken;
    taken.code = DR_TAKE_MOUSE;
    taken.window = chosen == kScreenSource ? display->screenHandle : imageWindow;
    if (!DisplayDriver(&taken)) return;

    source = (taken.buttons & MouseRing::kResetMarker) ? kNoSource : chosen;
    const std::int32_t buttons = taken.buttons & 3;
    rawCode = (((lastButtons ^ buttons) * 16 + buttons) * 256) + ModifiersOfShiftState(taken.shift);
    lastButtons = buttons;

    PointerRecord record{taken.x, taken.y, taken.xMotion, taken.yMotion, rawCode, source};
    if (target) target->OnPointerInput(&record);
}

// ---- The motion scaler ----------------------------------------------------------------------

MouseScaler::MouseScaler() { SetRatio(1.0f, -1.0f); }

MouseScaler::~MouseScaler() = default;

void MouseScaler::SetRatio(float x, float y) {
    xRatio = x;
    yRatio = (y == -1.0f) ? x : y;
}

void MouseScaler::SetSpeed(std::int32_t speed) { mouseSpeed = speed; }
