// Helpers of the window-manager, binding and gui tests: windows that log the events they get,
// a headless toolkit (recording display, event manager, window manager), actions over lambdas,
// a debug-output catcher and a beep counter.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/window/uiwindow.h"
#include "System/debug.h"

namespace mtk {

// The events every LogWindow got, in order, as "name:EVENT" or "name:EVENT(l,t,r,b)".
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

inline bool CarriesRegion(int type) {
    return type == S_CURRENT || type == S_NON_CURRENT || type == S_DISPLAY_ACTIVE || type == S_DISPLAY_INACTIVE ||
           type == S_REDISPLAY_REGION;
}

inline int& Destroyed() {
    static int count = 0;
    return count;
}

// A top-level window placed in pixels that logs each event handed to it (not those it sends
// itself while handling one). `answer` replaces the answer to events of the given type.
class LogWindow : public UI_WINDOW {
public:
    LogWindow(const char* name_, const Region& r, std::uint16_t advanced = 0, std::uint32_t state = 0)
        : UI_WINDOW(r.left, r.top, r.Width(), r.Height(), 0, advanced), name(name_) {
        woStatus |= OS_CONVERTED;
        windowStatus = state;
    }
    ~LogWindow() override { ++Destroyed(); }

    int Event(const UI_EVENT& event) override {
        if (depth_ == 0) {
            std::string line = name + ":" + EventName(event.type);
            if (CarriesRegion(event.type)) line += RegionText(event.GetRegion());
            Log().push_back(line);
            got.push_back(event.type);
        }
        ++depth_;
        int result = UI_WINDOW::Event(event);
        --depth_;
        if (depth_ == 0 && event.type == answerType) result = answer;
        return result;
    }

    std::string name;
    std::vector<int> got;
    int answerType = 0;
    int answer = S_UNKNOWN;

private:
    int depth_ = 0;
};

// Log lines of one window (or of all with an empty name).
inline std::vector<std::string> LinesOf(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& l : Log())
        if (name.empty() || l.rfind(name + ":", 0) == 0) out.push_back(l);
    return out;
}

inline int CountOf(const std::string& line) {
    int n = 0;
    for (const auto& l : Log())
        if (l == line) ++n;
    return n;
}

// An action over a callable: answers what the callable answers.
class LambdaAction : public Action {
public:
    explicit LambdaAction(std::function<int(ActionEvent*)> f) : f_(std::move(f)) {}
    void Do(const std::byte* args, ActionValue& result) override {
        result.SetType(acInt);
        result.SetInt(f_(ActionEventArg(args)));
    }

private:
    std::function<int(ActionEvent*)> f_;
};
inline Action* Lambda(std::function<int(ActionEvent*)> f) { return new (ToolkitHeap()) LambdaAction(std::move(f)); }

// Catches the debug output while it lives.
class DebugCatcher {
public:
    DebugCatcher() {
        Text().clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugCatcher() { SetDebugOutputHook(nullptr); }
    static std::string& Text() {
        static std::string text;
        return text;
    }

private:
    static int Hook(DebugType, const char* format, va_list args) {
        char buffer[4096];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        Text() += buffer;
        return n;
    }
};

// Counts toolkit beeps while it lives.
class BeepCounter {
public:
    BeepCounter() {
        Count() = 0;
        saved_ = windowObjectHooks.beep;
        windowObjectHooks.beep = [] { ++Count(); };
    }
    ~BeepCounter() { windowObjectHooks.beep = saved_; }
    static int& Count() {
        static int n = 0;
        return n;
    }

private:
    void (*saved_)() = nullptr;
};

// A headless toolkit: recording display 640 x 480, event manager, window manager.
class Toolkit {
public:
    Toolkit() {
        Log().clear();
        Destroyed() = 0;
        display = new RecordingDisplay(640, 480);
        events = new UI_EVENT_MANAGER(display, 100);
        manager = new UI_WINDOW_MANAGER(display, events, nullptr);
        InstallBindingHooks();
    }
    ~Toolkit() {
        delete manager;
        delete events;
        delete display;
    }
    LogWindow* Window(const char* name, const Region& r, std::uint16_t advanced = 0, std::uint32_t state = 0) {
        return new (ToolkitHeap()) LogWindow(name, r, advanced, state);
    }
    // Every queued event type, oldest first (the queue is left as it was).
    std::vector<int> QueuedTypes() {
        std::vector<int> types;
        UI_EVENT e;
        for (int n = events->QueuedCount(); n > 0; --n) {
            events->Get(e, Q_NO_WAIT | Q_NO_POLL);
            types.push_back(e.type);
            events->Put(e, Q_END);
        }
        return types;
    }

    RecordingDisplay* display;
    UI_EVENT_MANAGER* events;
    UI_WINDOW_MANAGER* manager;
};

inline UI_EVENT At(int type, int x, int y, int raw = 0) {
    UI_EVENT e(type, raw);
    e.data.position = UI_POSITION{x, y};
    return e;
}

inline UI_EVENT Key(int rawCode, int shift = 0, int character = 0) {
    UI_EVENT e(E_KEY, rawCode);
    e.data.words[0] = shift;
    e.data.words[1] = character;
    return e;
}

}  // namespace mtk
