#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

using V = std::vector<std::string>;

// ---- Lines -------------------------------------------------------------------------------------

class TextWindowLines : public TextTest {};

TEST_F(TextWindowLines, OneLineFieldPerTextLineOverTheSharedBuffer) {
    UI_TEXT* t = Make("a b c", 3, 3);
    ASSERT_EQ(t->LineCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const UI_STRING* line = t->Line(i);
        EXPECT_EQ(line->parent, t);
        EXPECT_EQ(line->screenRegion.top, 100 + kLineHeight * i);
        EXPECT_EQ(line->screenRegion.bottom, 100 + kLineHeight * i + kLineHeight - 1);
        EXPECT_EQ(line->screenRegion.Width(), WidthFor(3));
        EXPECT_TRUE(line->stFlags & STF_TEXT_LINE);
        EXPECT_TRUE(line->woFlags & OF_BORROWED_TEXT);
        EXPECT_TRUE(line->IsA(ID_TEXT));
        EXPECT_EQ(line->font & kFontLiteral, kFontLiteral);
        // Every line points into the window's own buffer.
        EXPECT_GE(line->text, t->Text());
        EXPECT_LE(line->text, t->Text() + t->Length());
    }
    // The blank at the break is not shown; the last child lies below the text.
    EXPECT_EQ(Shown(t), (V{"a b", "c", "~"}));
    EXPECT_EQ(CurrentIndex(t), 0);
    EXPECT_EQ(t->wrapWidth, WidthFor(3) - 10);
}

TEST_F(TextWindowLines, NoWrapKeepsParagraphsWhole) {
    UI_TEXT* t = Make("one two three four\r\nfive", 3, 3, -1, TWF_NO_WRAP);
    EXPECT_EQ(Shown(t), (V{"one two three four", "five", "~"}));
    EXPECT_EQ(t->wrapWidth, 4095 - 10);
}

TEST_F(TextWindowLines, AnUnansweredWindowStartsEmpty) {
    UI_TEXT* t = Make("old text", 10, 2, 40, 0, OF_STATUS_10);
    EXPECT_STREQ(t->Text(), "");
    EXPECT_EQ(t->Length(), 0);
}

TEST_F(TextWindowLines, MovingTheCursorWithinALineRedrawsNothingAndALineChangeRedrawsTwoLines) {
    UI_TEXT* t = Make("abc\r\ndef\r\nghi", 10, 3);
    display.Clear();
    Send(t, L_RIGHT);
    EXPECT_EQ(t->Cursor(), 1);
    EXPECT_EQ(display.CountOf("DrawText"), 0);
    Send(t, L_DOWN);
    EXPECT_EQ(t->Cursor(), 6);
    std::set<int> rows;
    for (const DisplayCall& c : display.Calls("DrawText")) rows.insert(c.args[1]);
    EXPECT_EQ(rows.size(), 2u);  // the old and the new current line
}

TEST_F(TextWindowLines, EachLineDrawsItsOwnPartOfTheText) {
    UI_TEXT* t = Make("one two three\r\nfour", 8, 4);
    t->Event(UI_EVENT(S_REDISPLAY, 0));
    std::vector<std::string> drawn;
    for (const DisplayCall& c : display.Calls("DrawText"))
        drawn.push_back(c.text.substr(0, c.args[2]));
    EXPECT_EQ(drawn, (V{"one two", "three", "four"}));
}

TEST_F(TextWindowLines, ThePointerShowsTheIBeamOverEditableText) {
    UI_TEXT* t = Make("abc", 10, 2);
    const int x = t->screenRegion.left + 10;
    const int y = t->screenRegion.top + 5;
    t->Event(Pointer(0, x, y));
    EXPECT_TRUE(mouse->Got(kTextPointerIBeam));
    mouse->codes.clear();
    UI_TEXT* view = Make("abc", 10, 2, -1, 0, OF_READ_ONLY);
    view->woAdvancedFlags |= AF_NEVER_CURRENT;
    view->Event(Pointer(0, x, y));
    EXPECT_FALSE(mouse->Got(kTextPointerIBeam));
    EXPECT_TRUE(mouse->Got(kTextPointerArrow));
}

