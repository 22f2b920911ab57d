#include <gtest/gtest.h>

#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/processman.h"
#include "System/tests/coretest.h"

using namespace tkt;
using Lines = std::vector<std::string>;

namespace {

const Region kA{10, 10, 209, 109};
const Region kB{100, 50, 299, 149};
const Region kC{400, 300, 499, 399};

}  // namespace

// ---- Add ---------------------------------------------------------------------------------------

TEST(WindowManagerAdd, FirstWindowIsInitializedCreatedAndMadeCurrent) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    EXPECT_EQ(tk.manager->Add(a), a);
    EXPECT_EQ(LinesOf("A"), (Lines{"A:S_INITIALIZE", "A:S_CREATE", "A:S_REGION_DEFINE",
                                   "A:S_CURRENT(10,10,209,109)"}));
    EXPECT_EQ(a->screenID, 2);
    EXPECT_EQ(tk.manager->Front(), a);
    EXPECT_EQ(tk.manager->Add(nullptr), nullptr);
}

TEST(WindowManagerAdd, TheFormerFrontWindowTurnsNonCurrentBeforeTheNewOneDefinesItsRegion) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* b = tk.Window("B", kB);
    tk.manager->Add(a);
    Log().clear();
    tk.manager->Add(b);
    EXPECT_EQ(Log(), (Lines{"B:S_INITIALIZE", "B:S_CREATE", "A:S_NON_CURRENT(-1,-1,-1,-1)",
                            "B:S_REGION_DEFINE", "B:S_CURRENT(100,50,299,149)"}));
    EXPECT_EQ(b->screenID, 3);

    // Bringing A back: the damage is what of the windows in front of it overlaps it.
    Log().clear();
    tk.manager->Add(a);
    EXPECT_EQ(Log(), (Lines{"B:S_NON_CURRENT(-1,-1,-1,-1)", "A:S_REGION_DEFINE",
                            "A:S_CURRENT(100,50,299,149)"}));
    EXPECT_EQ(tk.manager->Front(), a);
}

TEST(WindowManagerAdd, AddingTheFrontWindowAgainSendsNothing) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    tk.manager->Add(a);
    Log().clear();
    tk.display->Clear();
    tk.manager->Add(a);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(tk.display->Calls().empty());
}

TEST(WindowManagerAdd, ATemporaryWindowIsShiftedIntoTheScreenAndCreatedTwice) {
    Toolkit tk;
    LogWindow* menu = tk.Window("M", Region{600, 100, 699, 199}, AF_TOP_LEVEL);
    tk.manager->Add(menu);
    EXPECT_EQ(menu->screenRegion, (Region{540, 100, 639, 199}));
    EXPECT_EQ(CountOf("M:S_CREATE"), 2);

    // Below the screen with a parent: moved up to end above the parent's top edge.
    LogWindow* owner = tk.Window("O", Region{0, 300, 99, 399});
    tk.manager->Add(owner);
    Log().clear();
    LogWindow* drop = tk.Window("D", Region{0, 420, 99, 519}, AF_TOP_LEVEL);
    drop->parent = owner;
    tk.manager->Add(drop);
    EXPECT_EQ(drop->screenRegion, (Region{0, 200, 99, 299}));
    EXPECT_EQ(CountOf("D:S_CREATE"), 2);
    drop->parent = nullptr;

    // A window inside the screen is created once.
    Log().clear();
    LogWindow* inside = tk.Window("I", Region{10, 10, 50, 50}, AF_TOP_LEVEL);
    tk.manager->Add(inside);
    EXPECT_EQ(CountOf("I:S_CREATE"), 1);
}

TEST(WindowManagerAdd, ANormalWindowTakesDownThePopUpMenusFirst) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* popup = tk.Window("P", Region{20, 20, 80, 80}, AF_TOP_LEVEL);
    tk.manager->Add(a);
    tk.manager->Add(popup);
    ASSERT_EQ(tk.manager->Front(), popup);
    Log().clear();
    LogWindow* b = tk.Window("B", kB);
    tk.manager->Add(b);
    EXPECT_EQ(Log().front(), "P:S_NON_CURRENT(-1,-1,-1,-1)");
    EXPECT_EQ(Destroyed(), 1);  // the pop-up was deleted when taken down
    EXPECT_EQ(tk.manager->WindowCount(), 2);
    EXPECT_EQ(tk.manager->Front(), b);
}

