// Legacy "Data_File" headers, made here by hand for each version, converted into list sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/legacyheader.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/plists/install.h"
#include "System/debug.h"
#include "System/heap.h"

namespace {

// Where each version keeps its fields ("=" positions; 0: not in that version).
struct Layout {
    int version, kind, samples, signal, height, scan, z, zsens, xsens, xy, date, note, current,
        bias, rate, ig, pg, count;
};
// kind: the microscope (1, 2), flags (3, 4) or type (5..8) position.
const Layout kLayouts[] = {
    {0, 0, 5, 17, 18, 6, 7, 9, 10, 0, 13, 14, 11, 12, 0, 0, 0, 18},
    {1, 1, 2, 3, 4, 5, 6, 11, 13, 0, 14, 15, 16, 17, 20, 0, 0, 20},
    {2, 2, 3, 4, 5, 6, 7, 9, 11, 0, 12, 13, 14, 15, 18, 21, 22, 28},
    {3, 2, 3, 4, 5, 6, 7, 9, 30, 31, 12, 13, 14, 15, 18, 21, 22, 33},
    {4, 2, 3, 4, 5, 6, 7, 9, 35, 36, 12, 13, 19, 20, 23, 26, 27, 38},
    {5, 2, 5, 6, 7, 8, 9, 11, 31, 32, 14, 15, 16, 17, 20, 23, 24, 41},
    {6, 2, 5, 6, 7, 8, 9, 11, 39, 40, 14, 15, 24, 25, 28, 31, 32, 42},
    {7, 2, 5, 6, 7, 8, 9, 11, 31, 32, 14, 15, 16, 17, 20, 23, 24, 42},
    {8, 2, 5, 6, 7, 8, 9, 11, 48, 49, 14, 15, 33, 34, 37, 40, 41, 51},
};

struct Values {
    std::string kind = "0", samples = "200", signal = "0", height = "1", scan = "1200", z = "0.5",
                zsens = "75", xsens = "900", xy = "1.5", date = "10:11:12 AM Mon Jan 05 1998",
                note = "hand-made legacy header", current = "1.25", bias = "-300", rate = "2.5",
                ig = "3", pg = "4";
};

// One "key = value" entry per line, CR LF, after the "Data_File v" line.
std::string MakeHeader(const Layout& l, const Values& v, const std::string& first = "") {
    std::map<int, std::string> at{
        {l.kind, v.kind},     {l.samples, v.samples}, {l.signal, v.signal},
        {l.height, v.height}, {l.scan, v.scan},       {l.z, v.z},
        {l.zsens, v.zsens},   {l.xsens, v.xsens},     {l.xy, v.xy},
        {l.date, v.date},     {l.note, v.note},       {l.current, v.current},
        {l.bias, v.bias},     {l.rate, v.rate},       {l.ig, v.ig},
        {l.pg, v.pg}};
    std::string text = first.empty() ? "Data_File " + std::to_string(l.version) + "\r\n" : first;
    for (int k = 1; k <= l.count; ++k) {
        auto it = at.find(k);
        text += "Key" + std::to_string(k) + " = " + (it != at.end() ? it->second : "7") + "\r\n";
    }
    return text;
}

class LegacyHeaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InstallDataListKinds();
        DataFileLayerInit();
        InstallLegacyHeaders();
    }
    // Converts a text in a 40,960-byte buffer, as the header reader hands it over.
    ListSet* Convert(const std::string& text) {
        buffer_.assign(kDataFileHeaderSize, '\0');
        text.copy(buffer_.data(), std::min(text.size(), kDataFileHeaderSize - 1));
        return ReadLegacyHeader(&h_, buffer_.data());
    }
    std::string Dump(ListSet* set) {
        std::vector<char> out(kDataFileHeaderSize, '\0');
        char* cursor = out.data();
        EXPECT_EQ(set->WriteHeaderText(cursor, out.data(), out.data() + out.size()), 0);
        return std::string(out.data(), static_cast<std::size_t>(cursor - out.data()));
    }
    std::unique_ptr<heap> heap_ = std::make_unique<heap>("legacy test", heap::Growable);
    heap& h_ = *heap_;
    std::vector<char> buffer_;
};

