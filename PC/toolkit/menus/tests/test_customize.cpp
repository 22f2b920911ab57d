#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/menus/customize.h"
#include "PC/toolkit/menus/menuentry.h"
#include "PC/toolkit/menus/menuentrylist.h"
#include "System/panelstate.h"
#include "System/processman.h"
#include "System/tests/coretest.h"

namespace {

constexpr const char kList[] = "OffLine Menus";

std::string NewPath() {
    static std::atomic<int> n{0};
    return "menus-customize-" + std::to_string(++n) + ".pan";
}

// The menus File (Open, Save) and View (Zoom, Grid) registered in a list over a panel-state file
// of the test's own, in which View's Grid starts hidden.
class MenusCustomizeTest : public ::testing::Test {
protected:
    MenusCustomizeTest() : state(NewPath()) {}

    void SetUp() override {
        InstallBindingHooks();
        InstallMenuHooks();
        Write("View", "Grid", "Hide");
        list = std::make_unique<MenuEntryList>(state);
        list->Begin(kList);
        for (const auto& [menu, text] : {std::pair{"File", "&Open"},
                                         {"File", "&Save\tCtrl+S"},
                                         {"View", "&Zoom"},
                                         {"View", "&Grid"}}) {
            list->SetSection(menu);
            delete list->Add(new UI_POPUP_ITEM(text, 0));
        }
        list->End();
    }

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
    void Write(const char* menu, const char* name, const char* value) {
        PanelState writer(state);
        writer.Lock();
        writer.SelectSection(kList);
        writer.SelectSection(menu);
        writer.WriteString(name, value);
        writer.SelectSection(nullptr);
        writer.SelectSection(nullptr);
        writer.Unlock();
    }

    struct Item {
        std::string text;
        std::int32_t userData;
        bool ticked;
        bool operator==(const Item&) const = default;
    };
    static std::vector<Item> Items(UI_WINDOW* window) {
        std::vector<Item> out;
        for (UI_NODE* n = window->UI_NODELIST::First(); n; n = n->Next()) {
            auto* box = dynamic_cast<CheckBox*>(static_cast<UI_OBJECT*>(n));
            if (!box) continue;
            out.push_back(Item{box->Text(), box->UserData(), box->IsSelected()});
        }
        return out;
    }
    static PushButton* Button(UI_WINDOW* dialog, const char* text) {
        for (UI_NODE* n = dialog->UI_NODELIST::First(); n; n = n->Next())
            if (auto* b = dynamic_cast<PushButton*>(static_cast<UI_OBJECT*>(n));
                b && std::string(b->Text()) == text)
                return b;
        return nullptr;
    }
    static void Press(UI_OBJECT* object) {
        ASSERT_NE(object, nullptr);
        object->Event(UI_EVENT(L_SELECT, 0));
    }
    static UI_OBJECT* ItemAt(UI_WINDOW* list, int index) {
        return static_cast<UI_OBJECT*>(list->UI_NODELIST::Get(index));
    }

