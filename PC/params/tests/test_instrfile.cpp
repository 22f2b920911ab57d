// The instruction-file grammar (what the reader builds, its error words and line numbers) and
// the writer's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PC/params/instrfile.h"

namespace {

// Builds a flat description of what the parser made: "[key|value@line]" for a record,
// "<name|value@line" ... ">" for a section.
class Recorder : public InstrParseSink {
public:
    void Record(const char* key, const char* value, int line) override {
        out += "[" + std::string(key) + "|" + value + "@" + std::to_string(line) + "]";
    }
    void OpenSection(const char* name, const char* value, int line) override {
        out += "<" + std::string(name) + "|" + value + "@" + std::to_string(line);
    }
    void CloseSection() override { out += ">"; }
    std::string out;
};

struct Parsed {
    std::string tree;
    std::string error;
    int lines;
};

Parsed Parse(std::string text, const char* header = nullptr) {
    Recorder r;
    const InstrParseResult result = InstrParse(text.data(), header, r);
    return {r.out, result.error != nullptr ? result.error : "", result.lineCount};
}

std::string Golden(const char* name) {
    std::ifstream in(std::string(PARAMS_GOLDEN_DIR) + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(InstrFormat, ExampleFileReadsIntoItsTree) {
    const std::string text = Golden("instr_example.txt");
    ASSERT_FALSE(text.empty());
    const Parsed p = Parse(text, kInstrDataFileHeader);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.tree, "[scan size|10@3]<Site|1@4[x|5.5@6][y|-2@7]>");
    EXPECT_EQ(p.lines, 8);
}

struct GrammarCase {
    const char* name;
    const char* text;
    const char* tree;
};

TEST(InstrFormat, LinesReadAsTheGrammarSays) {
    const GrammarCase cases[] = {
        {"lf and crlf alike", "a = 1\r\nb = 2\n", "[a|1@1][b|2@2]"},
        {"carriage returns anywhere are dropped", "ke\ry = v\ral\r\n", "[key|val@1]"},
        {"cr-only line ends", "# c\ra = 1\rS\r{\rb = 2\r}\r", "[a|1@2]<S|@3[b|2@5]>"},
        {"byte-order mark before the first line",
         "\xEF\xBB\xBF"
         "a = 1\r\n",
         "[a|1@1]"},
        {"key with empty value", "k =\nj = \n", "[k|@1][j|@2]"},
        {"leading equals sign skips the line", "= value\n  = x\nz = 1", "[z|1@3]"},
        {"text without equals is a keyless record", "  just text  \n", "[|just text@1]"},
        {"split at the last equals sign", "a = b = c\n", "[a = b|c@1]"},
        {"comments and blank lines are counted", "# c\n\n \t\na = 1\n", "[a|1@4]"},
        {"hash after white space is text", " # not a comment\n", "[|# not a comment@1]"},
        {"continuation joins without separator", "key text\\= first part\\\nsecond part\n",
         "[key text|first partsecond part@2]"},
        {"continuation skips comment lines", "k\\= a\\\n# note\nb\\\nc\n", "[k|abc@4]"},
        {"continuation at end of text", "k\\= a\\", "[k|a@1]"},
        {"trailing backslash without escaped equals", "k = a\\\nb = 2\n", "[k|a\\@1][b|2@2]"},
        {"nested sections", "S = v\n{\nT\n{\nr = 1\n}\n}\n", "<S|v@1<T|@3[r|1@5]>>"},
        {"comment between name and brace", "S\n# c\n{\n", "[|S@1][|{@3]"},
        {"blank lines between name and brace", "S\n\n  \n{\nx = 1\n}\n", "<S|@1[x|1@5]>"},
        {"brace line holds anything", "S\n{ ignored = 1\nx = 2\n}\n", "<S|@1[x|2@3]>"},
        {"32-character name", "abcdefghijklmnopqrstuvwxyz012345\n{\n}\n",
         "<abcdefghijklmnopqrstuvwxyz012345|@1>"},
        {"bytes above 127 pass through", "k\xb5 = 5\xb5m\n", "[k\xb5|5\xb5m@1]"},
    };
    for (const GrammarCase& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_EQ(p.tree, c.tree) << c.name;
        EXPECT_EQ(p.error, "") << c.name;
    }
    // A zero byte ends the text.
    EXPECT_EQ(Parse(std::string("a = 1\n\0b = 2\n", 13)).tree, "[a|1@1]");
}

struct ErrorCase {
    const char* text;
    const char* header;
    const char* error;
    int line;
    const char* tree;  // what stays built
};

TEST(InstrFormat, ErrorsStopTheParseWithTheirWordAndLine) {
    const ErrorCase cases[] = {
        {"Other File\na = 1\n", kInstrDataFileHeader, "Bad header", 1, ""},
        {"", kInstrDataFileHeader, "Bad header", 0, ""},
        {"a = 1\n}\n", nullptr, "Mismatched braces", 2, "[a|1@1]"},
        {"S\n{\na = 1\n", nullptr, "Mismatched braces", 3, "<S|@1[a|1@3]"},
        {"S {\n}\n", nullptr, "Mismatched braces", 2, "[|S {@1]"},
        {"S\n{\n} x\n", nullptr, "Syntax error", 3, "<S|@1"},
        {"S\n{\n} = 1\n", nullptr, "Syntax error", 3, "<S|@1"},
        {"{\n{\n}\n", nullptr, "Missing section name", 1, ""},
        {"a = 1\nabcdefghijklmnopqrstuvwxyz0123456\n{\n}\n", nullptr, "Tag too long", 2, "[a|1@1]"},
    };
    for (const ErrorCase& c : cases) {
        const Parsed p = Parse(c.text, c.header);
        EXPECT_EQ(p.error, c.error) << c.text;
        EXPECT_EQ(p.lines, c.line) << c.text;
        EXPECT_EQ(p.tree, c.tree) << c.text;
    }
}

// n sections, each inside the one before, closed again.
std::string Nested(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "S\n{\n";
    for (int i = 0; i < n; ++i) text += "}\n";
    return text;
}

TEST(InstrFormat, SectionsNestToTheCapAndNoDeeper) {
    Recorder r;
    std::string text = Nested(kInstrDepthMax);
    InstrParseResult result = InstrParse(text.data(), nullptr, r);
    EXPECT_EQ(result.error, nullptr);
    EXPECT_EQ(result.depth, 0);

    // One level more stops at the name line of the deepest section; what is above it stays.
    text = Nested(kInstrDepthMax + 1);
    r.out.clear();
    result = InstrParse(text.data(), nullptr, r);
    ASSERT_NE(result.error, nullptr);
    EXPECT_STREQ(result.error, "Sections nested too deep");
    EXPECT_EQ(result.lineCount, 2 * kInstrDepthMax + 1);
    EXPECT_EQ(result.depth, kInstrDepthMax);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '<'), kInstrDepthMax);
    EXPECT_EQ(r.out.find('>'), std::string::npos);
}

