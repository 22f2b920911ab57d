#include <algorithm>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

// A shown window of 40 x 20 cells at the top left holding three probes a, b, c in a column.
class ToolkitFocus : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window = new ProbeWindow(0, 0, 40, 20);
        a = Child(0);
        b = Child(1);
        c = Child(2);
    }
    Probe* Child(int row) {
        auto* p = new Probe(0, row, 10, 1);
        window->AddObject(p);
        return p;
    }
    int Key(int raw, int shift = 0) { return window->Event(tkt::Key(raw, shift)); }

    ProbeWindow* window = nullptr;
    Probe* a = nullptr;
    Probe* b = nullptr;
    Probe* c = nullptr;
};

class ToolkitWindow : public WindowFixture {};

}  // namespace

// ---- Choosing the current child and moving the focus ------------------------------------------

TEST_F(ToolkitFocus, CreateChoosesTheFirstSelectableChild) {
    a->woFlags |= OF_DISABLED;
    b->woAdvancedFlags |= AF_NEVER_CURRENT;
    Show(window);
    EXPECT_EQ(window->Current(), c);
    EXPECT_TRUE(c->woStatus & OS_CURRENT);
    EXPECT_FALSE(a->woStatus & OS_CURRENT);
}

TEST_F(ToolkitFocus, OnlyDisabledChildrenGiveNoCurrentChild) {
    for (Probe* p : {a, b, c}) p->Disable();
    Show(window);
    EXPECT_EQ(window->Current(), nullptr);
}

TEST_F(ToolkitFocus, TabWrapsAndSkipsDisabledChildren) {
    Show(window);
    ASSERT_EQ(window->Current(), a);
    b->woFlags |= OF_DISABLED;
    EXPECT_EQ(Key(kTab), L_NEXT);
    EXPECT_EQ(window->Current(), c);
    EXPECT_TRUE(c->woStatus & OS_CURRENT);
    EXPECT_FALSE(a->woStatus & OS_CURRENT);
    EXPECT_EQ(c->Count(S_CURRENT), 1);
    EXPECT_EQ(a->Count(S_NON_CURRENT), 1);
    EXPECT_EQ(Key(kTab), L_NEXT);  // wraps to the first
    EXPECT_EQ(window->Current(), a);
    EXPECT_EQ(Key(kShiftTab), L_PREVIOUS);
    EXPECT_EQ(window->Current(), c);
}

TEST_F(ToolkitFocus, NoWrapStopsAtTheEnds) {
    Show(window);
    window->wnFlags |= WF_NO_WRAP;
    Key(kTab);
    Key(kTab);
    ASSERT_EQ(window->Current(), c);
    EXPECT_EQ(Key(kTab), S_UNKNOWN);
    EXPECT_EQ(window->Current(), c);
    window->MarkCurrent(a);
    EXPECT_EQ(Key(kShiftTab), S_UNKNOWN);
    EXPECT_EQ(window->Current(), a);
}

TEST_F(ToolkitFocus, TabWithNothingElseSelectableStays) {
    Show(window);
    b->Disable();
    c->woAdvancedFlags |= AF_NEVER_CURRENT;
    EXPECT_EQ(Key(kTab), S_UNKNOWN);
    EXPECT_EQ(window->Current(), a);
}

TEST_F(ToolkitFocus, WithNoCurrentChildTabTakesTheFirstAndShiftTabTheLast) {
    ASSERT_EQ(window->Current(), nullptr);  // never shown: nothing chosen yet
    Key(kShiftTab);
    EXPECT_EQ(window->Current(), c);
    window->SetCurrent(nullptr);
    Key(kTab);
    EXPECT_EQ(window->Current(), a);
}

TEST_F(ToolkitFocus, NestedWindowMovesItsOwnFocusFirst) {
    auto* inner = new UI_WINDOW(12, 0, 20, 5);
    window->AddObject(inner);
    auto* x = new Probe(0, 0, 5, 1);
    auto* y = new Probe(0, 1, 5, 1);
    inner->AddObject(x);
    inner->AddObject(y);
    Show(window);
    window->AddObject(inner);
    inner->AddObject(x);
    EXPECT_EQ(Key(kTab), L_NEXT);
    EXPECT_EQ(window->Current(), inner);
    EXPECT_EQ(inner->Current(), y);
}