TEST(WindowManagerAdd, AWindowGoesBehindTheAlwaysOnTopWindows) {
    Toolkit tk;
    LogWindow* top = tk.Window("T", Region{0, 0, 639, 29}, 0, WS_ALWAYS_ON_TOP);
    tk.manager->Add(top);
    Log().clear();
    LogWindow* n = tk.Window("N", Region{0, 10, 99, 99});
    tk.manager->Add(n);
    EXPECT_EQ(tk.manager->WindowAt(0), top);
    EXPECT_EQ(tk.manager->WindowAt(1), n);
    // N did not become the front window: no S_CURRENT for it, only the repaint of the damage.
    EXPECT_EQ(LinesOf("N"), (Lines{"N:S_INITIALIZE", "N:S_CREATE", "N:S_REGION_DEFINE",
                                   "N:S_REGION_DEFINE", "N:S_DISPLAY_INACTIVE(0,10,99,99)"}));
    EXPECT_EQ(LinesOf("T"), (Lines{"T:S_REGION_DEFINE", "T:S_CURRENT(0,10,99,99)"}));

    // A second always-on-top window goes in front of everything.
    LogWindow* top2 = tk.Window("U", Region{0, 450, 639, 479}, 0, WS_ALWAYS_ON_TOP);
    tk.manager->Add(top2);
    EXPECT_EQ(tk.manager->WindowAt(0), top2);
    // And a normal one goes behind the last always-on-top window.
    LogWindow* m = tk.Window("M", Region{200, 200, 299, 299});
    tk.manager->Add(m);
    EXPECT_EQ(tk.manager->WindowAt(2), m);
    EXPECT_EQ(tk.manager->WindowAt(3), n);
}

TEST(WindowManagerAdd, BehindAGivenWindow) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* b = tk.Window("B", kB);
    LogWindow* c = tk.Window("C", kC);
    tk.manager->Add(a);
    tk.manager->Add(b);
    tk.manager->Add(c, b);
    EXPECT_EQ(tk.manager->WindowAt(0), b);
    EXPECT_EQ(tk.manager->WindowAt(1), c);
    EXPECT_EQ(tk.manager->WindowAt(2), a);
}

// ---- Subtract ----------------------------------------------------------------------------------

TEST(WindowManagerSubtract, TheUncoveredAreaIsRepaintedAndTheWindowDeleted) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* b = tk.Window("B", kB);
    tk.manager->Add(a);
    tk.manager->Add(b);
    Log().clear();
    tk.display->Clear();
    EXPECT_EQ(tk.manager->Subtract(b, true, true), a);  // the window that followed it
    EXPECT_EQ(Log(), (Lines{"B:S_NON_CURRENT(-1,-1,-1,-1)", "A:S_REGION_DEFINE",
                            "A:S_CURRENT(100,50,299,149)", "B:S_DEINITIALIZE"}));
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(tk.manager->Front(), a);
    // The area B leaves is painted with the screen background first.
    const auto fills = tk.display->Calls("Rectangle");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().screenID, kBackgroundScreen);
    EXPECT_EQ(fills.front().palette, backgroundPalette);
}

TEST(WindowManagerSubtract, AKeptWindowLeavesTheScreenButIsNotDeleted) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA, AF_KEEP);
    tk.manager->Add(a);
    tk.manager->Subtract(a, true, true);
    EXPECT_EQ(Destroyed(), 0);
    EXPECT_FALSE(tk.manager->IsUp(a));
    EXPECT_EQ(a->screenID, 0);
    delete a;
}

TEST(WindowManagerSubtract, NullAndAbsentWindows) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    EXPECT_EQ(tk.manager->Subtract(nullptr, true, true), nullptr);
    EXPECT_EQ(tk.manager->Subtract(a, true, true), a);
    EXPECT_TRUE(Log().empty());
    delete a;
}

// The close guard runs in a fiber of its own: only a binding that answers non-zero lets the
// window go.
TEST(WindowManagerSubtract, ACloseGuardAnsweringZeroKeepsTheWindowUp) {
    coretest::RunOnCore([] {
        Toolkit tk;
        LogWindow* a = tk.Window("A", kA);
        tk.manager->Add(a);
        int asked = 0;
        int answer = 0;
        AttachCanClose(a, Lambda([&](ActionEvent* ae) {
                           ++asked;
                           EXPECT_EQ(ae->id, msgCanClose);
                           EXPECT_EQ(ae->object, a);
                           return answer;
                       }));
        EXPECT_EQ(tk.manager->Subtract(a, true, true), a);
        EXPECT_EQ(asked, 0);  // not asked yet: the fiber runs at the next turn
        EXPECT_TRUE(tk.manager->IsUp(a));
        for (int i = 0; i < 5; ++i) Yield();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(tk.manager->IsUp(a));

        answer = 1;
        tk.manager->Subtract(a, true, true);
        for (int i = 0; i < 5 && tk.manager->IsUp(a); ++i) Yield();
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(tk.manager->IsUp(a));
        EXPECT_EQ(Destroyed(), 1);
    });
}

