// Shared pieces of the box tests: a headless gui (recording display 640 x 480) built on the core
// thread with the box windows installed, fibers over lambdas that ask questions, pumping the gui,
// key and pointer events, and finders for the windows and controls on the screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PC/toolkit/boxes/messageboxes.h"
#include "PC/toolkit/boxes/messagetext.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "System/tests/fibertask.h"

namespace btk {

constexpr int kEscape = 0x011B;
constexpr int kEnter = 0x1C0D;
constexpr int kDown = 0x5000;
constexpr int kPgDn = 0x5100;

inline UI_EVENT Key(int rawCode, int shift = 0) {
    UI_EVENT e(E_KEY, rawCode);
    e.data.words[0] = shift;
    e.data.words[1] = rawCode & 0xFF;
    return e;
}
// A letter key as the keyboard device makes it (the scan code does not matter here).
inline UI_EVENT Char(char c) { return Key(0x1E00 | static_cast<unsigned char>(c)); }

constexpr int kPress = 0x1100;
constexpr int kRelease = 0x1000;
inline UI_EVENT Pointer(int rawCode, int x, int y) {
    UI_EVENT e(E_MOUSE, rawCode);
    e.data.position = UI_POSITION{x, y};
    return e;
}

using Task = coretest::FiberTask;

// The debug log (each piece with its type) while it lives.
class DebugLog {
public:
    DebugLog() {
        Pieces().clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugLog() { SetDebugOutputHook(nullptr); }
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
    static std::vector<std::pair<DebugType, std::string>>& Pieces() {
        static std::vector<std::pair<DebugType, std::string>> pieces;
        return pieces;
    }
    static std::vector<std::string> OfType(DebugType type) {
        std::vector<std::string> out;
        for (const auto& p : Pieces())
            if (p.first == type) out.push_back(p.second);
        return out;
    }

private:
    static int Hook(DebugType type, const char* format, va_list args) {
        char buffer[8192];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        Pieces().emplace_back(type, buffer);
        return n;
    }
};

// The headless gui on the core thread for the body, with the box windows installed.
class BoxesTest : public ::testing::Test {
protected:
    void Run(const std::function<void()>& body) {
        coretest::RunOnCore([&] {
            SetGuiServiceHooks(GuiServiceHooks{});
            SetMessageBoxAnswerHook({});
            SetMessageBoxServices(MessageBoxServices{});
            gui = new Gui;
            guiObject = gui;
            gui->SetUp(0);
            display = static_cast<RecordingDisplay*>(gui->Display());
            manager = gui->WindowManager();
            InstallMessageBoxes();
            // The test's fiber steps the gui: the dialogs learn the gui's fiber from the first
            // event it dispatches once a dialog exists.
            delete new (ToolkitHeap()) Dialog(0u, 0u);
            gui->PostEvent(UI_EVENT(msgUpdate, 0));
            gui->Run(true);
            body();
            delete gui;
            gui = nullptr;
            guiObject = nullptr;
            SetMessageBoxWindows(MessageBoxWindows{});
        });
    }

    // Gui steps (each draining the queue) with a turn for the other fibers after each.
    void Pump(int steps = 3) {
        for (int i = 0; i < steps; ++i) {
            gui->Run(true);
            Yield();
        }
    }
    bool PumpUntil(const std::function<bool()>& condition, int limit = 200) {
        for (int i = 0; i < limit && !condition(); ++i) {
            gui->Run(true);
            Yield();
        }
        return condition();
    }
    void Post(const UI_EVENT& event) { gui->PostEvent(event); }

    // The front window as a dialog of type T (null when it is not one).
    template <class T> T* Front() const { return manager ? dynamic_cast<T*>(manager->Front()) : nullptr; }
    // Waits for a window of type T in front.
    template <class T> T* AwaitFront() {
        PumpUntil([&] { return Front<T>() != nullptr; });
        return Front<T>();
    }
    int WindowsUp() const { return manager ? manager->WindowCount() : 0; }

    // A press and a release in the middle of the object.
    void Click(const UI_OBJECT* object) {
        const Region& r = object->screenRegion;
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Post(Pointer(kPress, x, y));
        Post(Pointer(kRelease, x, y));
    }

    // The children of a window of type T, in list order.
    template <class T> static std::vector<T*> Children(UI_WINDOW* window) {
        std::vector<T*> out;
        for (UI_OBJECT* o = window->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
            if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    static std::vector<std::string> ButtonTexts(UI_WINDOW* window) {
        std::vector<std::string> out;
        for (PushButton* b : Children<PushButton>(window)) out.push_back(b->Text() ? b->Text() : "");
        return out;
    }
    static PushButton* ButtonWithValue(UI_WINDOW* window, int value) {
        for (PushButton* b : Children<PushButton>(window))
            if (b->userData == value) return b;
        return nullptr;
    }
    // The texts a full redisplay draws now (the gui empties the record at every step).
    std::vector<std::string> DrawnTexts() {
        display->Clear();
        manager->Event(UI_EVENT(S_REDISPLAY, 0));
        std::vector<std::string> out;
        for (const DisplayCall& call : display->Calls("DrawText")) out.push_back(call.text);
        return out;
    }
    bool Drew(const std::string& text) {
        for (const std::string& t : DrawnTexts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

    Gui* gui = nullptr;
    RecordingDisplay* display = nullptr;
    UI_WINDOW_MANAGER* manager = nullptr;
};

}  // namespace btk
