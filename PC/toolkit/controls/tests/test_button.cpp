#include <gtest/gtest.h>

#include <cstring>

#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/heap.h"
#include "System/processman.h"
#include "System/tests/coretest.h"

using namespace tkt;

namespace {

std::vector<int> SelectCodes() {
    std::vector<int> out;
    for (int c : Calls::Codes())
        if (c == L_SELECT || c == L_DOUBLE_CLICK) out.push_back(c);
    return out;
}

class ControlsButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dialog = Show(new TestWindow(Region{100, 100, 399, 299}));
    }
    // A button of 10 cells at cell (x, y) of the dialog, already on the screen.
    UI_BUTTON* AddButton(int x, int y, const char* text, std::uint16_t flags = 0,
                         std::int32_t value = 0, UI_USER_FUNCTION function = &Calls::Record) {
        auto* b = new UI_BUTTON(x, y, 10, text, flags, 0, function, value);
        dialog->AddObject(b);
        return b;
    }
    // The middle of an object on the screen.
    static UI_POSITION Middle(const UI_OBJECT* o) {
        return UI_POSITION{(o->screenRegion.left + o->screenRegion.right) / 2,
                           (o->screenRegion.top + o->screenRegion.bottom) / 2};
    }
    void ClickOn(const UI_OBJECT* o) { Click(Middle(o).x, Middle(o).y); }

    TestWindow* dialog = nullptr;
};

}  // namespace

// ---- String helpers -----------------------------------------------------------------------------

TEST(ControlsStrings, HelpersAreSafeOnNullAndCompareWithoutCase) {
    EXPECT_EQ(StrDup0(nullptr), nullptr);
    char* copy = StrDup0("Quill");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Quill");
    HeapFree(copy);

    EXPECT_EQ(StrLen0(nullptr), 0);
    EXPECT_EQ(StrLen0("abc"), 3);
    EXPECT_EQ(StrICmp("Scan Rate", "SCAN rate"), 0);
    EXPECT_LT(StrICmp("abc", "ABD"), 0);
    EXPECT_GT(StrICmp("abd", nullptr), 0);
    EXPECT_EQ(StrICmp(nullptr, ""), 0);
    EXPECT_EQ(StrNICmp("abcX", "ABCy", 3), 0);
    EXPECT_NE(StrNICmp("abcX", "ABCy", 4), 0);

    char text[] = "Mixed 12 Case";
    EXPECT_STREQ(StrUpr(text), "MIXED 12 CASE");
    EXPECT_STREQ(StrLwr(text), "mixed 12 case");
    EXPECT_EQ(StrUpr(nullptr), nullptr);
}

// ---- Construction and requests ------------------------------------------------------------------

TEST_F(ControlsButtonTest, HotKeyComesFromTheFirstSingleAmpersand) {
    const struct {
        const char* text;
        int hotKey;
    } cases[] = {
        {"&&Both &and", 'a'},   {"&&Both && more", 0}, {"&Open", 'o'},
        {"Save && E&xit", 'x'}, {"Ends &", 0},         {nullptr, 0},
    };
    for (const auto& c : cases) {
        UI_BUTTON button(0, 0, 10, c.text);
        EXPECT_EQ(button.HotKey(), c.hotKey) << (c.text ? c.text : "(null)");
    }
}

