// Shared pieces of the control tests: a headless toolkit (recording display of 640 x 480 with
// cells 8 x 16, an event manager, the window manager), recording pointer and caret devices, a
// scripted device that moves the test clock and feeds events while a control polls, a settable
// clock, windows placed in pixels, and makers of the events the input devices produce.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/controls/tracker.h"
#include "PC/toolkit/controls/uistring.h"
#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/core/uitime.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "System/debug.h"

namespace ctk {

// Pointer raw codes: left button pressed, held while moving, released.
constexpr int kPress = 0x1100;
constexpr int kDrag = 0x0100;
constexpr int kRelease = 0x1000;
// Key codes.
constexpr int kDelete = 0x5300;
constexpr int kBackspace = 0x0E08;
constexpr int kLeft = 0x4B00;
constexpr int kRight = 0x4D00;
constexpr int kEnter = 0x1C0D;
constexpr int kEscape = 0x011B;
constexpr int kHome = 0x4700;
constexpr int kEnd = 0x4F00;
constexpr int kInsert = 0x5200;
constexpr int kCtrlRight = 0x7400;
constexpr int kCtrlLeft = 0x7300;
constexpr int kCut = 0x2D18;    // Ctrl+X
constexpr int kCopy = 0x2E03;   // Ctrl+C
constexpr int kPaste = 0x2F16;  // Ctrl+V

inline UI_EVENT Pointer(int rawCode, int x, int y) {
    UI_EVENT e(E_MOUSE, rawCode);
    e.data.position = UI_POSITION{x, y};
    return e;
}

// A key as the keyboard device makes it: the shift state in the first data word, the character
// in the second.
inline UI_EVENT Key(int rawCode, int shift = 0) {
    UI_EVENT e(E_KEY, rawCode);
    e.data.words[0] = shift;
    e.data.words[1] = rawCode & 0xFF;
    return e;
}

// A printable character key (scan code 0x1E for every letter is enough here).
inline UI_EVENT Char(char c) { return Key(0x1E00 | static_cast<unsigned char>(c)); }

// Records the commands a device is sent.
class RecordingDevice : public UI_DEVICE {
public:
    explicit RecordingDevice(int kind) : UI_DEVICE(kind, 0) {}
    int Event(const UI_EVENT& event) override {
        codes.push_back(event.type);
        raws.push_back(event.rawCode);
        return event.type;
    }
    void Poll() override {}
    bool Got(int code) const {
        for (int c : codes)
            if (c == code) return true;
        return false;
    }
    std::vector<int> codes;
    std::vector<int> raws;
};

// On every poll: moves the test clock on by `step` hundredths and, at the poll numbers given,
// puts events at the end of the queue.
class ScriptDevice : public UI_DEVICE {
public:
    explicit ScriptDevice(UiTestClock& clock_) : UI_DEVICE(E_DEVICE, 0), clock(clock_) {}
    int Event(const UI_EVENT& event) override { return event.type; }
    void Poll() override {
        if (!running) return;
        ++polls;
        clock.Advance(step);
        for (const auto& [at, event] : script)
            if (at == polls && eventManager) eventManager->Put(event, Q_END);
    }
    void At(int poll, const UI_EVENT& event) { script.emplace_back(poll, event); }
    UiTestClock& clock;
    std::vector<std::pair<int, UI_EVENT>> script;
    int step = 1;
    int polls = 0;
    bool running = false;
};

// A window placed in pixels (already converted), with a border of its own left out.
class TestWindow : public UI_WINDOW {
public:
    TestWindow(const Region& r, std::uint16_t advanced = 0, std::uint16_t flags = 0)
        : UI_WINDOW(r.left, r.top, r.Width(), r.Height(), flags, advanced) {
        woStatus |= OS_CONVERTED;
        windowStatus = DF_MINIMIZABLE | DF_MAXIMIZABLE;
    }
    int Event(const UI_EVENT& event) override {
        received.push_back(event.type);
        return UI_WINDOW::Event(event);
    }
    int Count(int type) const {
        int n = 0;
        for (int t : received) n += t == type;
        return n;
    }
    std::vector<int> received;
};

// A user function that records the codes it is called with, per object.
struct Calls {
    static std::vector<std::pair<UI_OBJECT*, int>>& Log() {
        static std::vector<std::pair<UI_OBJECT*, int>> log;
        return log;
    }
    static int Record(UI_OBJECT* object, UI_EVENT& /*event*/, int code) {
        Log().emplace_back(object, code);
        return code;
    }
    static int Count(int code, UI_OBJECT* object = nullptr) {
        int n = 0;
        for (const auto& [o, c] : Log()) n += c == code && (!object || o == object);
        return n;
    }
    static std::vector<int> Codes() {
        std::vector<int> out;
        for (const auto& entry : Log()) out.push_back(entry.second);
        return out;
    }
};

// Collects the debug log while it lives.
class DebugCapture {
public:
    DebugCapture() {
        Lines().clear();
        SetDebugOutputHook(&DebugCapture::Hook);
    }
    ~DebugCapture() { SetDebugOutputHook(nullptr); }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static int Hook(DebugType, const char* format, va_list args) {
        char buffer[512];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        Lines().emplace_back(buffer);
        return n;
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowObjectHooks = WindowObjectHooks{};
        windowObjectHooks.beep = [] {};
        windowManagerHooks = WindowManagerHooks{};
        InstallControlHooks();
        UI_BUTTON::ResetSelectionMemory();
        UI_TITLE::ResetPressMemory();
        UI_SYSTEM_BUTTON::ResetPressMemory();
        UI_STRING::ResetClickMemory();
        UI_STRING::FreePasteBuffer();
        xorPalette = &highlightPalette;
        Calls::Log().clear();
        manager = new UI_WINDOW_MANAGER(&display, &events);
        events.Add(mouse);
        events.Add(caret);
        events.Add(script);
    }
    void TearDown() override {
        delete manager;
        windowObjectHooks = WindowObjectHooks{};
        windowManagerHooks = WindowManagerHooks{};
    }

    // Puts a window up in front.
    template <class W>
    W* Show(W* window) {
        manager->Add(window);
        return window;
    }
    int Dispatch(const UI_EVENT& event) { return manager->Event(event); }
    // A press and a release at (x, y).
    void Click(int x, int y) {
        Dispatch(ctk::Pointer(kPress, x, y));
        Dispatch(ctk::Pointer(kRelease, x, y));
    }
    // Every queued event, taken out of the queue.
    std::vector<UI_EVENT> Queued() {
        std::vector<UI_EVENT> out;
        UI_EVENT e;
        while (events.Get(e, Q_NO_WAIT | Q_NO_POLL) == 0) out.push_back(e);
        return out;
    }
    std::vector<int> QueuedTypes() {
        std::vector<int> out;
        for (const UI_EVENT& e : Queued()) out.push_back(e.type);
        return out;
    }

    UiTestClock clock{0};
    RecordingDisplay display{640, 480};
    UI_EVENT_MANAGER events{&display, 100};
    RecordingDevice* mouse = new RecordingDevice(E_MOUSE);
    RecordingDevice* caret = new RecordingDevice(E_CURSOR);
    ScriptDevice* script = new ScriptDevice(clock);
    UI_WINDOW_MANAGER* manager = nullptr;
};

}  // namespace ctk
