#include <gtest/gtest.h>

#include <string>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

class ControlsStringTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        dialog = Show(new TestWindow(Region{100, 100, 499, 299}));
        // Something else current first, so that a field made current sees S_CURRENT.
        other = new UI_STRING(1, 5, 20, "other", 40, 0, 0, &Calls::Record);
        dialog->AddObject(other);
    }
    // A field of `cells` cells on the first line of the dialog, made current.
    UI_STRING* Field(const char* text, int maxLength = 40, std::uint16_t stFlags = 0,
                     std::uint16_t woFlags = 0, int cells = 20) {
        auto* f = new UI_STRING(1, 1, cells, text, maxLength, stFlags, woFlags, &Calls::Record);
        dialog->AddObject(f);
        dialog->AddObject(f);
        Queued();
        Calls::Log().clear();
        display.Clear();
        return f;
    }
    // The texts drawn, in order.
    std::vector<std::string> Drawn() {
        std::vector<std::string> out;
        for (const DisplayCall& c : display.Calls("DrawText"))
            out.push_back(c.text.substr(0, c.args[2]));
        return out;
    }
    void Type(const char* keys) {
        for (const char* p = keys; *p; ++p) Dispatch(Char(*p));
    }
    void Put(const UI_EVENT& e) { events.Put(e, Q_END); }
    // Character i of the field starts here on the screen (8 pixels a character).
    static int X(const UI_STRING* f, int i) { return f->textArea.left + 8 * i; }

    TestWindow* dialog = nullptr;
    UI_STRING* other = nullptr;
};

}  // namespace

// ---- Buffer and text ---------------------------------------------------------------------------------

TEST_F(ControlsStringTest, TheMaximumLengthComesFromTheTextOrTheWidth) {
    UI_STRING move(0, 0, 20, "&Move");
    EXPECT_EQ(move.maxLength, 5);
    EXPECT_STREQ(move.Text(), "&Move");
    UI_STRING empty(0, 0, 20, nullptr);
    EXPECT_EQ(empty.maxLength, 20);
    EXPECT_STREQ(empty.Text(), "");

    move.SetText("Minimize");
    EXPECT_STREQ(move.Text(), "Minim");
    EXPECT_EQ(move.length, 5);
    std::int32_t max = 10;
    move.Information(I_SET_MAX_LENGTH, &max);
    EXPECT_EQ(move.maxLength, 10);
    EXPECT_STREQ(move.Text(), "Minim");  // the text survives the larger buffer
    move.SetText("Minimized!!");
    EXPECT_STREQ(move.Text(), "Minimized!");
    std::int32_t asked = 0;
    move.Information(I_GET_MAX_LENGTH, &asked);
    EXPECT_EQ(asked, 10);

    UI_STRING unanswered(0, 0, 10, "abc", -1, 0, OF_STATUS_10);
    EXPECT_STREQ(unanswered.Text(), "");

    char buffer[16] = "caller";
    UI_STRING borrowed(0, 0, 10, buffer, 15, 0, OF_BORROWED_TEXT);
    EXPECT_EQ(borrowed.Text(), buffer);
}

// ---- Typing ------------------------------------------------------------------------------------------

TEST_F(ControlsStringTest, KeysTypedAheadAreTakenInOnePass) {
    UI_STRING* f = Field("");
    Put(Char('b'));
    Put(Char('c'));
    Dispatch(Char('a'));
    EXPECT_STREQ(f->Text(), "abc");
    EXPECT_EQ(f->cursor, 3);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(f->woStatus & OS_CHANGED);
}

TEST_F(ControlsStringTest, AFullBufferIsOverwrittenOnlyInOverstrikeMode) {
    const struct {
        const char* text;
        int maxLength;
        int cursor;
        bool insert;
        const char* after;
        int cursorAfter;
    } cases[] = {
        {"abcde", 5, 1, true, "abcde", 1},  {"abcde", 5, 1, false, "aXcde", 2},
        {"abcde", 5, 5, false, "abcde", 5}, {"abc", 5, 1, true, "aXbc", 2},
        {"abc", 5, 1, false, "aXc", 2},     {"abc", 5, 3, false, "abcX", 4},
    };
    for (const auto& c : cases) {
        UI_STRING* f = Field(c.text, c.maxLength);
        f->insertMode = c.insert;
        f->cursor = c.cursor;
        Dispatch(Char('X'));
        EXPECT_STREQ(f->Text(), c.after) << c.text << " at " << c.cursor;
        EXPECT_EQ(f->cursor, c.cursorAfter) << c.text << " at " << c.cursor;
    }
}

