#include <vector>

#include "PC/toolkit/boxes/buttonimages.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/menus/menubar.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "PC/toolkit/window/optionwords.h"

using namespace tkt;

namespace {

// A main window with a menu bar of three pull-downs: File (Open, Save), View (Zoom) and Tools
// (Options), the bar filling the top line of the window.
class MenusBarTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        static const MenuItemSpec bar[] = {
            {0, nullptr, "&File", 0}, {0, nullptr, "&View", 0}, {0, nullptr, nullptr, 0}};
        static const MenuItemSpec file[] = {
            {1, &Choose, "&Open", 0}, {2, &Choose, "&Save\tCtrl+S", 0}, {0, nullptr, nullptr, 0}};
        static const MenuItemSpec tools[] = {{3, &Choose, "O&ptions", 0}, {0, nullptr, nullptr, 0}};
        window = new (ToolkitHeap()) PlainWindow(Region{0, 0, 639, 479});
        menuBar = new (ToolkitHeap()) UI_MENU_BAR(0, bar);
        fileItem = static_cast<UI_PULL_DOWN_ITEM*>(menuBar->UI_NODELIST::First());
        for (const MenuItemSpec* r = file; r->text; ++r)
            fileItem->Event(UI_EVENT(
                S_ADD_OBJECT, 0,
                static_cast<void*>(static_cast<UI_OBJECT*>(new (ToolkitHeap()) UI_POPUP_ITEM(
                    r->text, r->flags, BTF_NO_SHADOW, 0, r->userFunction, r->value)))));
        viewItem = static_cast<UI_PULL_DOWN_ITEM*>(fileItem->Next());
        viewItem->Menu().AddObject(new (ToolkitHeap())
                                       UI_POPUP_ITEM("&Zoom", 0, BTF_NO_SHADOW, 0, &Choose, 4));
        toolsItem = new (ToolkitHeap()) UI_PULL_DOWN_ITEM("&Tools", 0, tools);
        menuBar->AddObject(toolsItem);
        window->AddObject(menuBar);
        manager->Add(window);
    }

    void Press(UI_OBJECT* item) {
        Dispatch(Pointer(kPress, item->screenRegion.left + 3, item->screenRegion.top + 3));
    }

    PlainWindow* window = nullptr;
    UI_MENU_BAR* menuBar = nullptr;
    UI_PULL_DOWN_ITEM* fileItem = nullptr;
    UI_PULL_DOWN_ITEM* viewItem = nullptr;
    UI_PULL_DOWN_ITEM* toolsItem = nullptr;
};

TEST_F(MenusBarTest, TheBarSitsOnTheWindowsTopLineAndPlacesItsEntriesLeftToRight) {
    EXPECT_EQ(menuBar->NumberID(), ID_PULL_DOWN_MENU);
    EXPECT_EQ(menuBar->hotKey, 0xFF);
    EXPECT_EQ(menuBar->woFlags & (OF_SUPPORT | OF_BORDER | OF_FILL),
              OF_SUPPORT | OF_BORDER | OF_FILL);
    EXPECT_EQ(menuBar->FirstSupport(), nullptr);
    EXPECT_EQ(window->FirstSupport(), menuBar);
    // One pixel over the window's edges; one text line (12) plus the border.
    EXPECT_EQ(menuBar->screenRegion, (Region{-1, -1, 640, 12}));
    // Each entry: its text (5 characters of 8) and two cells.
    EXPECT_EQ(fileItem->screenRegion, (Region{0, 0, 55, 11}));
    EXPECT_EQ(viewItem->screenRegion, (Region{56, 0, 111, 11}));
    EXPECT_EQ(toolsItem->screenRegion, (Region{112, 0, 175, 11}));
    EXPECT_EQ(fileItem->NumberID(), ID_PULL_DOWN_ITEM);
    EXPECT_EQ(fileItem->Menu().UI_NODELIST::Count(), 2);
    // The window's client area starts below the bar.
    Region client;
    window->Information(I_GET_CLIENT_AREA, &client, 0);
    EXPECT_EQ(client.top, 13);
}