TEST_F(ControlsButtonTest, CheckBoxesAndRadioButtonsToggleAndDrawFlat) {
    UI_BUTTON check(0, 0, 10, "Check", BTF_CHECK_BOX | BTF_AUTO_SIZE | BTF_NO_TOGGLE, OF_CENTRED);
    EXPECT_EQ(check.btFlags, BTF_CHECK_BOX | BTF_NO_SHADOW);
    EXPECT_EQ(check.depth, 0);
    EXPECT_FALSE(check.woFlags & OF_CENTRED);

    UI_BUTTON plain(0, 0, 10, "Plain");
    EXPECT_EQ(plain.depth, 2);
    UI_BUTTON flat(0, 0, 10, "Flat", BTF_NO_SHADOW);
    EXPECT_EQ(flat.depth, 0);
    // A flag change sets the relief from the flat flag again.
    flat.btFlags &= static_cast<std::uint16_t>(~BTF_NO_SHADOW);
    flat.Information(I_CHANGED_FLAGS, nullptr, 0);
    EXPECT_EQ(flat.depth, 2);
    plain.btFlags |= BTF_NO_SHADOW;
    plain.Information(I_CHANGED_FLAGS, nullptr, 0);
    EXPECT_EQ(plain.depth, 0);

    // A post-value button without a function posts its value; one with a function keeps it.
    UI_BUTTON post(0, 0, 10, "Post", BTF_SEND_MESSAGE);
    EXPECT_EQ(post.userFunction, &UI_BUTTON::PostValueEvent);
    UI_BUTTON own(0, 0, 10, "Own", BTF_SEND_MESSAGE, 0, &Calls::Record);
    EXPECT_EQ(own.userFunction, &Calls::Record);
}

TEST_F(ControlsButtonTest, AnAutoSizedButtonTakesItsHeightFromBitmapAndText) {
    std::int8_t pixels[4 * 20] = {};
    auto* picture = new UI_BUTTON(1, 5, 10, "Under", BTF_AUTO_SIZE, OF_CENTRED);
    picture->SetBitmap(4, 20, pixels);
    auto* small = new UI_BUTTON(12, 5, 10, "Small", BTF_AUTO_SIZE | BTF_NO_SHADOW);
    dialog->AddObject(picture);
    dialog->AddObject(small);
    // Bitmap, 2 + 6 for the relief, and a text line under the picture; never below 10/9 cell.
    EXPECT_EQ(picture->relative.bottom - picture->relative.top, 20 + 8 + 16);
    EXPECT_EQ(small->relative.bottom - small->relative.top, 16 * 10 / 9);
}

TEST_F(ControlsButtonTest, RequestsReachFlagsStatusValueTextAndBitmap) {
    UI_BUTTON b(0, 0, 10, "&Go", BTF_NO_TOGGLE, OF_BORDER, nullptr, 7);
    std::uint16_t word = 0;
    b.Information(I_GET_FLAGS, &word, 0);
    EXPECT_EQ(word, BTF_NO_TOGGLE);
    word = BTF_REPEAT;
    b.Information(I_SET_FLAGS, &word, ID_BUTTON);
    word = BTF_NO_TOGGLE;
    b.Information(I_CLEAR_FLAGS, &word, 0);
    EXPECT_EQ(b.btFlags, BTF_REPEAT);
    // Under the object's own ID the object flags answer, not the button flags.
    b.Information(I_GET_FLAGS, &word, ID_WINDOW_OBJECT);
    EXPECT_EQ(word, OF_BORDER);
    word = BTS_DEPRESSED;
    b.Information(I_SET_STATUS, &word, 0);
    EXPECT_EQ(b.btStatus, BTS_DEPRESSED);

    std::int32_t value = 0;
    b.Information(I_GET_VALUE, &value);
    EXPECT_EQ(value, 7);
    value = S_CLOSE;
    b.Information(I_SET_VALUE, &value);
    EXPECT_EQ(b.value, S_CLOSE);

    const char* text = nullptr;
    EXPECT_STREQ(static_cast<const char*>(b.Information(I_GET_TEXT, &text)), "&Go");
    EXPECT_STREQ(text, "&Go");
    b.Information(I_SET_TEXT, const_cast<char*>("&Stop"));
    EXPECT_STREQ(b.Text(), "&Stop");
    EXPECT_EQ(b.HotKey(), 's');
    char copy[16] = {};
    b.Information(I_COPY_TEXT, copy);
    EXPECT_STREQ(copy, "&Stop");

    std::int32_t size = 2;
    b.Information(I_SET_BITMAP_WIDTH, &size);
    size = 3;
    b.Information(I_SET_BITMAP_HEIGHT, &size);
    std::int8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    auto* stored = static_cast<std::int8_t*>(b.Information(I_SET_BITMAP_ARRAY, pixels));
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, pixels);  // a copy of its own
    EXPECT_EQ(std::memcmp(stored, pixels, 6), 0);
    b.Information(I_SET_BITMAP_ARRAY, nullptr);
    EXPECT_EQ(b.bitmapArray, nullptr);
}