TEST_F(ToolkitFocus, SelectionFollowsTheFocus) {
    window->wnFlags |= WF_SELECT_CURRENT;
    Show(window);
    ASSERT_TRUE(a->IsSelected());
    Key(kTab);
    EXPECT_EQ(window->Current(), b);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(b->Count(L_SELECT), 1);
    Queued();
}

TEST_F(ToolkitFocus, HomeAndEnd) {
    Show(window);
    c->woFlags |= OF_DISABLED;
    EXPECT_EQ(Key(0x4F00), L_LAST);  // End
    EXPECT_EQ(window->Current(), b);
    EXPECT_EQ(Key(0x4700), L_FIRST);  // Home
    EXPECT_EQ(window->Current(), a);
}

// ---- Hot keys and the menu bar -----------------------------------------------------------------

TEST_F(ToolkitFocus, AltLetterSelectsSupportObjectsBeforeChildren) {
    auto* supportButton = new Probe(30, 0, 5, 1, OF_SUPPORT);
    supportButton->typeIDs[0] = ID_BUTTON;
    supportButton->hotKey = 'x';
    window->AddObject(supportButton);
    c->hotKey = 'x';
    b->hotKey = 'o';
    b->typeIDs[0] = ID_BUTTON;
    Show(window);

    window->Event(tkt::Key(kAltX, kShiftAlt));
    EXPECT_EQ(supportButton->Count(L_SELECT), 1);
    EXPECT_EQ(window->Current(), a);

    window->Event(tkt::Key(kAltO, kShiftAlt));
    EXPECT_EQ(window->Current(), b);
    EXPECT_EQ(b->Count(L_SELECT), 1);

    // Without Alt the key is no hot key: it goes to the current child.
    window->Event(tkt::Key(0x1800 | 'o'));
    EXPECT_EQ(b->Count(L_SELECT), 1);
    EXPECT_EQ(b->Count(E_KEY), 1);
    Queued();
}

TEST_F(ToolkitFocus, PlainHotKeysWithoutAlt) {
    window->woAdvancedFlags |= AF_PLAIN_HOT_KEYS;
    c->hotKey = 'q';
    Show(window);
    window->Event(tkt::Key(0x1071, 0, 'Q'));
    EXPECT_EQ(window->Current(), c);
}

TEST_F(ToolkitFocus, AllKeysObjectTakesKeysFirstAndBecomesCurrent) {
    auto* bar = new Probe(0, 10, 40, 1, OF_SUPPORT);
    bar->hotKey = 0xFF;
    bar->answers[E_KEY] = E_KEY;
    window->AddObject(bar);
    Show(window);
    window->Event(tkt::Key(kAltX, kShiftAlt));
    EXPECT_EQ(window->Current(), bar);
    EXPECT_EQ(bar->savedCurrent, a);
}

TEST_F(ToolkitFocus, F10TogglesTheMenuBar) {
    auto* menu = new Probe(0, 10, 40, 1, OF_SUPPORT);
    menu->typeIDs[0] = ID_PULL_DOWN_MENU;
    window->AddObject(menu);
    Show(window);
    ASSERT_EQ(window->Current(), a);

    EXPECT_EQ(Key(kF10), S_ALT_KEY);
    EXPECT_EQ(window->Current(), menu);
    EXPECT_EQ(menu->savedCurrent, a);
    EXPECT_EQ(Key(kF10), S_ALT_KEY);
    EXPECT_EQ(window->Current(), a);
    EXPECT_EQ(menu->savedCurrent, nullptr);
    // Escape with the menu bar not current goes to the current child.
    EXPECT_EQ(Key(0x011B), S_UNKNOWN);
    EXPECT_EQ(a->Count(E_KEY), 1);
}

TEST_F(ToolkitFocus, EnterReachesTheDefaultButton) {
    windowObjectHooks.isDefaultButton = [](const UI_OBJECT* o) { return o->userData == 99; };
    c->typeIDs[0] = ID_BUTTON;
    c->SetUserData(99);
    c->answers[E_KEY] = L_SELECT;
    Show(window);
    EXPECT_EQ(Key(0x1C0D), L_SELECT);
    EXPECT_EQ(window->Current(), c);
}

