// The bars on the real display, offscreen: where they sit, what the gui does with them, and
// screenshots of a status bar and of a tool bar with a button at its right end.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>

#include "PC/graphics/bars/bars.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

namespace {

std::tm At(int hour, int minute, int month, int day) {
    std::tm t{};
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return t;
}

class BarScreen : public ::testing::Test {
protected:
    void SetUp() override {
        StatusBar::SetClock([] { return At(15, 7, 12, 16); });
    }
    void TearDown() override { StatusBar::SetClock(nullptr); }
};

TEST_F(BarScreen, StatusBarSitsOnTheBottomEdgeWithItsFieldsAcrossTheWidth) {
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    const int cw = kit.display->cellWidth;
    const int ch = kit.display->cellHeight;
    auto* bar = new (ToolkitHeap()) StatusBar(3, StatusBar::kClock);
    EXPECT_TRUE(kit.gui->IsKnownWindow(bar));
    kit.gui->PutUp(bar);
    EXPECT_EQ(bar->screenRegion.bottom, 479);
    EXPECT_EQ(bar->screenRegion.left, 0);
    EXPECT_EQ(bar->screenRegion.right, 639);
    EXPECT_EQ(bar->Text(2), "3:07pm 12/16");
    const auto fields = StatusFieldLayout(3, 640, cw);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar->Field(i)->screenRegion.left, fields[i].x + bar->screenRegion.left + 1) << i;
        EXPECT_EQ(bar->Field(i)->screenRegion.Width(), fields[i].width) << i;
        EXPECT_GE(bar->Field(i)->screenRegion.top, bar->screenRegion.top) << i;
    }
    // A one-line context bar stands on the clock bar.
    auto* context = new (ToolkitHeap()) StatusBar(5, StatusBar::kOneLine);
    kit.gui->PutUp(context);
    EXPECT_EQ(context->screenRegion.bottom, bar->screenRegion.top) << ch;
    kit.gui->TakeDown(context);
    kit.gui->TakeDown(bar);
    delete context;
    delete bar;
    tkt::FlushDeletedWindows();
}

TEST_F(BarScreen, StatusBarGolden) {
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    auto* bar = new (ToolkitHeap()) StatusBar(4, StatusBar::kClock);
    kit.gui->PutUp(bar);
    bar->SetText(0, "Corvane 12");
    bar->SetText(1, "Profile A");
    bar->SetText(2, "Tip: Secured");
    kit.Redisplay();
    const QImage render = kit.Image();
    kit.gui->TakeDown(bar);
    delete bar;
    EXPECT_TRUE(tkt::MatchesScreenGolden(render, BARS_GOLDEN_DIR, BARS_OUTPUT_DIR, "status_bar"));
}

TEST_F(BarScreen, ToolBarGolden) {
    tkt::ScreenToolkit kit(640, 480);
    ASSERT_TRUE(kit.Ready());
    auto* bar = new (ToolkitHeap()) ToolBar();
    EXPECT_TRUE(kit.gui->IsKnownWindow(bar));
    bar->Add(new (ToolkitHeap()) ToolButton("Browse", nullptr, -1));
    bar->AddGap();
    bar->Add(new (ToolkitHeap()) ToolButton("Auto Program File", nullptr, -1));
    auto* end =
        new (ToolkitHeap()) ToolButton(new (ToolkitHeap()) BarEndLayout, "Realtime", nullptr, -1);
    bar->Add(end);
    kit.gui->PutUp(bar);
    kit.Redisplay();
    EXPECT_EQ(end->screenRegion.right, bar->screenRegion.right - ToolBar::kMargins);
    const QImage render = kit.Image();
    kit.gui->TakeDown(bar);
    delete bar;
    EXPECT_TRUE(tkt::MatchesScreenGolden(render, BARS_GOLDEN_DIR, BARS_OUTPUT_DIR, "tool_bar"));
}

}  // namespace