TEST_F(ControlsButtonTest, ABorrowedTextIsNeitherCopiedNorFreed) {
    char label[] = "&Borrowed";
    {
        UI_BUTTON b(0, 0, 10, label, 0, OF_BORROWED_TEXT);
        EXPECT_EQ(b.Text(), label);
    }
    EXPECT_STREQ(label, "&Borrowed");
    UI_BUTTON b(0, 0, 10, label);
    EXPECT_NE(b.Text(), label);
    EXPECT_STREQ(b.Text(), label);
}

// ---- Posting values ------------------------------------------------------------------------------

TEST_F(ControlsButtonTest, AFrameCommandCarriesTheEnclosingWindowNotTheButton) {
    UI_BUTTON* close = AddButton(1, 1, "&Close", BTF_SEND_MESSAGE, S_CLOSE, nullptr);
    UI_BUTTON* other = AddButton(1, 3, "&Other", BTF_SEND_MESSAGE, msgCommand + 500, nullptr);
    Queued();

    ClickOn(close);
    auto queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front().type, S_CLOSE);
    EXPECT_EQ(queued.front().Pointer(), static_cast<UI_OBJECT*>(dialog));

    ClickOn(other);
    queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front().type, msgCommand + 500);
    EXPECT_EQ(queued.front().Pointer(), static_cast<UI_OBJECT*>(other));

    // In a pop-up menu of the dialog the walk passes the menu and reaches the dialog.
    FrameMenu menu;
    menu.parent = dialog;
    auto* entry = new UI_BUTTON(0, 0, 10, "&Close", BTF_SEND_MESSAGE, 0, nullptr, S_CLOSE);
    menu.AddObject(entry);
    entry->Event(UI_EVENT(L_SELECT, 0));
    queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front().type, S_CLOSE);
    EXPECT_EQ(queued.front().Pointer(), static_cast<UI_OBJECT*>(dialog));
    menu.parent = nullptr;
}

TEST_F(ControlsButtonTest, ADoubleClickPostButtonIgnoresASingleClickButNotTheSelectKey) {
    UI_BUTTON* b =
        AddButton(1, 1, "Go", BTF_SEND_MESSAGE | BTF_DOUBLE_CLICK, msgCommand + 7, nullptr);
    dialog->AddObject(b);  // make it current
    Queued();
    ClickOn(b);
    for (const UI_EVENT& e : Queued()) EXPECT_NE(e.type, msgCommand + 7);
    Dispatch(Key(0x3920));  // the space bar selects a button
    const auto queued = Queued();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front().type, msgCommand + 7);
}

// ---- Clicks ------------------------------------------------------------------------------------------

TEST_F(ControlsButtonTest, TwoClicksMakeADoubleClickOnlyWithinTheInterval) {
    const struct {
        std::uint32_t flags;
        int apart;
        std::vector<int> codes;
    } cases[] = {
        {uibDoubleClickable, 40, {L_SELECT, L_DOUBLE_CLICK}},
        {uibDoubleClickable, 50, {L_SELECT, L_SELECT}},
        {uibNone, 40, {L_SELECT, L_SELECT}},
        {uibDoubleClickable | uibDoubleClickSelect, 40, {L_SELECT}},
        {uibDoubleClickable | uibDoubleClickSelect, 60, {}},
    };
    int row = 0;
    for (const auto& c : cases) {
        UI_BUTTON* b = AddButton(1, 1 + 2 * row, "Twice", BTF_NO_TOGGLE);
        b->extendedFlags = c.flags;
        Calls::Log().clear();
        dialog->received.clear();
        clock.Set(1000 * (row + 1));
        ClickOn(b);
        clock.Advance(c.apart);
        ClickOn(b);
        EXPECT_EQ(SelectCodes(), c.codes) << "row " << row;
        const bool doubled = c.codes.size() == 2 && c.codes[1] == L_DOUBLE_CLICK;
        EXPECT_EQ(dialog->Count(msgDoubleClick), doubled ? 1 : 0) << "row " << row;
        ++row;
    }
}

