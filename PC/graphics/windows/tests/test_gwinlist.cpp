#include "PC/graphics/windows/gwinlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PC/graphics/device/grpointer.h"
#include "PC/graphics/windows/grshared.h"
#include "PC/graphics/windows/tests/fakes.h"
#include "PC/offline/cursors/grcursor.h"
#include "System/fatal.h"

namespace {

class GwinListTest : public ::testing::Test {
protected:
    void SetUp() override {
        GrTimer::Stop();
        GrCursor::ResetMoveCarries();
    }
    ScriptedWindow& Make(int status) {
        windows.push_back(std::make_unique<ScriptedWindow>(0, 0, 100, 100, status));
        return *windows.back();
    }

    GwinList list;
    std::vector<std::unique_ptr<ScriptedWindow>> windows;
};

TEST_F(GwinListTest, AddingAgainKeepsOrderAndCurrentAndTheEleventhEndsTheProgram) {
    ScriptedWindow& a = Make(2);
    ScriptedWindow& b = Make(2);
    openMenuDepth = 3;
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(openMenuDepth, 0);
    EXPECT_EQ(list.Current(), &b);
    list.Add(&a);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Window(0), &a);
    EXPECT_EQ(list.Current(), &b);
    EXPECT_EQ(a.draws, 1) << "a listed window is not drawn again";
    for (int i = 2; i < GwinList::kMaxWindows; ++i) list.Add(&Make(2));
    ASSERT_EQ(list.Count(), 10);
    try {
        list.Add(&Make(2));
        FAIL() << "an eleventh window was taken";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "gwin list");
    }
}

TEST_F(GwinListTest, RemovingTheCurrentMakesTheFirstRemainingCurrent) {
    ScriptedWindow& a = Make(2);
    ScriptedWindow& b = Make(2);
    ScriptedWindow& c = Make(2);
    for (auto* w : {&a, &b, &c}) list.Add(w);
    list.Remove(&c, true);
    EXPECT_EQ(list.Current(), &a) << "not the previous window";
    EXPECT_EQ(c.closes, 1);
    EXPECT_TRUE(c.lastRestore);
    list.Remove(&a, false);
    EXPECT_EQ(list.Window(0), &b);
    EXPECT_FALSE(a.lastRestore);
    list.Remove(&a, true);
    EXPECT_EQ(a.closes, 1) << "an unlisted window is left alone";
    list.Remove(&b, true);
    EXPECT_EQ(list.Current(), nullptr);
}

TEST_F(GwinListTest, StatusThreeOrFourHandsTheMouseToTheFirstOtherWindowThatTakesIt) {
    struct Case {
        int currentStatus;
        std::vector<int> others;  // statuses of the windows listed before the current one
        int expected;             // index of the new current window; -1 the current stays
    };
    const Case cases[] = {
        {3, {4, 2, 2}, 1},  {4, {4, 3, 5}, 1},  {4, {4, 4, 4}, 0},
        {2, {2, 2, 2}, -1}, {5, {2, 2, 2}, -1},
    };
    for (const Case& c : cases) {
        list.Reset();
        windows.clear();
        std::vector<ScriptedWindow*> listed;
        for (int s : c.others) listed.push_back(&Make(s));
        listed.push_back(&Make(c.currentStatus));
        for (auto* w : listed) list.Add(w);
        list.MouseMove(0, 0, 0x1100);
        GrWindow* expected =
            c.expected < 0 ? listed.back() : listed[static_cast<std::size_t>(c.expected)];
        EXPECT_EQ(list.Current(), expected) << "current answers " << c.currentStatus;
        if (c.expected >= 0) {
            EXPECT_EQ(listed[0]->seen.size(), 1u) << "the search asks each window once";
        }
    }
}

