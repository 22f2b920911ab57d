#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class MenusPopupTest : public MenusTest {};

// ---- Sizing ------------------------------------------------------------------------------------

// The recording display measures 8 pixels a character ('&' counted), text height 16, cell 8 x 16:
// an entry is label + check column (16) [+ "XX" (16) with an accelerator] wide and 16 + 6 high.
TEST_F(MenusPopupTest, TheAcceleratorColumnAlignsTheTextsAfterTheTab) {
    struct Case {
        std::initializer_list<const char*> texts;
        int width;   // of the entries
        int column;  // where the accelerator texts start
    };
    const Case cases[] = {
        // Widest entry 80; column 80 + "Ctrl+F4" (56) = 136 wins; the column is 136 - 56 - 6.
        {{"&Restore", "&Close\tCtrl+F4"}, 136, 74},
        // A label wider than column + accelerator keeps its width.
        {{"A very long entry text here", "&Close\tCtrl+F4"}, 232, 170},
        // Without a tab the column is the width less 6.
        {{"&Restore", "&Move"}, 80, 74},
    };
    for (const Case& c : cases) {
        UI_POPUP_MENU* menu = Menu(c.texts);
        Open(menu, 10, 20);
        EXPECT_EQ(menu->acceleratorColumn, c.column);
        // Bordered: two pixels wider and higher than its entries.
        EXPECT_EQ(menu->relative, (Region{10, 20, 10 + c.width + 1, 20 + 2 * 22 + 1}));
        EXPECT_EQ(Entry(menu, 0)->relative, (Region{0, 0, c.width - 1, 21}));
        EXPECT_EQ(Entry(menu, 1)->relative, (Region{0, 22, c.width - 1, 43}));
        EXPECT_EQ(Entry(menu, 1)->screenRegion, (Region{11, 43, 10 + c.width, 64}));
        manager->Subtract(menu, false, false);
    }
}

TEST_F(MenusPopupTest, TheAcceleratorTextIsDrawnInItsColumn) {
    UI_POPUP_MENU* menu = Menu({"&Restore", "&Close\tCtrl+F4"});
    display.Clear();
    Open(menu, 10, 20);
    const auto accelerator = Drawn("Ctrl+F4");
    ASSERT_FALSE(accelerator.empty());
    EXPECT_EQ(accelerator.back().args[0], 11 + 74);
    // The label alone, after the margin of 4 and the check column of two cells.
    const auto label = Drawn("&Close");
    ASSERT_FALSE(label.empty());
    EXPECT_EQ(label.back().args[0], 11 + 4 + 16);
}

TEST_F(MenusPopupTest, AMenuAtTheScreenEdgeMovesBackAndKeepsItsSize) {
    UI_POPUP_MENU* menu = Menu({"&Restore", "&Close\tCtrl+F4"});
    Open(menu, 600, 100);
    EXPECT_EQ(menu->relative, (Region{502, 100, 639, 145}));
    manager->Subtract(menu, false, false);
    Open(menu, 10, 460);
    EXPECT_EQ(menu->relative, (Region{10, 434, 147, 479}));
}

TEST_F(MenusPopupTest, ASeparatorIsAThinLineThatCannotBeChosen) {
    UI_POPUP_MENU* menu = Menu({"&One", nullptr, "&Two"});
    display.Clear();
    Open(menu, 0, 0);
    auto* separator = dynamic_cast<UI_POPUP_ITEM*>(Entry(menu, 1));
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->mnFlags & MNF_SEPARATOR);
    EXPECT_TRUE(separator->woFlags & OF_DISABLED);
    // A quarter of the cell height, across the whole menu.
    EXPECT_EQ(separator->screenRegion, (Region{1, 23, 48, 26}));
    bool drawn = false;
    for (const DisplayCall& c : display.Calls("Line"))
        if (c.args[0] == 1 && c.args[1] == 24 && c.args[3] == 24) drawn = true;
    EXPECT_TRUE(drawn);
    // The arrows pass over it.
    EXPECT_EQ(menu->Current(), Entry(menu, 0));
    Dispatch(Key(kDown));
    EXPECT_EQ(menu->Current(), Entry(menu, 2));
    Dispatch(Key(kUp));
    EXPECT_EQ(menu->Current(), Entry(menu, 0));
    Dispatch(Key(kUp));  // round to the last
    EXPECT_EQ(menu->Current(), Entry(menu, 2));
    // Enter chooses the current entry.
    Dispatch(Key(kEnter));
    ASSERT_EQ(ChosenLog().size(), 1u);
    EXPECT_EQ(ChosenLog()[0].entry, Entry(menu, 2));
}