// ---- Cursor movement ------------------------------------------------------------------------------

class TextWindowMoves : public TextTest {};

TEST_F(TextWindowMoves, RightAtTheEndOfALineWrappedAtABlankGoesToTheNextLine) {
    UI_TEXT* t = Make("a b c", 3, 3);
    Send(t, L_EOL);
    EXPECT_EQ(t->Cursor(), 3);
    EXPECT_EQ(CurrentIndex(t), 0);
    Send(t, L_RIGHT);
    EXPECT_EQ(t->Cursor(), 4);
    EXPECT_EQ(CurrentIndex(t), 1);
    EXPECT_EQ(t->CurrentLine()->cursor, 0);
    // At the very end nothing follows.
    Send(t, L_EOL);
    EXPECT_EQ(Send(t, L_RIGHT), S_UNKNOWN);
    EXPECT_EQ(t->Cursor(), 5);
}

TEST_F(TextWindowMoves, WordRightContinuesOnTheNextLine) {
    UI_TEXT* t = Make("one two three", 8, 3);
    ASSERT_EQ(Shown(t), (V{"one two", "three", "~"}));
    Send(t, L_WORD_RIGHT);
    EXPECT_EQ(t->Cursor(), 4);
    // From "two" the word move runs off the line: it lands on the next word, "three".
    Send(t, L_WORD_RIGHT);
    EXPECT_EQ(t->Cursor(), 8);
    EXPECT_EQ(CurrentIndex(t), 1);
}

TEST_F(TextWindowMoves, WordMovesCrossAWordCutByTheWrap) {
    UI_TEXT* t = Make("abcdefgh ij", 5, 3);
    ASSERT_EQ(Shown(t), (V{"abcd", "efgh", "ij"}));
    Dispatch(UI_EVENT(L_WORD_RIGHT, 0));
    Pump();
    EXPECT_EQ(t->Cursor(), 9);
    Dispatch(UI_EVENT(L_WORD_LEFT, 0));
    Pump();
    EXPECT_EQ(t->Cursor(), 0);
}

TEST_F(TextWindowMoves, LeftAtColumnZeroGoesToTheEndOfTheLineAbove) {
    UI_TEXT* t = Make("abc\r\ndef", 10, 3);
    Send(t, L_DOWN);
    EXPECT_EQ(t->Cursor(), 5);
    Send(t, L_LEFT);
    EXPECT_EQ(t->Cursor(), 3);
    EXPECT_EQ(CurrentIndex(t), 0);
    // At the start of the text the line's answer stands.
    Send(t, L_BOL);
    EXPECT_EQ(Send(t, L_LEFT), S_UNKNOWN);
    EXPECT_EQ(t->Cursor(), 0);
}

TEST_F(TextWindowMoves, UpAndDownKeepTheColumnWithinTheTargetLine) {
    UI_TEXT* t = Make("abcdef\r\nab\r\nabcdef", 10, 3);
    for (int i = 0; i < 5; ++i) Send(t, L_RIGHT);
    ASSERT_EQ(t->Cursor(), 5);
    EXPECT_EQ(Send(t, L_UP), L_UP);  // the first line of the text: nothing
    EXPECT_EQ(t->Cursor(), 5);
    Send(t, L_DOWN);
    EXPECT_EQ(t->Cursor(), 10);  // "ab" is only 2 long
    Send(t, L_DOWN);
    EXPECT_EQ(t->Cursor(), 14);
    Send(t, L_DOWN);  // no text follows: nothing
    EXPECT_EQ(t->Cursor(), 14);
    Send(t, L_UP);
    Send(t, L_UP);
    EXPECT_EQ(t->Cursor(), 2);
}

