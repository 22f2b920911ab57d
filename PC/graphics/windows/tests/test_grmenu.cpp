// Graphic menus from tables and at run time: the pairing of items with their groups, where bars,
// lists and sub-menus lie, and what a scripted press, move and release do to the picture.
#include "PC/graphics/windows/grmenu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "System/action.h"
#include "System/panelstate.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "System/tests/testsupport.h"

namespace {

using Rect = std::array<std::int16_t, 4>;

Rect RectOf(const GrWindow* w) {
    Rect r{};
    w->GetRect(r[0], r[1], r[2], r[3]);
    return r;
}

GrMenuItemData Data(const char* label) { return GrMenuItemData{label, nullptr, 243}; }

GrMenuEntry Header(std::int32_t kind, std::int32_t root = 0) {
    return GrMenuEntry{kind, root, nullptr, 0, nullptr};
}
GrMenuEntry ItemEntry(GrMenuItemData& d, std::int32_t subKind = 0) {
    return GrMenuEntry{kGrEntryItem, 0, nullptr, subKind, &d};
}

TEST(PairMenuEntries, GroupsGoToTheItemsThatOwnThemInTableOrder) {
    GrMenuItemData a = Data("A"), b = Data("B"), c = Data("C"), d = Data("D"), e = Data("E");
    GrMenuEntry table[] = {
        Header(kGrEntryBar, 2), ItemEntry(a, kGrEntryList),
        ItemEntry(b),           ItemEntry(c, kGrEntryBar),
        Header(kGrEntryList),   ItemEntry(d),
        Header(kGrEntryBar),    ItemEntry(e, kGrEntryList),
        Header(kGrEntryList),   ItemEntry(d),
        Header(kGrEntryEnd),
    };
    table[2].link = &table[0];  // a stale link is cleared
    PairMenuEntries(table);
    EXPECT_EQ(table[1].link, &table[4]) << "the first owner takes the first group after the root";
    EXPECT_EQ(table[2].link, nullptr);
    EXPECT_EQ(table[3].link, &table[6]);
    EXPECT_EQ(table[7].link, &table[8]) << "an item of a group owns a later group";
    for (int i : {0, 4, 5, 6, 8, 9}) EXPECT_EQ(table[i].link, nullptr) << "entry " << i;
    EXPECT_EQ(MenuGroupSize(&table[0]), 3);
    EXPECT_EQ(MenuGroupSize(&table[6]), 1);
}

TEST(PairMenuEntries, AnItemWithoutAGroupLeftIsABrokenTable) {
    GrMenuItemData a = Data("A");
    GrMenuEntry table[] = {Header(kGrEntryBar, 2), ItemEntry(a, kGrEntryList), Header(kGrEntryEnd)};
    EXPECT_EQ(SysAbortText([&] { PairMenuEntries(table); }),
              "menu entry table: no group left for a sub-menu");
}

// A bar item over a horizontal sub-menu of "Alpha" and "Beta": (5 + 3 + 4 + 3) x 12 = 180 wide.
TEST(GrSubMenuGeometry, AHorizontalSubMenuIsCentredBelowAndKeptOnTheScreen) {
    struct Case {
        std::int16_t x1, x2;
        std::int16_t left, right;
    };
    const Case cases[] = {
        {400, 520, 370, 550},    // centred on 460
        {900, 1020, 843, 1023},  // would end at 1050: 27 to the left
        {950, 1070, 843, 1023},  // would end at 1100: 77 to the left
        {800, 853, 736, 916},    // odd centre
    };
    GrMenuItemData item = Data("Tools"), alpha = Data("Alpha"), beta = Data("Beta");
    GrMenuEntry table[] = {Header(kGrEntryBar, 2), ItemEntry(item, kGrEntryBar),
                           Header(kGrEntryBar),    ItemEntry(alpha),
                           ItemEntry(beta),        Header(kGrEntryEnd)};
    PairMenuEntries(table);
    for (const Case& c : cases) {
        const std::int16_t rect[4] = {c.x1, 746, c.x2, 766};
        grsubmenu entry(rect, table[1]);
        ASSERT_NE(entry.SubMenu(), nullptr);
        EXPECT_EQ(RectOf(entry.SubMenu()), (Rect{c.left, 722, c.right, 746}))
            << "item " << c.x1 << "-" << c.x2;
        EXPECT_EQ(entry.SubMenu()->ItemCount(), 2);
        EXPECT_EQ(RectOf(entry.SubMenu()->Item(0)),
                  (Rect{c.left, 722, static_cast<std::int16_t>(c.left + 84), 746}));
    }
}

TEST(GrSubMenuGeometry, AVerticalListHangsItsItemsBelowTheBarItem) {
    GrMenuItemData item = Data("File"), a = Data("Open"), b = Data("Save as"), c = Data("Print"),
                   d = Data("Quit");
    GrMenuEntry table[] = {Header(kGrEntryBar, 2), ItemEntry(item, kGrEntryList),
                           Header(kGrEntryList),   ItemEntry(a),
                           ItemEntry(b),           ItemEntry(c),
                           ItemEntry(d),           Header(kGrEntryEnd)};
    PairMenuEntries(table);
    const std::int16_t rect[4] = {100, 746, 172, 766};
    grsubmenu entry(rect, table[1]);
    const GrWindow* list = entry.SubMenu();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ItemCount(), 4);
    // The longest label, "Save as", is 7 cells; one cell more of room.
    EXPECT_EQ(RectOf(list), (Rect{100, 648, 198, 744}));
    for (int k = 0; k < 4; ++k) {
        const auto top = static_cast<std::int16_t>(742 - 24 * k);
        EXPECT_EQ(RectOf(list->Item(k)), (Rect{101, static_cast<std::int16_t>(top - 20), 197, top}))
            << "item " << k;
    }
    EXPECT_EQ(746 - RectOf(list->Item(3))[1], 96)
        << "four items reach 96 pixels below the bar item";
}