// ---- Pointer -----------------------------------------------------------------------------------

TEST_F(ToolkitFocus, ClickMakesTheChildUnderThePointerCurrent) {
    Show(window);
    const Region r = b->screenRegion;
    EXPECT_EQ(window->Event(tkt::Pointer(0x1100, r.left + 1, r.top + 1)), L_BEGIN_SELECT);
    EXPECT_EQ(window->Current(), b);
    EXPECT_EQ(b->Count(E_MOUSE), 1);

    // A disabled child is not hit; nothing is, so the pointer image is reset.
    c->woFlags |= OF_DISABLED;
    mouse->codes.clear();
    const Region rc = c->screenRegion;
    window->Event(tkt::Pointer(0x1100, rc.left + 1, rc.top + 1));
    EXPECT_EQ(window->Current(), b);
    EXPECT_EQ(c->Count(E_MOUSE), 0);
    EXPECT_EQ(mouse->codes, (std::vector<int>{kPointerRequest}));

    // Outside the window a press is not taken.
    EXPECT_EQ(window->Event(tkt::Pointer(0x1100, 600, 400)), S_UNKNOWN);
}

TEST_F(ToolkitFocus, HeldButtonGoesToTheCurrentChild) {
    Show(window);
    const Region r = b->screenRegion;
    window->Event(tkt::Pointer(0x0100, r.left + 1, r.top + 1));  // moving with the button held
    EXPECT_EQ(window->Current(), a);
    EXPECT_EQ(a->Count(E_MOUSE), 1);
    EXPECT_EQ(b->Count(E_MOUSE), 0);
    // With drag selection the child under the pointer becomes current.
    window->wnFlags |= WF_DRAG_SELECT;
    window->Event(tkt::Pointer(0x0100, r.left + 1, r.top + 1));
    EXPECT_EQ(window->Current(), b);
}

TEST_F(ToolkitFocus, NonSelectableChildHoldsThePointerOnlyWhileClicked) {
    Show(window);
    b->woAdvancedFlags |= AF_NEVER_CURRENT;
    const Region r = b->screenRegion;
    window->Event(tkt::Pointer(0x1100, r.left + 1, r.top + 1));
    EXPECT_EQ(window->Current(), b);
    EXPECT_FALSE(b->woStatus & OS_CURRENT);
    window->Event(tkt::Pointer(0x1000, r.left + 1, r.top + 1));
    EXPECT_EQ(window->Current(), a);
}

// ---- Removing and destroying -------------------------------------------------------------------

TEST_F(ToolkitWindow, DestroyingAWindowDeletesChildrenAndSupportObjects) {
    int deleted = 0;
    auto* window = new ProbeWindow(0, 0, 10, 10);
    for (int i = 0; i < 3; ++i) {
        auto* p = new Probe(0, i, 5, 1, i == 2 ? OF_SUPPORT : 0);
        p->deleted = &deleted;
        window->AddObject(p);
    }
    EXPECT_EQ(window->UI_NODELIST::Count(), 2);
    EXPECT_EQ(window->Support().Count(), 1);
    delete window;
    EXPECT_EQ(deleted, 3);
}

TEST_F(ToolkitWindow, SubtractingObjects) {
    auto* window = new UI_WINDOW(0, 0, 10, 10);
    auto* a = new Probe(0, 0, 5, 1);
    auto* bar = new Probe(0, 1, 5, 1, OF_SUPPORT);
    window->AddObject(a);
    window->AddObject(bar);
    window->Information(I_SET_VSCROLL, bar);
    window->AddObject(bar);  // the support object takes the focus
    EXPECT_EQ(window->Current(), bar);
    window->SubtractObject(bar);
    EXPECT_EQ(window->Current(), a);
    EXPECT_EQ(window->vScroll, nullptr);
    EXPECT_EQ(bar->parent, nullptr);
    EXPECT_EQ(bar->screenID, 0);

    EXPECT_EQ(window->SubtractObject(a), nullptr);
    EXPECT_EQ(a->Count(S_DEINITIALIZE), 1);
    // Not held: nothing changes but the parent link.
    a->parent = window;
    window->SubtractObject(a);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->Count(S_DEINITIALIZE), 1);
    delete a;
    delete bar;
    delete window;
}