TEST(InstrFormat, HeaderLineRules) {
    // Comment lines before the header are skipped; text after the header text is ignored.
    Parsed p = Parse("# made by hand\nCorvane Data File version 2\r\n# only comments\n",
                     kInstrDataFileHeader);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.tree, "");
    EXPECT_EQ(p.lines, 3);
    p = Parse("Corvane Help\na = 1\n", kInstrHelpHeader);
    EXPECT_EQ(p.tree, "[a|1@2]");
    // A panel state saved by other tools: byte-order mark, CR-only or LF-only line ends.
    for (const char* text :
         {"\xEF\xBB\xBFPanel state\r\na = 1\r\n", "Panel state\ra = 1\r", "Panel state\na = 1\n"}) {
        p = Parse(text, kInstrPanelStateHeader);
        EXPECT_EQ(p.error, "") << text;
        EXPECT_EQ(p.tree, "[a|1@2]") << text;
    }
    // Without a header the first line is an item.
    p = Parse("Corvane Data File\n", nullptr);
    EXPECT_EQ(p.tree, "[|Corvane Data File@1]");
}

TEST(InstrFormat, WriterLayout) {
    InstrTextBuffer out;
    out.Append("Corvane Data File\r\n");
    out.WriteRecord(0, "scan size", "10");
    out.WriteSectionOpen(0, "Site", "1");
    out.WriteRecord(1, "x", "5.5");
    out.WriteRecord(1, "y", "-2");
    out.WriteSectionClose(0);
    out.Append("\r\n");
    EXPECT_EQ(out.Text(), Golden("instr_example.txt"));
    EXPECT_EQ(out.UnreadableCount(), 0);

    InstrTextBuffer forms;
    forms.WriteRecord(2, "", "keyless");
    forms.WriteRecord(1, "empty", "");
    forms.WriteSectionOpen(1, "S", "");
    EXPECT_EQ(forms.Text(), "\r\n\t\tkeyless\r\n\tempty = \r\n\tS\r\n\t{");
}

TEST(InstrFormat, WriterCountsTextsThatWillNotReadBack) {
    EXPECT_TRUE(InstrRecordReadsBack("a = b", "c"));  // the split is at the last "="
    EXPECT_FALSE(InstrRecordReadsBack("a", "b = c"));
    EXPECT_FALSE(InstrRecordReadsBack("a", "line\r\nbreak"));
    EXPECT_FALSE(InstrRecordReadsBack("two\nlines", "v"));
    EXPECT_TRUE(InstrSectionReadsBack("a=b", "v"));
    EXPECT_FALSE(InstrSectionReadsBack("a=b", ""));
    EXPECT_TRUE(InstrSectionReadsBack("abcdefghijklmnopqrstuvwxyz012345", nullptr));
    EXPECT_FALSE(InstrSectionReadsBack("abcdefghijklmnopqrstuvwxyz0123456", nullptr));

    InstrTextBuffer out;
    out.WriteRecord(0, "fine", "1");
    out.WriteRecord(0, "bad", "x = y");
    out.WriteRecord(0, "worse", "a\nb");
    EXPECT_EQ(out.UnreadableCount(), 2);
    EXPECT_EQ(out.FirstUnreadableKey(), "bad");
    // The format is kept: the text is written as it is.
    EXPECT_EQ(out.Text(), "\r\nfine = 1\r\nbad = x = y\r\nworse = a\nb");
}

TEST(InstrFormat, ValueWithALineBreakReadsBackAsTwoRecords) {
    InstrTextBuffer out;
    out.WriteRecord(0, "k", "one\ntwo");
    const Parsed p = Parse(out.Text());
    EXPECT_EQ(p.tree, "[k|one@2][|two@3]");
}

}  // namespace
