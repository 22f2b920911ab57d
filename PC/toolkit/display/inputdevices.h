// The input devices over the screen window's records: the keyboard device turns key-ring entries
// into key events and the damage record into redisplay events, and rebuilds the screen a second
// after the window was last resized; the pointer reader takes mouse entries from the screen
// window or the image window and hands them on as pointer records. Also the base of the
// pointer-motion scalers.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/native/displayrequest.h"

class Timer;
class UI_WIN32_DISPLAY;

// What a display reset asks of the window manager. The gui fills these when it makes its window
// manager; while they are empty a reset lays out no windows (the debug log says so once).
struct DisplayResetHooks {
    // Hands the window manager an event (S_RESET_DISPLAY, with or without the display as data).
    std::function<int(const UI_EVENT& event)> windowManagerEvent;
    // Tells the window manager the new screen size.
    std::function<void(int width, int height)> setScreenSize;
};
extern DisplayResetHooks displayResetHooks;

// Device commands of the input devices (the E_MOUSE meanings of the device command codes).
constexpr std::int32_t DC_INPUT_OFF = 1280;
constexpr std::int32_t DC_INPUT_ON = 1281;
constexpr std::int32_t DC_INPUT_HANDED_OFF = 1282;

// Event types made from key-ring entries other than keys.
constexpr std::int32_t msgFocusIn = 10006;
constexpr std::int32_t msgFocusOut = 10007;
constexpr std::int32_t msgForwardedKey = 0xE10B;

class KeyboardDevice : public UI_DEVICE {
public:
    static constexpr double kResetDelay = 1.0;  // seconds after the last size change

    // Makes the reset timer (not armed) and marks the device installed.
    explicit KeyboardDevice(int initialState = DC_INPUT_ON);
    ~KeyboardDevice() override;

    // DC_INPUT_OFF and DC_INPUT_ON become the device state; answers the state.
    int Event(const UI_EVENT& event) override;
    // Takes one item per call: the damage when no key waits, else one key entry.
    void Poll() override;
    // Lays out the whole screen again for the display's size (the reset timer's action).
    void ResetDisplay();

    // The time from the last size change to the reset (tests shorten it).
    double resetDelay = kResetDelay;
    std::unique_ptr<Timer> resetTimer;
};

// One pointer entry as handed to the pointer's receiver.
struct PointerRecord {
    std::int32_t x;
    std::int32_t y;
    std::int32_t xMotion;
    std::int32_t yMotion;
    // Bits 0..3 the modifiers (0 right Shift, 1 left Shift, both with either Shift; 2 Ctrl,
    // 3 Alt), 8 left and 9 right button down, 12 and 13 the left and right button changed since
    // the previous entry.
    std::int32_t rawCode;
    std::int32_t source;  // 0 none (after a reset marker), 1 screen window, 2 image window
};

// Raw-code bits of a pointer record.
constexpr std::int32_t PR_LEFT_DOWN = 0x0100;
constexpr std::int32_t PR_RIGHT_DOWN = 0x0200;
constexpr std::int32_t PR_LEFT_CHANGED = 0x1000;
constexpr std::int32_t PR_RIGHT_CHANGED = 0x2000;

// The pointer speed of every scaler: motion is multiplied by mouseSpeed / 10.
extern std::int32_t mouseSpeed;

// A receiver of pointer records that scales their motion: the image device derives from it,
// and so does any object that captures the pointer.
class MouseScaler {
public:
    // Ratios 1 and 1, no carried fractions, shift factor 1.
    MouseScaler();
    // Receives each pointer record; the deriving device supplies it.
    virtual void OnPointerInput(PointerRecord* input) = 0;
    virtual ~MouseScaler();

    // A y ratio of exactly -1 takes the x ratio.
    void SetRatio(float x, float y = -1.0f);
    void SetRatios(float x, float y = -1.0f) { SetRatio(x, y); }
    // The speed of every scaler.
    static void SetSpeed(std::int32_t speed);
    // Rescales the record's motion in place by the ratios, the speed and the shift factor,
    // carrying the fractions over to the next record; defined with the graphics subsystem's
    // pointer devices.
    void Scale(PointerRecord& input);

    float xRatio = 1.0f;
    float yRatio = 1.0f;
    float xo = 0.0f;  // fractions carried to the next record
    float yo = 0.0f;
    float shiftFactor = 1.0f;  // applied while a Shift bit of the record is set
};

// A source of pointer input that can be polled; by itself it has nothing to give.
class PointerPoller {
public:
    virtual void Poll() {}
    virtual ~PointerPoller() = default;
};

class PointerReader : public PointerPoller {
public:
    static constexpr int kNoSource = 0;
    static constexpr int kScreenSource = 1;
    static constexpr int kImageSource = 2;

    PointerReader() = default;

    // Takes one mouse entry, from the window that delivered the last one while it has data,
    // and hands it to the target.
    void Poll() override;

    // The image window and its mouse ring, as the drawing device got them when it made the
    // window (0 and null: no image window).
    void SetImageWindow(NativeHandle window, MouseRing* ring) {
        imageWindow = window;
        imageMouseRing = ring;
    }

    MouseScaler* target = nullptr;
    std::int32_t lastButtons = 0;
    std::int32_t rawCode = 0;
    std::int32_t source = kNoSource;
    NativeHandle imageWindow = 0;
    MouseRing* imageMouseRing = nullptr;
};

// The low four bits of a shift-state word as event modifiers: bits 0 and 1 both set when either
// Shift is down, bit 2 Ctrl, bit 3 Alt.
std::int32_t ModifiersOfShiftState(std::int32_t shift);