TEST_F(ToolkitWindow, AnObjectMovesBetweenWindows) {
    auto* one = new UI_WINDOW(0, 0, 10, 10);
    auto* two = new UI_WINDOW(0, 0, 10, 10);
    auto* a = new UI_OBJECT(0, 0, 5, 1);
    one->AddObject(a);
    two->AddObject(a);
    EXPECT_EQ(one->UI_NODELIST::Count(), 0);
    EXPECT_EQ(two->First(), a);
    EXPECT_EQ(a->parent, two);
    delete one;
    delete two;
}

TEST_F(ToolkitWindow, SortedWindowsOrderChildrenByText) {
    auto* window = new UI_WINDOW(0, 0, 10, 10);
    std::uint16_t sorted = WF_SORTED;
    window->Information(I_SET_FLAGS, &sorted);
    window->Information(I_CHANGED_FLAGS, nullptr);
    for (const char* t : {"pear", "apple", "plum", "fig"}) {
        auto* p = new Probe(0, 0, 5, 1);
        p->text = t;
        window->AddObject(p);
    }
    std::vector<std::string> order;
    for (UI_NODE* n = window->UI_NODELIST::First(); n; n = n->Next())
        order.push_back(static_cast<Probe*>(n)->text);
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "fig", "pear", "plum"}));
    delete window;
}

// ---- Regions and drawing -----------------------------------------------------------------------

TEST_F(ToolkitWindow, RegionMaxTakesTheHighestOrTheLowestFreeArea) {
    UI_WINDOW window(0, 0, 10, 10);
    window.screenID = 2;
    window.clip = Region{0, 0, 639, 479};
    window.FreeAreas().Append(2, Region{0, 50, 99, 99});
    window.FreeAreas().Append(2, Region{0, 0, 99, 9});
    UI_OBJECT plain(0, 0, 1, 1);
    plain.relative = Region{2, 3, 12, 8};
    plain.parent = &window;
    window.RegionMax(&plain);
    EXPECT_EQ(plain.screenRegion, (Region{2, 3, 12, 8}));
    EXPECT_EQ(plain.clip, (Region{0, 0, 99, 9}));

    UI_OBJECT bottom(0, 0, 1, 1, OF_FILL | OF_RIGHT);
    bottom.parent = &window;
    window.RegionMax(&bottom);
    EXPECT_EQ(bottom.screenRegion, (Region{0, 50, 99, 99}));
    plain.parent = bottom.parent = nullptr;
}

TEST_F(ToolkitWindow, FillChildrenTakeTheirAreaOutOfTheFreeAreas) {
    auto* window = new UI_WINDOW(0, 0, 20, 10, OF_BORDER);
    auto* fill = new UI_OBJECT(0, 0, 1, 1, OF_FILL);
    window->AddObject(fill);
    Show(window);
    // The fill child takes everything inside the border; the fallback strip remains below it.
    EXPECT_EQ(fill->screenRegion, (Region{1, 1, 158, 158}));
    ASSERT_NE(window->FreeAreas().First(), nullptr);
    EXPECT_EQ(window->FreeAreas().First()->region, (Region{1, 168, 158, 178}));
}

TEST_F(ToolkitWindow, DrawingFillsOnlyDamagedFreeAreas) {
    auto* window = new UI_WINDOW(0, 0, 20, 10);
    Show(window);
    display.Clear();
    window->Event(CodeEvent(S_REDISPLAY_REGION, Region{400, 400, 420, 420}));
    EXPECT_EQ(display.CountOf("Rectangle"), 0);

    display.Clear();
    window->Event(CodeEvent(S_REDISPLAY_REGION, Region{10, 10, 20, 20}));
    auto fills = display.Calls("Rectangle");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].args[0], 10);
    EXPECT_EQ(fills[0].args[3], 20);

    // Option 256: no background.
    window->SetWindowFlags(WOPT_NO_BACKGROUND);
    display.Clear();
    window->Redisplay();
    EXPECT_EQ(display.CountOf("Rectangle"), 0);
}