TEST(GrSubMenuGeometry, ABadSubMenuKindIsLoggedAndTheItemWorksWithout) {
    GrMenuItemData item = Data("Odd");
    GrMenuEntry entry = ItemEntry(item, 15);
    DebugCapture log;
    const std::int16_t rect[4] = {0, 746, 60, 766};
    grsubmenu odd(rect, entry);
    EXPECT_EQ(odd.SubMenu(), nullptr);
    EXPECT_NE(log.Text().find("Error: Bad grsubmenu type off of menu entry Odd: 15\n"),
              std::string::npos)
        << log.Text();
}

TEST(GrMenuWinLayout, TableItemsLieSideBySideTwoCellsWiderThanTheirLabels) {
    GrMenuItemData a = Data("Offset"), b = Data("Zoom In"), c = Data("Clear");
    GrMenuEntry table[] = {Header(kGrEntryBar, 2), ItemEntry(a), ItemEntry(b), ItemEntry(c),
                           Header(kGrEntryEnd)};
    PairMenuEntries(table);
    const std::int16_t rect[4] = {0, 746, 1022, 766};
    GrMenuWin bar(rect, table);
    ASSERT_EQ(bar.ItemCount(), 3);
    EXPECT_EQ(RectOf(bar.Item(0)), (Rect{0, 746, 96, 766}));
    EXPECT_EQ(RectOf(bar.Item(1)), (Rect{96, 746, 204, 766}));
    EXPECT_EQ(RectOf(bar.Item(2)), (Rect{204, 746, 288, 766}));
    EXPECT_EQ(bar.CurrentItem(), bar.Item(0));
}

