#include <gtest/gtest.h>

#include <cstring>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

// Takes the one-word value an action is run with.
class ValueAction : public Action {
public:
    explicit ValueAction(std::vector<std::int64_t>* values_) : values(values_) {}
    void Do(const std::byte* args, ActionValue& /*result*/) override {
        std::int64_t word = 0;
        if (args) std::memcpy(&word, args, sizeof word);
        values->push_back(word);
    }
    std::vector<std::int64_t>* values;
};

class ListsComboBoxTest : public ListsTest {
protected:
    // A combo of 12 cells at (x, y) pixels of the dialog's client area, with `count` items.
    template <class Combo>
    Combo* Place(Combo* combo, int x = 10, int y = 10) {
        combo->relative = Region{x, y, x + combo->relative.Width() - 1, y};
        combo->woStatus |= OS_CONVERTED;
        dialog->AddObject(combo);
        dialog->AddObject(combo);  // current in the dialog
        return combo;
    }
    UI_COMBO_BOX* MakeCombo(int count, std::uint32_t flags = 0, Action* attachment = nullptr) {
        auto* combo = new UI_COMBO_BOX(12, -5, attachment, flags, OPT_NO_LAYOUT);
        for (int i = 0; i < count; ++i) combo->List().AddObject(Item(i));
        return Place(combo);
    }
    void Open(UI_COMBO_BOX* combo) { combo->Event(UI_EVENT(msgOpen, 0)); }
    // Dispatches what is queued, as the gui's main loop would, until the queue is empty.
    void RunQueue() {
        for (int guard = 0; guard < 20; ++guard) {
            UI_EVENT e;
            if (events.Get(e, Q_NO_WAIT | Q_NO_POLL) != 0) return;
            Dispatch(e);
        }
    }
    void ClickOn(const UI_OBJECT* o) { Click(Middle(o).x, Middle(o).y); }
};

}  // namespace

TEST(ListsComboPictures, TheDropArrowIsTheSevenByNinePattern) {
    const char* rows[9] = {"0011100", "0011100", "0011100", "1111111", "0111110",
                           "0011100", "0001000", "0000000", "1111111"};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(static_cast<std::uint8_t>(dropArrowBitmap[y * 7 + x]),
                      rows[y][x] == '1' ? 0x00 : 0xFF)
                << "row " << y << " column " << x;
}

// ---- Construction --------------------------------------------------------------------------------------

TEST_F(ListsComboBoxTest, AComboIsAPictureComboWithALineAButtonAndADropDownList) {
    UI_COMBO_BOX* combo = MakeCombo(3);
    EXPECT_EQ(combo->comboFlags, CBF_PICTURE | CBF_ARROWS_OPEN);
    EXPECT_EQ(combo->typeIDs[0], ID_COMBO_BOX);
    EXPECT_TRUE(combo->IsA(ID_LIST));
    EXPECT_FALSE(combo->woFlags & OF_BORDER);
    EXPECT_TRUE(combo->wnFlags & WF_LIST);
    ASSERT_NE(combo->DropButton(), nullptr);
    ASSERT_NE(combo->Line(), nullptr);
    EXPECT_EQ(combo->UI_NODELIST::First(), combo->DropButton());
    EXPECT_TRUE(combo->Line()->woFlags & OF_READ_ONLY);
    EXPECT_EQ(combo->DropButton()->bitmapArray, dropArrowBitmap);
    EXPECT_EQ(combo->DropButton()->bitmapWidth, 7);
    EXPECT_EQ(combo->DropButton()->bitmapHeight, 9);
    EXPECT_TRUE(combo->DropButton()->woAdvancedFlags & AF_NEVER_CURRENT);
    EXPECT_EQ(combo->Current(), combo->Line());

    UI_COMBO_LIST& list = combo->List();
    EXPECT_EQ(list.typeIDs[0], ID_COMBO_BOX);
    EXPECT_EQ(list.typeIDs[1], ID_LIST);
    EXPECT_EQ(list.woAdvancedFlags & (AF_TOP_LEVEL | AF_KEEP), AF_TOP_LEVEL | AF_KEEP);
    EXPECT_EQ(list.listFlags & (LF_ENTER_SELECTS | LF_ROWS), LF_ENTER_SELECTS | LF_ROWS);
    EXPECT_FALSE(list.wnFlags & WF_SELECT_CURRENT);
    EXPECT_EQ(list.rows, 3);

    // The button at the right end, 3/4 of a cell wide; the line up to it.
    const Region r = combo->screenRegion;
    EXPECT_EQ(combo->DropButton()->screenRegion, (Region{r.right - 12, r.top, r.right, r.bottom}));
    EXPECT_EQ(combo->Line()->screenRegion, (Region{r.left, r.top, r.right - 12, r.bottom}));
    EXPECT_EQ(r.Height(), 13);
}

