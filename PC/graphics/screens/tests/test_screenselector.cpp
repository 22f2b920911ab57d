#include "PC/graphics/screens/screenselector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A mode of three slots; slot 1 has no panel, slots listed in `hidden` are marked not shown.
// Every panel writes what happens to it into one transcript, with the lock depth of the state.
class TestSelector : public ScreenSelector {
public:
    std::vector<std::string> log;
    std::vector<int> hidden;
    int made = 0;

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

protected:
    std::unique_ptr<ScreenPanel> CreateScreen(int slot, int) override;
};

class TestPanel : public ScreenPanel {
public:
    TestPanel(TestSelector& owner, int slot, bool hidden)
        : owner_(owner), slot_(slot), hidden_(hidden) {}
    void Show() override { owner_.Note(slot_, "show"); }
    void Close() override { owner_.Note(slot_, "close"); }
    void Event(int programEvent) override { owner_.Note(slot_, std::to_string(programEvent)); }
    bool MarkedHidden() const override { return hidden_; }

private:
    TestSelector& owner_;
    int slot_;
    bool hidden_;
};

std::unique_ptr<ScreenPanel> TestSelector::CreateScreen(int slot, int) {
    if (slot == 1) return nullptr;
    ++made;
    bool isHidden = std::find(hidden.begin(), hidden.end(), slot) != hidden.end();
    return std::make_unique<TestPanel>(*this, slot, isHidden);
}

using Log = std::vector<std::string>;

TEST(ScreenSelector, BaseSelectorHasNoSlotsAndMakesNoPanel) {
    ScreenSelector selector;
    selector.Init();
    EXPECT_EQ(selector.Name(), "Bogus");
    EXPECT_EQ(selector.Count(), 0);
    selector.ShowCurrent();
    selector.ShowScreen(0);
    EXPECT_EQ(selector.Panel(0), nullptr);
}

TEST(ScreenSelector, OpenFillsTheSlotsThatHavePanelsOnceUnderTheLock) {
    TestSelector selector;
    selector.Init();
    ASSERT_EQ(selector.State()->Base(), std::vector<std::string>{"TestMode"});
    selector.OpenScreens();
    selector.OpenScreens();
    EXPECT_EQ(selector.log, (Log{"0 show lock 1", "2 show lock 1"}));
    EXPECT_FALSE(selector.IsClosed());
    EXPECT_NE(selector.Panel(0), nullptr);
    EXPECT_EQ(selector.Panel(1), nullptr);
    EXPECT_NE(selector.Panel(2), nullptr);
    EXPECT_EQ(selector.State()->LockCount(), 0);
}

TEST(ScreenSelector, CloseTakesEveryPanelDownOnce) {
    TestSelector selector;
    selector.Init();
    selector.CloseScreens();
    EXPECT_TRUE(selector.log.empty());
    selector.OpenScreens();
    selector.log.clear();
    selector.CloseScreens();
    selector.CloseScreens();
    EXPECT_EQ(selector.log, (Log{"0 close lock 1", "2 close lock 1"}));
    EXPECT_TRUE(selector.IsClosed());
    EXPECT_EQ(selector.Panel(0), nullptr);
    // Opened again, the panels are made anew.
    selector.OpenScreens();
    EXPECT_EQ(selector.made, 4);
}

TEST(ScreenSelector, SelectAndStoreReachOnlyOpenPanels) {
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
}

TEST(ScreenSelector, PanelClosedByHandIsMadeAgainByShowScreen) {
    TestSelector selector;
    selector.Init();
    selector.OpenScreens();
    selector.PanelClosed(2);
    EXPECT_EQ(selector.Panel(2), nullptr);
    selector.log.clear();
    selector.ShowScreen(2);
    EXPECT_EQ(selector.made, 3);
    EXPECT_EQ(selector.log, (Log{"2 show lock 1"}));
    // An open one is only put up again.
    selector.ShowScreen(0);
    EXPECT_EQ(selector.made, 3);
    EXPECT_EQ(selector.log.back(), "0 show lock 0");
    // Out of range and empty slots do nothing.
    selector.log.clear();
    selector.ShowScreen(-1);
    selector.ShowScreen(3);
    selector.ShowScreen(1);
    selector.PanelClosed(9);
    EXPECT_TRUE(selector.log.empty());
}

TEST(ScreenSelector, PanelMarkedNotShownIsLeftOutByOpenButShownByShowScreen) {
    TestSelector selector;
    selector.hidden = {2};
    selector.Init();
    selector.OpenScreens();
    EXPECT_EQ(selector.log, (Log{"0 show lock 1"}));
    EXPECT_EQ(selector.Panel(2), nullptr);
    selector.ShowScreen(2);
    EXPECT_NE(selector.Panel(2), nullptr);
    EXPECT_EQ(selector.log.back(), "2 show lock 1");
}

TEST(ScreenSelector, InitClosesOpenPanelsAndEmptiesTheSlots) {
    TestSelector selector;
    selector.Init();
    selector.OpenScreens();
    selector.log.clear();
    selector.Init();
    EXPECT_EQ(selector.log, (Log{"0 close lock 0", "2 close lock 0"}));
    EXPECT_TRUE(selector.IsClosed());
    EXPECT_EQ(selector.Panel(0), nullptr);
}

}  // namespace