TEST_F(MenusBarTest, ASpacerOfBlanksComesFirstAndIsDisabled) {
    UI_MENU_BAR spaced(3, OF_BORDER);
    auto* spacer =
        dynamic_cast<UI_PULL_DOWN_ITEM*>(static_cast<UI_OBJECT*>(spaced.UI_NODELIST::First()));
    ASSERT_NE(spacer, nullptr);
    EXPECT_STREQ(spacer->Text(), "   ");
    EXPECT_TRUE(spacer->woFlags & OF_DISABLED);
    EXPECT_TRUE(spaced.woFlags & OF_SUPPORT);
    UI_MENU_BAR capped(200);
    EXPECT_EQ(capped.blanks, 63);
    UI_MENU_BAR none(0);
    EXPECT_EQ(none.UI_NODELIST::First(), nullptr);
}

TEST_F(MenusBarTest, APressOpensTheMenuBelowTheEntryAndItsReleaseLeavesItOpen) {
    Press(viewItem);
    UI_POPUP_MENU& menu = viewItem->Menu();
    ASSERT_TRUE(manager->IsUp(&menu));
    EXPECT_EQ(menu.relative.left, viewItem->screenRegion.left);
    EXPECT_EQ(menu.relative.top, viewItem->screenRegion.bottom + 1);
    EXPECT_EQ(menu.parent, menuBar);
    Dispatch(Pointer(kRelease, viewItem->screenRegion.left + 3, viewItem->screenRegion.top + 3));
    EXPECT_TRUE(manager->IsUp(&menu));
    EXPECT_TRUE(ChosenLog().empty());
    // Pressing another entry of the bar closes this menu and opens that one.
    Press(fileItem);
    EXPECT_FALSE(manager->IsUp(&menu));
    EXPECT_TRUE(manager->IsUp(&fileItem->Menu()));
    EXPECT_EQ(manager->WindowCount(), 2);
}

TEST_F(MenusBarTest, DraggingIntoTheMenuAndReleasingOnAnEntryChoosesIt) {
    Press(fileItem);
    const Region& save = Entry(&fileItem->Menu(), 1)->screenRegion;
    Dispatch(Pointer(kDrag, save.left + 2, save.top + 2));
    Dispatch(Pointer(kRelease, save.left + 2, save.top + 2));
    ASSERT_EQ(ChosenLog().size(), 1u);
    EXPECT_EQ(static_cast<UI_BUTTON*>(ChosenLog()[0].entry)->value, 2);
    EXPECT_EQ(manager->WindowCount(), 1);
}

TEST_F(MenusBarTest, RightAndLeftInAMenuMoveToTheNeighbouringPullDownAndOpenIt) {
    Press(viewItem);
    Dispatch(Key(kRight));
    EXPECT_EQ(manager->WindowCount(), 1);  // closed at once
    // The bar receives the move and then the opening down arrow.
    const std::vector<UI_EVENT> queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].type, L_RIGHT);
    EXPECT_EQ(queued[0].modifiers, 2);
    EXPECT_EQ(queued[1].type, L_DOWN);
    for (const UI_EVENT& e : queued) Dispatch(e);
    EXPECT_EQ(menuBar->Current(), toolsItem);
    EXPECT_TRUE(manager->IsUp(&toolsItem->Menu()));

    Dispatch(Key(kLeft));
    RunQueue();
    EXPECT_EQ(menuBar->Current(), viewItem);
    EXPECT_TRUE(manager->IsUp(&viewItem->Menu()));
    EXPECT_EQ(manager->WindowCount(), 2);
}

TEST_F(MenusBarTest, UpAndDownOpenTheCurrentEntrysMenu) {
    Press(fileItem);
    manager->Event(UI_EVENT(S_CLOSE_TEMPORARY, 0));
    ASSERT_EQ(manager->WindowCount(), 1);
    menuBar->Event(UI_EVENT(L_DOWN, 0));
    EXPECT_TRUE(manager->IsUp(&fileItem->Menu()));
}