TEST_F(TextWindowMoves, DownAtTheLastLineScrollsTheView) {
    UI_TEXT* t = Make("1\r\n2\r\n3\r\n4", 10, 2);
    Dispatch(Key(kDown));
    EXPECT_EQ(t->Cursor(), 3);
    EXPECT_EQ(t->TopOffset(), 0);
    Dispatch(Key(kDown));
    EXPECT_EQ(t->Cursor(), 6);
    EXPECT_EQ(Shown(t), (V{"2", "3"}));
    EXPECT_EQ(CurrentIndex(t), 1);
    Dispatch(Key(kUp));
    Dispatch(Key(kUp));
    EXPECT_EQ(t->Cursor(), 0);
    EXPECT_EQ(Shown(t), (V{"1", "2"}));
    EXPECT_EQ(CurrentIndex(t), 0);
}

TEST_F(TextWindowMoves, PageKeysScrollByAllButOneLine) {
    // Lines "1" at 0, "2" at 3, "3" at 6, "4" at 9, "5" at 12, "6" at 15.
    UI_TEXT* t = Make("1\r\n2\r\n3\r\n4\r\n5\r\n6", 10, 3);
    Dispatch(Key(kPgDn));
    EXPECT_EQ(Shown(t), (V{"3", "4", "5"}));
    EXPECT_EQ(t->Cursor(), 6);
    Dispatch(Key(kPgDn));
    EXPECT_EQ(Shown(t), (V{"5", "6", "~"}));
    EXPECT_EQ(t->Cursor(), 12);
    // The scroll stops where no text follows the current line.
    Dispatch(Key(kPgDn));
    EXPECT_EQ(Shown(t), (V{"6", "~", "~"}));
    EXPECT_EQ(t->Cursor(), 15);
    Dispatch(Key(kPgUp));
    EXPECT_EQ(Shown(t), (V{"4", "5", "6"}));
    EXPECT_EQ(t->Cursor(), 9);
    Dispatch(Key(kPgUp));
    Dispatch(Key(kPgUp));
    EXPECT_EQ(t->Cursor(), 0);
    EXPECT_EQ(t->TopOffset(), 0);
}

TEST_F(TextWindowMoves, BottomGoesToTheStartOfTheLastDisplayLine) {
    const struct {
        const char* text;
        int cursor;
        V shown;
    } cases[] = {
        // Without a final line end the cursor stops at the start of the last line, not at the
        // end of the text.
        {"l1\r\nl2\r\nl3\r\nl4\r\nlast", 16, {"l4", "last"}},
        // With one, the last display line is the empty line at the end of the text.
        {"l1\r\nl2\r\nl3\r\n", 12, {"l3", ""}},
    };
    for (const auto& c : cases) {
        UI_TEXT* t = Make(c.text, 10, 2);
        Dispatch(Key(kCtrlEnd));
        EXPECT_EQ(t->Cursor(), c.cursor) << c.text;
        EXPECT_EQ(Shown(t), c.shown) << c.text;
        EXPECT_EQ(t->hOffset, 0);
        Dispatch(Key(kCtrlHome));
        EXPECT_EQ(t->Cursor(), 0);
        EXPECT_EQ(t->TopOffset(), 0);
        dialog->Subtract(t);
        delete t;
    }
}

TEST_F(TextWindowMoves, GotoLineCountsDisplayLinesFromOne) {
    UI_TEXT* t = Make("l1\r\nl2\r\nl3", 10, 3);
    const struct {
        int line;
        int cursor;
    } cases[] = {{3, 8}, {2, 4}, {1, 0}, {0, 0}, {99, 8}};
    for (const auto& c : cases) {
        t->Event(UI_EVENT(msgTextGotoLine, c.line));
        EXPECT_EQ(t->Cursor(), c.cursor) << c.line;
    }
}