TEST_F(ToolkitWindow, RegionDefineClaimsTheWindowArea) {
    auto* back = new UI_WINDOW(0, 0, 20, 10);
    Show(back);
    auto* front = new UI_WINDOW(5, 5, 10, 5);
    Show(front);
    int owners = 0;
    for (RegionElement* e = display.FirstRegion(); e; e = e->Next())
        if (e->screenID == front->screenID) {
            ++owners;
            EXPECT_EQ(e->region, front->screenRegion);
        }
    EXPECT_EQ(owners, 1);
}

// ---- Size state --------------------------------------------------------------------------------

TEST_F(ToolkitWindow, MinimizeToABarThatStaysOnTheScreen) {
    auto* window = new ProbeWindow(70, 20, 10, 5);
    window->windowStatus |= WS_MINIMIZABLE | WS_MAXIMIZABLE;
    Show(window);
    const Region normal = window->screenRegion;
    ASSERT_EQ(normal, (Region{560, 320, 639, 399}));

    EXPECT_EQ(window->Event(UI_EVENT(S_MINIMIZE, 0)), S_MINIMIZE);
    EXPECT_TRUE(window->IsMinimized());
    // 14 cells wide, moved left to stay on the screen; 16 - 2 - 2 - 2 + 2 x 5 high.
    EXPECT_EQ(window->screenRegion, (Region{640 - 112, 320, 639, 339}));
    EXPECT_EQ(window->relative, window->screenRegion);

    EXPECT_EQ(window->Event(UI_EVENT(S_MAXIMIZE, 0)), S_UNKNOWN);   // minimized: no maximize
    EXPECT_EQ(window->Event(UI_EVENT(S_MINIMIZE, 0)), S_MINIMIZE);  // again: restores
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_EQ(window->screenRegion, normal);
}

TEST_F(ToolkitWindow, MaximizeAndRestore) {
    auto* window = new ProbeWindow(2, 2, 10, 5);
    Show(window);
    EXPECT_EQ(window->Event(UI_EVENT(S_MAXIMIZE, 0)), S_UNKNOWN);  // not allowed
    window->windowStatus |= WS_MINIMIZABLE | WS_MAXIMIZABLE;
    const Region normal = window->screenRegion;
    display.Clear();
    EXPECT_EQ(window->Event(UI_EVENT(S_MAXIMIZE, 0)), S_MAXIMIZE);
    EXPECT_EQ(window->screenRegion, (Region{0, 0, 639, 479}));
    EXPECT_EQ(window->Event(UI_EVENT(S_MINIMIZE, 0)), S_UNKNOWN);  // maximized: no minimize
    // The display went back to the background and the old area was painted with it.
    const auto defines = display.Calls("DefineRegion");
    ASSERT_FALSE(defines.empty());
    EXPECT_EQ(defines[0].screenID, kBackgroundScreen);
    EXPECT_EQ(window->Event(UI_EVENT(S_RESTORE, 0)), S_RESTORE);
    EXPECT_EQ(window->screenRegion, normal);
    EXPECT_EQ(window->Event(UI_EVENT(S_RESTORE, 0)), S_UNKNOWN);  // nothing to restore
}

TEST_F(ToolkitWindow, MoveAndSizeRules) {
    static std::vector<int> started;
    started.clear();
    windowObjectHooks.startMoveSize = [](UI_OBJECT*, const UI_EVENT& e) {
        started.push_back(e.type);
    };
    auto* window = new ProbeWindow(2, 2, 10, 5, 0, AF_NO_SIZE);
    window->windowStatus |= WS_MINIMIZABLE;
    Show(window);
    window->Event(tkt::Key(0x6E00));  // move key
    window->Event(tkt::Key(0x6F00));  // size key: refused
    window->woAdvancedFlags = AF_NO_MOVE;
    window->Event(UI_EVENT(L_MOVE, 0));  // refused
    window->Event(UI_EVENT(S_MINIMIZE, 0));
    window->Event(UI_EVENT(L_MOVE, 0));  // minimized: movable
    window->Event(UI_EVENT(L_SIZE, 0));  // minimized: not sizeable
    EXPECT_EQ(started, (std::vector<int>{L_MOVE, L_MOVE}));
}