std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(DATAFILES_GOLDEN_DIR) + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(LegacyHeaders, EachVersionConvertsToItsGolden) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE("version " + std::to_string(l.version));
        Values v;
        if (l.version >= 5) v.kind = "2";
        ListSet* set = Convert(MakeHeader(l, v));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->Kind(), 23);
        ASSERT_EQ(set->ListCount(), 6);
        const int kinds[] = {23, 5, 3, 2, 24, 72};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(set->List(i)->Kind(), kinds[i]);
        const std::string name = "legacy_v" + std::to_string(l.version) + ".txt";
        const std::string dump = Dump(set);
        if (std::getenv("QUILL_WRITE_GOLDENS") != nullptr)
            std::ofstream(std::string(DATAFILES_GOLDEN_DIR) + name, std::ios::binary) << dump;
        EXPECT_EQ(dump, ReadGolden(name));
    }
}

LegacyHeader Parse(const Layout& l, const Values& v, const std::string& first = "") {
    LegacyHeader h;
    const std::string text = MakeHeader(l, v, first);
    EXPECT_TRUE(ParseLegacyHeader(text.c_str(), LegacyHeaderVersion(text.c_str()), h));
    return h;
}

TEST_F(LegacyHeaders, TypeComesFromTheVersionsOwnField) {
    struct Case {
        int version;
        const char* kind;
        int type;
    } cases[] = {{1, "0", 0},  {1, "3", 1},  {2, "1", 1},  {3, "16", 2},
                 {3, "33", 1}, {3, "32", 0}, {4, "32", 3}, {4, "48", 2},
                 {4, "4", 1},  {5, "3", 3},  {8, "4", 4},  {6, "65537", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.kind);
        Values v;
        v.kind = c.kind;
        EXPECT_EQ(Parse(kLayouts[c.version], v).type, c.type);
    }
}

TEST_F(LegacyHeaders, OldVersionsScaleAngstromAndReadTheirFlags) {
    Values v;
    v.scan = "12000";
    LegacyHeader h = Parse(kLayouts[0], v);
    EXPECT_FLOAT_EQ(h.scanSize, 1200.0f);
    EXPECT_FLOAT_EQ(h.zScale, 0.05f);
    // A short last line: height data.
    std::string text = MakeHeader(kLayouts[0], v);
    text = text.substr(0, text.find("Key16"));
    ASSERT_TRUE(ParseLegacyHeader(text.c_str(), 0, h));
    EXPECT_EQ(h.signalFlag, 0);
    EXPECT_EQ(h.heightFlag, 1);
    // Signal data keeps its Z scale.
    v.signal = "1";
    v.height = "0";
    h = Parse(kLayouts[1], v);
    EXPECT_FLOAT_EQ(h.zScale, 0.5f);
    EXPECT_FLOAT_EQ(h.xyRatio, 1.0f);
    EXPECT_FLOAT_EQ(h.integralGain, 0.0f);
    // Texts are cut at their fields.
    v.note = std::string(80, 'n');
    v.date = std::string(40, 'd');
    h = Parse(kLayouts[5], v);
    EXPECT_EQ(std::string(h.note), std::string(57, 'n'));
    EXPECT_EQ(std::string(h.date), std::string(25, 'd'));
}

TEST_F(LegacyHeaders, ScanSizeUnitsFollowTheSize) {
    struct Case {
        const char* scan;
        int version;
        const char* line;
    } cases[] = {{"12000", 0, "\\Scan size: 1.2"},
                 {"8000", 0, "\\Scan size: 800"},
                 {"999", 8, "\\Scan size: 999"}};
    for (const Case& c : cases) {
        Values v;
        v.scan = c.scan;
        v.kind = c.version >= 5 ? "2" : "0";
        ListSet* set = Convert(MakeHeader(kLayouts[c.version], v));
        ASSERT_NE(set, nullptr);
        EXPECT_NE(Dump(set).find(c.line), std::string::npos) << c.scan;
    }
}