TEST(GrMenuWinLayout, TheRunTimeFormsLayOutAsTheTablesAndHoldTenItems) {
    GrMenuWin bar;
    EXPECT_EQ(RectOf(&bar), (Rect{0, 746, 1022, 766}));
    auto file = std::make_unique<grsubmenu>("File", nullptr);
    grsubmenu* fileItem = file.get();
    EXPECT_TRUE(fileItem->AddSubItem(std::make_unique<grsubmenu>("Open", nullptr)));
    EXPECT_TRUE(fileItem->AddSubItem(std::make_unique<grsubmenu>("Save as", nullptr)));
    EXPECT_TRUE(bar.AddItem(std::make_unique<grsubmenu>("Edit", nullptr)));
    EXPECT_TRUE(bar.AddItem(std::move(file)));
    bar.Layout();
    EXPECT_EQ(RectOf(bar.Item(0)), (Rect{0, 746, 72, 766}));
    EXPECT_EQ(RectOf(fileItem), (Rect{72, 746, 144, 766}));
    const GrWindow* list = fileItem->SubMenu();
    ASSERT_NE(list, nullptr);
    // (7 + 1) x 12 = 96 for "Save as"; c = 72 + 96 + 13.
    EXPECT_EQ(RectOf(list), (Rect{72, 697, 182, 744}));
    EXPECT_EQ(RectOf(list->Item(0)), (Rect{73, 722, 181, 742}));
    EXPECT_EQ(RectOf(list->Item(1)), (Rect{73, 698, 181, 718}));

    for (int i = 2; i < kGrMenuMaxItems; ++i)
        EXPECT_TRUE(bar.AddItem(std::make_unique<grsubmenu>("X", nullptr)));
    DebugCapture log;
    EXPECT_FALSE(bar.AddItem(std::make_unique<grsubmenu>("Eleventh", nullptr)));
    EXPECT_EQ(bar.ItemCount(), kGrMenuMaxItems);
    EXPECT_NE(log.Text().find("Eleventh"), std::string::npos);
    for (int i = 2; i < kGrMenuMaxItems; ++i)
        EXPECT_TRUE(fileItem->AddSubItem(std::make_unique<grsubmenu>("Y", nullptr)));
    EXPECT_FALSE(fileItem->AddSubItem(std::make_unique<grsubmenu>("Z", nullptr)));
}

// ---- Events on a memory display ----------------------------------------------------------------

class CountingAction : public Action {
public:
    explicit CountingAction(int& count) : count_(count) {}
    void Do(const std::byte*, ActionValue&) override { ++count_; }

private:
    int& count_;
};

int tableCommandCalls = 0;
int TableCommand() { return ++tableCommandCalls; }

class MenuEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "grmenu.pan");
        device.Open();
        grDevice = &device;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, (x * 3 + y * 5) % 240);
        openMenuDepth = 0;
        file.action = &TableCommand;
        PairMenuEntries(table);
        bar = std::make_unique<GrMenuWin>(kBar, table);
        bar->Draw();
        withBar = Picture();
    }
    void TearDown() override {
        bar.reset();
        grDevice = nullptr;
    }
    std::vector<std::uint8_t> Picture() const {
        std::vector<std::uint8_t> p;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) p.push_back(display.Pixel(x, y));
        return p;
    }
    int Event(std::int16_t x, std::int16_t y, std::uint16_t buttons) {
        bar->SetEventState(x, y, buttons, 0, 0);
        return bar->HandleEvent();
    }
    grsubmenu* Item(int i) const { return static_cast<grsubmenu*>(bar->Item(i)); }

    static constexpr std::int16_t kBar[4] = {0, 746, 1022, 766};
    GrMenuItemData view = Data("View"), edit = Data("Edit"), file = Data("File"),
                   open = Data("Open"), save = Data("Save");
    // "View" (0-72), "Edit" (72-144), "File" (144-216) with a list of "Open" and "Save".
    GrMenuEntry table[7] = {
        Header(kGrEntryBar, 2), ItemEntry(view), ItemEntry(edit),    ItemEntry(file, kGrEntryList),
        Header(kGrEntryList),   ItemEntry(open), Header(kGrEntryEnd)};
    MemoryDisplay display;
    GrScreenDevice device{display};
    std::unique_ptr<GrMenuWin> bar;
    std::vector<std::uint8_t> withBar;
};

TEST_F(MenuEventTest, AHeldButtonHighlightsTheItemUnderThePointerAndAReleaseRunsIt) {
    EXPECT_EQ(display.Pixel(30, 750), kGrMenuBack) << "the bar is white";
    int views = 0;
    Item(0)->SetAction(new CountingAction(views));
    EXPECT_EQ(Event(30, 755, kGrLeftDown | kGrLeftChanged), GrKeep);
    EXPECT_TRUE(Item(0)->Highlighted());
    EXPECT_EQ(display.Pixel(30, 750), kGrMenuInk) << "the white cell turns black";
    EXPECT_EQ(Event(100, 755, kGrLeftDown), GrKeep);
    EXPECT_FALSE(Item(0)->Highlighted());
    EXPECT_TRUE(Item(1)->Highlighted());
    EXPECT_EQ(bar->CurrentItem(), Item(1));
    EXPECT_EQ(Event(30, 755, kGrLeftDown), GrKeep);
    EXPECT_EQ(views, 0) << "nothing runs while the button is held";
    EXPECT_EQ(Event(30, 755, kGrLeftChanged), GrFinished);
    EXPECT_EQ(views, 1);
    EXPECT_FALSE(Item(0)->Highlighted());
    EXPECT_TRUE(Picture() == withBar) << "no highlight is left behind";
    EXPECT_EQ(Event(30, 600, 0), GrNotMine) << "outside the bar";
}

