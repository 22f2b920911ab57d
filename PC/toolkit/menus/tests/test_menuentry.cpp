#include <array>

#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/processman.h"
#include "System/tests/coretest.h"

using namespace tkt;

namespace {

class MenusEntryTest : public MenusTest {
protected:
    // Decodes a recorded 4-bit image into rows of 'X' (the colour of the first pixel given as
    // ink) and '.'.
    static std::vector<std::string> Picture(const DisplayCall& call, int inkX, int inkY) {
        const int width = call.args[2];
        const int height = call.args[3];
        const int stride = PackedImageStride(width);
        const auto pixel = [&](int x, int y) {
            const std::uint8_t b = call.image[static_cast<std::size_t>(y * stride + x / 2)];
            return (x % 2 == 0) ? b >> 4 : b & 0x0F;
        };
        const int ink = pixel(inkX, inkY);
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += pixel(x, y) == ink ? 'X' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

// ---- UI_POPUP_ITEM -----------------------------------------------------------------------------

TEST_F(MenusEntryTest, WindowControlFlagsGiveTheUserDataAndTheCommand) {
    struct Case {
        int flags;
        std::int32_t userData;
        std::int32_t command;
    };
    const Case cases[] = {
        {MNF_RESTORE, 0xFFEF, S_RESTORE},
        {MNF_MOVE, 0xFFEE, L_MOVE},
        {MNF_SIZE, 0xFFED, L_SIZE},
        {MNF_MINIMIZE, 0xFFEC, S_MINIMIZE},
        {MNF_MAXIMIZE, 0xFFEB, S_MAXIMIZE},
        {MNF_CLOSE, 0xFFEA, S_CLOSE},
        {MNF_SWITCH, 0xFFE9, 77},
        // The first flag in the order restore, move, size, minimize, maximize, close wins.
        {MNF_CLOSE | MNF_MOVE, 0xFFEE, L_MOVE},
    };
    for (const Case& c : cases) {
        UI_POPUP_ITEM entry("&Entry", c.flags, BTF_NO_SHADOW, OF_BORDER, nullptr, 77);
        entry.Event(UI_EVENT(S_INITIALIZE, 0));
        EXPECT_EQ(entry.UserData(), c.userData) << c.flags;
        EXPECT_EQ(entry.value, c.command) << c.flags;
        EXPECT_TRUE(entry.btFlags & BTF_SEND_MESSAGE) << c.flags;
        EXPECT_EQ(entry.userFunction, &UI_BUTTON::PostValueEvent) << c.flags;
        EXPECT_FALSE(entry.woFlags & OF_BORDER) << c.flags;
    }
    // A plain entry keeps its user data, value and function and sends nothing.
    UI_POPUP_ITEM plain("&Plain", 0, 0, 0, &Choose, 5);
    EXPECT_EQ(plain.UserData(), -1);
    EXPECT_EQ(plain.value, 5);
    EXPECT_EQ(plain.userFunction, &Choose);
    EXPECT_FALSE(plain.btFlags & BTF_SEND_MESSAGE);
    EXPECT_TRUE(plain.btFlags & BTF_NO_SHADOW);
}

TEST_F(MenusEntryTest, IdentityAndSeparators) {
    UI_POPUP_ITEM entry("&Open", 0);
    EXPECT_EQ(entry.NumberID(), ID_POP_UP_ITEM);
    EXPECT_EQ(entry.typeIDs[0], ID_POP_UP_ITEM);
    EXPECT_TRUE(entry.IsA(ID_MENU_ITEM) && entry.IsA(ID_BUTTON));
    EXPECT_EQ(FontNumber(entry.font), 2);
    EXPECT_EQ(entry.hotKey, 'o');
    for (UI_POPUP_ITEM* separator :
         {new UI_POPUP_ITEM(), new UI_POPUP_ITEM("", 0), new UI_POPUP_ITEM(nullptr, 0),
          static_cast<UI_POPUP_ITEM*>(new MenuSeparator())}) {
        EXPECT_TRUE(separator->mnFlags & MNF_SEPARATOR);
        EXPECT_TRUE(separator->woFlags & OF_DISABLED);
        EXPECT_FALSE(separator->btFlags & BTF_SEND_MESSAGE);
        delete separator;
    }
    MenuSeparator marked;
    marked.SetUserData(1000);
    marked.SetFlags(OPT_NOT_SELECTABLE);
    EXPECT_EQ(marked.UserData(), 1000);
    EXPECT_TRUE(marked.woAdvancedFlags & AF_NEVER_CURRENT);
}

TEST_F(MenusEntryTest, ACheckedEntryDrawsItsCheckMark) {
    UI_POPUP_MENU* menu = Menu({});
    auto* checked = new (ToolkitHeap()) UI_POPUP_ITEM("&Grid", MNF_CHECK_MARK | MNF_SELECTED);
    menu->AddObject(checked);
    EXPECT_TRUE(checked->IsSelected());
    display.Clear();
    Open(menu, 0, 0);
    const auto images = display.Calls("PutImage");
    ASSERT_FALSE(images.empty());
    // At the left margin (4 in), vertically centred in the 22-pixel entry.
    EXPECT_EQ(images[0].args, (std::vector<int>{1 + 4, 1 + 6, 9, 10}));
    const std::vector<std::string> expected = {
        "........X", "........X", ".......XX", ".......X.", "......XX.",
        ".X....X..", "XXX..XX..", "..XX.X...", "...XXX...", "....X....",
    };
    EXPECT_EQ(Picture(images[0], 8, 0), expected);
    // Without the selected state nothing is drawn; the label still leaves the column free.
    checked->woStatus &= ~OS_SELECTED;
    display.Clear();
    checked->Redisplay();
    EXPECT_EQ(display.CountOf("PutImage"), 0);
}

// ---- Cascades ----------------------------------------------------------------------------------

class MenusCascadeTest : public MenusEntryTest {
protected:
    void SetUp() override {
        MenusEntryTest::SetUp();
        main = Menu({"&Open"});
        recent = new (ToolkitHeap()) UI_POPUP_ITEM("&Recent", 0, BTF_NO_SHADOW, 0, &Choose, 0);
        for (const char* t : {"&One", "&Two"})
            recent->Menu().AddObject(new (ToolkitHeap())
                                         UI_POPUP_ITEM(t, 0, BTF_NO_SHADOW, 0, &Choose, 0));
        main->AddObject(recent);
        Open(main, 10, 10);
    }
    UI_POPUP_MENU* main = nullptr;
    UI_POPUP_ITEM* recent = nullptr;
};

TEST_F(MenusCascadeTest, ACascadeIsWiderAndDrawsItsArrow) {
    // "&Recent" 56 + check column 16 + arrow column 16.
    EXPECT_EQ(recent->relative.Width(), 88);
    const std::vector<std::string> arrow = {"X....", "XX...", "XXX..", "XXXX.", "XXXXX",
                                            "XXXX.", "XXX..", "XX...", "X...."};
    bool found = false;
    for (const DisplayCall& c : display.Calls("PutImage"))
        if (c.args[2] == 5 && c.args[3] == 9) {
            found = true;
            EXPECT_EQ(c.args[0], recent->screenRegion.right - 8 - 4);
            EXPECT_EQ(Picture(c, 0, 0), arrow);
        }
    EXPECT_TRUE(found);
}

TEST_F(MenusCascadeTest, ChoosingTheEntryOpensItsCascadeBesideIt) {
    Dispatch(Char('r'));
    UI_POPUP_MENU& cascade = recent->Menu();
    ASSERT_TRUE(manager->IsUp(&cascade));
    EXPECT_TRUE(manager->IsUp(main));
    EXPECT_EQ(manager->Front(), &cascade);
    EXPECT_EQ(cascade.relative.left, recent->screenRegion.right - 8);
    EXPECT_EQ(cascade.relative.top, recent->screenRegion.top - 1);
    EXPECT_TRUE(ChosenLog().empty());
    // Choosing it again while it is open changes nothing.
    recent->Event(UI_EVENT(L_SELECT, 0));
    EXPECT_EQ(manager->WindowCount(), 2);

    // An entry of the cascade closes both menus before it runs.
    Dispatch(Char('t'));
    ASSERT_EQ(ChosenLog().size(), 1u);
    EXPECT_EQ(ChosenLog()[0].entry, Entry(&cascade, 1));
    EXPECT_FALSE(ChosenLog()[0].menuUp);
    EXPECT_EQ(manager->WindowCount(), 0);
}

TEST_F(MenusCascadeTest, RightOpensTheCascadeAndLeftClosesOnlyIt) {
    main->AddObject(recent);  // current
    Dispatch(Key(kRight));
    ASSERT_TRUE(manager->IsUp(&recent->Menu()));
    Dispatch(Key(kLeft));
    EXPECT_FALSE(manager->IsUp(&recent->Menu()));
    EXPECT_TRUE(manager->IsUp(main));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(MenusCascadeTest, DeletingAnEntryTakesItsOpenCascadeDown) {
    Dispatch(Char('r'));
    ASSERT_EQ(manager->WindowCount(), 2);
    main->SubtractObject(recent);
    delete recent;
    EXPECT_EQ(manager->WindowCount(), 1);
    EXPECT_EQ(manager->Front(), main);
}

// ---- MenuItem ----------------------------------------------------------------------------------

TEST_F(MenusEntryTest, AMenuItemPostsItsIdentifierBeforeItsActionRuns) {
    std::vector<int> queuedWhenRun;
    const auto record = [&] {
        for (const UI_EVENT& e : Queued())
            queuedWhenRun.push_back(e.type == msgCommand ? e.rawCode : -e.type);
        return 1;
    };
    UI_POPUP_MENU* menu = Menu({});
    auto* identified = new (ToolkitHeap()) MenuItem("&Print", Lambda(record), 42, 0);
    auto* anonymous = new (ToolkitHeap()) MenuItem("&Save", Lambda(record));
    menu->AddObject(identified);
    menu->AddObject(anonymous);
    EXPECT_EQ(identified->NumberID(), idPopUpItem);
    EXPECT_TRUE(identified->mnFlags & MNF_CHECK_MARK);
    EXPECT_EQ(identified->UserData(), 42);
    EXPECT_EQ(anonymous->UserData(), -1);

    Open(menu, 0, 0);
    Dispatch(Char('p'));
    EXPECT_EQ(queuedWhenRun, (std::vector<int>{42}));
    queuedWhenRun.clear();
    Open(menu, 0, 0);
    Dispatch(Char('s'));
    EXPECT_TRUE(queuedWhenRun.empty());
}

TEST_F(MenusEntryTest, AToggleEntryFlipsBeforeItsActionRunsAndAPlainOneDoesNot) {
    bool seen = false;
    UI_POPUP_MENU* menu = Menu({});
    MenuItem* toggle = nullptr;
    toggle = new (ToolkitHeap()) MenuItem("&Grid", Lambda([&] {
                                              seen = toggle->IsSelected();
                                              return 1;
                                          }),
                                          -1, 1);
    auto* plain = new (ToolkitHeap()) MenuItem("&Zoom", Lambda([] { return 1; }));
    menu->AddObject(toggle);
    menu->AddObject(plain);
    for (bool expected : {true, false, true}) {
        Open(menu, 0, 0);
        Dispatch(Char('g'));
        EXPECT_EQ(toggle->IsSelected(), expected);
        EXPECT_EQ(seen, expected);
    }
    Open(menu, 0, 0);
    Dispatch(Char('z'));
    EXPECT_FALSE(plain->IsSelected());
    EXPECT_TRUE(toggle->IsSelected());  // the other entry's state stays
}

TEST_F(MenusEntryTest, TheEnableConditionIsLookedAtOnCreationAndOnEveryStateChange) {
    bool enabled = false;
    int asked = 0;
    UI_POPUP_MENU* menu = Menu({"&First"});
    auto* entry = new (ToolkitHeap()) MenuItem("&Engage", Lambda([] { return 1; }), Lambda([&] {
                                                   ++asked;
                                                   return enabled ? 1 : 0;
                                               }),
                                               -1, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(entry->woFlags & OF_DISABLED);
    menu->AddObject(entry);
    enabled = true;
    Open(menu, 0, 0);
    EXPECT_FALSE(entry->woFlags & OF_DISABLED);
    EXPECT_GT(asked, 1);
    enabled = false;
    menu->Event(UI_EVENT(msgUpdate, 0));
    EXPECT_TRUE(entry->woFlags & OF_DISABLED);
    // A disabled entry is not chosen by its hot key.
    Dispatch(Char('e'));
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(MenusEntryTest, TheRefreshEventReachesAnOpenCascade) {
    int asked = 0;
    auto* owner = new (ToolkitHeap()) MenuItem("&More", -1, 0);
    owner->Menu().AddObject(new (ToolkitHeap())
                                MenuItem("&Inner", Lambda([] { return 1; }), Lambda([&] {
                                             ++asked;
                                             return 1;
                                         }),
                                         -1, 0));
    UI_POPUP_MENU* menu = Menu({});
    menu->AddObject(owner);
    owner->Event(UI_EVENT(msgUpdate, 0));
    const int closed = asked;  // the cascade is not on the screen
    Open(menu, 0, 0);
    Dispatch(Char('m'));
    ASSERT_TRUE(manager->IsUp(&owner->Menu()));
    const int opened = asked;
    owner->Event(UI_EVENT(msgUpdate, 0));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(asked, opened + 1);
}

TEST_F(MenusEntryTest, OptionWordsOfMenuItems) {
    MenuItem standard("&A", -1, 0);
    EXPECT_TRUE(standard.btFlags & BTF_NO_TOGGLE);  // class default 2
    EXPECT_EQ(standard.stateWord & 3u, 2u);
    MenuItem toggle("&B", -1, 1);
    EXPECT_FALSE(toggle.btFlags & BTF_NO_TOGGLE);
    EXPECT_EQ(toggle.stateWord & 3u, 1u);
    MenuItem separator("&C", -1, 4);
    EXPECT_TRUE(separator.mnFlags & MNF_SEPARATOR);
    EXPECT_TRUE(separator.woFlags & OF_DISABLED);
    // 16, 32, 64 and 128 are the cascade's window options 2, 1, 4 and 8.
    MenuItem multi("&D", -1, 32);
    EXPECT_TRUE(multi.Menu().wnFlags & WF_MULTI_SELECT);
    MenuItem current("&E", -1, 64);
    EXPECT_TRUE(current.Menu().wnFlags & WF_SELECT_CURRENT);
    MenuItem disabled("&F", -1, OPT_DISABLED);
    EXPECT_TRUE(disabled.woFlags & OF_DISABLED);
}

int planCalls = 0;
int Plan() { return ++planCalls; }

TEST_F(MenusEntryTest, APlainFunctionRunsInAFiberOfItsOwn) {
    coretest::RunOnCore([] {
        MenuItem entry("&Plan", &Plan, -1, 0);
        ASSERT_NE(entry.bindings, nullptr);
        EventBinding* select = entry.bindings->FindKind(BK_SELECT);
        ASSERT_NE(select, nullptr);
        auto* action = dynamic_cast<FnAction*>(select->action);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->Mode() == 2 || action->Mode() == 3);
        EXPECT_EQ(action->ResultCode(), acInt);
        planCalls = 0;
        entry.Event(UI_EVENT(msgSelect, -1, static_cast<void*>(static_cast<UI_OBJECT*>(&entry))));
        EXPECT_EQ(planCalls, 0);  // not yet: in a fiber of its own
        for (int i = 0; i < 20 && planCalls == 0; ++i) Yield();
        EXPECT_EQ(planCalls, 1);
    });
}

}  // namespace