    PanelState state;
    std::unique_ptr<MenuEntryList> list;
};

TEST_F(MenusCustomizeTest, BuildShowsTheMenusAndTheEntriesOfTheFirst) {
    auto* dialog = new CustomizeMenusDialog(list.get());
    ASSERT_FALSE(dialog->Build());
    EXPECT_STREQ(dialog->GetTitle(), "Customize Menus");
    EXPECT_TRUE(dialog->DialogFlags() & DF_KEEP);
    EXPECT_EQ(Items(dialog->MenuList()), (std::vector<Item>{{"File", 1, true}, {"View", 2, true}}));
    EXPECT_EQ(Items(dialog->EntryList()),
              (std::vector<Item>{{"Open", 1, true}, {"Save", 2, true}}));
    EXPECT_STREQ(dialog->ChosenMenu(), "File");
    const struct {
        const char* text;
        std::int32_t userData;
        bool closes;
    } buttons[] = {{"&Ok", 1, false},
                   {"&Cancel", kCancelButtonData, true},
                   {"S&elect All", -1, false},
                   {"&Clear All", -1, false}};
    UI_NODE* previous = nullptr;
    for (const auto& b : buttons) {
        PushButton* button = Button(dialog, b.text);
        ASSERT_NE(button, nullptr) << b.text;
        EXPECT_EQ(button->UserData(), b.userData) << b.text;
        EXPECT_EQ((button->extendedFlags & uibClose) != 0, b.closes) << b.text;
        if (previous) {
            EXPECT_EQ(previous->Next(), button) << b.text;  // in this order
        }
        previous = button;
    }
    delete dialog;
}

TEST_F(MenusCustomizeTest, ClearAllAndOkHideEveryEntryOfTheChosenMenuOnly) {
    auto* dialog = new CustomizeMenusDialog(list.get());
    ASSERT_FALSE(dialog->Build());
    Press(Button(dialog, "&Clear All"));
    EXPECT_EQ(Items(dialog->EntryList()),
              (std::vector<Item>{{"Open", 1, false}, {"Save", 2, false}}));
    EXPECT_EQ(Record("File", "Open"), "");  // nothing written yet
    Press(Button(dialog, "&Ok"));
    EXPECT_TRUE(dialog->Saved());
    EXPECT_EQ(Record("File", "Open"), "Hide");
    EXPECT_EQ(Record("File", "Save"), "Hide");
    EXPECT_EQ(Record("View", "Zoom"), "");
    EXPECT_EQ(Record("View", "Grid"), "Hide");
    delete dialog;
}

TEST_F(MenusCustomizeTest, SelectAllShowsEveryEntryOfTheChosenMenu) {
    auto* dialog = new CustomizeMenusDialog(list.get());
    ASSERT_FALSE(dialog->Build());
    UI_LIST_BOX* menus = dialog->MenuList();
    menus->AddObject(ItemAt(menus, 1));
    Press(ItemAt(menus, 1));  // View
    EXPECT_STREQ(dialog->ChosenMenu(), "View");
    EXPECT_EQ(Items(dialog->EntryList()),
              (std::vector<Item>{{"Zoom", 1, true}, {"Grid", 2, false}}));
    Press(Button(dialog, "S&elect All"));
    Press(Button(dialog, "&Ok"));
    EXPECT_EQ(Record("View", "Grid"), "");
    EXPECT_EQ(Record("File", "Open"), "");
    delete dialog;
}

TEST_F(MenusCustomizeTest, TogglingAnEntryAndCancellingWritesNothing) {
    auto* dialog = new CustomizeMenusDialog(list.get());
    ASSERT_FALSE(dialog->Build());
    UI_LIST_BOX* entries = dialog->EntryList();
    entries->AddObject(ItemAt(entries, 1));
    Press(ItemAt(entries, 1));  // Save: ticked -> clear
    EXPECT_FALSE(ItemAt(entries, 1)->IsSelected());
    Press(Button(dialog, "&Cancel"));
    EXPECT_FALSE(dialog->Saved());
    delete dialog;
    EXPECT_EQ(Record("File", "Save"), "");
    // The choice stays in the list in memory.
    MenuEntryIter it(*list);
    std::vector<std::string> hidden;
    while (it.Next())
        if (!it.Current()->Shown()) hidden.push_back(it.Current()->Name());
    EXPECT_EQ(hidden, (std::vector<std::string>{"Save", "Grid"}));
}

TEST_F(MenusCustomizeTest, WithoutEntriesThereIsNothingToShow) {
    auto* none = new CustomizeMenusDialog(nullptr);
    EXPECT_TRUE(none->Build());
    EXPECT_EQ(Button(none, "&Ok"), nullptr);
    delete none;
    MenuEntryList empty(state);
    auto* dialog = new CustomizeMenusDialog(&empty);
    EXPECT_FALSE(dialog->Build());
    EXPECT_TRUE(Items(dialog->MenuList()).empty());
    EXPECT_TRUE(Items(dialog->EntryList()).empty());
    EXPECT_NE(Button(dialog, "&Clear All"), nullptr);
    delete dialog;
}

// ---- The command, with the gui ------------------------------------------------------------------

int rebuilt = 0;
void Rebuild() { ++rebuilt; }

TEST_F(MenusCustomizeTest, TheCommandWaitsForTheOperatorAndRebuildsTheMenusWhenSaved) {
    Gui gui;
    guiObject = &gui;
    gui.SetUp(0);
    SetGlobalMenuEntryList(list.get());
    SetMenuRebuilder(&Rebuild);
    rebuilt = 0;
    std::atomic<int> answer{-1};
    auto command = coretest::StartOnCore([&] { answer = CustomizeMenusCommand(); });
    coretest::RunOnCore([&] {
        CustomizeMenusDialog* dialog = nullptr;
        for (int i = 0; i < 200 && !dialog; ++i) {
            gui.ProcessEvents(true);
            dialog = dynamic_cast<CustomizeMenusDialog*>(gui.WindowManager()->Front());
            if (!dialog) Yield();
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(answer, -1);  // still waiting
        Press(Button(dialog, "&Clear All"));
        Press(Button(dialog, "&Ok"));
        for (int i = 0; i < 200 && answer == -1; ++i) {
            gui.ProcessEvents(true);
            Yield();
        }
    });
    command->Wait();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(Record("File", "Open"), "Hide");
    EXPECT_EQ(gui.WindowManager()->Front(), nullptr);
    SetMenuRebuilder(nullptr);
    SetGlobalMenuEntryList(nullptr);
    guiObject = nullptr;
}

}  // namespace