// ---- Editing ---------------------------------------------------------------------------------------

class TextWindowEdits : public TextTest {};

TEST_F(TextWindowEdits, TypedTextWrapsAndMarksTheWindowChanged) {
    UI_TEXT* t = Make("", 3, 3, 20);
    Type("ab cd");
    EXPECT_STREQ(t->Text(), "ab cd");
    EXPECT_EQ(Shown(t), (V{"ab", "cd", "~"}));
    EXPECT_EQ(t->Cursor(), 5);
    EXPECT_EQ(CurrentIndex(t), 1);
    EXPECT_TRUE(t->IsChanged());
    // The buffer's maximum is kept.
    UI_TEXT* full = Make("abc", 10, 1, 3);
    Dispatch(Char('x'));
    EXPECT_STREQ(full->Text(), "abc");
}

TEST_F(TextWindowEdits, AViewOnlyWindowRefusesEditsButMoves) {
    UI_TEXT* t = Make("abc\r\ndef", 10, 2, 20, 0, OF_READ_ONLY);
    for (const int code : {L_ENTER, L_DELETE, L_BACKSPACE, L_TAB, L_PASTE, L_DELETE_LINE})
        Send(t, code);
    EXPECT_EQ(Dispatch(Char('x')), S_UNKNOWN);
    EXPECT_STREQ(t->Text(), "abc\r\ndef");
    EXPECT_FALSE(t->IsChanged());
    Send(t, L_DOWN);
    EXPECT_EQ(t->Cursor(), 5);
}

TEST_F(TextWindowEdits, EnterSplitsTheLineWhenTwoCharactersFit) {
    UI_TEXT* t = Make("abcd", 10, 3, 10);
    Send(t, L_RIGHT);
    Send(t, L_RIGHT);
    Send(t, L_ENTER);
    EXPECT_STREQ(t->Text(), "ab\r\ncd");
    EXPECT_EQ(t->Cursor(), 4);
    EXPECT_EQ(CurrentIndex(t), 1);
    EXPECT_TRUE(t->IsChanged());

    UI_TEXT* tight = Make("abcd", 10, 3, 5);
    Send(tight, L_ENTER);
    EXPECT_STREQ(tight->Text(), "abcd");
}

TEST_F(TextWindowEdits, TabPadsToTheNextFourColumnsOfTheParagraph) {
    UI_TEXT* t = Make("x\r\nabcde", 20, 3, 40);
    Dispatch(Key(kCtrlEnd));
    Send(t, L_EOL);
    Dispatch(Key(kTab));
    EXPECT_STREQ(t->Text(), "x\r\nabcde   ");
    EXPECT_EQ(t->Cursor(), 11);
    Dispatch(Key(kTab));
    EXPECT_STREQ(t->Text(), "x\r\nabcde       ");
}

TEST_F(TextWindowEdits, DeleteAtALineEndJoinsTheLines) {
    const struct {
        const char* text;
        const char* after;
    } cases[] = {
        {"ab\r\ncd", "abcd"},
        {"ab\n\rcd", "abcd"},
        {"ab\ncd", "abcd"},
        {"ab\r\rcd", "ab\rcd"},  // one line end at a time
    };
    for (const auto& c : cases) {
        UI_TEXT* t = Make(c.text, 10, 3);
        Send(t, L_EOL);
        Send(t, L_DELETE);
        EXPECT_STREQ(t->Text(), c.after) << c.text;
        EXPECT_EQ(t->Cursor(), 2);
        dialog->Subtract(t);
        delete t;
    }
}

