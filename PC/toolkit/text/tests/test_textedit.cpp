#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PC/toolkit/lists/scrollbar.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "PC/toolkit/window/layout.h"

using namespace tkt;

namespace {

using V = std::vector<std::string>;

std::string Letters(int count, int from = 0) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('a' + (from + i) % 26);
    return s;
}

// ---- The log append --------------------------------------------------------------------------------

class TextLog : public TextTest {};

TEST_F(TextLog, AnAppendShowsTheLastLineAtTheBottom) {
    UI_TEXT* t = Make("", 10, 2, 200);
    TextPrintf(t, "line %d\n", 1);
    EXPECT_STREQ(t->Text(), "line 1\n");
    EXPECT_EQ(t->Cursor(), 7);  // the end of the text after a line end
    EXPECT_EQ(Shown(t), (V{"line 1", ""}));
    TextPrintf(t, "line %d\nline %d\npartial", 2, 3);
    // Without a final line end the cursor goes to the start of the last line.
    EXPECT_EQ(t->Cursor(), 21);
    EXPECT_EQ(Shown(t), (V{"line 3", "partial"}));
    EXPECT_EQ(t->hOffset, 0);
    EXPECT_FALSE(t->IsChanged());  // the program's own text is not an edit
}

TEST_F(TextLog, ALogFilledBeforeItIsShownShowsItsEnd) {
    auto* t = new UI_TEXT(0, 0, WidthFor(10), 2 * kLineHeight, "", 200);
    for (int i = 1; i <= 5; ++i) TextPrintf(t, "line %d\n", i);
    Put(t);
    EXPECT_EQ(Shown(t), (V{"line 5", ""}));
    EXPECT_EQ(t->Cursor(), t->Length());
}

TEST_F(TextLog, FewerThan128FreeCharactersDropTheOldest128) {
    UI_TEXT* t = Make("", 20, 3, 300);
    const std::string old = Letters(250);
    t->Event(UI_EVENT(msgTextAppend, 0, const_cast<char*>(old.c_str())));
    ASSERT_EQ(t->Length(), 250);
    t->Event(UI_EVENT(msgTextAppend, 0, const_cast<char*>("XYZ\n")));
    EXPECT_EQ(std::string(t->Text()), old.substr(128) + "XYZ\n");
    EXPECT_EQ(t->Length(), 126);
    // With room enough nothing is dropped.
    t->Event(UI_EVENT(msgTextAppend, 0, const_cast<char*>("more")));
    EXPECT_EQ(std::string(t->Text()), old.substr(128) + "XYZ\nmore");
}

TEST_F(TextLog, AnAppendNeverRunsPastTheBuffer) {
    // The caller's buffer with a guard behind it shows any overrun.
    constexpr int kMax = 300;
    std::vector<char> area(kMax + 1 + 64, '#');
    area[0] = '\0';
    UI_TEXT* t = Make(area.data(), 20, 3, kMax, 0, OF_CALLER_BUFFER);
    const auto guardIntact = [&] {
        for (std::size_t i = kMax + 1; i < area.size(); ++i)
            if (area[i] != '#') return false;
        return true;
    };
    const struct {
        int before;  // characters in the buffer first
        int append;  // characters appended
        int after;   // length afterwards
        int kept;    // characters of the old text kept
    } cases[] = {
        // Room for 200, 250 come: the old text makes room for them (at least 128 go).
        {100, 250, 250, 0},
        // Room for 100, 150 come: 128 go.
        {200, 150, 222, 72},
        // Room for 50, 180 come: 130 go, as many as needed.
        {250, 180, 300, 120},
        // Longer than the whole buffer: only its newest part stays.
        {100, 1000, 300, 0},
        // TextPrintf's largest text.
        {0, 4095, 300, 0},
    };
    for (const auto& c : cases) {
        const std::string old = Letters(c.before);
        const std::string added = Letters(c.append, 7);
        std::memcpy(area.data(), old.c_str(), old.size() + 1);
        t->SetText(area.data());
        t->Event(UI_EVENT(msgTextAppend, 0, const_cast<char*>(added.c_str())));
        const std::string expected =
            (old.substr(old.size() - static_cast<std::size_t>(c.kept)) + added)
                .substr(static_cast<std::size_t>(std::max(0, c.kept + c.append - kMax)));
        EXPECT_EQ(t->Length(), c.after) << c.before << " + " << c.append;
        EXPECT_EQ(std::string(t->Text()), expected) << c.before << " + " << c.append;
        EXPECT_TRUE(guardIntact()) << c.before << " + " << c.append;
    }
    dialog->Subtract(t);
    delete t;
}

