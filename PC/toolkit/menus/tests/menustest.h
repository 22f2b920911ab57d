// Shared pieces of the menu tests: a headless toolkit (recording display of 640 x 480 with cells
// 8 x 16, an event manager, the window manager), a window placed in pixels, a counting beep,
// makers of key and pointer events, and a user function that records what it is called with.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/core/recordingdisplay.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/menus/menubar.h"
#include "PC/toolkit/menus/menuentry.h"
#include "PC/toolkit/menus/popupmenu.h"

namespace mnt {

// Pointer raw codes: left button pressed, held while moving, released.
constexpr int kPress = 0x1100;
constexpr int kDrag = 0x0100;
constexpr int kRelease = 0x1000;
// Keys.
constexpr int kUp = 0x4800;
constexpr int kDown = 0x5000;
constexpr int kLeft = 0x4B00;
constexpr int kRight = 0x4D00;
constexpr int kEnter = 0x1C0D;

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
inline UI_EVENT Char(char c) { return Key(0x1E00 | static_cast<unsigned char>(c)); }

// A top-level window placed in pixels.
class TestWindow : public UI_WINDOW {
public:
    explicit TestWindow(const Region& r, std::uint16_t advanced = 0)
        : UI_WINDOW(r.left, r.top, r.Width(), r.Height(), 0, advanced) {
        woStatus |= OS_CONVERTED;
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

// Records the entries chosen (their user function ran for L_SELECT; it also runs when an entry
// becomes current or not), with whether any pop-up menu was still on the screen at that moment.
struct Chosen {
    UI_OBJECT* entry;
    int code;
    bool menuUp;
};
inline std::vector<Chosen>& ChosenLog() {
    static std::vector<Chosen> log;
    return log;
}
inline int Choose(UI_OBJECT* object, UI_EVENT& /*event*/, int code) {
    if (code != L_SELECT) return code;
    const UI_WINDOW* front = windowManager ? windowManager->Front() : nullptr;
    ChosenLog().push_back(Chosen{object, code, front && front->IsA(ID_POP_UP_MENU)});
    return code;
}

inline int& Beeps() {
    static int beeps = 0;
    return beeps;
}

// An action over a callable, answering what it answers.
class LambdaAction : public Action {
public:
    explicit LambdaAction(std::function<int()> f) : f_(std::move(f)) {}
    void Do(const std::byte* /*args*/, ActionValue& result) override {
        result.SetType(acInt);
        result.SetInt(f_());
    }

private:
    std::function<int()> f_;
};
inline Action* Lambda(std::function<int()> f) { return new (ToolkitHeap()) LambdaAction(std::move(f)); }

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowObjectHooks = WindowObjectHooks{};
        windowObjectHooks.beep = [] { ++Beeps(); };
        windowManagerHooks = WindowManagerHooks{};
        systemMenuHooks = SystemMenuHooks{};
        InstallControlHooks();
        InstallBindingHooks();
        InstallMenuHooks();
        UI_BUTTON::ResetSelectionMemory();
        UI_SYSTEM_BUTTON::ResetPressMemory();
        ChosenLog().clear();
        Beeps() = 0;
        manager = new UI_WINDOW_MANAGER(&display, &events);
    }
    void TearDown() override {
        delete manager;
        windowObjectHooks = WindowObjectHooks{};
        windowManagerHooks = WindowManagerHooks{};
        systemMenuHooks = SystemMenuHooks{};
    }

    int Dispatch(const UI_EVENT& event) { return manager->Event(event); }
    void Click(int x, int y) {
        Dispatch(Pointer(kPress, x, y));
        Dispatch(Pointer(kRelease, x, y));
    }
    // Every queued event, taken out of the queue.
    std::vector<UI_EVENT> Queued() {
        std::vector<UI_EVENT> out;
        UI_EVENT e;
        while (events.Get(e, Q_NO_WAIT | Q_NO_POLL) == 0) out.push_back(e);
        return out;
    }
    // Dispatches the queued events (and those they queue) as the gui would.
    void RunQueue() {
        UI_EVENT e;
        for (int guard = 0; guard < 100 && events.Get(e, Q_NO_WAIT | Q_NO_POLL) == 0; ++guard) Dispatch(e);
    }
    // A pop-up menu of flat entries, kept by the test (temporary, bordered).
    UI_POPUP_MENU* Menu(std::initializer_list<const char*> texts, UI_USER_FUNCTION function = &Choose) {
        auto* menu = new (ToolkitHeap()) UI_POPUP_MENU(0, 0, 0, OF_BORDER, AF_TOP_LEVEL | AF_KEEP);
        for (const char* t : texts) menu->AddObject(new (ToolkitHeap()) UI_POPUP_ITEM(t, 0, BTF_NO_SHADOW, 0, function, 0));
        owned.emplace_back(menu);
        return menu;
    }
    // Puts a menu up at (x, y) in pixels.
    void Open(UI_POPUP_MENU* menu, int x, int y) {
        menu->RegionConvert(menu->relative, true);
        menu->relative = Region{x, y, x, y};
        manager->Add(menu);
    }
    static UI_OBJECT* Entry(UI_WINDOW* menu, int index) { return static_cast<UI_OBJECT*>(menu->UI_NODELIST::Get(index)); }
    // The text drawn last at each position, by text.
    std::vector<DisplayCall> Drawn(const std::string& text) {
        std::vector<DisplayCall> out;
        for (const DisplayCall& c : display.Calls("DrawText"))
            if (c.text == text) out.push_back(c);
        return out;
    }

    RecordingDisplay display{640, 480};
    UI_EVENT_MANAGER events{&display, 100};
    UI_WINDOW_MANAGER* manager = nullptr;
    struct Deleter {
        void operator()(UI_WINDOW* w) const {
            if (windowManager && windowManager->IsUp(w)) windowManager->Subtract(w, false, false);
            delete w;
        }
    };
    std::vector<std::unique_ptr<UI_WINDOW, Deleter>> owned;
};

}  // namespace mnt
