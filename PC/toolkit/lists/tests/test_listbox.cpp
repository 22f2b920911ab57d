#include <gtest/gtest.h>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class ListsListBoxTest : public ListsTest {
protected:
    void ClickOn(const UI_OBJECT* o, int press = kPress, int release = kRelease) {
        const UI_POSITION p = Middle(o);
        Dispatch(Pointer(press, p.x, p.y));
        Dispatch(Pointer(release, p.x, p.y));
    }
    void MakeCurrent(UI_LIST_BOX* list, int index) { list->AddObject(At(list, index)); }
};

}  // namespace

// ---- Construction and identity ------------------------------------------------------------------------

TEST_F(ListsListBoxTest, AListStartsWithOneFullWidthItemPerRowAndABorder) {
    UI_LIST_BOX* list = MakeList(0, 10, 3, 1, 0, 0, false);
    EXPECT_EQ(list->listFlags, LF_WRAP_EDGE | LF_ROWS | LF_FULL_WIDTH);
    EXPECT_EQ(list->typeIDs[0], ID_LIST);
    EXPECT_EQ(list->typeIDs[1], ID_WINDOW);
    EXPECT_EQ(list->NumberID(), ID_LIST);
    EXPECT_EQ(list->font & 0xFFF, 1);
    EXPECT_TRUE(list->woFlags & OF_BORDER);
    EXPECT_EQ(list->wnFlags & (WF_NO_WRAP | WF_DRAG_SELECT | WF_SELECT_CURRENT),
              WF_NO_WRAP | WF_DRAG_SELECT | WF_SELECT_CURRENT);
    EXPECT_EQ(list->cellHeight, 12);
    EXPECT_EQ(list->cellWidth, 80);
    EXPECT_EQ(list->Layout(), nullptr);
    delete list;

    auto* laidOut = new UI_LIST_BOX(-6, -5, 1);
    ASSERT_NE(laidOut->Layout(), nullptr);
    EXPECT_EQ(laidOut->Layout()->code1, LP_CENTRE_X);
    EXPECT_EQ(laidOut->Layout()->code2, LP_BELOW);
    EXPECT_EQ(laidOut->Layout()->widthCode, LS_OBJECT);
    EXPECT_EQ(laidOut->cellWidth, -6);
    delete laidOut;
}

TEST_F(ListsListBoxTest, ListFlagsOfAPairCancelEachOther) {
    UI_LIST_BOX* list = MakeList(
        0, 10, 3, 1, LF_COLUMNS | LF_WRAP_COUNT | LF_FIXED_WIDTH | LF_ENTER_DOUBLE, 0, false);
    EXPECT_EQ(list->listFlags, LF_COLUMNS | LF_WRAP_COUNT | LF_FIXED_WIDTH | LF_ENTER_DOUBLE);
    list->SetListFlags(LF_ROWS | LF_ENTER_SELECTS);
    EXPECT_EQ(list->listFlags,
              LF_ROWS | LF_WRAP_COUNT | LF_FIXED_WIDTH | LF_ENTER_DOUBLE | LF_ENTER_SELECTS);
    delete list;
}

TEST_F(ListsListBoxTest, NegativeRowsTakeWhatTheItemsNeedUpToALimitWithABarBeyond) {
    UI_LIST_BOX* few = MakeList(3, 10, -5, 1);
    EXPECT_EQ(few->rows, 3);
    EXPECT_EQ(few->vScroll, nullptr);
    EXPECT_EQ(few->relative.Height(), 3 * 12 + 2);
    EXPECT_EQ(few->relative.Width(), 80 + 2);

    UI_LIST_BOX* many = MakeList(12, 10, -5, 1);
    EXPECT_EQ(many->rows, 5);
    ASSERT_NE(many->vScroll, nullptr);
    EXPECT_TRUE(many->vScroll->IsA(ID_SCROLL_BAR));
    EXPECT_EQ(many->relative.Height(), 5 * 12 + 2);
    EXPECT_EQ(many->relative.Width(), 80 + 12 + 2);
    // The bar lies along the right edge and the cells keep to the rest.
    EXPECT_EQ(many->vScroll->screenRegion.right, many->screenRegion.right);
    EXPECT_EQ(many->cellWidth, 80);

    UI_LIST_BOX* never = MakeList(12, 10, -5, 1, 0, LOPT_NO_VSCROLL);
    EXPECT_EQ(never->rows, 5);
    EXPECT_EQ(never->vScroll, nullptr);
}