TEST_F(MenusBarTest, AKeyWithoutAnEntryIsSilentInTheBar) {
    EXPECT_EQ(menuBar->Event(Char('q')), S_UNKNOWN);
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(manager->WindowCount(), 1);
    menuBar->Event(Char('T'));
    EXPECT_EQ(menuBar->Current(), toolsItem);
    EXPECT_TRUE(manager->IsUp(&toolsItem->Menu()));
    // In the menu a key that matches nothing beeps.
    Dispatch(Char('q'));
    EXPECT_EQ(Beeps(), 1);
    Dispatch(Char('p'));
    ASSERT_EQ(ChosenLog().size(), 1u);
    EXPECT_EQ(static_cast<UI_BUTTON*>(ChosenLog()[0].entry)->value, 3);
}

TEST_F(MenusBarTest, AnEntryWithoutMenuActsOnItsPress) {
    auto* exit = new (ToolkitHeap()) UI_PULL_DOWN_ITEM("E&xit", 0, &Choose, 9);
    menuBar->AddObject(exit);
    window->Event(UI_EVENT(S_CREATE, 0));
    Press(exit);
    ASSERT_EQ(ChosenLog().size(), 1u);
    EXPECT_EQ(ChosenLog()[0].entry, exit);
    EXPECT_EQ(manager->WindowCount(), 1);
}

TEST_F(MenusBarTest, EntriesAreFoundByUserDataInsideThePullDownMenus) {
    static_cast<UI_OBJECT*>(fileItem->Menu().UI_NODELIST::Last())->SetUserData(4711);
    std::int32_t wanted = 4711;
    EXPECT_EQ(window->Information(I_FIND_USER_DATA, &wanted, 0),
              fileItem->Menu().UI_NODELIST::Last());
}

TEST_F(MenusBarTest, DeletingTheBarTakesAnOpenMenuDown) {
    Press(viewItem);
    ASSERT_EQ(manager->WindowCount(), 2);
    window->SubtractObject(menuBar);
    delete menuBar;
    EXPECT_EQ(manager->WindowCount(), 1);
}

// ---- PullDownItem, MenuBar, ScreenMenuBar ---------------------------------------------------------

// A program menu bar in the main window: "&File" with a menu, "&Run" a plain command.
class MenusProgramBarTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        window = new (ToolkitHeap()) PlainWindow(Region{0, 0, 639, 479});
        bar = new (ToolkitHeap()) MenuBar();
        file = (new (ToolkitHeap()) PullDownItem("&File", -1, 0))
                   ->Add(new (ToolkitHeap()) MenuItem("&Open", Counter(opened)))
                   ->Add(nullptr)
                   ->Add(new (ToolkitHeap()) MenuSeparator())
                   ->Add(nullptr)
                   ->Add(new (ToolkitHeap()) MenuItem("&Save", Counter(saved)));
        run = new (ToolkitHeap()) PullDownItem("&Run", Lambda([this] {
                                                   ++runs;
                                                   for (const UI_EVENT& e : Queued())
                                                       if (e.type == msgCommand)
                                                           commands.push_back(e.rawCode);
                                                   return 1;
                                               }),
                                               77, 0);
        bar->AddObject(file);
        bar->AddObject(run);
        window->AddObject(bar);
        manager->Add(window);
    }

    void Mouse(int kind, UI_OBJECT* item) {
        Dispatch(Pointer(kind, item->screenRegion.left + 3, item->screenRegion.top + 3));
    }

    int opened = 0;
    int saved = 0;
    int runs = 0;
    std::vector<int> commands;  // queued when the command ran
    PlainWindow* window = nullptr;
    MenuBar* bar = nullptr;
    PullDownItem* file = nullptr;
    PullDownItem* run = nullptr;
};

TEST_F(MenusProgramBarTest, AMenuOpensOnPressAndAPlainCommandRunsOnRelease) {
    Mouse(kPress, file);
    EXPECT_TRUE(manager->IsUp(&file->Menu()));
    Mouse(kRelease, file);
    EXPECT_TRUE(manager->IsUp(&file->Menu()));

    Mouse(kPress, run);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(manager->IsUp(&file->Menu()));
    Mouse(kRelease, run);
    EXPECT_EQ(runs, 1);
    // The identifier is posted before the action runs.
    EXPECT_EQ(commands, (std::vector<int>{77}));
}