TEST_F(ControlsStringTest, CaseFlagsConvertTypedCharacters) {
    UI_STRING* upper = Field("", 40, STF_UPPER_CASE | STF_LOWER_CASE);
    Type("aB1");
    EXPECT_STREQ(upper->Text(), "AB1");
    UI_STRING* lower = Field("", 40, STF_LOWER_CASE);
    Type("aB1");
    EXPECT_STREQ(lower->Text(), "ab1");
}

TEST_F(ControlsStringTest, AltKeysAndReadOnlyFieldsTypeNothing) {
    UI_STRING* f = Field("abc");
    EXPECT_EQ(f->Event(Key(0x1E61, kShiftAlt)), S_UNKNOWN);
    UI_STRING* fixed = Field("abc", 40, 0, OF_READ_ONLY);
    EXPECT_EQ(fixed->Event(Char('x')), S_UNKNOWN);
    EXPECT_STREQ(fixed->Text(), "abc");
    EXPECT_STREQ(f->Text(), "abc");
}

// ---- Deleting ------------------------------------------------------------------------------------

TEST_F(ControlsStringTest, FiveQueuedDeletesRemoveFiveCharactersInOneRedraw) {
    UI_STRING* f = Field("0123456789");
    f->cursor = 2;
    for (int i = 0; i < 4; ++i) Put(Key(kDelete));
    Dispatch(Key(kDelete));
    EXPECT_STREQ(f->Text(), "01789");
    EXPECT_EQ(f->cursor, 2);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"789"}));

    // Held past the end: only what follows the cursor goes, and the text stays terminated.
    UI_STRING* g = Field("abcd");
    g->cursor = 2;
    for (int i = 0; i < 4; ++i) Put(Key(kDelete));
    Dispatch(Key(kDelete));
    EXPECT_EQ(g->length, 2);
    EXPECT_STREQ(g->Text(), "ab");
    EXPECT_EQ(g->Text()[2], '\0');
}

TEST_F(ControlsStringTest, DifferentKeysAreNotReadAhead) {
    UI_STRING* f = Field("abcdef");
    f->cursor = 1;
    Put(Char('x'));
    Dispatch(Key(kDelete));
    EXPECT_STREQ(f->Text(), "acdef");
    ASSERT_EQ(Queued().size(), 1u);
}

TEST_F(ControlsStringTest, BackspaceRemovesTheCharacterBeforeTheCursor) {
    UI_STRING* f = Field("abc");
    f->cursor = 3;
    EXPECT_EQ(f->Event(Key(kBackspace)), L_BACKSPACE);
    EXPECT_STREQ(f->Text(), "ab");
    EXPECT_EQ(f->cursor, 2);
    f->cursor = 0;
    EXPECT_EQ(f->Event(Key(kBackspace)), S_UNKNOWN);
    EXPECT_STREQ(f->Text(), "ab");
}

TEST_F(ControlsStringTest, WordAndLineDeletes) {
    UI_STRING* f = Field("one two three");
    f->cursor = 5;  // inside "two"
    f->Event(UI_EVENT(L_DELETE_WORD, 0));
    EXPECT_STREQ(f->Text(), "one three");
    EXPECT_EQ(f->cursor, 4);
    f->Event(UI_EVENT(L_DELETE_EOL, 0));
    EXPECT_STREQ(f->Text(), "one ");
}

// ---- Tabs ----------------------------------------------------------------------------------------

