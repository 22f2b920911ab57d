// Shared pieces of the dialog tests: a headless gui (recording display 640 x 480, cells 8 x 16)
// built on the core thread, fibers over lambdas, pumping the gui, key and pointer events, actions
// over lambdas and a private panel-state file per test.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "System/actionvalue.h"
#include "System/debug.h"
#include "System/panelstate.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "System/tests/fibertask.h"

namespace dtk {

// Key codes as the keyboard device makes them.
constexpr int kEscape = 0x011B;
constexpr int kEnter = 0x1C0D;
constexpr int kUp = 0x4800;
constexpr int kDown = 0x5000;
constexpr int kTab = 0x0F09;
constexpr int kCtrlC = 0x2E03;

inline UI_EVENT Key(int rawCode, int shift = 0) {
    UI_EVENT e(E_KEY, rawCode);
    e.data.words[0] = shift;
    e.data.words[1] = rawCode & 0xFF;
    return e;
}

// Pointer raw codes: left button pressed, released.
constexpr int kPress = 0x1100;
constexpr int kRelease = 0x1000;
inline UI_EVENT Pointer(int rawCode, int x, int y) {
    UI_EVENT e(E_MOUSE, rawCode);
    e.data.position = UI_POSITION{x, y};
    return e;
}

// An action over a callable, given the action event (null when called without one).
class LambdaAction : public Action {
public:
    explicit LambdaAction(std::function<int(const std::byte*)> f) : f_(std::move(f)) {}
    void Do(const std::byte* args, ActionValue& result) override {
        result.SetType(acInt);
        result.SetInt(f_(args));
    }

private:
    std::function<int(const std::byte*)> f_;
};
inline Action* Lambda(std::function<int(const std::byte*)> f) { return new (ToolkitHeap()) LambdaAction(std::move(f)); }
inline Action* Counter(int& count) {
    return Lambda([&count](const std::byte*) {
        ++count;
        return 1;
    });
}
// The one pointer argument of a block.
template <class T> T* PointerArg(const std::byte* args) {
    T* p = nullptr;
    if (args) std::memcpy(&p, args, sizeof p);
    return p;
}

using Task = coretest::FiberTask;

// Collects the debug output while it lives.
class DebugText {
public:
    DebugText() {
        Text().clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugText() { SetDebugOutputHook(nullptr); }
    static std::string& Text() {
        static std::string text;
        return text;
    }

private:
    static int Hook(DebugType, const char* format, va_list args) {
        char buffer[2048];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        Text() += buffer;
        return n;
    }
};

// Builds the gui on the core thread for the body and takes it down afterwards. Every test of the
// dialogs runs its body through Run.
class DialogTest : public ::testing::Test {
protected:
    void Run(const std::function<void()>& body) {
        coretest::RunOnCore([&] {
            static int files = 0;
            panelState.SetPath("dialogtest-" + std::to_string(++files) + ".pan");
            SetGuiServiceHooks(GuiServiceHooks{});
            dialogServiceHooks = DialogServiceHooks{};
            gui = new Gui;
            guiObject = gui;
            gui->SetUp(0);
            display = static_cast<RecordingDisplay*>(gui->Display());
            manager = gui->WindowManager();
            body();
            delete gui;
            gui = nullptr;
            dialogServiceHooks = DialogServiceHooks{};
        });
    }

    // Gui steps (each draining the queue) with a turn for the other fibers after each.
    void Pump(int steps = 3) {
        for (int i = 0; i < steps; ++i) {
            gui->Run(true);
            Yield();
        }
    }
    // Pumps until the condition holds (at most `limit` steps); answers the condition.
    bool PumpUntil(const std::function<bool()>& condition, int limit = 200) {
        for (int i = 0; i < limit && !condition(); ++i) {
            gui->Run(true);
            Yield();
        }
        return condition();
    }
    void Post(const UI_EVENT& event) { gui->PostEvent(event); }
    // Makes the calling fiber the gui's fiber in the dialogs' eyes: it dispatches one event.
    void BecomeGuiFiber() {
        Post(UI_EVENT(msgUpdate, 0));
        gui->Run(true);
    }

    // The text of a record of a section of the test's panel state (empty when absent).
    std::string Stored(const char* section, const char* key, const char* sub = nullptr) {
        PanelState reader(panelState);
        reader.Lock();
        reader.SelectSection(section);
        if (sub) reader.SelectSection(sub);
        const char* text = nullptr;
        std::string value = reader.ReadString(key, text) && text ? text : "";
        if (sub) reader.SelectSection(nullptr);
        reader.SelectSection(nullptr);
        reader.Unlock();
        return value;
    }
    bool HasRecord(const char* section, const char* key, const char* sub = nullptr) {
        PanelState reader(panelState);
        reader.Lock();
        reader.SelectSection(section);
        if (sub) reader.SelectSection(sub);
        const char* text = nullptr;
        const bool found = reader.ReadString(key, text);
        if (sub) reader.SelectSection(nullptr);
        reader.SelectSection(nullptr);
        reader.Unlock();
        return found;
    }
    void Store(const char* section, const char* key, const char* value, const char* sub = nullptr) {
        PanelState writer(panelState);
        writer.Lock();
        writer.SelectSection(section);
        if (sub) writer.SelectSection(sub);
        writer.WriteString(key, value);
        if (sub) writer.SelectSection(nullptr);
        writer.SelectSection(nullptr);
        writer.Unlock();
    }

    // The texts of the entries of a dialog's system menu, in order ("-" for a separator).
    static std::vector<std::string> MenuTexts(const Dialog* dialog) {
        std::vector<std::string> out;
        const UI_SYSTEM_BUTTON* button = dialog->SystemButton();
        if (!button || !button->Menu()) return out;
        for (UI_OBJECT* o = button->Menu()->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            const auto* b = dynamic_cast<const UI_BUTTON*>(o);
            out.push_back(b && b->Text() && *b->Text() ? b->Text() : "-");
        }
        return out;
    }
    static int SupportCount(UI_WINDOW* window, std::int16_t numberID) {
        int n = 0;
        for (UI_NODE* s = window->Support().First(); s; s = s->Next())
            n += static_cast<UI_OBJECT*>(s)->NumberID() == numberID;
        return n;
    }

    Gui* gui = nullptr;
    RecordingDisplay* display = nullptr;
    UI_WINDOW_MANAGER* manager = nullptr;
};

}  // namespace dtk