TEST_F(GwinListTest, AMaskedListPassesOnlyTheLowEightButtonBits) {
    ScriptedWindow& a = Make(2);
    list.Add(&a);
    list.MouseMove(0, 0, 0x3FF1);
    list.MaskButtons();
    list.MouseMove(0, 0, 0x3FF1);
    list.MouseMove(0, 0, 0x1234);
    list.UnmaskButtons();
    list.MouseMove(0, 0, 0x1234);
    EXPECT_EQ(a.seen, (std::vector<std::uint16_t>{0x3FF1, 0xF1, 0x34, 0x1234}));
}

TEST_F(GwinListTest, MotionMovesTheCursorAndTheEventCarriesItsPlace) {
    ScriptedWindow& a = Make(2);
    list.Add(&a);
    list.ShowAt(100, 200);
    list.MouseMove(5, -3, 0);
    std::int32_t x = 0, y = 0;
    list.GetPosition(x, y);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 197);
    EXPECT_EQ(GrEventState.x, 105);
    EXPECT_EQ(GrEventState.y, 197);
    list.MouseMove(-500, 0, 0);
    list.GetPosition(x, y);
    EXPECT_EQ(x, 0) << "the cursor stops at the edge";
}

TEST_F(GwinListTest, AnExpiredTimerBecomesAnEventWithoutMotionOrChangedBits) {
    ScriptedWindow& a = Make(2);
    list.Idle();
    list.Add(&a);
    GrEventState.buttons = 0x3301;
    list.Idle();
    EXPECT_TRUE(a.seen.empty()) << "nothing while the timer has not expired";
    GrTimer::OnExpire();
    list.Idle();
    ASSERT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], 0x0301);
    EXPECT_FALSE(GrTimer::Expired());
    EXPECT_TRUE(GrTimer::Fired());
}

TEST_F(GwinListTest, SwitchingToTheBusyCursorCarriesPlaceAndVisibility) {
    list.ShowAt(300, 400);
    GrTrackable* arrow = list.Arrow();
    ASSERT_EQ(mouseCursor, arrow);
    list.SwitchCursor(true);
    GrTrackable* busy = list.Busy();
    EXPECT_EQ(mouseCursor, busy);
    EXPECT_EQ(trackedCursor, busy);
    EXPECT_EQ(list.Cursor(), busy);
    EXPECT_FALSE(arrow->IsVisible());
    EXPECT_TRUE(busy->IsVisible());
    std::int32_t x = 0, y = 0;
    busy->Position(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 400);
    list.SwitchCursor(true);
    EXPECT_EQ(mouseCursor, busy) << "a second switch changes nothing";
    EXPECT_TRUE(busy->IsVisible());
    list.SwitchCursor(false);
    EXPECT_EQ(mouseCursor, arrow);
    EXPECT_TRUE(list.IsPointerShown());
}

TEST_F(GwinListTest, ALostCursorIsRestoredToTheMainOne) {
    ScriptedWindow& a = Make(2);
    list.Add(&a);
    list.ShowAt(10, 20);
    trackedCursor = nullptr;
    list.ValidateCursor();
    EXPECT_EQ(list.Cursor(), mouseCursor);
    EXPECT_TRUE(mouseCursor->IsDrawn());
}

TEST_F(GwinListTest, TheDrawingPortKeepsTheShownCursorOutOfItsPixels) {
    EXPECT_EQ(GrPointerCursor(), &list);
    EXPECT_EQ(&CurrentGraphicMotionSink(), &list);
    EXPECT_FALSE(list.IsShown());
    list.ShowAt(50, 50);
    EXPECT_TRUE(list.IsShown());
    EXPECT_TRUE(list.Overlaps(45, 45, 55, 55));
    EXPECT_FALSE(list.Overlaps(600, 600, 700, 700));
    {
        GrPointerAside aside(40, 40, 60, 60);
        EXPECT_TRUE(aside.Hidden());
        EXPECT_FALSE(list.Arrow()->IsDrawn());
    }
    EXPECT_TRUE(list.Arrow()->IsDrawn());
    EXPECT_TRUE(GwinListActive()) << "the pointers see the list's cursor shown";
    list.HideCursor();
    EXPECT_FALSE(list.Arrow()->IsVisible());
    EXPECT_FALSE(GwinListActive());
}

}  // namespace