TEST(WindowManagerSubtract, AGuardFiberForAWindowThatWentMeanwhileDoesNothing) {
    coretest::RunOnCore([] {
        Toolkit tk;
        LogWindow* a = tk.Window("A", kA);
        tk.manager->Add(a);
        int asked = 0;
        AttachCanClose(a, Lambda([&](ActionEvent*) { return ++asked; }));
        tk.manager->Subtract(a, true, true);
        tk.manager->Subtract(a, false, true);  // gone at once, without asking
        EXPECT_EQ(Destroyed(), 1);
        for (int i = 0; i < 5; ++i) Yield();
        EXPECT_EQ(asked, 0);
    });
}

// ---- Pointer -----------------------------------------------------------------------------------

TEST(WindowManagerPointer, AClickBringsTheWindowUnderThePointerToTheFront) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* c = tk.Window("C", kC);
    tk.manager->Add(a);
    tk.manager->Add(c);
    EXPECT_EQ(tk.manager->Event(At(L_BEGIN_SELECT, 20, 20)), L_BEGIN_SELECT);
    EXPECT_EQ(tk.manager->Front(), a);
    // L_VIEW never reorders.
    tk.manager->Event(At(L_VIEW, 450, 350));
    EXPECT_EQ(tk.manager->Front(), a);
}

TEST(WindowManagerPointer, AClickBehindAModalWindowBeepsUnlessTheWindowAcceptsIt) {
    Toolkit tk;
    BeepCounter beeps;
    LogWindow* b = tk.Window("B", kC);
    LogWindow* modal = tk.Window("M", kA, AF_MODAL);
    tk.manager->Add(b);
    tk.manager->Add(modal);
    Log().clear();
    EXPECT_EQ(tk.manager->Event(At(L_BEGIN_SELECT, 450, 350)), L_BEGIN_SELECT);
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(tk.manager->Front(), modal);
    EXPECT_TRUE(LinesOf("B").empty());
    EXPECT_EQ(LinesOf("M"), (Lines{"M:L_BEGIN_SELECT"}));

    // A window with state 0x400000 takes the click (without beep), in front of the modal one.
    b->windowStatus |= WS_CLICK_BEHIND_MODAL;
    tk.manager->Event(At(L_BEGIN_SELECT, 450, 350));
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(LinesOf("B").back(), "B:L_BEGIN_SELECT");
    EXPECT_EQ(tk.manager->Front(), b);
}

TEST(WindowManagerPointer, AClickOnNothingTakesThePopUpsDown) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* popup = tk.Window("P", Region{300, 20, 350, 80}, AF_TOP_LEVEL);
    tk.manager->Add(a);
    tk.manager->Add(popup);
    tk.manager->Event(At(L_BEGIN_SELECT, 630, 470));
    EXPECT_FALSE(tk.manager->IsUp(popup));
    EXPECT_EQ(tk.manager->Front(), a);
}

// A cascading menu passes a click on the menu that opened it straight to that menu.
TEST(WindowManagerPointer, MenuChainException) {
    Toolkit tk;
    LogWindow* menu1 = tk.Window("M1", Region{0, 0, 99, 199}, AF_TOP_LEVEL);
    LogWindow* menu2 = tk.Window("M2", Region{100, 50, 199, 149}, AF_TOP_LEVEL);
    tk.manager->Add(menu1);
    tk.manager->Add(menu2);
    menu2->parent = menu1;
    Log().clear();
    tk.manager->Event(At(L_BEGIN_SELECT, 10, 150));
    EXPECT_EQ(tk.manager->Front(), menu2);  // no reordering
    EXPECT_EQ(LinesOf("M1"), (Lines{"M1:L_BEGIN_SELECT"}));
    menu2->parent = nullptr;
}

// ---- Window-level events -----------------------------------------------------------------------