TEST_F(TextWindowEdits, BackspaceAtTheStartOfAWrappedLineRemovesTheBlank) {
    UI_TEXT* t = Make("a b c", 3, 3);
    Send(t, L_DOWN);
    ASSERT_EQ(t->Cursor(), 4);
    Dispatch(Key(kBackspace));
    EXPECT_STREQ(t->Text(), "a bc");
    EXPECT_EQ(t->Cursor(), 3);
    EXPECT_EQ(Shown(t), (V{"a", "bc", "~"}));
    // After a line end, backspace joins the lines.
    UI_TEXT* u = Make("ab\r\ncd", 10, 2);
    Send(u, L_DOWN);
    Dispatch(Key(kBackspace));
    EXPECT_STREQ(u->Text(), "abcd");
    EXPECT_EQ(u->Cursor(), 2);
    // At the start of the text nothing goes.
    Send(u, L_BOL);
    EXPECT_EQ(Send(u, L_BACKSPACE), S_UNKNOWN);
    EXPECT_STREQ(u->Text(), "abcd");
}

TEST_F(TextWindowEdits, LineDeletesStayWithinTheirLine) {
    UI_TEXT* t = Make("ab\r\ncd ef\r\ngh", 20, 3);
    Send(t, L_DOWN);
    Send(t, L_RIGHT);
    Send(t, L_DELETE_EOL);
    EXPECT_STREQ(t->Text(), "ab\r\nc\r\ngh");
    Send(t, L_DELETE_LINE);
    EXPECT_STREQ(t->Text(), "ab\r\ngh");
    EXPECT_EQ(t->Cursor(), 4);
    // A word deleted at the start of a line takes nothing of the line before.
    Send(t, L_DELETE_WORD);
    EXPECT_STREQ(t->Text(), "ab\r\n");
    EXPECT_TRUE(t->IsChanged());
}

// ---- Marking ---------------------------------------------------------------------------------------

class TextWindowMarks : public TextTest {};

TEST_F(TextWindowMarks, APointerMarkSpansLinesAndEndsAtTheNextMove) {
    UI_TEXT* t = Make("abcdef\r\nghijkl", 10, 3);
    Dispatch(At(t, kPress, 0, 2));
    EXPECT_EQ(t->Cursor(), 2);
    Dispatch(At(t, kDrag, 1, 3));
    EXPECT_EQ(t->Cursor(), 11);
    Dispatch(At(t, kRelease, 1, 4));
    EXPECT_EQ(MarkedText(t), "cdef\r\nghij");
    EXPECT_TRUE(t->MarkPending());
    EXPECT_EQ(t->Cursor(), 12);
    // Each line shows its part of the mark.
    EXPECT_EQ(t->Line(0)->markBegin, 2);
    EXPECT_EQ(t->Line(0)->markEnd, 6);
    EXPECT_EQ(t->Line(1)->markBegin, 0);
    EXPECT_EQ(t->Line(1)->markEnd, 4);
    EXPECT_EQ(t->Line(2)->markBegin, -1);

    // The marked runs are drawn highlighted.
    std::vector<std::string> marked;
    for (const DisplayCall& c : display.Calls("DrawText"))
        if (c.palette == highlightPalette) marked.push_back(c.text.substr(0, c.args[2]));
    EXPECT_EQ(marked.empty() ? std::string() : marked.back(), "ghij");
    EXPECT_NE(std::find(marked.begin(), marked.end(), "cdef"), marked.end());

    display.Clear();
    Send(t, L_RIGHT);
    EXPECT_FALSE(t->HasMark());
    EXPECT_EQ(t->Line(0)->markBegin, -1);
    EXPECT_EQ(t->Cursor(), 13);
    // Both lines are drawn again without the highlight.
    for (const DisplayCall& c : display.Calls("DrawText"))
        EXPECT_FALSE(c.palette == highlightPalette);
    EXPECT_GE(display.CountOf("DrawText"), 2);
}

