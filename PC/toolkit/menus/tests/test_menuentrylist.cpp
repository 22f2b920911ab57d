#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "PC/toolkit/menus/menuentry.h"
#include "PC/toolkit/menus/menuentrylist.h"
#include "System/panelstate.h"

namespace {

constexpr const char kList[] = "OffLine Menus";

// Every test works on a panel-state file of its own (kept in memory).
class MenusEntryListTest : public ::testing::Test {
protected:
    MenusEntryListTest() : state(NewPath()) {}

    static std::string NewPath() {
        static std::atomic<int> n{0};
        return "menus-entry-list-" + std::to_string(++n) + ".pan";
    }
    // The record of the entry in the menu's section of the list ("" when there is none).
    std::string Record(const char* menu, const char* name) {
        PanelState reader(state);
        reader.Lock();
        reader.SelectSection(kList);
        reader.SelectSection(menu);
        const char* text = nullptr;
        const std::string value = reader.ReadString(name, text) ? text : "";
        reader.SelectSection(nullptr);
        reader.SelectSection(nullptr);
        reader.Unlock();
        return value;
    }
    void Hide(const char* menu, const char* name) {
        PanelState writer(state);
        writer.Lock();
        writer.SelectSection(kList);
        writer.SelectSection(menu);
        writer.WriteString(name, "Hide");
        writer.SelectSection(nullptr);
        writer.SelectSection(nullptr);
        writer.Unlock();
    }
    // Builds the entries as a menu builder does; answers the entries that survive.
    std::vector<std::string> Build(
        MenuEntryList& list, std::initializer_list<std::pair<const char*, const char*>> entries) {
        std::vector<std::string> kept;
        list.Begin(kList);
        for (const auto& [menu, text] : entries) {
            list.SetSection(menu);
            if (UI_POPUP_ITEM* entry = list.Add(new UI_POPUP_ITEM(text, 0))) {
                kept.push_back(std::string(menu) + "/" + text);
                delete entry;
            }
        }
        list.End();
        return kept;
    }
    static std::vector<std::string> Walk(MenuEntryList& list) {
        std::vector<std::string> out;
        MenuEntryIter it(list);
        EXPECT_EQ(it.Current(), nullptr);
        while (it.Next()) {
            const MenuEntry* e = it.Current();
            out.push_back(std::string(e->Section()) + "/" + e->Name() +
                          (e->Shown() ? "" : " (hidden)"));
        }
        return out;
    }

    PanelState state;
};

TEST_F(MenusEntryListTest, PlainNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Edge Enh&ance", "Edge Enhance"},
        {"&Print\tCtrl+P", "Print"},
        {"  &Zoom  ", "Zoom"},
        {"Save && E&xit", "Save  Exit"},
        {"Grid \tG", "Grid"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(MenuEntryList::PlainName(text), name) << (text ? text : "null");
}

TEST_F(MenusEntryListTest, HiddenEntriesAreDroppedAndRecorded) {
    Hide("View", "Zoom");
    MenuEntryList list(state);
    const auto kept = Build(list, {{"View", "&Zoom"},
                                   {"View", "&Parameter"},
                                   {"Modify", "&Parameter"},
                                   {"Analyze", "Edge Enh&ance\tCtrl+E"}});
    EXPECT_EQ(kept, (std::vector<std::string>{"View/&Parameter", "Modify/&Parameter",
                                              "Analyze/Edge Enh&ance\tCtrl+E"}));
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"View/Zoom (hidden)", "View/Parameter",
                                                    "Modify/Parameter", "Analyze/Edge Enhance"}));
    EXPECT_EQ(list.Add(nullptr), nullptr);
    // Reading never writes the file.
    EXPECT_EQ(Record("Modify", "Parameter"), "");
}

TEST_F(MenusEntryListTest, TheSameNameInTwoMenusIsShownAndHiddenApart) {
    MenuEntryList list(state);
    Build(list, {{"Modify", "&Parameter"}, {"View", "&Parameter"}});
    list.SetSection("View");
    list.SetShown("Parameter", false);
    list.Toggle("Nothing");  // no such entry: no change
    EXPECT_EQ(Walk(list),
              (std::vector<std::string>{"Modify/Parameter", "View/Parameter (hidden)"}));
    list.SetSection("Modify");
    list.ToggleShown("Parameter");
    list.ToggleShown("Parameter");
    list.ToggleShown("Parameter");
    EXPECT_EQ(Walk(list),
              (std::vector<std::string>{"Modify/Parameter (hidden)", "View/Parameter (hidden)"}));
}

TEST_F(MenusEntryListTest, SaveWritesHideForHiddenEntriesAndRemovesItForShownOnes) {
    Hide("View", "Zoom");
    MenuEntryList list(state);
    Build(list, {{"View", "&Zoom"}, {"View", "&Grid"}, {"Modify", "&Flatten"}, {"View", "&Axes"}});
    list.SetSection("View");
    list.SetShown("Zoom", true);
    list.SetShown("Grid", false);
    list.SetShown("Axes", false);
    list.Save();
    EXPECT_EQ(Record("View", "Zoom"), "");
    EXPECT_EQ(Record("View", "Grid"), "Hide");
    EXPECT_EQ(Record("View", "Axes"), "Hide");
    EXPECT_EQ(Record("Modify", "Flatten"), "");
    // A new list reads the saved state.
    MenuEntryList again(state);
    EXPECT_EQ(
        Build(again,
              {{"View", "&Zoom"}, {"View", "&Grid"}, {"Modify", "&Flatten"}, {"View", "&Axes"}}),
        (std::vector<std::string>{"View/&Zoom", "Modify/&Flatten"}));
}

TEST_F(MenusEntryListTest, SaveInsideABuildKeepsTheSectionsRight) {
    MenuEntryList list(state);
    list.Begin(kList);
    list.SetSection("File");
    delete list.Add(new UI_POPUP_ITEM("&Open", 0));
    list.SetShown("Open", false);
    list.Save();
    list.End();
    EXPECT_EQ(Record("File", "Open"), "Hide");
}

TEST_F(MenusEntryListTest, TheGlobalListIsForgottenWhenItGoes) {
    auto* list = new MenuEntryList(state);
    SetGlobalMenuEntryList(list);
    EXPECT_EQ(GlobalMenuEntryList(), list);
    delete list;
    EXPECT_EQ(GlobalMenuEntryList(), nullptr);
}

}  // namespace