TEST_F(ListsComboBoxTest, ATextComboKeepsAnEditableLineOneCellShortOfTheButton) {
    UI_COMBO_BOX* combo = MakeCombo(2, CBF_TEXT);
    EXPECT_EQ(combo->comboFlags, CBF_TEXT | CBF_ARROWS_OPEN);
    EXPECT_FALSE(combo->wnFlags & WF_LIST);
    EXPECT_FALSE(combo->Line()->woFlags & OF_READ_ONLY);
    EXPECT_EQ(combo->Line()->screenRegion.right, combo->DropButton()->screenRegion.left - 8);
    combo->SetComboFlags(CBF_ARROWS_STEP);
    EXPECT_EQ(combo->comboFlags, CBF_TEXT | CBF_ARROWS_STEP);
}

// ---- Opening and choosing ------------------------------------------------------------------------------

TEST_F(ListsComboBoxTest, TheArrowButtonQueuesOpenAndTheListDropsBelowTheLine) {
    UI_COMBO_BOX* combo = MakeCombo(3);
    Queued();
    ClickOn(combo->DropButton());
    EXPECT_EQ(QueuedTypes(), (std::vector<int>{msgOpen}));
    Dispatch(UI_EVENT(msgOpen, 0));
    UI_COMBO_LIST& list = combo->List();
    ASSERT_EQ(manager->Front(), &list);
    EXPECT_EQ(list.screenRegion.left, combo->screenRegion.left);
    EXPECT_EQ(list.screenRegion.top, combo->screenRegion.bottom);
    EXPECT_EQ(list.screenRegion.Width(), combo->screenRegion.Width());
    EXPECT_EQ(list.screenRegion.Height(), 3 * 12 + 2);
    // The items fill the list's width.
    EXPECT_EQ(At(&list, 0)->screenRegion.left, list.screenRegion.left + 1);
    EXPECT_EQ(At(&list, 0)->screenRegion.right, list.screenRegion.right - 1);
}

TEST_F(ListsComboBoxTest, SpaceAndAltDownOpenTheListToo) {
    UI_COMBO_BOX* combo = MakeCombo(3);
    Dispatch(tkt::Key(kSpace));
    EXPECT_EQ(manager->Front(), &combo->List());
    Dispatch(UI_EVENT(S_CLOSE_TEMPORARY, 0));
    EXPECT_EQ(manager->Front(), dialog);
    Dispatch(tkt::Key(kAltDown, kShiftAlt));
    EXPECT_EQ(manager->Front(), &combo->List());
}

TEST_F(ListsComboBoxTest, ChoosingAnItemClosesTheListShowsItAndRunsTheAttachmentOnce) {
    int runs = 0;
    auto* action = new CountingAction(&runs);
    UI_COMBO_BOX* combo = MakeCombo(4, 0, action);
    combo->SetUserData(77);
    Open(combo);
    UI_COMBO_LIST& list = combo->List();
    ASSERT_EQ(manager->Front(), &list);
    ClickOn(At(&list, 2));
    EXPECT_FALSE(manager->IsUp(&list));
    EXPECT_EQ(list.Current(), At(&list, 2));
    EXPECT_EQ(combo->Line()->shownItem, At(&list, 2));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(action->lastData, At(&list, 2));
    RunQueue();
    EXPECT_EQ(runs, 1);
}

TEST_F(ListsComboBoxTest, TheClosedListReportsTheChoiceOnce) {
    int runs = 0;
    auto* action = new CountingAction(&runs);
    UI_COMBO_BOX* combo = MakeCombo(3, 0, action);
    combo->Event(UI_EVENT(kComboListClosed, 0));
    EXPECT_EQ(runs, 1);
    // Without a current item nothing is reported.
    combo->List().SetCurrent(nullptr);
    combo->Event(UI_EVENT(kComboListClosed, 0));
    EXPECT_EQ(runs, 1);
}

TEST_F(ListsComboBoxTest, EscapeInTheOpenListClosesItAndTheDialogThenGetsTheKey) {
    UI_COMBO_BOX* combo = MakeCombo(3);
    Open(combo);
    Queued();
    dialog->received.clear();
    combo->List().Event(tkt::Key(kEscape));
    EXPECT_FALSE(manager->IsUp(&combo->List()));
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].rawCode, kEscape);
    Dispatch(queued[0]);
    EXPECT_EQ(dialog->Count(E_KEY), 1);
}

