// Shared helpers of the window-object tests: a recording display of 640 x 480 (cells 8 x 16), an
// event manager with recording pointer and caret devices, a plain window standing in for the
// window manager, and probe objects that record the events they receive.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/window/uiwindow.h"
#include "System/debug.h"

// A device that records the commands it is sent.
class RecordingDevice : public UI_DEVICE {
public:
    explicit RecordingDevice(int kind) : UI_DEVICE(kind, 0) {}
    int Event(const UI_EVENT& event) override {
        codes.push_back(event.type);
        return event.type;
    }
    void Poll() override {}
    std::vector<int> codes;
};

// An object that records every event it is sent; answers can be forced per event type.
class Probe : public UI_OBJECT {
public:
    Probe(int left, int top, int width, int height, std::uint16_t flags = 0, std::uint16_t advanced = 0)
        : UI_OBJECT(left, top, width, height, flags, advanced) {}
    ~Probe() override {
        if (deleted) ++*deleted;
    }
    void* Information(int request, void* data, std::int16_t typeID = 0) override {
        if (request == I_GET_TEXT && !text.empty()) return text.data();
        return UI_OBJECT::Information(request, data, typeID);
    }
    int Event(const UI_EVENT& event) override {
        events.push_back(event.type);
        if (auto it = answers.find(event.type); it != answers.end()) return it->second;
        return UI_OBJECT::Event(event);
    }
    int DrawItem(const UI_EVENT&, int code) override {
        drawn.push_back(code);
        return 1;
    }
    int Count(int type) const {
        int n = 0;
        for (int t : events) n += t == type;
        return n;
    }
    std::vector<int> events;
    std::vector<int> drawn;
    std::map<int, int> answers;
    std::string text;
    int* deleted = nullptr;
};

// A window that records the events it is sent (and handles them as a window).
class ProbeWindow : public UI_WINDOW {
public:
    ProbeWindow(int left, int top, int width, int height, std::uint16_t flags = 0, std::uint16_t advanced = 0)
        : UI_WINDOW(left, top, width, height, flags, advanced) {}
    ~ProbeWindow() override {
        if (deleted) ++*deleted;
    }
    int Event(const UI_EVENT& event) override {
        events.push_back(event.type);
        return UI_WINDOW::Event(event);
    }
    int Count(int type) const {
        int n = 0;
        for (int t : events) n += t == type;
        return n;
    }
    using UI_WINDOW::ClientArea;
    std::vector<int> events;
    int* deleted = nullptr;
};

// Events as the devices make them.
inline UI_EVENT KeyEvent(int rawCode, int shift = 0, int character = 0) {
    UI_EVENT e(E_KEY, rawCode);
    e.data.words[0] = shift;
    e.data.words[1] = character ? character : (rawCode & 0xFF);
    return e;
}
inline UI_EVENT PointerEvent(int rawCode, int x, int y) {
    UI_EVENT e(E_MOUSE, rawCode);
    e.data.position = UI_POSITION{x, y};
    return e;
}
inline UI_EVENT CodeEvent(int type, const Region& r) { return UI_EVENT(type, 0, r); }

// Key codes of the key translation.
constexpr int kTab = 0x0F09;
constexpr int kShiftTab = 0x0F00;
constexpr int kF10 = 0x4400;
constexpr int kAltX = 0x2D00;  // Alt+X (the hot-key map gives 'x')
constexpr int kAltO = 0x1800;  // Alt+O

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        windowObjectHooks = WindowObjectHooks{};
        windowObjectHooks.windowManager = manager;
        windowObjectHooks.beep = [] { ++beeps; };
        beeps = 0;
        UI_OBJECT::ResetScreenIDs(1);
        events.Add(mouse);
        events.Add(caret);
        manager->screenID = kBackgroundScreen;
    }
    void TearDown() override {
        delete manager;
        windowObjectHooks = WindowObjectHooks{};
    }

    // Puts a top-level window up in front, as the window manager does.
    void Show(UI_WINDOW* window) {
        if (UI_OBJECT* front = manager->First()) front->Event(UI_EVENT(S_NON_CURRENT, 0, Region{-1, -1, -1, -1}));
        manager->UI_NODELIST::Insert(manager->UI_NODELIST::First(), window);
        window->Event(UI_EVENT(S_INITIALIZE, 0));
        window->Event(UI_EVENT(S_CREATE, 0));
        window->Event(UI_EVENT(S_REGION_DEFINE, 0));
        window->Event(UI_EVENT(S_CURRENT, 0, window->screenRegion));
    }

    // Takes every queued event out of the event manager.
    std::vector<UI_EVENT> Queued() {
        std::vector<UI_EVENT> out;
        UI_EVENT e;
        while (events.Get(e, Q_NO_WAIT | Q_NO_POLL) == 0) out.push_back(e);
        return out;
    }

    RecordingDisplay display{640, 480};
    UI_EVENT_MANAGER events{&display, 100};
    RecordingDevice* mouse = new RecordingDevice(E_MOUSE);
    RecordingDevice* caret = new RecordingDevice(E_CURSOR);
    UI_WINDOW* manager = new UI_WINDOW(0, 0, 640, 480, 0, AF_TOP_LEVEL);
    static inline int beeps = 0;
};

// Collects the debug log while it lives.
class DebugCapture {
public:
    DebugCapture() {
        lines().clear();
        SetDebugOutputHook(&DebugCapture::Hook);
    }
    ~DebugCapture() { SetDebugOutputHook(nullptr); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> text;
        return text;
    }

private:
    static int Hook(DebugType, const char* format, va_list args) {
        char buffer[512];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        lines().emplace_back(buffer);
        return n;
    }
};