// ---- Keys --------------------------------------------------------------------------------------

TEST_F(MenusPopupTest, AHotKeyChoosesItsEntryAfterTheMenuIsClosed) {
    UI_POPUP_MENU* menu = Menu({"&Restore", "&Move", "&Close"});
    Open(menu, 0, 0);
    Dispatch(Char('M'));
    ASSERT_EQ(ChosenLog().size(), 1u);
    EXPECT_EQ(ChosenLog()[0].entry, Entry(menu, 1));
    EXPECT_EQ(ChosenLog()[0].code, L_SELECT);
    EXPECT_FALSE(ChosenLog()[0].menuUp);
    EXPECT_FALSE(manager->IsUp(menu));
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(MenusPopupTest, AKeyWithoutAnEntryBeepsAndADisabledEntryIsPassedOver) {
    UI_POPUP_MENU* menu = Menu({"&Restore", "&Move"});
    Entry(menu, 1)->woFlags |= OF_DISABLED;
    Open(menu, 0, 0);
    Dispatch(Char('q'));
    Dispatch(Char('m'));
    EXPECT_EQ(Beeps(), 2);
    EXPECT_TRUE(ChosenLog().empty());
    EXPECT_TRUE(manager->IsUp(menu));
    // With Alt the key is the window's (hot keys), not the menu's.
    Dispatch(Key(0x1E00 | 'q', kShiftAlt));
    EXPECT_EQ(Beeps(), 2);
}

TEST_F(MenusPopupTest, LeftAndRightLeaveAMenuOfNoBarAlone) {
    UI_POPUP_MENU* menu = Menu({"&Restore", "&Move"});
    Open(menu, 0, 0);
    Dispatch(Key(kRight));
    Dispatch(Key(kLeft));
    EXPECT_TRUE(manager->IsUp(menu));
    EXPECT_TRUE(Queued().empty());
}

// ---- Pointer -----------------------------------------------------------------------------------

TEST_F(MenusPopupTest, AClickOnAnEntryChoosesIt) {
    UI_POPUP_MENU* menu = Menu({"&Restore", "&Move"});
    Open(menu, 100, 100);
    const Region& move = Entry(menu, 1)->screenRegion;
    Click(move.left + 5, move.top + 5);
    ASSERT_EQ(ChosenLog().size(), 1u);
    EXPECT_EQ(ChosenLog()[0].entry, Entry(menu, 1));
    EXPECT_FALSE(manager->IsUp(menu));
}

TEST_F(MenusPopupTest, TheReleaseOfThePressThatOpenedTheMenuLeavesItOpen) {
    auto* owner = new (ToolkitHeap()) PlainWindow(Region{0, 0, 300, 30}, AF_KEEP);
    owned.emplace_back(owner);
    manager->Add(owner);
    UI_POPUP_MENU* menu = Menu({"&Restore", "&Move"});
    menu->parent = owner;
    Open(menu, 10, 31);
    // Pressed on the first entry, then released on the owner: the entry stays pressed, nothing
    // is chosen (the window would have handed the release to its current entry).
    Dispatch(Pointer(kPress, 20, 40));
    Dispatch(Pointer(kRelease, 20, 10));
    EXPECT_TRUE(manager->IsUp(menu));
    auto* first = static_cast<UI_BUTTON*>(Entry(menu, 0));
    EXPECT_TRUE(first->btStatus & BTS_DEPRESSED);
    EXPECT_TRUE(ChosenLog().empty());
    // Released outside owner and menu, it goes to the entry, which lets go.
    Dispatch(Pointer(kRelease, 500, 400));
    EXPECT_FALSE(first->btStatus & BTS_DEPRESSED);
    EXPECT_TRUE(ChosenLog().empty());
}

TEST_F(MenusPopupTest, DraggingOntoAnEntryAndReleasingChoosesIt) {
    UI_POPUP_MENU* menu = Menu({"&Restore", "&Move", "&Size"});
    Open(menu, 100, 100);
    const Region& size = Entry(menu, 2)->screenRegion;
    Dispatch(Pointer(kDrag, size.left + 3, size.top + 3));
    EXPECT_EQ(menu->Current(), Entry(menu, 2));
    Dispatch(Pointer(kRelease, size.left + 3, size.top + 3));
    ASSERT_EQ(ChosenLog().size(), 1u);
    EXPECT_EQ(ChosenLog()[0].entry, Entry(menu, 2));
}

// ---- Table constructor -------------------------------------------------------------------------

TEST_F(MenusPopupTest, TheTableConstructorMakesOneFlatEntryPerRecord) {
    const MenuItemSpec table[] = {
        {7, &Choose, "&Open", 0}, {0, nullptr, "", MNF_SEPARATOR}, {9, &Choose, "&Quit\tAlt+F4", 0},
        {0, nullptr, nullptr, 0}, {1, nullptr, "never", 0},
    };
    auto* menu = new (ToolkitHeap()) UI_POPUP_MENU(3, 4, WF_NO_WRAP, table);
    owned.emplace_back(menu);
    EXPECT_EQ(menu->UI_NODELIST::Count(), 3);
    EXPECT_TRUE(menu->woFlags & OF_BORDER);
    EXPECT_EQ(menu->wnFlags, WF_NO_WRAP | WF_DRAG_SELECT);
    EXPECT_EQ(menu->NumberID(), ID_POP_UP_MENU);
    EXPECT_TRUE(menu->IsA(ID_MENU) && menu->IsA(ID_WINDOW));
    auto* quit = static_cast<UI_POPUP_ITEM*>(Entry(menu, 2));
    EXPECT_EQ(quit->value, 9);
    EXPECT_EQ(quit->userFunction, &Choose);
    EXPECT_EQ(quit->btFlags & BTF_NO_SHADOW, BTF_NO_SHADOW);
    EXPECT_EQ(quit->Label(), "&Quit");
    EXPECT_EQ(quit->Accelerator(), "Alt+F4");
    EXPECT_TRUE(static_cast<UI_POPUP_ITEM*>(Entry(menu, 1))->mnFlags & MNF_SEPARATOR);
}

TEST_F(MenusPopupTest, ASortedMenuKeepsItsEntriesInTextOrder) {
    auto* menu =
        new (ToolkitHeap()) UI_POPUP_MENU(0, 0, WF_SORTED, OF_BORDER, AF_TOP_LEVEL | AF_KEEP);
    owned.emplace_back(menu);
    for (const char* t : {"Pear", "Apple", "Fig"})
        menu->AddObject(new (ToolkitHeap()) UI_POPUP_ITEM(t, 0));
    EXPECT_EQ(static_cast<UI_BUTTON*>(Entry(menu, 0))->Text(), std::string("Apple"));
    EXPECT_EQ(static_cast<UI_BUTTON*>(Entry(menu, 2))->Text(), std::string("Pear"));
    EXPECT_EQ(menu->NumberID(), ID_POP_UP_MENU);
    const MenuItemSpec table[] = {
        {0, nullptr, "Pear", 0}, {0, nullptr, "Apple", 0}, {0, nullptr, nullptr, 0}};
    auto* sorted = new (ToolkitHeap()) UI_POPUP_MENU(0, 0, WF_SORTED, table);
    owned.emplace_back(sorted);
    EXPECT_EQ(static_cast<UI_BUTTON*>(Entry(sorted, 0))->Text(), std::string("Apple"));
    EXPECT_EQ(sorted->NumberID(), ID_POP_UP_MENU);
    EXPECT_EQ(sorted->typeIDs[0], ID_POP_UP_MENU);
}

// ---- The window frame's system menu ------------------------------------------------------------

TEST_F(MenusPopupTest, TheSystemMenuIsAPopUpMenuWhoseCloseEntryClosesTheWindow) {
    auto* window = new (ToolkitHeap()) PlainWindow(Region{100, 100, 399, 299});
    auto* system = new (ToolkitHeap()) UI_SYSTEM_BUTTON(SYF_GENERIC);
    window->AddObject(system);
    manager->Add(window);
    auto* menu = dynamic_cast<UI_POPUP_MENU*>(UI_SYSTEM_BUTTON::GenericMenu(false));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->UI_NODELIST::Count(), 7);
    auto* close = dynamic_cast<UI_POPUP_ITEM*>(Entry(menu, 6));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->UserData(), kCloseEntry);
    EXPECT_TRUE(static_cast<UI_POPUP_ITEM*>(Entry(menu, 5))->mnFlags & MNF_SEPARATOR);

    system->Event(UI_EVENT(L_SELECT, 0));
    ASSERT_TRUE(manager->IsUp(menu));
    Dispatch(Char('c'));
    EXPECT_FALSE(manager->IsUp(menu));
    const std::vector<UI_EVENT> queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued[0].type, S_CLOSE);
    EXPECT_EQ(queued[0].Pointer(), static_cast<void*>(static_cast<UI_OBJECT*>(window)));
}