// ---- Documents ---------------------------------------------------------------------------------

TEST_F(ToolkitWindow, ClosingADocumentChildKeepsOnlyKeptChildren) {
    int deleted = 0;
    auto* frame = new UI_WINDOW(0, 0, 40, 20, 0, AF_DOCUMENT);
    Show(frame);
    auto* kept = new ProbeWindow(1, 1, 10, 5, 0, AF_DOCUMENT | AF_KEEP);
    auto* gone = new ProbeWindow(5, 5, 10, 5, 0, AF_DOCUMENT);
    kept->deleted = gone->deleted = &deleted;
    frame->AddObject(kept);
    frame->AddObject(gone);
    EXPECT_EQ(frame->Current(), gone);  // a document child becomes current when added

    const int closeKey = 0x6100;  // Ctrl+F4
    EXPECT_EQ(frame->Event(tkt::Key(closeKey)), S_MDI_CLOSE);
    EXPECT_EQ(deleted, 1);
    frame->AddObject(kept);
    ASSERT_EQ(frame->Current(), kept);
    EXPECT_EQ(frame->Event(tkt::Key(closeKey)), S_MDI_CLOSE);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(kept->parent, nullptr);
    EXPECT_EQ(frame->Event(tkt::Key(closeKey)), S_UNKNOWN);  // nothing left
    delete kept;
}

TEST_F(ToolkitWindow, DocumentCommandsGoToTheCurrentDocumentChild) {
    auto* frame = new UI_WINDOW(0, 0, 40, 20, 0, AF_DOCUMENT);
    Show(frame);
    auto* child = new ProbeWindow(1, 1, 10, 5, 0, AF_DOCUMENT);
    frame->AddObject(child);
    child->windowStatus |= WS_MAXIMIZABLE;
    EXPECT_EQ(frame->Event(UI_EVENT(S_MDI_MAXIMIZE, 0)), S_MAXIMIZE);
    EXPECT_TRUE(child->IsMaximized());
    EXPECT_EQ(child->Count(S_MAXIMIZE), 1);
    auto* plain = new UI_WINDOW(0, 0, 5, 5);
    EXPECT_EQ(plain->Event(UI_EVENT(S_MDI_MAXIMIZE, 0)), S_UNKNOWN);
    delete plain;
}

// ---- Scrolling ---------------------------------------------------------------------------------

namespace {

class ToolkitScroll : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        window = new UI_WINDOW(0, 0, 1, 1);
        for (int i = 0; i < 6; ++i) {
            auto* p = new Probe(0, 0, 1, 1);
            window->AddObject(p);
            p->screenRegion = Region{0, 16 * i, 99, 16 * i + 15};
            rows.push_back(p);
        }
        window->screenID = 2;
        window->screenRegion = window->clip = Region{0, 0, 99, 49};
        window->FreeAreas().Append(2, window->screenRegion);
        window->MarkCurrent(rows[0]);
        bar = new Probe(0, 0, 1, 1);
        window->Information(I_SET_VSCROLL, bar);
    }
    void TearDown() override {
        delete window;
        delete bar;
        WindowFixture::TearDown();
    }
    int Scroll(int delta) {
        UI_EVENT e(S_VSCROLL, 0);
        e.data.words[4] = delta;
        return window->Event(e);
    }
    int Top(int i) const { return rows[i]->screenRegion.top; }

    UI_WINDOW* window = nullptr;
    Probe* bar = nullptr;
    std::vector<Probe*> rows;
};

}  // namespace