TEST_F(ListsListBoxTest, ANegativeCellWidthIsAMinimumWidenedToTheWidestItem) {
    auto* list = new UI_LIST_BOX(-4, 3, 1, LF_FIXED_WIDTH, OPT_NO_LAYOUT);
    list->relative = Region{10, 10, 10, 10};
    list->woStatus |= OS_CONVERTED;
    list->AddObject(Item(1));  // 10 cells: 80 pixels
    dialog->AddObject(list);
    EXPECT_EQ(list->cellWidth, 80);
    auto* narrow = new UI_LIST_BOX(-12, 3, 1, LF_FIXED_WIDTH, OPT_NO_LAYOUT);
    narrow->AddObject(Item(2));
    dialog->AddObject(narrow);
    EXPECT_EQ(narrow->cellWidth, 96);
}

TEST_F(ListsListBoxTest, AnEmptyListWithABarSetsItToNothingOnCreate) {
    UI_LIST_BOX* list = MakeList(0, 10, 4, 1, 0, LOPT_VSCROLL);
    auto* bar = dynamic_cast<UI_SCROLL_BAR*>(list->vScroll);
    ASSERT_NE(bar, nullptr);
    bar->info = ScrollInfo{9, 9, 9, 9, 9};
    list->Event(UI_EVENT(S_CREATE, 0));
    EXPECT_EQ(bar->info, (ScrollInfo{0, 0, 0, 0, 1}));
}

TEST_F(ListsListBoxTest, BothBarsComeWithACornerPiece) {
    UI_LIST_BOX* list = MakeList(4, 10, 2, 1, 0, LOPT_VSCROLL | LOPT_HSCROLL);
    ASSERT_NE(list->vScroll, nullptr);
    ASSERT_NE(list->hScroll, nullptr);
    int corners = 0;
    for (UI_NODE* n = list->Support().First(); n; n = n->Next())
        if (auto* bar = dynamic_cast<UI_SCROLL_BAR*>(static_cast<UI_OBJECT*>(n));
            bar && bar->IsCorner())
            ++corners;
    EXPECT_EQ(corners, 1);
    // Initialising again makes no second set.
    list->Event(UI_EVENT(S_INITIALIZE, 0));
    EXPECT_EQ(list->Support().Count(), 3);
}

// ---- Grid placement -------------------------------------------------------------------------------------

TEST_F(ListsListBoxTest, ItemsFillRowsOfEqualCellsInsideTheBorder) {
    UI_LIST_BOX* list = MakeList(7, 10, 3, 3, LF_ROWS | LF_WRAP_COUNT);
    const Region client{list->screenRegion.left + 1, list->screenRegion.top + 1, 0, 0};
    EXPECT_EQ(list->relative.Width(), 3 * 80 + 2);
    for (int i = 0; i < 7; ++i) {
        const UI_OBJECT* o = At(list, i);
        EXPECT_EQ(o->relative,
                  (Region{(i % 3) * 80, (i / 3) * 12, (i % 3) * 80 + 79, (i / 3) * 12 + 11}))
            << i;
        EXPECT_EQ(o->screenRegion.left, client.left + (i % 3) * 80) << i;
        EXPECT_EQ(o->screenRegion.top, client.top + (i / 3) * 12) << i;
    }
}

TEST_F(ListsListBoxTest, ColumnByColumnPlacementWrapsAtTheBottomEdge) {
    UI_LIST_BOX* list = MakeList(5, 10, 2, 3, LF_COLUMNS | LF_FIXED_WIDTH);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(At(list, i)->relative.left, (i / 2) * 80) << i;
    EXPECT_EQ(At(list, 1)->relative.top, 12);
    EXPECT_EQ(At(list, 2)->relative.top, 0);
}

TEST_F(ListsListBoxTest, ARedisplayRecreatesOnlyFromTheFirstMovedItemOn) {
    UI_LIST_BOX* list = MakeList(3, 10, 4, 1);
    auto* late = Item(9);
    list->AddObject(late);
    late->relative = Region{0, 0, 5, 5};  // not yet in its cell
    const Region firstScreen = At(list, 0)->screenRegion;
    list->Event(UI_EVENT(S_REDISPLAY, 0));
    EXPECT_EQ(late->relative, (Region{0, 36, 79, 47}));
    EXPECT_EQ(late->screenRegion.top, list->screenRegion.top + 1 + 36);
    EXPECT_EQ(At(list, 0)->screenRegion, firstScreen);
}