TEST_F(MenuEventTest, AClickOpensTheSubMenuAndAPressOutsideClosesItAndRestoresThePicture) {
    tableCommandCalls = 0;
    coretest::RunOnCore([&] {
        EXPECT_EQ(Event(180, 755, kGrLeftDown | kGrLeftChanged), GrKeep);
        EXPECT_EQ(Event(180, 755, kGrLeftChanged), GrKeep);
        EXPECT_EQ(tableCommandCalls, 0) << "the command runs in a fiber of its own";
        for (int i = 0; i < 20 && tableCommandCalls == 0; ++i) Yield();
        EXPECT_EQ(tableCommandCalls, 1);
    });
    ASSERT_EQ(Item(2)->OpenMenu(), Item(2)->SubMenu());
    EXPECT_EQ(openMenuDepth, 1);
    EXPECT_EQ(display.Pixel(150, 735), kGrMenuBack) << "the list is drawn below the item";
    EXPECT_EQ(Event(150, 735, 0), GrNotMine) << "over the list, outside its owner";
    EXPECT_EQ(Event(600, 400, kGrLeftDown | kGrLeftChanged), GrFinished);
    EXPECT_EQ(Item(2)->OpenMenu(), nullptr);
    EXPECT_EQ(openMenuDepth, 0);
    EXPECT_TRUE(Picture() == withBar) << "the pixels under the list come back";
}

TEST_F(MenuEventTest, ASelectionInsideTheOpenListClosesIt) {
    // A bar whose "File" has no command of its own.
    file.action = nullptr;
    bar = std::make_unique<GrMenuWin>(kBar, table);
    bar->Draw();
    withBar = Picture();
    int opens = 0;
    Item(2)->SubMenu()->Item(0)->SetAction(new CountingAction(opens));
    Event(180, 755, kGrLeftDown | kGrLeftChanged);
    EXPECT_EQ(Event(180, 755, kGrLeftChanged), GrKeep);
    const GrWindow* list = Item(2)->SubMenu();
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    list->Item(0)->GetRect(x1, y1, x2, y2);
    const auto x = static_cast<std::int16_t>((x1 + x2) / 2),
               y = static_cast<std::int16_t>((y1 + y2) / 2);
    Event(x, y, kGrLeftDown | kGrLeftChanged);
    EXPECT_EQ(Event(x, y, kGrLeftChanged), GrFinished);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(Item(2)->OpenMenu(), nullptr);
    EXPECT_EQ(openMenuDepth, 0);
    EXPECT_TRUE(Picture() == withBar);
}

TEST(GrSubMenuEvents, StatusesOfAnItemWithoutASubMenu) {
    struct Case {
        std::int16_t x;
        std::uint16_t buttons;
        int status;
        bool highlighted;
    };
    // The item lies from 100 to 160; it starts highlighted for the cases that take it away.
    const Case cases[] = {
        {130, kGrLeftDown, GrKeep, true}, {130, kGrRightDown | kGrRightChanged, GrKeep, true},
        {130, 0, GrNotMine, true},        {300, kGrLeftDown, GrNotMine, false},
        {300, 0, GrOutside, true},        {300, kGrLeftChanged, GrOutside, true},
    };
    for (const Case& c : cases) {
        const std::int16_t rect[4] = {100, 100, 160, 120};
        GrMenuItemData d = Data("Item");
        grsubmenu item(rect, ItemEntry(d));
        GrEventState = {130, 110, kGrLeftDown, 0, 0};
        item.HandleEvent();  // highlighted (no device: nothing is drawn)
        GrEventState = {c.x, 110, c.buttons, 0, 0};
        EXPECT_EQ(item.HandleEvent(), c.status) << c.x << " " << std::hex << c.buttons;
        EXPECT_EQ(item.Highlighted(), c.highlighted) << c.x << " " << std::hex << c.buttons;
    }
}

}  // namespace