TEST_F(ControlsButtonTest, ASecondClickOnAnotherButtonIsNoDoubleClick) {
    UI_BUTTON* a = AddButton(1, 1, "A");
    UI_BUTTON* b = AddButton(1, 3, "B");
    a->extendedFlags = b->extendedFlags = uibDoubleClickable;
    clock.Set(500);
    ClickOn(a);
    clock.Advance(10);
    ClickOn(b);
    EXPECT_EQ(SelectCodes(), (std::vector<int>{L_SELECT, L_SELECT}));
    EXPECT_EQ(UI_BUTTON::LastSelected(), b);
}

TEST_F(ControlsButtonTest, SelectOnPressOrOnReleaseAndNotWhenReleasedOutside) {
    UI_BUTTON* up = AddButton(1, 1, "Up", BTF_NO_TOGGLE);
    UI_BUTTON* down = AddButton(1, 3, "Down", BTF_NO_TOGGLE | BTF_DOWN_CLICK);
    const UI_POSITION u = Middle(up);
    Dispatch(Pointer(kPress, u.x, u.y));
    EXPECT_TRUE(up->btStatus & BTS_DEPRESSED);
    EXPECT_EQ(Calls::Count(L_SELECT, up), 0);
    Dispatch(Pointer(kRelease, u.x, u.y));
    EXPECT_FALSE(up->btStatus & BTS_DEPRESSED);
    EXPECT_EQ(Calls::Count(L_SELECT, up), 1);

    const UI_POSITION d = Middle(down);
    Dispatch(Pointer(kPress, d.x, d.y));
    EXPECT_EQ(Calls::Count(L_SELECT, down), 1);
    Dispatch(Pointer(kRelease, d.x, d.y));
    EXPECT_EQ(Calls::Count(L_SELECT, down), 1);

    // Pressed, dragged out and released outside: no selection, no longer shown pressed.
    Dispatch(Pointer(kPress, u.x, u.y));
    up->Event(Pointer(kDrag, 5, 5));
    EXPECT_FALSE(up->btStatus & BTS_DEPRESSED);
    up->Event(Pointer(kRelease, 5, 5));
    EXPECT_EQ(Calls::Count(L_SELECT, up), 1);
}

TEST_F(ControlsButtonTest, EnterSelectsOnlyWithEnterSelect) {
    UI_BUTTON* b = AddButton(1, 1, "Go", BTF_NO_TOGGLE);
    EXPECT_EQ(b->Event(Key(kEnter)), S_UNKNOWN);
    EXPECT_EQ(Calls::Count(L_SELECT, b), 0);
    b->extendedFlags = uibEnterSelect;
    EXPECT_EQ(b->Event(Key(kEnter)), L_SELECT);
    EXPECT_EQ(Calls::Count(L_SELECT, b), 1);
}

TEST_F(ControlsButtonTest, ARadioButtonAlreadySelectedIsNotSelectedAgain) {
    UI_BUTTON* r = AddButton(1, 1, "Radio", BTF_RADIO_BUTTON);
    ClickOn(r);
    EXPECT_TRUE(r->IsSelected());
    ClickOn(r);
    EXPECT_EQ(Calls::Count(L_SELECT, r), 1);
    EXPECT_TRUE(r->IsSelected());
}