TEST_F(TextWindowMarks, DraggingBackwardsMovesTheBeginAndAnEmptyMarkIsDropped) {
    UI_TEXT* t = Make("abcdef\r\nghijkl", 10, 3);
    Dispatch(At(t, kPress, 1, 2));
    Dispatch(At(t, kDrag, 0, 4));
    Dispatch(At(t, kRelease, 0, 3));
    EXPECT_EQ(MarkedText(t), "def\r\ngh");
    EXPECT_EQ(t->Cursor(), 3);

    Dispatch(At(t, kPress, 0, 1));
    Dispatch(At(t, kRelease, 0, 1));
    EXPECT_FALSE(t->HasMark());
    EXPECT_EQ(t->Cursor(), 1);
}

TEST_F(TextWindowMarks, TypingReplacesAPendingMark) {
    UI_TEXT* t = Make("abcdef\r\nghijkl", 10, 3, 40);
    Dispatch(At(t, kPress, 0, 2));
    Dispatch(At(t, kRelease, 1, 4));
    Dispatch(Char('X'));
    EXPECT_STREQ(t->Text(), "abXkl");
    EXPECT_FALSE(t->HasMark());
    EXPECT_EQ(t->Cursor(), 3);
    EXPECT_TRUE(t->IsChanged());
}

TEST_F(TextWindowMarks, CopyCutAndPasteGoThroughThePasteBuffer) {
    UI_TEXT* t = Make("abcdef\r\nghijkl", 10, 3, 40);
    Dispatch(At(t, kPress, 0, 4));
    Dispatch(At(t, kRelease, 1, 2));
    Dispatch(Key(kCopy));
    EXPECT_EQ(UI_STRING::PasteBuffer(), "ef\r\ngh");
    EXPECT_FALSE(t->HasMark());
    EXPECT_FALSE(t->IsChanged());

    Dispatch(Key(kCtrlEnd));
    Send(t, L_EOL);
    Dispatch(Key(kPaste));
    EXPECT_STREQ(t->Text(), "abcdef\r\nghijklef\r\ngh");
    EXPECT_EQ(t->Cursor(), 20);
    EXPECT_EQ(Shown(t), (V{"abcdef", "ghijklef", "gh"}));

    Dispatch(At(t, kPress, 1, 0));
    Dispatch(At(t, kRelease, 1, 6));
    Dispatch(Key(kCut));
    EXPECT_EQ(UI_STRING::PasteBuffer(), "ghijkl");
    EXPECT_STREQ(t->Text(), "abcdef\r\nef\r\ngh");
}

TEST_F(TextWindowMarks, AKeyboardMarkFollowsTheCursorAndTopStretchesIt) {
    UI_TEXT* t = Make("abcdef\r\nghij", 10, 3);
    for (int i = 0; i < 3; ++i) Send(t, L_RIGHT);
    Send(t, L_MARK);
    Send(t, L_DOWN);
    EXPECT_EQ(MarkedText(t), "def\r\nghi");
    EXPECT_FALSE(t->MarkPending());
    // From the mark's end, the top pulls the end back to the old begin.
    Send(t, L_TOP);
    EXPECT_EQ(MarkedText(t), "abc");
    EXPECT_EQ(t->Cursor(), 0);
    // The bottom stretches the mark to the text end.
    Send(t, L_BOTTOM);
    EXPECT_EQ(MarkedText(t), "def\r\nghij");
    // L_MARK again removes it.
    Send(t, L_MARK);
    EXPECT_FALSE(t->HasMark());
}

TEST_F(TextWindowMarks, AnAutoMarkWindowStartsAtTheEndAndMarksEverythingOnEntry) {
    UI_TEXT* t = Make("hello\r\nworld", 10, 3, 40, 0, OF_AUTO_MARK);
    EXPECT_EQ(t->Cursor(), 12);
    EXPECT_EQ(MarkedText(t), "hello\r\nworld");
    EXPECT_TRUE(t->MarkPending());
    EXPECT_EQ(t->Line(0)->markEnd, 5);
    EXPECT_EQ(t->Line(1)->markEnd, 5);
    Type("x");
    EXPECT_STREQ(t->Text(), "x");
}

