#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/text/textwindow.h"

namespace {

// Every character 8 pixels wide in every font; wraps given in characters as the widest wrap
// width that still holds that many (1 + 8n must stay below it).
class TextLines : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(saved_, charWidthTable, sizeof saved_);
        std::memset(charWidthTable, 8, sizeof charWidthTable);
    }
    void TearDown() override { std::memcpy(charWidthTable, saved_, sizeof saved_); }

    static int Wrap(int columns) { return 8 * columns + 2; }

    // The display lines of a text, as shown.
    static std::vector<std::string> Lines(const char* text, int wrapWidth, int font = 1) {
        std::vector<std::string> out;
        const char* p = text;
        for (int guard = 0; guard < 100; ++guard) {
            const char* start = p;
            const int n = TextNextLine(p, wrapWidth, font);
            out.emplace_back(start, static_cast<std::size_t>(n));
            if (*p == '\0' && p == start + n) break;  // nothing follows
        }
        return out;
    }

private:
    std::uint8_t saved_[sizeof charWidthTable];
};

using V = std::vector<std::string>;

TEST_F(TextLines, LinesBreakAtTheLastBlankAndHideIt) {
    const struct {
        const char* text;
        int columns;
        V lines;
    } cases[] = {
        // Three one-letter words: the first two and their blank fit, the blank after them is
        // where the line breaks and is not shown.
        {"a b c", 3, {"a b", "c"}},
        {"one two three", 8, {"one two", "three"}},
        // Several blanks at the break are all skipped.
        {"ab   cd", 3, {"ab", "cd"}},
        // A blank that overflows followed by a line end takes the line end with it.
        {"abc \r\nd", 3, {"abc", "d"}},
        // A word longer than the line is cut one character before the one that does not fit.
        {"abcdefgh", 5, {"abcd", "efgh"}},
        {"abcdefghijkl", 5, {"abcd", "efgh", "ijkl"}},
        // What fits is not wrapped.
        {"abc", 3, {"abc"}},
        {"", 3, {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text, Wrap(c.columns)), c.lines) << c.text;
}

TEST_F(TextLines, LineEndsAreCrLfLfCrOrSingle) {
    const struct {
        const char* text;
        V lines;
    } cases[] = {
        {"ab\r\ncd\n\ref", {"ab", "cd", "ef"}},
        {"ab\ncd\ref", {"ab", "cd", "ef"}},
        // Two CRs (or two LFs) make an empty line between.
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        // A final line end opens an empty last line.
        {"ab\r\n", {"ab", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text, 4095), c.lines) << c.text;
}

TEST_F(TextLines, EveryLineMakesProgressEvenWhenNothingFits) {
    EXPECT_EQ(Lines("abc", 1), (V{"a", "b", "c"}));
    EXPECT_EQ(Lines("abc", 0), (V{"a", "b", "c"}));
    // A null position stays null.
    const char* none = nullptr;
    EXPECT_EQ(TextNextLine(none, 100, 1), 0);
}

TEST_F(TextLines, WidthsComeFromTheFontIgnoringTheLiteralBit) {
    // Font 2 is twice as wide: the same wrap holds half as many characters.
    std::memset(charWidthTable + 2 * 256, 16, 256);
    EXPECT_EQ(Lines("ab cd", Wrap(4), 2), (V{"ab", "cd"}));
    EXPECT_EQ(Lines("ab cd", Wrap(4), 2 | 0x1000), (V{"ab", "cd"}));
    EXPECT_EQ(Lines("ab cd", Wrap(5), 1 | 0x1000), (V{"ab cd"}));
}

TEST_F(TextLines, PrevLineGivesTheLineBeforeAStartAndTheLineAroundAnyOtherPlace) {
    // Display lines: "one two" at 0, "three" at 8, CR LF, "four" at 15, CR, "" at 20, CR, "x" at 21.
    const char* text = "one two three\r\nfour\r\rx";
    const struct {
        int position;
        int start;
        int length;
    } cases[] = {
        {0, 0, 7},    // the first line has none before it
        {3, 0, 7},    // inside the first line
        {8, 0, 7},    // the start of a wrapped line: the line before
        {10, 8, 5},   // inside "three"
        {13, 8, 5},   // at the end of "three"
        {15, 8, 5},   // the start of "four" (after CR LF): the line before
        {19, 15, 4},  // the end of "four"
        {20, 15, 4},  // the empty line: the line before
        {21, 20, 0},  // "x": the empty line before
        {22, 21, 1},  // the end of the text: its own line
    };
    for (const auto& c : cases) {
        const char* p = text + c.position;
        const int length = TextPrevLine(text, p, Wrap(8), 1);
        EXPECT_EQ(p - text, c.start) << "from " << c.position;
        EXPECT_EQ(length, c.length) << "from " << c.position;
    }
}

}  // namespace