TEST_F(ControlsButtonTest, ArrowKeysMoveToTheNextSelectableButtonAndWrap) {
    UI_BUTTON* a = AddButton(1, 1, "A");
    UI_BUTTON* b = AddButton(12, 1, "B");
    UI_BUTTON* c = AddButton(23, 1, "C");
    b->woFlags |= OF_DISABLED;
    dialog->AddObject(a);
    Dispatch(Key(kRight));
    EXPECT_EQ(dialog->Current(), c);  // the disabled one is passed over
    Dispatch(Key(kRight));
    EXPECT_EQ(dialog->Current(), a);  // past the last: the first
    Dispatch(Key(kLeft));
    EXPECT_EQ(dialog->Current(), c);

    // A row whose other buttons cannot be selected keeps its current button.
    a->woFlags |= OF_DISABLED;
    Dispatch(Key(kRight));
    EXPECT_EQ(dialog->Current(), c);
}

// ---- Auto-repeat -----------------------------------------------------------------------------------

TEST_F(ControlsButtonTest, AHeldRepeatButtonSelectsEveryRepeatIntervalAndOnceMoreOnRelease) {
    UI_BUTTON* b = AddButton(1, 1, "+", BTF_REPEAT | BTF_NO_TOGGLE);
    const UI_POSITION p = Middle(b);
    Queued();
    clock.Set(100);
    script->running = true;
    script->At(30, Pointer(kRelease, p.x, p.y));
    Dispatch(Pointer(kPress, p.x, p.y));
    script->running = false;
    // Ticks at 100, 107, 114, 121 and 128 (more than 6 hundredths apart), then the release.
    EXPECT_EQ(Calls::Count(L_SELECT, b), 6);
    EXPECT_FALSE(b->btStatus & BTS_DEPRESSED);
}

TEST_F(ControlsButtonTest, ARepeatButtonHeldWithThePointerOutsideDoesNotRepeat) {
    UI_BUTTON* b = AddButton(1, 1, "+", BTF_REPEAT | BTF_NO_TOGGLE);
    const UI_POSITION p = Middle(b);
    clock.Set(100);
    script->running = true;
    script->At(1, Pointer(kDrag, p.x, p.y + 200));
    script->At(30, Pointer(kRelease, p.x, p.y + 200));
    Dispatch(Pointer(kPress, p.x, p.y));
    script->running = false;
    EXPECT_EQ(Calls::Count(L_SELECT, b), 0);
}

TEST_F(ControlsButtonTest, ProgramEventsMetWhileHeldGoToTheWindowManagerInOrder) {
    UI_BUTTON* b = AddButton(1, 1, "+", BTF_REPEAT | BTF_NO_TOGGLE);
    const UI_POSITION p = Middle(b);
    script->running = true;
    script->At(2, UI_EVENT(msgUpdate, 0));
    script->At(3, Pointer(kRelease, p.x, p.y));
    dialog->received.clear();
    Dispatch(Pointer(kPress, p.x, p.y));
    script->running = false;
    EXPECT_EQ(dialog->Count(msgUpdate), 1);
}

TEST(ControlsButtonFibers, AHeldRepeatButtonLetsTheOtherFibersRun) {
    coretest::RunOnCore([] {
        UiTestClock clock(100);
        RecordingDisplay display(640, 480);
        UI_EVENT_MANAGER events(&display, 100);
        auto* manager = new UI_WINDOW_MANAGER(&display, &events);
        auto* dialog = new TestWindow(Region{100, 100, 399, 299});
        manager->Add(dialog);
        auto* b = new UI_BUTTON(1, 1, 10, "+", BTF_REPEAT | BTF_NO_TOGGLE, 0, &Calls::Record);
        dialog->AddObject(b);
        const int x = (b->screenRegion.left + b->screenRegion.right) / 2;
        const int y = (b->screenRegion.top + b->screenRegion.bottom) / 2;

        // Another fiber releases the button: it runs only when the held button yields.
        int turns = 0;
        auto other = coretest::StartOnCore([&] {
            while (++turns < 5) Yield();
            clock.Advance(20);
            events.Put(Pointer(kRelease, x, y), Q_END);
        });
        manager->Event(Pointer(kPress, x, y));
        // The press returns only once the release came, and only the other fiber puts it.
        EXPECT_TRUE(other->Done());
        while (!other->Done()) Yield();
        other.reset();
        EXPECT_GE(turns, 5);
        EXPECT_FALSE(b->btStatus & BTS_DEPRESSED);
        delete manager;
    });
}

