#include "PC/graphics/windows/grwindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/windows/gwinlist.h"
#include "PC/graphics/windows/tests/fakes.h"

namespace {

TEST(GrWindowClicks, AClickIsAChangedButtonThatIsUp) {
    struct Case {
        std::uint16_t buttons;
        bool left, right;
    };
    const Case cases[] = {
        {0x1000, true, false},  {0x1100, false, false}, {0x2000, false, true},
        {0x2200, false, false}, {0x3000, true, true},   {0x0300, false, false},
        {0x3100, false, true},  {0x0000, false, false},
    };
    for (const Case& c : cases) {
        GrEventState.buttons = c.buttons;
        EXPECT_EQ(GrWindow::LeftClick(), c.left) << std::hex << c.buttons;
        EXPECT_EQ(GrWindow::RightClick(), c.right) << std::hex << c.buttons;
        EXPECT_EQ(GrWindow::AnyClick(), c.left || c.right) << std::hex << c.buttons;
    }
    GrEventState.dx = 0;
    GrEventState.dy = -1;
    EXPECT_TRUE(GrWindow::PointerMoved());
}

// A window of three items side by side, each 100 wide.
class ItemWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            auto item =
                std::make_unique<ScriptedWindow>(static_cast<std::int16_t>(100 * i), 0,
                                                 static_cast<std::int16_t>(100 * i + 99), 50, 4);
            items.push_back(item.get());
            window.AddItem(std::move(item));
        }
    }
    void PointAt(std::int16_t x, std::int16_t y) { window.SetEventState(x, y, 0, 0, 0); }

    GrWindow window{0, 0, 299, 80, 243, 240};
    std::vector<ScriptedWindow*> items;
};

TEST_F(ItemWindowTest, StatusesOfAWindowWithItems) {
    ASSERT_EQ(window.CurrentItem(), items[0]);
    PointAt(150, 20);
    EXPECT_EQ(window.HandleEvent(), GrNotMine) << "the item under the pointer does not want it";
    items[1]->status = GrKeep;
    items[0]->seen.clear();
    EXPECT_EQ(window.HandleEvent(), GrKeep);
    EXPECT_EQ(window.CurrentItem(), items[1]);
    EXPECT_EQ(items[0]->seen.size(), 2u)
        << "the old item is asked again to take back its highlight";
    items[1]->status = GrFinished;
    EXPECT_EQ(window.HandleEvent(), GrFinished) << "the current item answers first";
    items[1]->status = GrNotMine;
    PointAt(150, 70);
    EXPECT_EQ(window.HandleEvent(), GrKeep) << "inside the window, outside every item";
    PointAt(400, 70);
    EXPECT_EQ(window.HandleEvent(), GrNotMine);
    EXPECT_FALSE(window.ContainsPointer());
}

TEST(GrWindowChildren, APickUpTakesTheLowestSlotAndDrawsItLast) {
    std::vector<std::string> log;
    GwinList list;
    LoggedCursor a("a", log), b("b", log), c("c", log);
    GrWindow window(0, 0, 400, 400, 243, 240);
    a.MoveTo(100, 100);
    b.MoveTo(104, 100);
    c.MoveTo(300, 300);
    EXPECT_EQ(window.AddChild(&c), 0);
    EXPECT_EQ(window.AddChild(&b), 1);
    EXPECT_EQ(window.AddChild(&a), 2);
    EXPECT_EQ(window.AddChild(&b), 1) << "a listed child keeps its slot";
    mouseCursor->MoveTo(102, 100);
    EXPECT_EQ(window.DispatchEvent(), &b);
    // Erased from the top slot down, drawn upward with the picked one last, then taken up as the
    // tracked cursor (erased, placed at the pointer, drawn).
    EXPECT_EQ(log, (std::vector<std::string>{"erase a", "erase b", "erase c", "draw c", "draw a",
                                             "draw b", "erase b", "draw b"}));
    EXPECT_EQ(trackedCursor, &b);
    EXPECT_TRUE(b.Following());
    EXPECT_TRUE(b.IsVisible());

    log.clear();
    b.Select(true);
    b.MoveTo(200, 200);
    EXPECT_EQ(window.DispatchEvent(), nullptr) << "the second click drops it";
    EXPECT_EQ(log, (std::vector<std::string>{"erase b", "erase a", "erase c", "draw c", "draw b",
                                             "draw a"}));
    EXPECT_FALSE(b.Following());
    EXPECT_FALSE(b.Selected());
    EXPECT_EQ(trackedCursor, mouseCursor);
}

TEST(GrWindowChildren, OutsideTheRegionNothingChanges) {
    std::vector<std::string> log;
    GwinList list;
    LoggedCursor a("a", log);
    GrWindow window(0, 0, 400, 400, 243, 240);
    window.SetRegion(0, 0, 50, 50);
    a.MoveTo(100, 100);
    window.AddChild(&a);
    mouseCursor->MoveTo(100, 100);
    EXPECT_EQ(window.DispatchEvent(), nullptr);
    window.SetActiveChild(&a);
    EXPECT_EQ(a.Activations(), 1);
    log.clear();
    EXPECT_EQ(window.DispatchEvent(), &a) << "the active child is not dropped outside";
    EXPECT_TRUE(log.empty());
    window.ReleaseActiveChild();
    EXPECT_EQ(window.ActiveChild(), nullptr);
    EXPECT_EQ(trackedCursor, mouseCursor);
}

