#include "PC/graphics/bars/bars.h"
#include "PC/graphics/bars/clockticker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/text/textwindow.h"
#include "PC/toolkit/tests/toolkittestkit.h"

namespace {

// ---- Status bar ---------------------------------------------------------------------------

TEST(StatusBarLayout, FieldsShareTheWidthWithTwoCellGaps) {
    struct Case {
        int fields, width, cell;
        std::vector<StatusField> expected;
    };
    const Case cases[] = {
        {5, 1024, 8, {{8, 188}, {212, 188}, {416, 188}, {620, 188}, {824, 188}}},
        {2, 1024, 8, {{8, 496}, {520, 496}}},
        {1, 640, 10, {{10, 620}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusFieldLayout(c.fields, c.width, c.cell), c.expected) << c.fields;
}

std::tm At(int hour, int minute, int month = 12, int day = 31) {
    std::tm t{};
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return t;
}

TEST(StatusBarClock, TwelveHourClockWithMonthAndDay) {
    EXPECT_EQ(ClockText(At(23, 59)), "11:59pm 12/31");
    EXPECT_EQ(ClockText(At(0, 30, 1, 1)), "12:30am 1/1");
    EXPECT_EQ(ClockText(At(12, 5, 12, 16)), "12:05pm 12/16");
    EXPECT_EQ(ClockText(At(15, 7, 12, 16)), "3:07pm 12/16");
    EXPECT_EQ(ClockText(At(11, 0, 6, 9)), "11:00am 6/9");
}

class StatusBarTest : public ::testing::Test {
protected:
    void TearDown() override { StatusBar::SetClock(nullptr); }
};

TEST_F(StatusBarTest, AClockBarShowsTheInjectedTimeInItsLastFieldOnLayout) {
    StatusBar::SetClock([] { return At(0, 30, 3, 4); });
    StatusBar bar(6, StatusBar::kClock);
    bar.Layout(1024, 8);
    EXPECT_EQ(bar.Text(5), "12:30am 3/4");
    EXPECT_EQ(bar.FieldLayout().size(), 6u);
    StatusBar::SetClock([] { return At(23, 59); });
    bar.ShowClock();
    EXPECT_EQ(bar.Text(5), "11:59pm 12/31");
    // A bar without a clock leaves its last field alone on layout.
    StatusBar plain(5, StatusBar::kOneLine);
    plain.Layout(1024, 8);
    EXPECT_EQ(plain.Text(4), "");
}

TEST_F(StatusBarTest, EqualTextsCauseNoRedrawAndIndexesOutsideAreIgnored) {
    StatusBar bar(2, StatusBar::kOneLine);
    bar.SetText(1, "Profile A");
    bar.SetText(1, "Profile A");
    EXPECT_EQ(bar.Redraws(), 1);
    bar.SetText(1, "Profile B");
    EXPECT_EQ(bar.Redraws(), 2);
    bar.SetText(2, "beyond");
    bar.SetText(-1, "before");
    EXPECT_EQ(bar.Redraws(), 2);
    EXPECT_EQ(bar.Text(2), "");
    bar.SetText(1, nullptr);
    EXPECT_EQ(bar.Text(1), "");
}

TEST_F(StatusBarTest, FieldCountIsHeldAtTenAndTwoLineBarsUseFontFour) {
    StatusBar many(14, StatusBar::kOneLine);
    EXPECT_EQ(many.Fields(), StatusBar::kMaxFields);
    many.SetText(9, "last");
    EXPECT_EQ(many.Text(9), "last");
    EXPECT_EQ(many.FontIndex(9), 0);
    StatusBar two(5, StatusBar::kTwoLines);
    two.SetText(0, "Macro");
    EXPECT_EQ(two.FontIndex(0), 4);
    // Two lines only at the fixed offset of 45 (23-pixel cells).
    EXPECT_EQ(two.Lines(23), 2);
    EXPECT_EQ(two.Lines(20), 1);
    EXPECT_EQ(many.Lines(23), 1);
}

TEST_F(StatusBarTest, TheLatestBarIsCurrentUntilItGoes) {
    EXPECT_EQ(StatusBar::Current(), nullptr);
    {
        StatusBar first(2, StatusBar::kClock);
        {
            StatusBar second(5, StatusBar::kOneLine);
            EXPECT_EQ(StatusBar::Current(), &second);
        }
        EXPECT_EQ(StatusBar::Current(), &first);
    }
    EXPECT_EQ(StatusBar::Current(), nullptr);
}

TEST_F(StatusBarTest, TextsShownBeforeAnyBarAreTakenOverByTheNextBar) {
    StatusBar::ShowText(1, "Profile A");
    EXPECT_EQ(StatusBar::Shown(1), "Profile A");
    StatusBar::ShowText(StatusBar::kMaxFields, "ignored");
    EXPECT_EQ(StatusBar::Shown(StatusBar::kMaxFields), "");
    StatusBar bar(6, StatusBar::kOneLine);
    EXPECT_EQ(bar.Text(1), "Profile A");
    StatusBar::ShowText(1, "Profile B");
    EXPECT_EQ(bar.Text(1), "Profile B");
    EXPECT_EQ(StatusBar::Shown(1), "Profile B");
}

// ---- Log window ---------------------------------------------------------------------------

TEST(LogWindowText, KeepsTheNewest20480CharactersDroppingTheOldestInSteps) {
    LogWindow log("Robot log", 0u);
    EXPECT_EQ(log.Title(), "Robot log");
    EXPECT_EQ(log.TextArea()->MaxLength(), LogWindow::kCapacity);
    std::string all;
    for (int i = 0; i < 1000; ++i) {
        const std::string line = "line " + std::to_string(i) + " of the robot log, padded out\n";
        log.AddText(line.c_str());
        all += line;
    }
    const std::string kept = log.Text();
    ASSERT_LE(kept.size(), static_cast<std::size_t>(LogWindow::kCapacity));
    EXPECT_GT(kept.size(), static_cast<std::size_t>(LogWindow::kCapacity - 256));
    EXPECT_EQ(all.substr(all.size() - kept.size()), kept);
    EXPECT_EQ((all.size() - kept.size()) % 128, 0u);
    log.Clear();
    EXPECT_STREQ(log.Text(), "");
}

TEST(LogWindowText, PrintfPastTheFormatBufferIsCutNotOverrun) {
    LogWindow log("Diagnostics", 0x800000u);
    const std::string longText(10000, 'x');
    log.Printf("%s|%d\n", longText.c_str(), 7);
    EXPECT_EQ(std::string(log.Text()), std::string(LogWindow::kFormatBuffer - 1, 'x'));
    log.Clear();
    log.Printf("pause at %d: %s\n", 3, "stage");
    EXPECT_STREQ(log.Text(), "pause at 3: stage\n");
}

// ---- Tool bar -----------------------------------------------------------------------------

TEST(ToolBarKeys, ArrowsMoveFocusAndTabIsDeclined) {
    struct Case {
        int key, becomes;
    };
    const Case cases[] = {
        {L_LEFT, L_PREVIOUS}, {L_UP, L_PREVIOUS}, {L_RIGHT, L_NEXT},    {L_DOWN, L_NEXT},
        {L_PREVIOUS, 0},      {L_NEXT, 0},        {L_SELECT, L_SELECT},
    };
    for (const auto& c : cases) EXPECT_EQ(ToolBar::MapKey(c.key), c.becomes) << c.key;
    ToolBar bar;
    EXPECT_EQ(bar.NumberID(), ToolBar::kNumberId);
    EXPECT_EQ(bar.Event(UI_EVENT(L_NEXT, 0)), S_UNKNOWN);
    EXPECT_EQ(bar.Event(UI_EVENT(L_PREVIOUS, 0)), S_UNKNOWN);
    ButtonBar plain;
    EXPECT_EQ(plain.NumberID(), ButtonBar::kNumberId);
}

TEST(ToolButtonHelp, AnswersTheItemNameQueryWithItsHelpText) {
    ToolButton button("Plane Fit Auto", nullptr, 7);
    const char* answer = nullptr;
    UI_EVENT query(msgItemName, 0);
    SetTextAnswer(query, &answer);
    button.Event(query);
    EXPECT_STREQ(answer, "Plane Fit Auto");
}

// ---- On the gui ---------------------------------------------------------------------------

class BarsOnGui : public tkt::DialogTest {};

// The gui's status step refreshes the tool bar's buttons (their enable conditions); a button bar
// inside a window is left to its window.
TEST_F(BarsOnGui, TheStatusStepRefreshesToolBarsOnly) {
    Run([&] {
        struct Case {
            const char* what;
            bool toolBar;
            bool followsCondition;
        };
        const Case cases[] = {{"tool bar", true, true}, {"button bar", false, false}};
        for (const Case& c : cases) {
            bool allowed = true;
            ButtonBar* bar =
                c.toolBar ? new (ToolkitHeap()) ToolBar() : new (ToolkitHeap()) ButtonBar();
            if (!c.toolBar) gui->RegisterWindow(bar);
            bar->woAdvancedFlags |= AF_KEEP;
            auto* button = new (ToolkitHeap())
                ToolButton("Offline", nullptr, nullptr,
                           tkt::Lambda([&allowed] { return allowed ? 1 : 0; }), -1);
            bar->Add(button);
            gui->PutUp(bar);
            allowed = false;
            gui->RequestStatusUpdate();
            Pump();
            EXPECT_EQ((button->woFlags & OF_DISABLED) != 0, c.followsCondition) << c.what;
            gui->TakeDown(bar);
            delete bar;
        }
    });
}

TEST_F(BarsOnGui, ToolBarsAndStatusBarsAreKnownToTheGuiWhileTheyExist) {
    Run([&] {
        auto* tools = new (ToolkitHeap()) ToolBar();
        auto* status = new (ToolkitHeap()) StatusBar(2, StatusBar::kClock);
        EXPECT_TRUE(gui->IsKnownWindow(tools));
        EXPECT_TRUE(gui->IsKnownWindow(status));
        EXPECT_EQ(tools->NumberID(), idButtonBar);
        EXPECT_EQ(status->NumberID(), idStatusBar);
        delete tools;
        delete status;
        EXPECT_FALSE(gui->IsKnownWindow(tools));
        EXPECT_FALSE(gui->IsKnownWindow(status));
    });
}

// The log window's rectangle across a close and a reopen, by how it was closed.
TEST_F(BarsOnGui, LogWindowGeometryIsKeptUnderItsTitle) {
    Run([&] {
        struct Case {
            const char* title;
            std::uint32_t flags;
            int sizeEvent;  // 0: none
            bool kept;
        };
        const Case cases[] = {
            {"Log plain", LogWindow::kRememberGeometry, 0, true},
            {"Log maximised", LogWindow::kRememberGeometry, S_MAXIMIZE, true},
            {"Log minimised", LogWindow::kRememberGeometry, S_MINIMIZE, true},
            {"Log forgetful", 0, 0, false},
        };
        for (const Case& c : cases) {
            auto* first = new (ToolkitHeap()) LogWindow(c.title, c.flags);
            gui->PutUp(first);
            first->Event(UI_EVENT(S_MOVE, 0));
            first->relative = Region{40, 60, 339, 259};
            first->Event(UI_EVENT(S_CREATE, 0));
            if (c.sizeEvent) first->Event(UI_EVENT(c.sizeEvent, 0));
            gui->TakeDown(first);  // deleted with it
            auto* again = new (ToolkitHeap()) LogWindow(c.title, c.flags);
            again->woAdvancedFlags |= AF_KEEP;
            gui->PutUp(again);
            EXPECT_FALSE(again->IsMaximized() || again->IsMinimized()) << c.title;
            EXPECT_EQ(again->relative == (Region{40, 60, 339, 259}), c.kept) << c.title;
            gui->TakeDown(again);
            delete again;
        }
    });
}

// ---- Clock ticker --------------------------------------------------------------------------

// The ticker refreshes the real-time bar's clock when that bar exists, else the off-line line.
TEST(ClockTickerFiring, RefreshesTheRealtimeClockElseTheOfflineLine) {
    coretest::RunOnCore([] {
        int offline = 0;
        StatusBar::SetClock([] { return At(23, 59); });
        {
            ClockTicker ticker(0.001, 0.001, [&offline] { ++offline; });
            while (ticker.Ticks() < 2) Yield();
            EXPECT_EQ(offline, 2);
            StatusBar bar(6, StatusBar::kClock);
            StatusBar::SetRealtimeBar(&bar);
            const int seen = ticker.Ticks();
            while (ticker.Ticks() < seen + 2) Yield();
            EXPECT_EQ(offline, 2);
            EXPECT_EQ(bar.Text(5), "11:59pm 12/31");
        }
        // The bar went with its scope: the ticker no longer reaches it.
        EXPECT_EQ(StatusBar::RealtimeBar(), nullptr);
        StatusBar::SetClock(nullptr);
    });
}

// ---- Macro dialog --------------------------------------------------------------------------

TEST_F(BarsOnGui, MacroDialogStacksItsControlsOneUnderTheOther) {
    Run([&] {
        auto* box = new (ToolkitHeap()) MacroDialog("Recipe step");
        EXPECT_STREQ(box->GetTitle(), "Recipe step");
        ASSERT_NE(box->Content(), nullptr);
        auto* first = new (ToolkitHeap()) Label("First line");
        auto* second = new (ToolkitHeap()) Label("Second line");
        box->Content()->Add(first);
        box->Content()->Add(second);
        box->Add(first);
        box->Add(second);
        gui->PutUp(box);
        EXPECT_GT(second->screenRegion.top, first->screenRegion.bottom);
        gui->TakeDown(box);
        delete box;
    });
}

}  // namespace