TEST(WindowManagerEvents, NextAndPreviousWindow) {
    Toolkit tk;
    LogWindow* c = tk.Window("C", kC);
    LogWindow* b = tk.Window("B", kB);
    LogWindow* a = tk.Window("A", kA);
    tk.manager->Add(c);
    tk.manager->Add(b);
    tk.manager->Add(a);  // A (front), B, C
    tk.manager->Event(UI_EVENT(L_NEXT_WINDOW, 0));
    EXPECT_EQ(tk.manager->Front(), c);
    EXPECT_EQ(tk.manager->WindowAt(1), a);

    tk.manager->Add(a);
    tk.manager->Add(b, a);  // A, B, C again
    ASSERT_EQ(tk.manager->WindowAt(1), b);
    tk.manager->Event(UI_EVENT(L_PREVIOUS_WINDOW, 0));
    EXPECT_EQ(tk.manager->Front(), b);

    // Windows that are disabled or skipped are passed over.
    tk.manager->Add(a);  // A, B, C
    c->windowStatus |= WS_NO_CYCLE;
    tk.manager->Event(UI_EVENT(L_NEXT_WINDOW, 0));
    EXPECT_EQ(tk.manager->Front(), b);
    // A modal front window stops the cycle.
    b->woAdvancedFlags |= AF_MODAL;
    tk.manager->Event(UI_EVENT(L_NEXT_WINDOW, 0));
    EXPECT_EQ(tk.manager->Front(), b);
}

TEST(WindowManagerEvents, CloseTakesTheFrontWindowDownAndQueuesNoObjectAfterTheLast) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    tk.manager->Add(a);
    EXPECT_EQ(tk.manager->Event(UI_EVENT(S_CLOSE, 0)), S_CLOSE);
    EXPECT_EQ(tk.manager->WindowCount(), 0);
    EXPECT_EQ(tk.QueuedTypes(), (std::vector<int>{S_NO_OBJECT}));
    // Nothing up: S_NO_OBJECT, except for L_EXIT.
    EXPECT_EQ(tk.manager->Event(UI_EVENT(S_CLOSE, 0)), S_NO_OBJECT);
    EXPECT_EQ(tk.manager->Event(UI_EVENT(L_EXIT, 0)), L_EXIT);

    // A window that cannot be closed stays.
    LogWindow* b = tk.Window("B", kB, AF_NO_CLOSE);
    tk.manager->Add(b);
    tk.manager->Event(UI_EVENT(S_CLOSE, 0));
    EXPECT_TRUE(tk.manager->IsUp(b));
}

TEST(WindowManagerEvents, ExitFunctionDecides) {
    Toolkit tk;
    EXPECT_EQ(tk.manager->Event(UI_EVENT(L_EXIT_FUNCTION, 0)), L_EXIT);
    tk.manager->exitFunction = [](UI_DISPLAY*, UI_EVENT_MANAGER*, UI_WINDOW_MANAGER*) { return 0; };
    EXPECT_EQ(tk.manager->Event(UI_EVENT(L_EXIT_FUNCTION, 0)), L_EXIT_FUNCTION);
    tk.manager->exitFunction = [](UI_DISPLAY*, UI_EVENT_MANAGER*, UI_WINDOW_MANAGER*) {
        return L_EXIT;
    };
    EXPECT_EQ(tk.manager->Event(UI_EVENT(L_EXIT_FUNCTION, 0)), L_EXIT);
    // Ignored while the front window is modal.
    tk.manager->Add(tk.Window("M", kA, AF_MODAL));
    EXPECT_EQ(tk.manager->Event(UI_EVENT(L_EXIT_FUNCTION, 0)), L_EXIT_FUNCTION);
}

TEST(WindowManagerEvents, MaximizeGoesToTheFrontWindow) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA, 0, WS_MAXIMIZABLE);
    tk.manager->Add(a);
    UI_EVENT maximize(S_MAXIMIZE, 0, static_cast<void*>(a));
    EXPECT_EQ(tk.manager->Event(maximize), S_MAXIMIZE);
    EXPECT_TRUE(a->IsMaximized());
    EXPECT_EQ(a->screenRegion, (Region{0, 0, 639, 479}));
}

TEST(WindowManagerEvents, RedisplayRepaintsEveryWindowFromTheBack) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* b = tk.Window("B", kB);
    tk.manager->Add(a);
    tk.manager->Add(b);
    Log().clear();
    tk.manager->Event(UI_EVENT(S_REDISPLAY, 0));
    EXPECT_EQ(Log(), (Lines{"A:S_DISPLAY_INACTIVE(10,10,209,109)", "B:S_CURRENT(100,50,299,149)"}));
    (void)b;
}