TEST_F(ControlsStringTest, ATabPadsWithBlanksToTheNextStopOfFour) {
    const struct {
        const char* text;
        int cursor;
        const char* after;
    } cases[] = {
        {"abcdef", 6, "abcdef  "},
        {"abcdefgh", 8, "abcdefgh    "},
        {"ab", 1, "a   b"},
        {"xy\nabcdef", 9, "xy\nabcdef  "},  // columns count from the line's start
    };
    for (const auto& c : cases) {
        UI_STRING* f = Field(c.text);
        f->cursor = c.cursor;
        f->Event(UI_EVENT(L_TAB, 0));
        EXPECT_STREQ(f->Text(), c.after) << c.text;
        EXPECT_EQ(f->cursor, static_cast<int>(std::strlen(c.after)) - (c.cursor == 1 ? 1 : 0))
            << c.text;
    }
    UI_STRING* full = Field("abcdef", 7);
    full->cursor = 6;
    full->Event(UI_EVENT(L_TAB, 0));
    EXPECT_STREQ(full->Text(), "abcdef");  // two blanks do not fit
}

// ---- Moving --------------------------------------------------------------------------------------

TEST_F(ControlsStringTest, CursorKeysStopAtTheEndsAndLeaveThemToTheWindow) {
    UI_STRING* f = Field("one two three");
    f->cursor = 0;
    EXPECT_EQ(f->Event(Key(kLeft)), S_UNKNOWN);
    EXPECT_EQ(f->Event(Key(kCtrlLeft)), S_UNKNOWN);
    EXPECT_EQ(f->Event(Key(kCtrlRight)), L_WORD_RIGHT);
    EXPECT_EQ(f->cursor, 4);
    f->Event(Key(kCtrlRight));
    EXPECT_EQ(f->cursor, 8);
    EXPECT_EQ(f->Event(Key(kCtrlRight)), S_UNKNOWN);  // the last word: the cursor stays
    EXPECT_EQ(f->cursor, 8);
    f->Event(Key(kCtrlLeft));
    EXPECT_EQ(f->cursor, 4);
    f->Event(Key(kEnd));
    EXPECT_EQ(f->cursor, 13);
    EXPECT_EQ(f->Event(Key(kRight)), S_UNKNOWN);
    f->Event(Key(kHome));
    EXPECT_EQ(f->cursor, 0);
}

// ---- Marking, cut, copy and paste ---------------------------------------------------------------------

TEST_F(ControlsStringTest, EnteringAnAutoMarkFieldMarksItsTextAndTypingReplacesIt) {
    auto* f = new UI_STRING(1, 1, 20, "Hello", 40, 0, OF_AUTO_MARK, &Calls::Record);
    dialog->AddObject(f);
    display.Clear();
    dialog->AddObject(f);  // made current
    EXPECT_EQ(f->markBegin, 0);
    EXPECT_EQ(f->markEnd, 5);
    EXPECT_EQ(f->cursor, 5);
    // The marked text is drawn in the highlight palette.
    bool highlighted = false;
    for (const DisplayCall& c : display.Calls("DrawText"))
        highlighted |= c.text.substr(0, c.args[2]) == "Hello" && c.palette == highlightPalette;
    EXPECT_TRUE(highlighted);
    Dispatch(Char('x'));
    EXPECT_STREQ(f->Text(), "x");
    EXPECT_FALSE(f->HasMark());

    dialog->AddObject(other);
    dialog->AddObject(f);
    EXPECT_TRUE(f->HasMark());
    EXPECT_EQ(f->Event(Key(kRight)), S_UNKNOWN);
    EXPECT_FALSE(f->HasMark());  // the right arrow first drops the mark
    EXPECT_STREQ(f->Text(), "x");
}

TEST_F(ControlsStringTest, CopyThenPasteAndCutPaste) {
    UI_STRING* f = Field("Hello World");
    f->cursor = 0;
    Dispatch(Key(0x6200));  // mark
    for (int i = 0; i < 5; ++i) Dispatch(Key(kRight));
    EXPECT_EQ(f->markBegin, 0);
    EXPECT_EQ(f->markEnd, 5);
    Dispatch(Key(kCopy));
    EXPECT_EQ(UI_STRING::PasteBuffer(), "Hello");
    EXPECT_FALSE(f->HasMark());
    Dispatch(Key(kEnd));
    Dispatch(Key(kPaste));
    EXPECT_STREQ(f->Text(), "Hello WorldHello");
    EXPECT_EQ(f->cursor, 16);

    // Cut-paste pastes with nothing marked and cuts with a mark.
    UI_STRING* g = Field("abc");
    g->cursor = 3;
    g->Event(UI_EVENT(L_CUT_PASTE, 0));
    EXPECT_STREQ(g->Text(), "abcHello");
    g->markBegin = 0;
    g->markEnd = 3;
    EXPECT_EQ(g->Event(UI_EVENT(L_CUT_PASTE, 0)), L_CUT);
    EXPECT_STREQ(g->Text(), "Hello");
    EXPECT_EQ(UI_STRING::PasteBuffer(), "abc");
    EXPECT_EQ(g->cursor, 0);
}