TEST_F(LegacyHeaders, OtherHeadersAreLeftToTheCurrentReader) {
    Values v;
    // A version of -1, of 9, a type that is not converted, and no "Data_File" at all.
    EXPECT_EQ(Convert(MakeHeader(kLayouts[5], v, "Data_File -1\r\n")), nullptr);
    EXPECT_EQ(Convert(MakeHeader(kLayouts[5], v, "Data_File 9\r\n")), nullptr);
    v.kind = "1";
    EXPECT_EQ(Convert(MakeHeader(kLayouts[5], v)), nullptr);
    EXPECT_EQ(Convert("\\*File list\r\n"), nullptr);
    // "Data_File" followed by "=" is version 0.
    EXPECT_EQ(LegacyHeaderVersion("Data_File = 3\r\n"), 0);
    EXPECT_EQ(LegacyHeaderVersion("Data_File 70000\r\n"), 4464);
}

TEST_F(LegacyHeaders, TheHeaderReaderConvertsThem) {
    Values v;
    v.kind = "2";
    std::string text = MakeHeader(kLayouts[8], v);
    std::vector<char> buffer(kDataFileHeaderSize, '\0');
    text.copy(buffer.data(), text.size());
    char* cursor = buffer.data();
    ListSet* set = ReadFileHeader(&h_, cursor, buffer.data(), buffer.data() + buffer.size());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Kind(), 23);
}

// ---- repairs ----

TEST(LegacyRepairs, CentringChecksTheWindowAgainstBlockAndSquare) {
    struct Case {
        std::int64_t n, x0, y0, lx, ly;
        std::size_t block;
        int result;
    } cases[] = {
        {256, 0, 0, 256, 128, 256 * 128, 0},    // centred at oy 64
        {256, 0, 0, 256, 256, 256 * 256, 1},    // already square
        {256, 0, 0, 300, 100, 300 * 100, 2},    // wider than the square
        {256, 0, 200, 256, 128, 256 * 128, 2},  // rows past the block
        {256, -1, 0, 128, 128, 128 * 128, 2},   // negative start
        {256, 10, 0, 128, 128, 128 * 128, 2},   // last row runs past the block
        {4, 0, 0, 2, 2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " " +
                     std::to_string(c.lx) + "x" + std::to_string(c.ly));
        std::vector<std::int16_t> block(c.block, 5);
        SquareWindow w{c.n, c.x0, c.y0, c.lx, c.ly};
        EXPECT_EQ(CentreInSquare(block, w), c.result);
        if (c.result == 0) {
            ASSERT_EQ(block.size(), static_cast<std::size_t>(c.n * c.n));
            EXPECT_EQ(w.y0, c.n / 2 - c.ly / 2);
            EXPECT_EQ(block[0], c.ly == c.n ? 5 : 0);
            EXPECT_EQ(block[static_cast<std::size_t>(w.y0 * c.n + w.x0)], 5);
        } else if (c.result == 2) {
            EXPECT_EQ(block.size(), c.block);
        }
    }
}

TEST(LegacyRepairs, SquareSides) {
    EXPECT_EQ(LegacySquareSide(100), 128);
    EXPECT_EQ(LegacySquareSide(128), 128);
    EXPECT_EQ(LegacySquareSide(200), 256);
    EXPECT_EQ(LegacySquareSide(257), 512);
}

TEST_F(LegacyHeaders, LegacyImageIsResampledOncePerLoad) {
    Values v;
    v.kind = "2";
    ListSet* set = Convert(MakeHeader(kLayouts[8], v));
    ASSERT_NE(set, nullptr);
    parmlist* image = set->DataList(0);
    ASSERT_NE(image, nullptr);
    std::vector<std::int16_t> block(200 * 200, 9);
    EXPECT_EQ(FixLegacyImage(image, block), 1);
    EXPECT_EQ(block.size(), 256u * 256u);
    EXPECT_EQ(image->search(0x200e, false)->AsLong(), 256);
    EXPECT_EQ(image->search(0x200f, false)->AsLong(), 256);
    // Marked: the next call leaves the block alone.
    block.resize(10);
    EXPECT_EQ(FixLegacyImage(image, block), 1);
    EXPECT_EQ(block.size(), 10u);
}

TEST_F(LegacyHeaders, ShortLegacyBlockIsRefused) {
    Values v;
    v.kind = "2";
    ListSet* set = Convert(MakeHeader(kLayouts[8], v));
    ASSERT_NE(set, nullptr);
    std::vector<std::int16_t> block(200 * 100, 9);
    EXPECT_EQ(FixLegacyImage(set->DataList(0), block), 2);
    EXPECT_EQ(block.size(), 200u * 100u);
}

}  // namespace