// ---- Drawing ---------------------------------------------------------------------------------------

TEST_F(ControlsButtonTest, ARaisedButtonDrawsItsOutlineReliefAndText) {
    UI_BUTTON* b = AddButton(1, 1, "&Go");
    display.Clear();
    b->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
    const Region r = b->screenRegion;
    const auto lines = display.Calls("Line");
    ASSERT_GE(lines.size(), 4u);
    // The outline leaves the corners out.
    EXPECT_EQ(lines[0].args, (std::vector<int>{r.left + 1, r.top, r.right - 1, r.top, 1, 0}));
    EXPECT_EQ(lines[2].args, (std::vector<int>{r.left, r.top + 1, r.left, r.bottom - 1, 1, 0}));
    // Then two levels of relief inside it.
    EXPECT_EQ(lines.size(), 4u + 8u);
    const auto texts = display.Calls("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "&Go");

    // Pressed, the relief is drawn sunk: the top-left edges take the dark shadow.
    display.Clear();
    b->btStatus |= BTS_DEPRESSED;
    b->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
    const auto pressed = display.Calls("Line");
    const UI_PALETTE* dark = b->LogicalPalette(S_DISPLAY_ACTIVE, ID_DARK_SHADOW);
    EXPECT_EQ(pressed[6].palette, *dark);  // first top edge of the relief
}

TEST_F(ControlsButtonTest, ACheckBoxDrawsItsMarkCrossedWhenSelected) {
    UI_BUTTON* check = AddButton(1, 1, "Check", BTF_CHECK_BOX);
    display.Clear();
    check->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
    EXPECT_EQ(check->bitmapWidth, RecordingDisplay::kTextHeight + 2);
    EXPECT_EQ(display.CountOf("Line"), 0);
    check->woStatus |= OS_SELECTED;
    display.Clear();
    check->DrawItem(UI_EVENT(S_DISPLAY_ACTIVE, 0), S_DISPLAY_ACTIVE);
    EXPECT_EQ(display.CountOf("Line"), 2);
    const auto texts = display.Calls("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    // The text stands right of the mark.
    EXPECT_GE(texts[0].args[0], check->screenRegion.left + 4 + check->bitmapWidth + 4);
}

// ---- Prompt ----------------------------------------------------------------------------------------

TEST_F(ControlsButtonTest, APromptLendsItsHotKeyToTheFieldAfterIt) {
    // Built first, shown afterwards, as panels are.
    auto* panel = new TestWindow(Region{300, 300, 599, 399});
    auto* prompt = new UI_PROMPT(1, 1, "File &Name:");
    auto* field = new UI_STRING(12, 1, 20, "", 40);
    auto* prompt2 = new UI_PROMPT(1, 3, "&Other:");
    auto* named = new UI_STRING(12, 3, 20, "", 40);
    named->HotKey('z');
    panel->AddObject(prompt);
    panel->AddObject(field);
    panel->AddObject(prompt2);
    panel->AddObject(named);
    Show(panel);
    EXPECT_EQ(field->HotKey(), 'n');
    EXPECT_EQ(named->HotKey(), 'z');
    EXPECT_TRUE(prompt->woFlags & OF_DISABLED);
    // Sized from its text, one line high.
    EXPECT_EQ(prompt->relative.Width(), 11 * RecordingDisplay::kCharWidth + 1);
}

TEST_F(ControlsButtonTest, APromptDrawsOnItsParentsBackground) {
    auto* prompt = new UI_PROMPT(1, 1, "Label");
    dialog->AddObject(prompt);
    display.Clear();
    prompt->Event(UI_EVENT(S_REDISPLAY, 0));
    const auto fills = display.Calls("Rectangle");
    ASSERT_FALSE(fills.empty());
    const UI_PALETTE* back = dialog->LogicalPalette(S_DISPLAY_ACTIVE, 0);
    EXPECT_EQ(fills[0].palette.Background(), back->Background());
    const auto texts = display.Calls("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Label");
}