TEST_F(ControlsStringTest, PastingConvertsCaseAndNeedsRoom) {
    UI_STRING::SetPasteBuffer("hello", 5);
    UI_STRING* upper = Field("", 40, STF_UPPER_CASE);
    upper->Event(UI_EVENT(L_PASTE, 0));
    EXPECT_STREQ(upper->Text(), "HELLO");
    UI_STRING* tight = Field("Hello World", 12);
    tight->Event(UI_EVENT(L_PASTE, 0));
    EXPECT_STREQ(tight->Text(), "Hello World");
    UI_STRING* fixed = Field("ab", 40, 0, OF_READ_ONLY);
    fixed->Event(UI_EVENT(L_PASTE, 0));
    EXPECT_STREQ(fixed->Text(), "ab");
}

TEST_F(ControlsStringTest, AHiddenFieldNeverFillsThePasteBufferAndIsNeverDrawn) {
    UI_STRING::SetPasteBuffer("keep", 4);
    UI_STRING* secret = Field("secret", 40, STF_PASSWORD);
    EXPECT_TRUE(Drawn().empty());
    secret->markBegin = 0;
    secret->markEnd = 6;
    secret->Event(Key(kCopy));
    EXPECT_EQ(UI_STRING::PasteBuffer(), "keep");
    EXPECT_FALSE(secret->HasMark());
    secret->markBegin = 0;
    secret->markEnd = 3;
    secret->Event(Key(kCut));
    EXPECT_EQ(UI_STRING::PasteBuffer(), "keep");
    EXPECT_STREQ(secret->Text(), "ret");  // the cut still removes the marked text
    Type("xy");
    secret->Event(UI_EVENT(S_REDISPLAY, 0));
    EXPECT_TRUE(Drawn().empty());
    // Pasting into it works.
    secret->Event(UI_EVENT(L_PASTE, 0));
    EXPECT_NE(std::string(secret->Text()).find("keep"), std::string::npos);
}

TEST_F(ControlsStringTest, ThePointerMarksFromPressToRelease) {
    UI_STRING* f = Field("abcdefgh");
    const int y = f->textArea.top + 2;
    Dispatch(Pointer(kPress, X(f, 2) + 1, y));
    EXPECT_EQ(f->cursor, 2);
    Dispatch(Pointer(kDrag, X(f, 5) + 1, y));
    Dispatch(Pointer(kRelease, X(f, 5) + 1, y));
    EXPECT_EQ(f->markBegin, 2);
    EXPECT_EQ(f->markEnd, 5);
    EXPECT_TRUE(f->woStatus & OS_MARK_COMPLETE);
    EXPECT_FALSE(f->woStatus & OS_MARKING);
    bool highlighted = false;
    for (const DisplayCall& c : display.Calls("DrawText"))
        highlighted |= c.text.substr(0, c.args[2]) == "cde" && c.palette == highlightPalette;
    EXPECT_TRUE(highlighted);

    // Dragging backwards past the start swaps the ends.
    Dispatch(Pointer(kPress, X(f, 6) + 1, y));
    Dispatch(Pointer(kDrag, X(f, 1) + 1, y));
    Dispatch(Pointer(kRelease, X(f, 1) + 1, y));
    EXPECT_EQ(f->markBegin, 1);
    EXPECT_EQ(f->markEnd, 6);

    // A click without a drag marks nothing and tells the pointer device.
    mouse->codes.clear();
    mouse->raws.clear();
    Dispatch(Pointer(kPress, X(f, 3) + 1, y));
    Dispatch(Pointer(kRelease, X(f, 3) + 1, y));
    EXPECT_FALSE(f->HasMark());
    bool told = false;
    for (std::size_t i = 0; i < mouse->codes.size(); ++i)
        told |= mouse->codes[i] == E_MOUSE && mouse->raws[i] == 1283;
    EXPECT_TRUE(told);
}

