// Shared pieces of the list tests: the headless toolkit of the control tests (recording display
// of 640 x 480 with cells 8 x 16, so a list line is 12 pixels high and a scroll bar 12 wide), a
// bordered dialog window placed in pixels, list items and makers of list events.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/toolkit/controls/tests/controlstest.h"
#include "PC/toolkit/lists/combobox.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/manager/bindings.h"
#include "System/action.h"
#include "System/filename.h"

namespace ltk {

using namespace ctk;

// Key codes of the list's own moves (the shift state goes in the first data word).
constexpr int kUp = 0x4800;
constexpr int kDown = 0x5000;
constexpr int kPgUp = 0x4900;
constexpr int kPgDn = 0x5100;
constexpr int kHome = 0x4700;
constexpr int kEndKey = 0x4F00;
constexpr int kSpace = 0x3920;
constexpr int kTab = 0x0F09;
constexpr int kShiftDown = 0x5032;
constexpr int kCtrlDown = 0x9100;
constexpr int kAltDown = 0xA000;
// Pointer presses with Control (bit 2) and Shift (bits 0 and 1) held.
constexpr int kCtrlPress = 0x1104;
constexpr int kCtrlRelease = 0x1004;
constexpr int kShiftPress = 0x1103;
constexpr int kShiftRelease = 0x1003;

// A list line: a flat button with no toggle of its own (the list decides), text "Item n".
inline UI_BUTTON* Item(int n, UI_USER_FUNCTION function = &Calls::Record) {
    static std::vector<std::string>* texts = new std::vector<std::string>;
    texts->push_back("Item " + std::to_string(n));
    auto* b = new UI_BUTTON(0, 0, 10, texts->back().c_str(), BTF_NO_SHADOW, 0, function, 0);
    b->SetUserData(n);
    return b;
}

// Counts the runs of an action.
class CountingAction : public Action {
public:
    explicit CountingAction(int* counter_) : counter(counter_) {}
    void Do(const std::byte* args, ActionValue& /*result*/) override {
        ++*counter;
        if (ActionEvent* ae = ActionEventArg(args)) lastData = ae->event.Pointer();
    }
    int* counter;
    void* lastData = nullptr;
};

class ListsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        InstallBindingHooks();
        dialog = Show(new TestWindow(Region{100, 100, 399, 399}, 0, OF_BORDER));
    }
    // The middle of an object on the screen.
    static UI_POSITION Middle(const UI_OBJECT* o) {
        return UI_POSITION{(o->screenRegion.left + o->screenRegion.right) / 2,
                           (o->screenRegion.top + o->screenRegion.bottom) / 2};
    }
    // A list with no layout item of its own, its top-left corner at (x, y) pixels of the
    // dialog's client area, holding `count` items; shown when `show`.
    UI_LIST_BOX* MakeList(int count, int cellWidth, int rows, int columns, std::uint32_t listFlags = 0,
                          std::uint32_t options = 0, bool show = true) {
        auto* list = new UI_LIST_BOX(cellWidth, rows, columns, listFlags, options | OPT_NO_LAYOUT);
        list->relative = Region{10, 10, 10, 10};
        list->woStatus |= OS_CONVERTED;
        for (int i = 0; i < count; ++i) list->AddObject(Item(i));
        if (show) dialog->AddObject(list);
        return list;
    }
    UI_OBJECT* At(UI_WINDOW* w, int index) { return static_cast<UI_OBJECT*>(w->UI_NODELIST::Get(index)); }
    int IndexOf(UI_WINDOW* w, const UI_OBJECT* o) { return w->UI_NODELIST::Index(o); }
    std::vector<int> Selected(UI_WINDOW* w) {
        std::vector<int> out;
        int i = 0;
        for (UI_NODE* n = w->UI_NODELIST::First(); n; n = n->Next(), ++i)
            if (static_cast<UI_OBJECT*>(n)->IsSelected()) out.push_back(i);
        return out;
    }
    int Send(UI_OBJECT* o, const UI_EVENT& e) { return o->Event(e); }

    TestWindow* dialog = nullptr;
};

}  // namespace ltk