TEST_F(MenusPopupTest, ADialogsMenusAreMadeOfPopUpEntries) {
    auto* dialog = new (ToolkitHeap()) Dialog("Panel", 0, 0);
    UI_SYSTEM_BUTTON* system = dialog->SystemButton();
    ASSERT_NE(system, nullptr);
    auto* menu = dynamic_cast<UI_POPUP_MENU*>(system->Menu());
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> texts;
    for (UI_NODE* n = menu->UI_NODELIST::First(); n; n = n->Next()) {
        auto* entry = dynamic_cast<UI_POPUP_ITEM*>(static_cast<UI_OBJECT*>(n));
        ASSERT_NE(entry, nullptr);
        texts.push_back(entry->Text() ? entry->Text() : "-");
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"&Move", "-", "&Close\tCtrl+F4"}));
    EXPECT_EQ(static_cast<UI_OBJECT*>(menu->UI_NODELIST::Last())->UserData(), kCloseEntry);

    // The dialog's own entries: a separator and a toggle that runs its action.
    UI_OBJECT* separator = dialogServiceHooks.makeSeparator();
    EXPECT_NE(dynamic_cast<MenuSeparator*>(separator), nullptr);
    delete separator;
    int runs = 0;
    UI_OBJECT* showAll = dialogServiceHooks.makeActionEntry("Show &all items",
                                                            Lambda([&] { return ++runs; }), -1, 1);
    auto* item = dynamic_cast<MenuItem*>(showAll);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->hotKey, 'a');
    EXPECT_EQ(item->UserData(), -1);
    EXPECT_FALSE(item->btFlags & BTF_NO_TOGGLE);
    menu->AddObject(item);
    manager->Add(dialog);
    system->Event(UI_EVENT(L_SELECT, 0));  // opens the menu
    ASSERT_TRUE(manager->IsUp(menu));
    Dispatch(Char('a'));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(item->IsSelected());
    manager->Subtract(dialog, false, false);  // deleted when closed
}

}  // namespace