TEST_F(ListsComboBoxTest, TabInTheOpenListMovesOnInTheDialog) {
    UI_COMBO_BOX* combo = MakeCombo(3);
    Open(combo);
    EXPECT_EQ(combo->List().Event(tkt::Key(kTab)), L_NEXT);
    EXPECT_FALSE(manager->IsUp(&combo->List()));
    EXPECT_EQ(QueuedTypes(), (std::vector<int>{E_KEY}));
}

TEST_F(ListsComboBoxTest, ArrowsStepTheChoiceInPlaceWithFlagEight) {
    int runs = 0;
    UI_COMBO_BOX* combo = MakeCombo(4, CBF_ARROWS_STEP, new CountingAction(&runs));
    UI_COMBO_LIST& list = combo->List();
    ASSERT_EQ(list.Current(), At(&list, 0));
    Dispatch(tkt::Key(kDown));
    EXPECT_FALSE(manager->IsUp(&list));
    EXPECT_EQ(list.Current(), At(&list, 1));
    EXPECT_TRUE(At(&list, 1)->woStatus & OS_CURRENT);
    EXPECT_FALSE(At(&list, 0)->woStatus & OS_CURRENT);
    EXPECT_TRUE(At(&list, 1)->IsSelected());
    EXPECT_EQ(combo->Line()->shownItem, At(&list, 1));
    // Without flag 8 the arrows open the list; with flag 4 the page keys do nothing.
    UI_COMBO_BOX* opening = MakeCombo(4);
    Dispatch(tkt::Key(kPgDn));
    EXPECT_FALSE(manager->IsUp(&opening->List()));
    Dispatch(tkt::Key(kDown));
    EXPECT_TRUE(manager->IsUp(&opening->List()));
}

// ---- Text requests -------------------------------------------------------------------------------------

TEST_F(ListsComboBoxTest, APictureComboAnswersTheCurrentItemsText) {
    UI_COMBO_BOX* combo = MakeCombo(3);
    combo->List().MarkCurrent(At(&combo->List(), 1));
    const char* text = nullptr;
    combo->Information(I_GET_TEXT, &text, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, static_cast<UI_BUTTON*>(At(&combo->List(), 1))->Text());
    char copy[64] = "x";
    combo->Information(I_COPY_TEXT, copy, 0);
    EXPECT_STREQ(copy, text);
}

