#include "PC/graphics/screens/screenselector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PC/toolkit/tests/toolkittestkit.h"

namespace {

using Log = std::vector<std::string>;

class TestSelector;

// A panel that writes the program events it is sent and its closing into its selector's
// transcript, with the lock depth of the selector's panel state.
class TestPanel : public Dialog {
public:
    TestPanel(TestSelector& owner, int slot, LayoutItem* layout);
    ~TestPanel() override { ++destroyed; }
    int Event(const UI_EVENT& event) override;
    static inline int destroyed = 0;

private:
    TestSelector& owner_;
    int slot_;
};

// A mode of three slots; slot 1 has no panel.
class TestSelector : public ScreenSelector {
public:
    Log log;
    int made = 0;
    std::vector<LayoutItem*> layouts;

    TestSelector() {
        name_ = "TestMode";
        count_ = 3;
    }
    // The panels write into this object's transcript: close them while it is whole.
    ~TestSelector() override { CloseScreens(); }
    void Note(int slot, const std::string& what) {
        log.push_back(std::to_string(slot) + " " + what + " lock " +
                      std::to_string(State()->LockCount()));
    }
    static std::string Title(int slot) { return "Panel " + std::to_string(slot); }

protected:
    Dialog* CreateScreen(int slot, LayoutItem* layout, int) override {
        if (slot == 1) return nullptr;
        ++made;
        layouts.push_back(layout);
        return new (ToolkitHeap()) TestPanel(*this, slot, layout);
    }
};

TestPanel::TestPanel(TestSelector& owner, int slot, LayoutItem* layout)
    : Dialog(layout, TestSelector::Title(slot).c_str(), DF_REMEMBER), owner_(owner), slot_(slot) {
    AddObject(new (ToolkitHeap()) Label("Values"));
}

int TestPanel::Event(const UI_EVENT& event) {
    if (event.type == msgRebuildItems || event.type == msgSaveState)
        owner_.Note(slot_, std::to_string(event.type));
    if (event.type == S_DEINITIALIZE) owner_.Note(slot_, "close");
    return Dialog::Event(event);
}

class ScreenSelectorTest : public tkt::DialogTest {
protected:
    // Marks a panel as not shown in the selector's section of the panel state.
    void StoreHidden(int slot) {
        PanelState writer(panelState);
        writer.Lock();
        writer.SelectSection("TestMode");
        writer.SelectSection(TestSelector::Title(slot).c_str());
        Placement placement;
        placement.X = 100;
        placement.Y = 100;
        placement.Xs = 200;
        placement.Ys = 100;
        placement.State.Set(psfHide, true);
        writer.WritePlacement(placement);
        writer.SelectSection(nullptr);
        writer.SelectSection(nullptr);
        writer.Unlock();
    }
    bool Up(const UI_WINDOW* window) const { return window && gui->IsShown(window); }
};

TEST_F(ScreenSelectorTest, BaseSelectorHasNoSlotsAndMakesNoPanel) {
    Run([&] {
        ScreenSelector selector;
        selector.Init();
        EXPECT_EQ(selector.Name(), "Bogus");
        EXPECT_EQ(selector.Count(), 0);
        selector.ShowCurrent();
        selector.ShowScreen(0);
        EXPECT_EQ(selector.Panel(0), nullptr);
        EXPECT_EQ(WindowsUp(), 0);
    });
}

TEST_F(ScreenSelectorTest, OpenPutsUpTheSlotsThatHavePanelsOnce) {
    Run([&] {
        TestSelector selector;
        selector.Init();
        ASSERT_EQ(selector.State()->Base(), std::vector<std::string>{"TestMode"});
        selector.OpenScreens();
        selector.OpenScreens();
        EXPECT_EQ(selector.made, 2);
        EXPECT_FALSE(selector.IsClosed());
        for (int slot : {0, 2}) {
            Dialog* panel = selector.Panel(slot);
            ASSERT_NE(panel, nullptr) << slot;
            EXPECT_TRUE(Up(panel)) << slot;
            EXPECT_EQ(panel->UserData(), slot);
            EXPECT_TRUE(selector.InScreenSet(panel)) << slot;
            EXPECT_EQ(panel->OwnPanelState()->Base(), std::vector<std::string>{"TestMode"});
        }
        EXPECT_EQ(selector.Panel(1), nullptr);
        EXPECT_EQ(selector.State()->LockCount(), 0);
    });
}

TEST_F(ScreenSelectorTest, CloseRunsTheGuiUntilEachPanelHasFreedItsSlot) {
    Run([&] {
        TestSelector selector;
        selector.Init();
        selector.CloseScreens();
        EXPECT_TRUE(selector.log.empty());
        selector.OpenScreens();
        const int destroyed = TestPanel::destroyed;
        selector.CloseScreens();
        selector.CloseScreens();
        EXPECT_EQ(selector.log, (Log{"0 close lock 1", "2 close lock 1"}));
        EXPECT_EQ(TestPanel::destroyed, destroyed + 2);
        EXPECT_TRUE(selector.IsClosed());
        EXPECT_EQ(selector.Panel(0), nullptr);
        EXPECT_EQ(WindowsUp(), 0);
        // Opened again, the panels are made anew.
        selector.OpenScreens();
        EXPECT_EQ(selector.made, 4);
    });
}

TEST_F(ScreenSelectorTest, SelectAndStoreReachOnlyOpenPanels) {
    Run([&] {
        struct Case {
            const char* what;
            bool open;
            int slot;  // -2: StoreScreens
            Log expected;
        };
        const Case cases[] = {
            {"select all, none open", false, -1, {}},
            {"store, none open", false, -2, {}},
            {"select all", true, -1, {"0 10031 lock 1", "2 10031 lock 1"}},
            {"select one", true, 2, {"2 10031 lock 1"}},
            {"select a slot without panel", true, 1, {}},
            {"select out of range", true, 7, {}},
            {"store", true, -2, {"0 10036 lock 1", "2 10036 lock 1"}},
        };
        for (const Case& c : cases) {
            TestSelector selector;
            selector.Init();
            if (c.open) selector.OpenScreens();
            selector.log.clear();
            if (c.slot == -2)
                selector.StoreScreens();
            else
                selector.Select(c.slot);
            EXPECT_EQ(selector.log, c.expected) << c.what;
        }
    });
}

TEST_F(ScreenSelectorTest, PanelClosedByTheOperatorIsMadeAgainByShowScreen) {
    Run([&] {
        TestSelector selector;
        selector.Init();
        selector.OpenScreens();
        Dialog* closing = selector.Panel(2);
        Post(UI_EVENT(S_CLOSE, 0));  // the front panel: the last one put up
        Pump();
        EXPECT_EQ(selector.Panel(2), nullptr);
        EXPECT_FALSE(selector.InScreenSet(closing));
        selector.ShowScreen(2);
        EXPECT_EQ(selector.made, 3);
        EXPECT_TRUE(Up(selector.Panel(2)));
        // An open one is only put up again.
        selector.ShowScreen(0);
        EXPECT_EQ(selector.made, 3);
        EXPECT_EQ(manager->First(), selector.Panel(0));
        // Out of range and empty slots do nothing.
        selector.ShowScreen(-1);
        selector.ShowScreen(3);
        selector.ShowScreen(1);
        EXPECT_EQ(selector.made, 3);
    });
}

TEST_F(ScreenSelectorTest, PanelMarkedNotShownIsLeftOutByOpenButShownByShowScreen) {
    Run([&] {
        StoreHidden(2);
        TestSelector selector;
        selector.Init();
        selector.OpenScreens();
        EXPECT_TRUE(Up(selector.Panel(0)));
        EXPECT_EQ(selector.Panel(2), nullptr);
        EXPECT_EQ(selector.made, 2);
        selector.ShowScreen(2);
        EXPECT_TRUE(Up(selector.Panel(2)));
    });
}

TEST_F(ScreenSelectorTest, NewPanelsGoBesideAnOpenPanelElseNearTheTopLeft) {
    Run([&] {
        TestSelector selector;
        selector.Init();
        selector.ShowScreen(0);
        ASSERT_EQ(selector.layouts.size(), 1u);
        const int cw = display->cellWidth, ch = display->cellHeight;
        EXPECT_EQ(selector.layouts[0]->code1, cw);
        EXPECT_EQ(selector.layouts[0]->code2, ch * 5 / 2);
        selector.ShowScreen(2);
        ASSERT_EQ(selector.layouts.size(), 2u);
        auto* cascade = dynamic_cast<CascadeLayout*>(selector.layouts[1]);
        ASSERT_NE(cascade, nullptr);
        EXPECT_EQ(cascade->reference, selector.Panel(0));
    });
}

TEST_F(ScreenSelectorTest, InitAndTheDestructorRemoveTheSelectorsWindows) {
    Run([&] {
        const int destroyed = TestPanel::destroyed;
        {
            TestSelector selector;
            selector.Init();
            auto* bar = new (ToolkitHeap()) tkt::PlainWindow(Region{0, 40, 639, 439});
            gui->RegisterWindow(bar);
            selector.Screens().SetMainWindow(bar);
            selector.JoinScreenSet(bar);
            selector.ShowCurrent();
            EXPECT_TRUE(Up(bar));
            EXPECT_EQ(gui->Current().mainWindow, bar);
            selector.Init();
            EXPECT_FALSE(gui->IsKnownWindow(bar));
            EXPECT_EQ(gui->Current().mainWindow, nullptr);
            EXPECT_TRUE(selector.IsClosed());
            EXPECT_EQ(selector.Panel(0), nullptr);
            EXPECT_EQ(TestPanel::destroyed, destroyed + 2);
            selector.OpenScreens();
        }
        EXPECT_EQ(TestPanel::destroyed, destroyed + 4);
        EXPECT_EQ(WindowsUp(), 0);
    });
}

}  // namespace