// ---- Keyboard moves ---------------------------------------------------------------------------------------

TEST_F(ListsListBoxTest, ArrowsAcrossARowFallBackToTheLastItemAboveIt) {
    UI_LIST_BOX* list = MakeList(7, 10, 3, 3, LF_ROWS | LF_WRAP_COUNT);
    MakeCurrent(list, 2);
    Send(list, UI_EVENT(L_RIGHT, 0));
    EXPECT_EQ(list->Current(), At(list, 2));
    MakeCurrent(list, 3);
    Send(list, UI_EVENT(L_LEFT, 0));
    EXPECT_EQ(list->Current(), At(list, 0));
    MakeCurrent(list, 4);
    Send(list, UI_EVENT(L_UP, 0));
    EXPECT_EQ(list->Current(), At(list, 1));
    Send(list, UI_EVENT(L_DOWN, 0));
    EXPECT_EQ(list->Current(), At(list, 4));
    Send(list, UI_EVENT(L_DOWN, 0));  // nothing below in this column
    EXPECT_EQ(list->Current(), At(list, 4));
    MakeCurrent(list, 0);
    Send(list, UI_EVENT(L_RIGHT, 0));
    EXPECT_EQ(list->Current(), At(list, 1));
}

TEST_F(ListsListBoxTest, MovesSkipDisabledItemsAndTheEndsFindTheFirstSelectable) {
    UI_LIST_BOX* list = MakeList(5, 10, 5, 1);
    At(list, 1)->woFlags |= OF_DISABLED;
    At(list, 4)->woAdvancedFlags |= AF_NEVER_CURRENT;
    MakeCurrent(list, 0);
    Send(list, UI_EVENT(L_DOWN, 0));
    EXPECT_EQ(list->Current(), At(list, 2));
    Send(list, UI_EVENT(L_LAST, 0));
    EXPECT_EQ(list->Current(), At(list, 3));
    At(list, 0)->woFlags |= OF_DISABLED;
    Send(list, UI_EVENT(L_FIRST, 0));
    EXPECT_EQ(list->Current(), At(list, 2));
}