TEST_F(ToolkitScroll, DeltasAreClampedToTheFirstAndLastChild) {
    EXPECT_EQ(Scroll(-30), S_UNKNOWN);  // the first child would leave the top
    EXPECT_EQ(Top(0), 0);
    EXPECT_EQ(Scroll(20), S_VSCROLL);
    EXPECT_EQ(Top(0), -20);
    EXPECT_EQ(bar->Count(S_VSCROLL), 2);
    EXPECT_EQ(Scroll(-30), S_VSCROLL);  // limited: the first child exactly at the top
    EXPECT_EQ(Top(0), 0);
    EXPECT_EQ(Scroll(1000), S_VSCROLL);  // limited: the last child at the top
    EXPECT_EQ(Top(5), 0);
}

TEST_F(ToolkitScroll, SmallShiftsMoveTheVisiblePixels) {
    display.Clear();
    Scroll(16);
    const auto moves = display.Calls("MoveArea");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].args, (std::vector<int>{0, 16, 99, 49, 0, 0}));
    display.Clear();
    Scroll(60);  // larger than the client area: redraw all of it
    EXPECT_EQ(display.CountOf("MoveArea"), 0);
}

TEST_F(ToolkitScroll, CheckBringsTheCurrentChildIntoView) {
    window->MarkCurrent(rows[4]);  // 64..79, below the client bottom 49
    EXPECT_EQ(window->Event(UI_EVENT(S_VSCROLL_CHECK, 0)), S_VSCROLL_CHECK);
    EXPECT_LE(rows[4]->screenRegion.bottom, 49);
    EXPECT_GE(rows[4]->screenRegion.top, 0);
    window->MarkCurrent(rows[0]);
    window->Event(UI_EVENT(S_VSCROLL_CHECK, 0));
    EXPECT_EQ(Top(0), 0);
    EXPECT_EQ(window->Event(UI_EVENT(S_VSCROLL_CHECK, 0)), S_UNKNOWN);  // nothing to move
}

TEST_F(ToolkitScroll, ScrollTopBringsTheFirstChildBack) {
    Scroll(40);
    for (auto* r : rows) r->clip = window->clip;
    EXPECT_EQ(window->Event(UI_EVENT(S_SCROLL_TOP, 0)), S_SCROLL_TOP);
    EXPECT_EQ(Top(0), 0);
}

// ---- Resize ------------------------------------------------------------------------------------

TEST_F(ToolkitWindow, ResizeRecreatesAndRedrawsAChildWindow) {
    auto* window = new UI_WINDOW(0, 0, 40, 20);
    Show(window);
    auto* inner = new ProbeWindow(1, 1, 10, 5);
    window->AddObject(inner);
    inner->events.clear();
    inner->Relayout();
    ASSERT_GE(inner->events.size(), 3u);
    EXPECT_EQ(std::vector<int>(inner->events.begin(), inner->events.begin() + 3),
              (std::vector<int>{S_RESIZE, S_CREATE, S_REDISPLAY}));
}

TEST_F(ToolkitWindow, MinimizedWindowWithAnIconHandsEventsToIt) {
    auto* window = new ProbeWindow(10, 5, 20, 10);
    window->windowStatus |= WS_MINIMIZABLE;
    auto* icon = new Probe(0, 0, 1, 1);
    window->Information(I_SET_ICON, icon);
    Show(window);
    icon->screenRegion = Region{0, 400, 31, 431};
    EXPECT_EQ(window->Event(UI_EVENT(S_MINIMIZE, 0)), S_MINIMIZE);
    EXPECT_EQ(window->screenRegion, (Region{0, 400, 31, 431}));
    EXPECT_EQ(icon->relative, window->relative);  // the icon follows the window
    icon->events.clear();
    window->Event(tkt::Key(kTab));
    window->Event(UI_EVENT(S_REDISPLAY, 0));
    EXPECT_EQ(icon->Count(E_KEY), 1);
    EXPECT_EQ(icon->Count(S_REDISPLAY), 1);
    // Alt keys and the size-state codes stay with the window.
    window->Event(tkt::Key(kAltX, kShiftAlt));
    EXPECT_EQ(icon->Count(E_KEY), 1);
    EXPECT_EQ(window->Event(UI_EVENT(S_RESTORE, 0)), S_RESTORE);
    EXPECT_FALSE(window->IsMinimized());
    EXPECT_EQ(window->screenRegion, (Region{80, 80, 239, 239}));
    delete icon;
}