TEST(GrWindowChildren, SixtyFourSlotsAndHiddenChildrenComeBack) {
    GwinList list;
    std::vector<std::unique_ptr<GrMarkCursor>> cursors;
    GrWindow window(0, 0, 400, 400, 243, 240);
    for (int i = 0; i < GrWindow::kMaxChildren; ++i) {
        cursors.push_back(std::make_unique<GrMarkCursor>());
        ASSERT_EQ(window.AddChild(cursors.back().get()), i);
    }
    GrMarkCursor extra;
    EXPECT_EQ(window.AddChild(&extra), -1);
    cursors[5]->Show();
    cursors[9]->Show();
    window.HideChildren();
    EXPECT_FALSE(cursors[5]->IsVisible());
    EXPECT_TRUE(window.Marked(5));
    EXPECT_FALSE(window.Marked(6));
    window.ShowChildren(false);
    EXPECT_TRUE(cursors[9]->IsVisible());
    EXPECT_FALSE(cursors[6]->IsVisible());
    window.RemoveChild(cursors[6].get());
    EXPECT_EQ(window.AddChild(&extra), 6);
}

TEST(GrWindowArea, NegativeMarginsShrinkTheInnerArea) {
    GrWindow window(100, 50, 500, 350, 243, 240);
    window.SetInnerMargins(40, 30, -10, -20);
    EXPECT_EQ(window.InnerWidth(), 500 - 10 - 100 - 40);
    EXPECT_EQ(window.InnerHeight(), 350 - 20 - 50 - 30);
    EXPECT_EQ(window.DeviceX(0), 140);
    EXPECT_EQ(window.DeviceY(0), 80);
    std::int16_t x1, y1, x2, y2;
    window.GetInnerRect(x1, y1, x2, y2);
    EXPECT_EQ(x2, 490);
    EXPECT_EQ(y2, 330);
    EXPECT_TRUE(window.InRegion(500, 350));
    EXPECT_FALSE(window.InRegion(501, 350));
    window.SetRect(0, 0, 10, 10);
    EXPECT_EQ(window.DeviceX(0), 0) << "a new rectangle moves the port without margins";
}

TEST(GrValueScale, StepsAndDecimals) {
    struct Case {
        double range;
        std::int16_t ticks;
        double step;
        int decimals;
    };
    const Case cases[] = {
        {4.2, 5, 1, 0},   {0.06, 4, 0.02, 2},     {0.37, 5, 0.1, 1}, {0.2, 5, 0.04, 2},
        {700, 5, 140, 0}, {0.0004, 4, 0.0001, 3}, {0, 5, 0, 0},      {1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const GrScaleStep s = ValueScaleStep(c.range, c.ticks);
        EXPECT_NEAR(s.step, c.step, 1e-12) << c.range << " over " << c.ticks;
        EXPECT_EQ(s.decimals, c.decimals) << c.range << " over " << c.ticks;
    }
}

TEST(GrValueScale, LabelsRunFromTheTopWhenTheDirectionIsNegative) {
    auto texts = [](const std::vector<GrScaleLabel>& labels) {
        std::vector<std::string> out;
        for (const auto& l : labels) out.push_back(l.text + "@" + std::to_string(l.y));
        return out;
    };
    EXPECT_EQ(texts(ValueScaleLabels(0, 0.06, 1, 4, 100, 160)),
              (std::vector<std::string>{"0.00@100", "0.02@120", "0.04@140", "0.06@160"}));
    EXPECT_EQ(texts(ValueScaleLabels(0, 4.2, -1, 5, 0, 420)),
              (std::vector<std::string>{"0@420", "1@320", "2@220", "3@120", "4@20"}));
    // Fewer labels than ticks: an end label with one more decimal.
    EXPECT_EQ(texts(ValueScaleLabels(0.5, 0.6, 1, 4, 0, 60)),
              (std::vector<std::string>{"0.6@10", "0.8@30", "1.0@50", "0.50@0"}));
    EXPECT_TRUE(ValueScaleLabels(0, 0, 1, 5, 0, 100).empty()) << "no scale over nothing";
}

TEST(GrTimerFlags, StartingAgainReusesTheOneTimer) {
    GrTimer::Stop();
    GrTimer::Start(60.0);
    EXPECT_TRUE(GrTimer::HasTimer());
    EXPECT_TRUE(GrTimer::Running());
    GrTimer::OnExpire();
    GrTimer::Start(60.0);
    EXPECT_FALSE(GrTimer::Expired()) << "a start clears the flags";
    EXPECT_FALSE(GrTimer::Fired());
    GrTimer::Stop();
    EXPECT_FALSE(GrTimer::HasTimer());
}

TEST(GrTimerFlags, StopWithoutATimerOnlyClearsTheFlags) {
    GrTimer::Stop();
    GrTimer::OnExpire();
    EXPECT_TRUE(GrTimer::Expired());
    EXPECT_TRUE(GrTimer::Fired());
    GrTimer::Stop();
    EXPECT_FALSE(GrTimer::Expired());
    EXPECT_FALSE(GrTimer::Fired());
    EXPECT_FALSE(GrTimer::Running());
    EXPECT_FALSE(GrTimer::HasTimer());
}

}  // namespace