// ---- Current and not current -------------------------------------------------------------------

TEST_F(ControlsStringTest, LeavingAnEditedFieldCommitsItOnce) {
    UI_STRING* f = Field("");
    Type("42");
    dialog->AddObject(other);
    EXPECT_EQ(Calls::Count(L_SELECT, f), 1);
    EXPECT_STREQ(f->Text(), "42");
}

TEST_F(ControlsStringTest, TheCaretFollowsTheCursorInTheInsertOrOverstrikeShape) {
    UI_STRING* f = Field("abc");
    dialog->AddObject(other);
    caret->codes.clear();
    caret->raws.clear();
    dialog->AddObject(f);
    // The window switches the caret off; the field then shapes and places it.
    std::size_t shape = 0;
    while (shape < caret->codes.size() && caret->codes[shape] != DC_CARET_INSERT) ++shape;
    ASSERT_LT(shape, caret->codes.size());
    EXPECT_EQ(caret->raws[shape], RecordingDisplay::kTextHeight + 1);
    ASSERT_LT(shape + 1, caret->codes.size());
    EXPECT_EQ(caret->codes[shape + 1], S_POSITION);
    caret->codes.clear();
    Dispatch(Key(kInsert));
    ASSERT_FALSE(caret->codes.empty());
    EXPECT_EQ(caret->codes.back(), DC_CARET_OVERSTRIKE);
    EXPECT_EQ(f->insertMode, 0);
}

TEST_F(ControlsStringTest, TheIBeamShowsOverEditableFieldsOnly) {
    UI_STRING* f = Field("abc");
    mouse->codes.clear();
    Dispatch(Pointer(0x0000, X(f, 1), f->textArea.top + 2));
    EXPECT_TRUE(mouse->Got(1297));
    UI_STRING* viewOnly = Field("abc", 40, STF_VIEW_ONLY);
    mouse->codes.clear();
    Dispatch(Pointer(0x0000, X(viewOnly, 1), viewOnly->textArea.top + 2));
    EXPECT_FALSE(mouse->Got(1297));
}

// ---- Scrolling -----------------------------------------------------------------------------------

TEST_F(ControlsStringTest, ANarrowFieldScrollsToKeepTheCursorInView) {
    // Four cells: a text area of 24 pixels and a scroll step of one character.
    UI_STRING* f = Field("", 40, 0, 0, 4);
    EXPECT_EQ(f->scrollStep, 1);
    Type("abcdefgh");
    EXPECT_EQ(f->cursor, 8);
    EXPECT_EQ(f->firstVisible, 6);
    EXPECT_EQ(Drawn().back(), "gh");
    Dispatch(Key(kHome));
    EXPECT_EQ(f->firstVisible, 0);
    EXPECT_EQ(Drawn().back(), "abcdefgh");

    UI_EVENT scroll(S_HSCROLL, 0);
    scroll.data.words[4] = 3;
    f->Event(scroll);
    EXPECT_EQ(f->firstVisible, 3);
    EXPECT_EQ(f->cursor, 3);
    EXPECT_EQ(Drawn().back(), "defgh");

    UI_STRING* wide = Field("", 40);
    EXPECT_EQ(wide->scrollStep, 5);
}

TEST_F(ControlsStringTest, AJustifiedFieldDrawsItsWholeTextWhenNotCurrent) {
    UI_STRING* f = Field("right", 40, 0, OF_RIGHT);
    dialog->AddObject(other);
    display.Clear();
    f->Event(UI_EVENT(S_REDISPLAY, 0));
    const auto texts = display.Calls("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "right");
    // Right-aligned inside the 4-pixel margin.
    EXPECT_EQ(texts[0].args[0], f->screenRegion.right - 4 - 5 * 8);
}