TEST_F(ListsComboBoxTest, ATextComboAnswersTheTypedText) {
    UI_COMBO_BOX* combo = MakeCombo(2, CBF_TEXT);
    Dispatch(tkt::Char('a'));
    Dispatch(tkt::Char('b'));
    // A blank typed into a text line is text, not an opening.
    Dispatch(tkt::Key(kSpace));
    Dispatch(tkt::Char('c'));
    EXPECT_FALSE(manager->IsUp(&combo->List()));
    char* text = nullptr;
    combo->Information(I_GET_TEXT, &text, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ab c");
    char copy[64] = {};
    combo->Information(I_COPY_TEXT, copy, 0);
    EXPECT_STREQ(copy, "ab c");
    combo->Information(I_SET_TEXT, const_cast<char*>("new value"), 0);
    EXPECT_STREQ(combo->Line()->Text(), "new value");
    combo->Information(I_SET_TEXT, nullptr, 0);
    EXPECT_STREQ(combo->Line()->Text(), "");
}

TEST_F(ListsComboBoxTest, TextSetBeforeTheComboIsShownReachesTheLineWhenItIsPlaced) {
    auto* combo = new UI_COMBO_BOX(12, -5, CBF_TEXT, OPT_NO_LAYOUT);
    combo->Information(I_SET_TEXT, const_cast<char*>("early"), 0);
    ASSERT_NE(combo->textBuffer, nullptr);
    Place(combo);
    EXPECT_EQ(combo->textBuffer, nullptr);
    EXPECT_STREQ(combo->Line()->Text(), "early");
}

TEST_F(ListsComboBoxTest, WithNoCurrentItemTheLineShowsTheEmptyText) {
    UI_COMBO_BOX* combo = MakeCombo(2, CBF_TEXT);
    combo->Line()->SetText("stale");
    combo->List().SetCurrent(nullptr);
    combo->ShowChoice();
    EXPECT_STREQ(combo->Line()->Text(), "");
    // A text combo shows an item's text in the line.
    combo->List().MarkCurrent(At(&combo->List(), 1));
    combo->ShowChoice();
    EXPECT_STREQ(combo->Line()->Text(), static_cast<UI_BUTTON*>(At(&combo->List(), 1))->Text());
}

TEST_F(ListsComboBoxTest, ShowingTheChoiceWaitsWhileTheListIsBusy) {
    UI_COMBO_BOX* combo = MakeCombo(3);
    combo->Line()->shownItem = nullptr;
    combo->List().woStatus |= OS_BUSY;
    combo->ShowChoice();
    EXPECT_EQ(combo->Line()->shownItem, nullptr);
    combo->List().woStatus &= ~OS_BUSY;
    combo->ShowChoice();
    EXPECT_EQ(combo->Line()->shownItem, combo->List().Current());
}

TEST_F(ListsComboBoxTest, DestroyTakesTheListsItemsAndKeepsTheParts) {
    UI_COMBO_BOX* combo = MakeCombo(3);
    combo->Information(I_DESTROY, nullptr, 0);
    EXPECT_EQ(combo->List().Count(), 0);
    EXPECT_EQ(combo->Count(), 2);
    EXPECT_EQ(combo->Line()->shownItem, nullptr);
}

TEST_F(ListsComboBoxTest, AComboDeletedWhileItsListIsUpTakesTheListDown) {
    int runs = 0;
    UI_COMBO_BOX* combo = MakeCombo(3, 0, new CountingAction(&runs));
    Open(combo);
    UI_COMBO_LIST* list = &combo->List();
    dialog->Subtract(combo);
    delete combo;
    EXPECT_FALSE(manager->IsUp(list));
    EXPECT_EQ(runs, 0);
}

// ---- The drive selector --------------------------------------------------------------------------------

namespace {

bool FakeDriveExists(char letter) {
    return letter == '!' || letter == 'a' || letter == 'c' || letter == 'z';
}
int FakeDriveKind(char letter) {
    return letter == 'a' ? kDriveRemovable : letter == 'z' ? kDriveNetwork : kDriveFixed;
}

class ListsDriveComboTest : public ListsComboBoxTest {
protected:
    void SetUp() override {
        ListsComboBoxTest::SetUp();
        saved = DriveComboBox::probe;
        DriveComboBox::probe = DriveComboBox::DriveProbe{&FakeDriveExists, &FakeDriveKind};
    }
    void TearDown() override {
        DriveComboBox::probe = saved;
        ListsComboBoxTest::TearDown();
    }
    static std::string Letters(UI_WINDOW* list) {
        std::string out;
        for (UI_NODE* n = list->UI_NODELIST::First(); n; n = n->Next())
            out += static_cast<DriveItem*>(static_cast<UI_OBJECT*>(n))->letter;
        return out;
    }
    DriveComboBox::DriveProbe saved{};
};

}  // namespace

TEST_F(ListsDriveComboTest, DrivesAreListedInLetterOrderWithTheirKinds) {
    auto* drives = new DriveComboBox(0);
    EXPECT_EQ(Letters(&drives->List()), "acz");
    const int kinds[] = {kDriveRemovable, kDriveFixed, kDriveNetwork};
    for (int i = 0; i < 3; ++i) {
        auto* item = static_cast<DriveItem*>(At(&drives->List(), i));
        EXPECT_EQ(item->kind, kinds[i]) << i;
        EXPECT_EQ(item->UserData(), item->letter);
        EXPECT_EQ(item->HotKey(), item->letter);
        EXPECT_EQ(item->Text()[0], item->letter);
    }
    EXPECT_EQ(drives->comboFlags, CBF_PICTURE | CBF_ARROWS_OPEN);
    EXPECT_EQ(drives->List().rows, -5);
    delete drives;

    auto* withAlias = new DriveComboBox(DCB_CAPTURE_ALIAS);
    EXPECT_EQ(Letters(&withAlias->List()), "!acz");
    EXPECT_EQ(static_cast<DriveItem*>(At(&withAlias->List(), 0))->kind, kDriveCaptureAlias);
    delete withAlias;
}

TEST_F(ListsDriveComboTest, TheChosenDriveGoesToTheUserAction) {
    std::vector<std::int64_t> values;
    auto* drives = Place(new DriveComboBox(new ValueAction(&values), 0));
    drives->SelectDrive('c');
    EXPECT_EQ(drives->List().Current(), At(&drives->List(), 1));
    EXPECT_EQ(drives->Line()->shownItem, At(&drives->List(), 1));
    drives->Event(UI_EVENT(kComboListClosed, 0));
    EXPECT_EQ(values, (std::vector<std::int64_t>{'c'}));
    // An unknown drive changes nothing.
    drives->SelectDrive('q');
    EXPECT_EQ(drives->List().Current(), At(&drives->List(), 1));
}

TEST_F(ListsDriveComboTest, TheDefaultProbeUsesTheFileNameLayersDrives) {
    DriveComboBox::probe = saved;
    SetDriveRoot('q', ::testing::TempDir());
    auto* drives = new DriveComboBox(DCB_CAPTURE_ALIAS);
    const std::string letters = Letters(&drives->List());
    EXPECT_EQ(letters.front(), '!');
    EXPECT_NE(letters.find('q'), std::string::npos);
    delete drives;
    SetDriveRoot('q', "");
}