TEST_F(ListsListBoxTest, TheSelectionFollowsTheKeyboardAndRunsTheAttachment) {
    int runs = 0;
    auto* action = new CountingAction(&runs);
    auto* list = new UI_LIST_BOX(10, 4, 1, action, 0, OPT_NO_LAYOUT);
    list->relative = Region{10, 10, 10, 10};
    list->woStatus |= OS_CONVERTED;
    for (int i = 0; i < 4; ++i) list->AddObject(Item(i));
    dialog->AddObject(list);
    dialog->AddObject(list);  // the dialog's current child
    MakeCurrent(list, 0);
    Calls::Log().clear();
    Dispatch(tkt::Key(kDown));
    EXPECT_EQ(list->Current(), At(list, 1));
    EXPECT_TRUE(At(list, 1)->IsSelected());
    EXPECT_EQ(Calls::Count(L_SELECT, At(list, 1)), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(action->lastData, At(list, 1));
    // Tab leaves the list.
    EXPECT_EQ(Send(list, tkt::Key(kTab)), S_UNKNOWN);
}

TEST_F(ListsListBoxTest, PageDownMovesByAClientHeightAndScrollsByTheDifference) {
    UI_LIST_BOX* list = MakeList(20, 10, 5, 1, 0, LOPT_VSCROLL);
    auto* bar = dynamic_cast<UI_SCROLL_BAR*>(list->vScroll);
    ASSERT_NE(bar, nullptr);
    MakeCurrent(list, 0);
    const int top = At(list, 0)->screenRegion.top;
    Send(list, UI_EVENT(L_PGDN, 0));
    EXPECT_EQ(list->Current(), At(list, 4));
    // Scrolled by the difference of the top edges: item 4 stands where item 0 stood.
    EXPECT_EQ(At(list, 4)->screenRegion.top, top);
    EXPECT_EQ(list->yOffset, -48);
    EXPECT_EQ(bar->info.current, 48);
    EXPECT_EQ(bar->info.minimum, 0);
    EXPECT_EQ(bar->info.maximum, 19 * 12);
    EXPECT_EQ(bar->info.delta, 12);
    EXPECT_EQ(bar->info.showing, 4 * 12);
    Send(list, UI_EVENT(L_PGUP, 0));
    EXPECT_EQ(list->Current(), At(list, 0));
    EXPECT_EQ(At(list, 0)->screenRegion.top, top);
    EXPECT_EQ(bar->info.current, 0);
}

TEST_F(ListsListBoxTest, MovingPastTheBottomScrollsTheCurrentItemIntoView) {
    UI_LIST_BOX* list = MakeList(10, 10, 3, 1, 0, LOPT_VSCROLL);
    MakeCurrent(list, 2);
    const int clientBottom = list->screenRegion.bottom - 1;
    Send(list, UI_EVENT(L_DOWN, 0));
    EXPECT_EQ(list->Current(), At(list, 3));
    EXPECT_EQ(At(list, 3)->screenRegion.bottom, clientBottom);
    EXPECT_EQ(list->yOffset, -12);
    EXPECT_EQ(static_cast<UI_SCROLL_BAR*>(list->vScroll)->info.current, 12);
}

TEST_F(ListsListBoxTest, EnterActsAsTheListFlagsSay) {
    UI_LIST_BOX* twice = MakeList(3, 10, 3, 1, LF_ENTER_DOUBLE);
    MakeCurrent(twice, 1);
    Calls::Log().clear();
    Send(twice, tkt::Key(kEnter));
    EXPECT_EQ(Calls::Count(L_DOUBLE_CLICK, At(twice, 1)), 1);

    UI_LIST_BOX* once = MakeList(3, 10, 3, 1, LF_ENTER_SELECTS);
    MakeCurrent(once, 2);
    Calls::Log().clear();
    Send(once, tkt::Key(kEnter));
    EXPECT_EQ(Calls::Count(L_SELECT, At(once, 2)), 1);
    EXPECT_TRUE(At(once, 2)->IsSelected());
}

TEST_F(ListsListBoxTest, AnActivatedItemRunsTheListsActivateActions) {
    InstallBindingHooks();
    UI_LIST_BOX* list = MakeList(3, 10, 3, 1, LF_ENTER_DOUBLE);
    int runs = 0;
    list->AddActivateAction(new CountingAction(&runs));
    MakeCurrent(list, 1);
    Send(list, tkt::Key(kEnter));
    EXPECT_EQ(runs, 1);
    // A plain selection is no activation.
    Send(list, UI_EVENT(L_DOWN, 0));
    EXPECT_EQ(runs, 1);
}

// ---- Pointer selection ------------------------------------------------------------------------------------

TEST_F(ListsListBoxTest, ShiftSelectsARangeAndControlTogglesOneItem) {
    UI_LIST_BOX* list = MakeList(9, 10, 9, 1, 0, LOPT_EXTENDED_SELECT);
    ClickOn(At(list, 5));
    EXPECT_EQ(Selected(list), (std::vector<int>{5}));
    {
        DebugCapture debug;
        ClickOn(At(list, 2), kShiftPress, kShiftRelease);
        EXPECT_EQ(DebugCapture::Lines().front(), "ccode 1019\n");
    }
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(list->wnFlags & WF_MULTI_SELECT);
    EXPECT_FALSE(list->wnFlags & WF_SELECT_CURRENT);
    ClickOn(At(list, 7), kCtrlPress, kCtrlRelease);
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 3, 4, 5, 7}));
    ClickOn(At(list, 3), kCtrlPress, kCtrlRelease);
    EXPECT_EQ(Selected(list), (std::vector<int>{2, 4, 5, 7}));
    // A plain click goes back to a single selection.
    ClickOn(At(list, 8));
    EXPECT_EQ(Selected(list), (std::vector<int>{8}));
    EXPECT_FALSE(list->wnFlags & WF_MULTI_SELECT);
}

TEST_F(ListsListBoxTest, ShiftWithTheArrowsExtendsTheRangeFromTheAnchor) {
    UI_LIST_BOX* list = MakeList(6, 10, 6, 1, 0, LOPT_EXTENDED_SELECT);
    ClickOn(At(list, 1));
    Send(list, tkt::Key(kShiftDown));
    Send(list, tkt::Key(kShiftDown));
    EXPECT_EQ(list->Current(), At(list, 3));
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
    // Control with an arrow moves on without touching the selection.
    Send(list, tkt::Key(kCtrlDown));
    EXPECT_EQ(list->Current(), At(list, 4));
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(list->rangeSelecting);
}