TEST_F(TextWindowMarks, InsertToggleChangesEveryLineAndTheCaret) {
    UI_TEXT* t = Make("abc\r\ndef", 10, 2, 20);
    caret->codes.clear();
    Send(t, L_INSERT_TOGGLE);
    EXPECT_EQ(t->insertMode, 0);
    for (int i = 0; i < t->LineCount(); ++i) EXPECT_EQ(t->Line(i)->insertMode, 0);
    EXPECT_TRUE(caret->Got(DC_CARET_OVERSTRIKE));
    Dispatch(Char('X'));
    EXPECT_STREQ(t->Text(), "Xbc\r\ndef");
}

// ---- Scrolling -------------------------------------------------------------------------------------

// Stands in for a scroll bar: keeps the last record each kind of set event carried.
class BarProbe : public UI_OBJECT {
public:
    BarProbe() : UI_OBJECT(0, 0, 1, 1, OF_SUPPORT) {}
    int Event(const UI_EVENT& event) override {
        if (event.type == S_VSCROLL_SET) {
            vertical = ScrollInfoOf(event);
            ++sets;
        } else if (event.type == S_HSCROLL_SET) {
            horizontal = ScrollInfoOf(event);
            ++sets;
        }
        return event.type;
    }
    ScrollInfo vertical;
    ScrollInfo horizontal;
    int sets = 0;
};

class TextWindowScroll : public TextTest {};

TEST_F(TextWindowScroll, TheBarsHearWhereTheCursorLineStands) {
    UI_TEXT* t = Make("aa\r\nbbbb\r\nc", 10, 2);
    auto* v = new BarProbe;
    auto* h = new BarProbe;
    t->Support().Add(v);
    t->Support().Add(h);
    t->Information(I_SET_VSCROLL, v);
    t->Information(I_SET_HSCROLL, h);
    Send(t, L_DOWN);
    Send(t, L_RIGHT);
    // current = line start, maximum = length less the line, showing = the lines' lengths + 1
    // each, delta = the line's length + 1.
    EXPECT_EQ(v->vertical, (ScrollInfo{4, 0, 7, 3 + 5, 5}));
    EXPECT_EQ(h->horizontal, (ScrollInfo{1, 0, 4, 4, 1}));
    const int before = v->sets + h->sets;
    t->Event(UI_EVENT(S_VSCROLL_CHECK, 0));
    EXPECT_EQ(v->sets + h->sets, before + 2);
    t->Support().Subtract(v);
    t->Support().Subtract(h);
    t->vScroll = t->hScroll = nullptr;
    delete v;
    delete h;
}

TEST_F(TextWindowScroll, AVerticalStepMovesTheViewAndKeepsTheCursorsRow) {
    UI_TEXT* t = Make("1\r\n2\r\n3\r\n4\r\n5\r\n6", 10, 3);
    t->Event(ScrollStepEvent(S_VSCROLL, 0));
    EXPECT_EQ(t->TopOffset(), 0);
    t->Event(ScrollStepEvent(S_VSCROLL, -2));  // the first line: nothing
    EXPECT_EQ(t->TopOffset(), 0);
    t->Event(ScrollStepEvent(S_VSCROLL, 2));
    EXPECT_EQ(Shown(t), (V{"2", "3", "4"}));
    EXPECT_EQ(t->Cursor(), 3);
    EXPECT_EQ(CurrentIndex(t), 0);
    // A large step scrolls as far as the text goes, then moves the cursor down the lines.
    t->Event(ScrollStepEvent(S_VSCROLL, 100));
    EXPECT_EQ(Shown(t), (V{"4", "5", "6"}));
    EXPECT_EQ(t->Cursor(), 15);
    t->Event(ScrollStepEvent(S_VSCROLL, -2));
    EXPECT_EQ(Shown(t), (V{"3", "4", "5"}));
    EXPECT_EQ(t->Cursor(), 12);
}