TEST_F(TextLog, TextPrintfFormatsAtMost4095Characters) {
    UI_TEXT* t = Make("", 20, 2, 5000);
    EXPECT_EQ(TextPrintf(t, "%s=%d", "x", 42), 4);
    EXPECT_STREQ(t->Text(), "x=42");
    EXPECT_EQ(TextPrintf(t, "%5000d", 1), 4095);
    EXPECT_EQ(t->Length(), 4 + 4095);
    EXPECT_EQ(TextPrintf(nullptr, "%d", 12345), 5);
}

TEST_F(TextLog, AMarkMovesWithTheDroppedText) {
    UI_TEXT* t = Make("", 20, 3, 300);
    const std::string old = Letters(250);
    TextPrintf(t, "%s", old.c_str());
    t->inner->markBegin = 200;
    t->inner->markEnd = 210;
    TextPrintf(t, "end");
    EXPECT_EQ(t->MarkBegin(), 72);
    EXPECT_EQ(t->MarkEnd(), 82);
    t->inner->markBegin = 10;
    t->inner->markEnd = 20;
    TextPrintf(t, "%s", Letters(200).c_str());
    EXPECT_FALSE(t->HasMark());  // all of it was dropped
}

// ---- TextEdit --------------------------------------------------------------------------------------

class TextEditTest : public TextTest {
protected:
    // Placed by its own region in the test dialog (which has no layout).
    TextEdit* Place(TextEdit* te) {
        if (LayoutItem* item = te->Layout()) {
            te->SetLayout(nullptr);
            item->SetObject(nullptr);
            delete item;
        }
        return Put(te);
    }
};

TEST_F(TextEditTest, ConstructionSetsTheDefaults) {
    TextEdit te("abc", -1, 0, 0);
    EXPECT_EQ(te.Options(), TEO_NO_WRAP | TEO_CURSOR_START);
    EXPECT_FALSE(te.Wraps());
    EXPECT_FALSE(te.woFlags & OF_BORDER);
    EXPECT_FALSE(te.woFlags & OF_AUTO_MARK);
    EXPECT_EQ(te.MaxLength(), 3);
    EXPECT_STREQ(te.Text(), "abc");
    ASSERT_NE(te.Layout(), nullptr);
    EXPECT_EQ(te.Layout()->code1, LP_BELOW);
    EXPECT_EQ(te.Layout()->code2, LP_LEFT);
    EXPECT_EQ(te.Layout()->widthCode, LS_FILL);
    EXPECT_EQ(te.Layout()->heightCode, LS_FILL);

    auto* item = new LayoutItem(LP_CENTRE_X, LP_BELOW, LS_OBJECT, LS_OBJECT);
    TextEdit given(item, 5, 2, "abc", 40, TEO_EDITABLE, 0);
    EXPECT_EQ(given.Layout(), item);
    EXPECT_EQ(given.MaxLength(), 40);
    EXPECT_EQ(given.WidthCode(), 5);
    EXPECT_EQ(given.HeightCode(), 2);
}

TEST_F(TextEditTest, OptionsComeInPairs) {
    TextEdit te("abc", -1, 0, 0);
    const struct {
        std::uint32_t option;
        bool wraps;
        bool viewOnly;
        bool autoMark;
    } steps[] = {
        {TEO_WRAP, true, false, false},          {TEO_VIEW_ONLY, true, true, false},
        {TEO_CURSOR_END, true, true, true},      {TEO_NO_WRAP | TEO_EDITABLE, false, false, true},
        {TEO_CURSOR_START, false, false, false},
    };
    for (const auto& s : steps) {
        te.SetOptions(s.option);
        EXPECT_EQ(te.Wraps(), s.wraps) << s.option;
        EXPECT_EQ(te.ViewOnly(), s.viewOnly) << s.option;
        EXPECT_EQ((te.woFlags & OF_AUTO_MARK) != 0, s.autoMark) << s.option;
    }
    EXPECT_EQ(te.Options(), TEO_NO_WRAP | TEO_EDITABLE | TEO_CURSOR_START);
}

TEST_F(TextEditTest, PositiveCodesSizeInCharactersAndLines) {
    TextEdit* te = Place(new TextEdit(10, 3, "x", 40, TEO_EDITABLE, 0));
    // 10 "H" of 8 pixels, less 2, plus 9; 3 lines of 20, less 2, plus 1.
    EXPECT_EQ(te->relative.right - te->relative.left, 80 - 2 + 9);
    EXPECT_EQ(te->relative.bottom - te->relative.top, 60 - 2 + 1);
    EXPECT_EQ(te->ShownLines(), 3);
    EXPECT_EQ(te->LineCount(), 3);
    EXPECT_EQ(te->vScroll, nullptr);
}