TEST(WindowManagerEvents, CascadeStacksTheWindowsDiagonally) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* b = tk.Window("B", kB);
    tk.manager->Add(a);
    tk.manager->Add(b);
    tk.manager->Event(UI_EVENT(S_CASCADE, 0));
    EXPECT_EQ(a->screenRegion, (Region{0, 0, 199, 99}));
    EXPECT_EQ(b->screenRegion, (Region{24, 24, 223, 123}));
}

TEST(WindowManagerEvents, AltLetterOpensTheMenuBarItem) {
    Toolkit tk;
    LogWindow* bar = tk.Window("Bar", Region{0, 0, 639, 19});
    bar->typeIDs[0] = ID_PULL_DOWN_MENU;
    auto* item = new (ToolkitHeap()) UI_OBJECT(0, 0, 40, 18);
    item->hotKey = 'f';
    bar->AddObject(item);
    LogWindow* a = tk.Window("A", kA);
    tk.manager->Add(bar);
    tk.manager->Add(a);
    Log().clear();
    const UI_EVENT altF = Key(0x2100, kShiftAlt, 0);
    EXPECT_EQ(tk.manager->Event(altF), S_UNKNOWN);
    EXPECT_EQ(tk.manager->Front(), bar);
    EXPECT_EQ(LinesOf("Bar").back(), "Bar:E_KEY");

    // A letter no item has leaves the order alone.
    tk.manager->Add(a);
    tk.manager->Event(Key(0x2200, kShiftAlt, 0));
    EXPECT_EQ(tk.manager->Front(), a);
}

TEST(WindowManagerEvents, ATrackerGetsKeysAndPointerFirst) {
    Toolkit tk;
    struct Drag : DragTracker {
        int Event(const UI_EVENT& event) override {
            seen.push_back(event.type);
            return 77;
        }
        std::vector<int> seen;
    };
    Drag drag;
    LogWindow* a = tk.Window("A", kA);
    tk.manager->Add(a);
    tk.manager->SetTracker(&drag);
    EXPECT_EQ(tk.manager->Event(Key(0x1E61, 0, 0)), 77);
    EXPECT_EQ(tk.manager->Event(At(E_MOUSE, 5, 5, 0x1100)), 77);
    EXPECT_EQ(tk.manager->Event(UI_EVENT(S_REDISPLAY, 0)), S_REDISPLAY);
    // Taking a window down ends the drag first.
    tk.manager->Subtract(a, false, true);
    EXPECT_EQ(drag.seen, (std::vector<int>{E_KEY, E_MOUSE, S_CLOSE}));
    tk.manager->SetTracker(nullptr);
}

TEST(WindowManagerEvents, FindByUserDataAsksOnlyTheWindowsThemselves) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    a->SetUserData(42);
    auto* child = new (ToolkitHeap()) UI_OBJECT(0, 0, 4, 1);
    child->SetUserData(43);
    a->AddObject(child);
    tk.manager->Add(a);
    std::int32_t key = 42;
    EXPECT_EQ(tk.manager->Information(I_FIND_USER_DATA, &key),
              static_cast<void*>(static_cast<UI_OBJECT*>(a)));
    key = 43;
    EXPECT_EQ(tk.manager->Information(I_FIND_USER_DATA, &key), nullptr);
}

TEST(WindowManagerEvents, ResetDisplayAddsTheWindowsAgainInTheirOrder) {
    Toolkit tk;
    LogWindow* a = tk.Window("A", kA);
    LogWindow* b = tk.Window("B", kB);
    tk.manager->Add(a);
    tk.manager->Add(b);
    tk.manager->Event(UI_EVENT(S_RESET_DISPLAY, 0, static_cast<void*>(nullptr)));
    EXPECT_EQ(a->screenID, 0);
    RecordingDisplay bigger(800, 600);
    Log().clear();
    tk.manager->Event(
        UI_EVENT(S_RESET_DISPLAY, 0, static_cast<void*>(static_cast<UI_DISPLAY*>(&bigger))));
    EXPECT_EQ(tk.manager->WindowAt(0), b);
    EXPECT_EQ(tk.manager->WindowAt(1), a);
    EXPECT_EQ(tk.manager->screenRegion, (Region{0, 0, 799, 599}));
    EXPECT_EQ(CountOf("A:S_INITIALIZE"), 1);
    EXPECT_EQ(tk.QueuedTypes().back(), S_REDISPLAY);
    displayObject = tk.display;
    tk.manager->Event(
        UI_EVENT(S_RESET_DISPLAY, 0, static_cast<void*>(static_cast<UI_DISPLAY*>(tk.display))));
}