TEST_F(ListsListBoxTest, ControlAndShiftClicksAreIgnoredWithoutTheOption) {
    UI_LIST_BOX* list = MakeList(4, 10, 4, 1);
    ClickOn(At(list, 1));
    ClickOn(At(list, 3), kShiftPress, kShiftRelease);
    EXPECT_EQ(Selected(list), (std::vector<int>{1}));
    EXPECT_EQ(list->Current(), At(list, 1));
}

// ---- Requests -------------------------------------------------------------------------------------------

TEST_F(ListsListBoxTest, TextRequestsGoToTheCurrentItemAndDestroyEmptiesTheList) {
    UI_LIST_BOX* list = MakeList(3, 10, 3, 1);
    MakeCurrent(list, 2);
    const char* text = nullptr;
    list->Information(I_GET_TEXT, &text, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, static_cast<UI_BUTTON*>(At(list, 2))->Text());
    list->Information(I_DESTROY, nullptr, 0);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Information(I_GET_TEXT, &text, 0), nullptr);
}

TEST_F(ListsListBoxTest, AnAddedObjectTakesTheListsWidth) {
    UI_LIST_BOX* list = MakeList(1, 10, 3, 1);
    auto* extra = new UI_BUTTON(3, 0, 2, "x", 0, 0, nullptr, 0);
    extra->woStatus |= OS_CONVERTED;
    Send(list, UI_EVENT(S_ADD_OBJECT, 0, static_cast<void*>(static_cast<UI_OBJECT*>(extra))));
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(extra->relative.Width(), list->screenRegion.Width());
}

// ---- Scroll bars of a list ---------------------------------------------------------------------------------

TEST_F(ListsListBoxTest, NegativeColumnsGetAHorizontalBarBeyondTheirLimit) {
    UI_LIST_BOX* list = MakeList(10, 10, 2, -3, LF_COLUMNS | LF_FIXED_WIDTH);
    EXPECT_EQ(list->columns, 3);
    ASSERT_NE(list->hScroll, nullptr);
    EXPECT_EQ(list->vScroll, nullptr);
    EXPECT_EQ(list->relative.Width(), 3 * 80 + 2);
    EXPECT_EQ(list->hScroll->screenRegion.bottom, list->screenRegion.bottom);
}

TEST_F(ListsListBoxTest, TheBarsArrowsScrollTheItemsALineAtATime) {
    UI_LIST_BOX* list = MakeList(20, 10, 5, 1, 0, LOPT_VSCROLL);
    auto* bar = dynamic_cast<UI_SCROLL_BAR*>(list->vScroll);
    ASSERT_NE(bar, nullptr);
    const int top = At(list, 0)->screenRegion.top;
    const UI_POSITION down = Middle(bar->lastArrow);
    events.Put(Pointer(kRelease, down.x, down.y), Q_END);
    Dispatch(Pointer(kPress, down.x, down.y));
    Queued();
    EXPECT_EQ(At(list, 1)->screenRegion.top, top);
    EXPECT_EQ(list->yOffset, -12);
    EXPECT_EQ(bar->info.current, 12);
    // The current item did not move with the view.
    EXPECT_EQ(list->Current(), At(list, 0));
}

TEST_F(ListsListBoxTest, DroppingTheThumbAtTheEndShowsTheLastPage) {
    UI_LIST_BOX* list = MakeList(20, 10, 5, 1, 0, LOPT_VSCROLL);
    auto* bar = dynamic_cast<UI_SCROLL_BAR*>(list->vScroll);
    ASSERT_NE(bar, nullptr);
    const UI_POSITION p = Middle(bar->thumb);
    Dispatch(Pointer(kPress, p.x, p.y));
    Dispatch(Pointer(kDrag, p.x, p.y + 500));
    Dispatch(Pointer(kRelease, p.x, p.y + 20));
    EXPECT_EQ(manager->Tracker(), nullptr);
    // The whole track: the maximum (the last item's top, 19 * 12), as one step; the window
    // stops when the last item reaches the top of the client area.
    EXPECT_EQ(bar->info.current, 19 * 12);
    EXPECT_EQ(list->yOffset, -19 * 12);
    EXPECT_EQ(At(list, 19)->screenRegion.top, list->screenRegion.top + 1);
}