TEST_F(TextEditTest, NegativeCodesFollowTheText) {
    // As a message box uses it: as wide as the longest line, as many lines as it has.
    TextEdit* te =
        Place(new TextEdit(-1, -30, "a\nbbbb\ncc", -1, TEO_VIEW_ONLY, OPT_NOT_SELECTABLE));
    EXPECT_EQ(te->relative.right - te->relative.left, 32 - 2 + 9);
    EXPECT_EQ(te->ShownLines(), 3);
    EXPECT_EQ(te->LineCount(), 3);
    EXPECT_TRUE(te->ViewOnly());
    EXPECT_TRUE(te->woAdvancedFlags & AF_NEVER_CURRENT);
    EXPECT_EQ(te->vScroll, nullptr);
    // Typing does nothing; pointer marks are not taken.
    EXPECT_EQ(te->Event(Char('x')), S_UNKNOWN);
    EXPECT_EQ(te->Event(At(te, kPress, 0, 1)), S_UNKNOWN);
    EXPECT_STREQ(te->Text(), "a\nbbbb\ncc");
}

TEST_F(TextEditTest, MoreLinesThanAllowedGetAVerticalBarAndABorder) {
    TextEdit* te = Place(new TextEdit(-5, -2, "1\n2\n3\n4", -1, TEO_VIEW_ONLY, 0));
    EXPECT_EQ(te->ShownLines(), 2);
    EXPECT_TRUE(te->woFlags & OF_BORDER);
    auto* bar = dynamic_cast<UI_SCROLL_BAR*>(te->vScroll);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_EQ(bar->parent, te);
    EXPECT_EQ(te->hScroll, nullptr);
    // Width 5 "H" and the bar (3/4 of a 16-pixel cell); no 2 off with the border.
    EXPECT_EQ(te->relative.right - te->relative.left, 40 + 12 + 9);
    EXPECT_EQ(te->relative.bottom - te->relative.top, 40 + 1);
    EXPECT_EQ(te->LineCount(), 2);
    // The bar knows the cursor's line: "1" at 0 of 7 characters, two lines of 1 shown.
    EXPECT_EQ(bar->Info(), (ScrollInfo{0, 0, 6, 4, 2}));
    // Its step scrolls the text.
    te->Event(ScrollStepEvent(S_VSCROLL, 2));
    EXPECT_EQ(Shown(te), (V{"2", "3"}));
    EXPECT_EQ(bar->Info().current, 2);
}

TEST_F(TextEditTest, BothBarsBringACornerPiece) {
    auto* te = new TextEdit(10, 3, "x", 40, TEO_EDITABLE, 0);
    te->SetWindowFlags(WOPT_16 | WOPT_64);
    Place(te);
    int corners = 0;
    int bars = 0;
    for (UI_NODE* n = te->Support().First(); n; n = n->Next()) {
        auto* b = dynamic_cast<UI_SCROLL_BAR*>(static_cast<UI_OBJECT*>(n));
        ASSERT_NE(b, nullptr);
        ++bars;
        corners += b->IsCorner();
        EXPECT_EQ(b->woFlags & kScrollBarObjectFlags, kScrollBarObjectFlags);
    }
    EXPECT_EQ(bars, 3);
    EXPECT_EQ(corners, 1);
    ASSERT_NE(te->vScroll, nullptr);
    ASSERT_NE(te->hScroll, nullptr);
    EXPECT_EQ(te->relative.right - te->relative.left, 80 + 12 - 2 + 9);
    EXPECT_EQ(te->relative.bottom - te->relative.top, 12 + 60 - 2 + 1);
    // Initialised again, it makes no more bars.
    te->Event(UI_EVENT(S_INITIALIZE, 0));
    int again = 0;
    for (UI_NODE* n = te->Support().First(); n; n = n->Next()) ++again;
    EXPECT_EQ(again, 3);
}

TEST_F(TextEditTest, TheModifiedFlagFollowsEditsAndCanBeCleared) {
    TextEdit* te = Place(new TextEdit(20, 3, "abc", 40, TEO_EDITABLE | TEO_WRAP, 0));
    EXPECT_FALSE(te->IsChanged());
    Dispatch(Char('x'));
    EXPECT_STREQ(te->Text(), "xabc");
    EXPECT_TRUE(te->IsChanged());
    te->SetChangedMark(false);
    Send(te, L_RIGHT);
    EXPECT_FALSE(te->IsChanged());
}

}  // namespace