TEST_F(MenusProgramBarTest, ChainedAddsSkipNullEntriesAndTheChosenEntryRunsItsAction) {
    EXPECT_EQ(file->Menu().UI_NODELIST::Count(), 3);
    Mouse(kPress, file);
    const Region& save = Entry(&file->Menu(), 2)->screenRegion;
    Dispatch(Pointer(kDrag, save.left + 2, save.top + 2));
    Dispatch(Pointer(kRelease, save.left + 2, save.top + 2));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(manager->IsUp(&file->Menu()));
}

TEST_F(MenusProgramBarTest, IdentityDefaultsAndTheEnableCondition) {
    EXPECT_EQ(file->NumberID(), idPullDownItem);
    EXPECT_EQ(run->UserData(), 77);
    EXPECT_EQ(file->UserData(), -1);
    EXPECT_FALSE(file->btFlags & BTF_NO_TOGGLE);  // class default 1 + 32
    EXPECT_TRUE(bar->woFlags & OF_BORDER);
    bool enabled = false;
    auto* engage = new (ToolkitHeap()) PullDownItem("&Engage", Lambda([] { return 1; }),
                                                    Lambda([&] { return enabled ? 1 : 0; }), -1, 0);
    EXPECT_TRUE(engage->woFlags & OF_DISABLED);
    enabled = true;
    engage->Event(UI_EVENT(S_CURRENT, 0));
    EXPECT_FALSE(engage->woFlags & OF_DISABLED);
    delete engage;
}

TEST_F(MenusProgramBarTest, TheRefreshReachesTheEntriesOfAnOpenMenu) {
    bool enabled = true;
    auto* engage = new (ToolkitHeap()) MenuItem("&Engage", Lambda([] { return 1; }),
                                                Lambda([&] { return enabled ? 1 : 0; }), -1, 0);
    file->Add(engage);
    Mouse(kPress, file);
    ASSERT_TRUE(manager->IsUp(&file->Menu()));
    EXPECT_FALSE(engage->woFlags & OF_DISABLED);
    enabled = false;
    file->Event(UI_EVENT(msgUpdate, 0));
    EXPECT_TRUE(engage->woFlags & OF_DISABLED);
}

TEST_F(MenusProgramBarTest, APictureEntryIsAsWideAsItsImageAndTwoCells) {
    static std::int8_t pixels[20 * 10] = {};
    UI_BITMAP image{20, 10, pixels};
    ButtonImages images(&image);
    auto* picture = new (ToolkitHeap()) PullDownItem(&images, -1, 0);
    picture->HotKey('/');
    bar->AddObject(picture);
    window->Event(UI_EVENT(S_CREATE, 0));
    EXPECT_EQ(picture->screenRegion.Width(), 20 + 2 * 8);
}

TEST_F(MenusProgramBarTest, AScreenMenuBarSpansTheDisplayAndIsKnownWhileItLives) {
    auto* screenBar = new (ToolkitHeap()) ScreenMenuBar();
    EXPECT_EQ(screenBar->NumberID(), idTopMenuBar);
    EXPECT_FALSE(screenBar->woFlags & OF_BORDER);
    EXPECT_TRUE(screenBar->windowStatus & DF_NO_CYCLE);
    EXPECT_EQ(screenBar->woAdvancedFlags & (AF_NO_SIZE | AF_NO_MOVE | AF_NO_CLOSE | AF_KEEP),
              AF_NO_SIZE | AF_NO_MOVE | AF_NO_CLOSE | AF_KEEP);
    screenBar->AddObject(new (ToolkitHeap()) PullDownItem("&Help", -1, 0));
    manager->Add(screenBar);
    EXPECT_EQ(screenBar->screenRegion.left, 0);
    EXPECT_EQ(screenBar->screenRegion.right, display.width - 1);
    manager->Subtract(screenBar);
    delete screenBar;
}

TEST_F(MenusProgramBarTest, AScreenMenuBarIsKnownToTheGuiWhileItLives) {
    Gui gui;
    guiObject = &gui;
    auto* screenBar = new (ToolkitHeap()) ScreenMenuBar();
    EXPECT_TRUE(gui.IsKnownWindow(screenBar));
    delete screenBar;
    EXPECT_FALSE(gui.IsKnownWindow(screenBar));
    guiObject = nullptr;
}

}  // namespace