TEST_F(TextWindowScroll, AHorizontalStepMovesTheCursorAlongItsLine) {
    UI_TEXT* t = Make("abcdefghijklmnop\r\nqrstuvwxyzABCDEF", 4, 2, -1, TWF_NO_WRAP);
    t->Event(ScrollStepEvent(S_HSCROLL, 10));
    EXPECT_EQ(t->Cursor(), 10);
    EXPECT_GT(t->hOffset, 0);
    // Every line shares the offset.
    EXPECT_EQ(t->Line(1)->firstVisible, t->hOffset);
    t->Event(ScrollStepEvent(S_HSCROLL, -50));
    EXPECT_EQ(t->Cursor(), 0);
    EXPECT_EQ(t->hOffset, 0);
}

// ---- Text and requests -----------------------------------------------------------------------------

class TextWindowText : public TextTest {};

TEST_F(TextWindowText, TheMaximumComesFromTheTextOrTheSize) {
    UI_TEXT given(0, 0, 10, 2, "abc");
    EXPECT_EQ(given.MaxLength(), 4);
    UI_TEXT sized(0, 0, 10, 2, nullptr);
    EXPECT_EQ(sized.MaxLength(), 20);
    EXPECT_STREQ(sized.Text(), "");
    UI_TEXT cut(0, 0, 10, 2, "abcdef", 3);
    EXPECT_STREQ(cut.Text(), "abc");
    EXPECT_EQ(cut.Length(), 3);
}

TEST_F(TextWindowText, RequestsGetAndSetTheTextAndTheMaximum) {
    UI_TEXT t(0, 0, 10, 2, "abc");
    char* got = nullptr;
    EXPECT_EQ(t.Information(I_GET_TEXT, &got), t.Text());
    EXPECT_EQ(got, t.Text());
    std::int32_t max = 50;
    t.Information(I_SET_MAX_LENGTH, &max);
    EXPECT_EQ(t.MaxLength(), 50);
    EXPECT_STREQ(t.Text(), "abc");  // the text survives the larger buffer
    t.Information(I_SET_TEXT, const_cast<char*>("hello world"));
    EXPECT_STREQ(t.Text(), "hello world");
    std::int32_t asked = 0;
    t.Information(I_GET_MAX_LENGTH, &asked);
    EXPECT_EQ(asked, 50);
    char copy[64] = {};
    t.Information(I_COPY_TEXT, copy);
    EXPECT_STREQ(copy, "hello world");
    EXPECT_EQ(t.Cursor(), 0);
    EXPECT_TRUE(t.IsA(ID_TEXT) && t.IsA(ID_STRING) && t.IsA(ID_WINDOW));
    EXPECT_TRUE(t.wnFlags & WF_DRAG_SELECT);
}

TEST_F(TextWindowText, ACallersBufferIsEditedInPlace) {
    char buffer[16] = "abc";
    UI_TEXT* t = Make(buffer, 10, 2, 15, 0, OF_CALLER_BUFFER);
    EXPECT_EQ(t->Text(), buffer);
    Send(t, L_EOL);
    Type("de");
    EXPECT_STREQ(buffer, "abcde");
    dialog->Subtract(t);
    delete t;
    EXPECT_STREQ(buffer, "abcde");  // not freed, not changed
}

TEST_F(TextWindowText, SetTextResetsTheViewAndTheLines) {
    UI_TEXT* t = Make("1\r\n2\r\n3\r\n4", 10, 2, 40);
    Dispatch(Key(kCtrlEnd));
    ASSERT_NE(t->TopOffset(), 0);
    t->SetText("x\r\ny");
    EXPECT_EQ(t->TopOffset(), 0);
    EXPECT_EQ(t->Cursor(), 0);
    EXPECT_FALSE(t->HasMark());
    EXPECT_EQ(Shown(t), (V{"x", "y"}));
}

}  // namespace
