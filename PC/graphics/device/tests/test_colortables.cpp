// The colour tables: the computed tables, contrast and offset, color.par read and written byte
// for byte with its edit points, the refusals of a short file, a failed write that leaves the
// old file and lets the program go on, and the palette a selection loads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "System/fatal.h"
#include "System/filename.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Golden(const char* name) { return ReadBytes(std::string(GRAPHICS_GOLDEN_DIR) + name); }

// The values of the golden file: edit points at entries 0, 30, 90, 150, 210 and 239.
std::int16_t GoldenValue(int t, int e, int c) {
    int v = (t * 37 + e * 3 + c * 85) % 256;
    if (e == 0 || e == 239 || e % 60 == 30) v -= 32768;
    return static_cast<std::int16_t>(v);
}

// Tables of one level per entry everywhere (an identity ramp in every component).
ColorFileTables RampTables(std::int16_t level = -1) {
    ColorFileTables tables{};
    for (auto& t : tables)
        for (int e = 0; e < kColorEntries; ++e)
            for (int c = 0; c < 3; ++c)
                t[e * 3 + c] = static_cast<std::int16_t>(level < 0 ? e : level);
    return tables;
}

class ColorTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = InstrumentRoot();
        std::string pattern = ::testing::TempDir() + "colortables_XXXXXX";
        root_ = mkdtemp(pattern.data());
        SetInstrumentRoot(root_);
        path_ = root_ + "/color.par";
    }
    void TearDown() override {
        chmod(root_.c_str(), 0700);
        fs::remove_all(root_);
        SetInstrumentRoot(oldRoot_);
    }
    std::unique_ptr<ColorTables> Open(const std::string& bytes) {
        WriteBytes(path_, bytes);
        return std::make_unique<ColorTables>(FileName("c:\\color.par"));
    }
    // Every entry's component equals the source ramp's entry.
    static int Entry(const ColorTables& tables, int i) { return tables.Current(i, 0); }

    std::string oldRoot_, root_, path_;
};

TEST(ColorParFormat, WrittenBytesAreTheGoldenFileAndReadBackTheSame) {
    ColorFileTables tables{};
    for (int t = 0; t < kFileTableCount; ++t)
        for (int e = 0; e < kColorEntries; ++e)
            for (int c = 0; c < 3; ++c) tables[t][e * 3 + c] = GoldenValue(t, e, c);
    const std::string golden = Golden("color_edit.par");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(FormatColorPar(tables), golden);
    ColorFileTables read{};
    std::string why;
    ASSERT_TRUE(ParseColorPar(golden.data(), golden.size(), read, &why)) << why;
    EXPECT_EQ(read, tables);
}

TEST(ColorParFormat, EighteenFullWhiteTablesAre56551Bytes) {
    EXPECT_EQ(FormatColorPar(RampTables(255)).size(), 56551u);
}

TEST(ColorParFormat, TablesAreTakenByPositionAndValuesAsAtoiReadsThem) {
    std::string text = FormatColorPar(RampTables());
    // The first table carries the number 9; its first values are odd but readable.
    text.replace(text.find("Color Table 4"), 13, "Color Table 9");
    text.replace(text.find("\r\n0 0 0\r\n"), 9, "\r\n256 +7x -32568\t\r\n");
    ColorFileTables read{};
    ASSERT_TRUE(ParseColorPar(text.data(), text.size(), read));
    EXPECT_EQ(read[0][0], 256);
    EXPECT_EQ(read[0][1], 7);
    EXPECT_EQ(read[0][2], -32568);
    EXPECT_EQ(read[0][3], 1);
    EXPECT_EQ(read[17][719], 239);
}

TEST(ColorParFormat, ShortFilesAreRefusedWithTheReason) {
    const std::string whole = FormatColorPar(RampTables());
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "table 1 of 18: no table heading"},
        {"seventeen tables", whole.substr(0, whole.find("Color Table 21") - 4),
         "table 18 of 18: no table heading"},
        {"last value missing", whole.substr(0, whole.rfind("239 239 239") + 8),
         "table 18 of 18: the file ends"},
        {"heading without number", "\r\nColor Table\r\n", "table 1 of 18: no table number"},
    };
    for (const Case& c : cases) {
        ColorFileTables read{};
        std::string why;
        EXPECT_FALSE(ParseColorPar(c.text.data(), c.text.size(), read, &why)) << c.name;
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.name << ": " << why;
    }
}

TEST(ColorTablesBuiltIn, ComputedTablesHoldTheirValues) {
    ColorTables tables{FileName("c:\\nowhere\\color.par")};
    EXPECT_TRUE(tables.Error());
    struct Case {
        int table, entry, red, green, blue;
    };
    const Case cases[] = {
        {0, 0, 29, 29, 29},     {0, 120, 84, 84, 84},    {0, 239, 237, 237, 237},
        {1, 0, 0, 0, 60},       {1, 239, 173, 173, 227}, {1, 100, 0, 44, 130},
        {2, 200, 200, 173, 88}, {3, 130, 0, 131, 210},   {3, 0, 210, 0, 20},
        {3, 239, 210, 0, 89},
    };
    for (const Case& c : cases) {
        tables.BuildBuiltIn(c.table);
        EXPECT_EQ(tables.Current(c.entry, 0), c.red) << c.table << "/" << c.entry;
        EXPECT_EQ(tables.Current(c.entry, 1), c.green) << c.table << "/" << c.entry;
        EXPECT_EQ(tables.Current(c.entry, 2), c.blue) << c.table << "/" << c.entry;
    }
}

TEST_F(ColorTablesTest, ContrastSqueezesOrSpreadsTheRamp) {
    auto tables = Open(FormatColorPar(RampTables()));
    ASSERT_FALSE(tables->Error());
    struct Case {
        int contrast;
        int firstEnd;  // last entry showing the first colour (source entry `first`)
        int first;
        int lastStart;  // first entry showing source entry 239
    };
    const Case cases[] = {
        {6, 60, 0, 180}, {10, 80, 0, 160}, {3, 37, 0, 203}, {-10, 0, 108, 240}, {-5, 0, 69, 240},
    };
    for (const Case& c : cases) {
        tables->CopyFileTable(4);
        tables->ApplyContrast(c.contrast);
        for (int i = 0; i <= c.firstEnd; ++i)
            ASSERT_EQ(Entry(*tables, i), c.first) << c.contrast << " entry " << i;
        if (c.contrast > 0) {
            EXPECT_NE(Entry(*tables, c.firstEnd + 1), c.first) << c.contrast;
        }
        for (int i = c.lastStart; i < kColorEntries; ++i)
            ASSERT_EQ(Entry(*tables, i), 239) << c.contrast << " entry " << i;
        if (c.lastStart < kColorEntries) {
            EXPECT_NE(Entry(*tables, c.lastStart - 1), 239) << c.contrast;
        }
        for (int i = 1; i < kColorEntries; ++i)
            ASSERT_GE(Entry(*tables, i), Entry(*tables, i - 1)) << c.contrast;
    }
    // Contrast -10 advances 0.1 entries an entry: entry 239 shows entry 130.
    tables->CopyFileTable(4);
    tables->ApplyContrast(-10);
    EXPECT_EQ(Entry(*tables, 239), 130);
    tables->CopyFileTable(4);
    tables->ApplyContrast(0);
    EXPECT_EQ(Entry(*tables, 77), 77);
}

TEST_F(ColorTablesTest, OffsetShiftsAndRepeatsTheEnd) {
    auto tables = Open(FormatColorPar(RampTables()));
    struct Case {
        int offset, entry, source;
    };
    const Case cases[] = {{120, 0, 120}, {120, 119, 239}, {120, 200, 239}, {-40, 0, 0},
                          {-40, 40, 0},  {-40, 41, 1},    {-40, 239, 199}, {0, 5, 5}};
    for (const Case& c : cases) {
        tables->CopyFileTable(4);
        tables->ApplyOffset(c.offset);
        EXPECT_EQ(Entry(*tables, c.entry), c.source) << c.offset << " entry " << c.entry;
    }
}

TEST_F(ColorTablesTest, ReadKeepsEditPointsAndOnlyTheLowByteShows) {
    std::string text = FormatColorPar(RampTables());
    text.replace(text.find("\r\n0 0 0\r\n"), 9, "\r\n256 -32568 5\r\n");
    auto tables = Open(text);
    EXPECT_EQ(tables->Table(), 0);
    EXPECT_EQ(tables->Contrast(), 6);
    EXPECT_EQ(tables->Offset(), 0);
    tables->CopyFileTable(4);
    EXPECT_EQ(tables->Current(0, 0), 0);
    EXPECT_EQ(tables->Current(0, 1), 200);
    std::int16_t green[kColorEntries];
    tables->GetFileChannel(4, green, 1);
    EXPECT_EQ(green[0], -32568);
    tables.reset();  // written back at the end
    EXPECT_EQ(ReadBytes(path_), text);
}

TEST_F(ColorTablesTest, WritingReplacesALongerFileWithTheTablesAlone) {
    const std::string golden = Golden("color_edit.par");
    auto tables = Open(golden + std::string(5000, 'x'));
    tables.reset();
    EXPECT_EQ(ReadBytes(path_), golden);
}

TEST_F(ColorTablesTest, AFileThatCannotBeWrittenIsLeftAndShutdownGoesOn) {
    const std::string golden = Golden("color_edit.par");
    auto tables = Open(golden);
    std::int16_t zeros[kColorEntries] = {};
    tables->SetFileChannel(4, zeros, 0);
    if (geteuid() != 0) {
        chmod(root_.c_str(), 0500);  // no new file can be made beside it
        EXPECT_FALSE(tables->Write());
        EXPECT_EQ(ReadBytes(path_), golden);
        chmod(root_.c_str(), 0700);
    }
    fs::remove(path_);
    EXPECT_FALSE(tables->Write());  // gone: not made anew
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_NO_THROW(tables.reset());
}

TEST_F(ColorTablesTest, MissingAndShortFiles) {
    ColorTables missing{FileName("c:\\none\\color.par")};
    EXPECT_TRUE(missing.Error());
    const std::string whole = FormatColorPar(RampTables());
    try {
        Open(whole.substr(0, whole.size() / 2));
        FAIL() << "a file of nine tables was taken";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "File error in color.par");
    }
}

TEST_F(ColorTablesTest, SelectLoadsThePaletteAndChannelsFollowTheRules) {
    MemoryDisplay display;
    GrScreenDevice device(display);
    device.Open();
    grDevice = &device;
    auto tables = Open(FormatColorPar(RampTables()));
    device.SetGraphicColor(241, RGBColor{1, 1, 1});
    device.Flush();
    tables->Select(4, 0, 10);
    EXPECT_EQ(device.GetPaletteEntry(0), (RGBColor{10, 10, 10}));
    EXPECT_EQ(device.GetPaletteEntry(239), (RGBColor{239, 239, 239}));
    EXPECT_EQ(device.GetPaletteEntry(241), (RGBColor{255, 0, 0}));  // the fixed colours again
    EXPECT_TRUE(device.Damaged());
    device.Flush();

    // The current entries changed by hand; Reapply shifts them once more without damage.
    std::int16_t red[kColorEntries];
    tables->GetCurrentChannel(red, 0);
    EXPECT_EQ(red[5], 15);
    std::int16_t flat[kColorEntries], reversed[kColorEntries];
    for (int i = 0; i < kColorEntries; ++i) {
        flat[i] = static_cast<std::int16_t>(0x100 + i);
        reversed[i] = static_cast<std::int16_t>(0x100 + 239 - i);
    }
    tables->SetCurrentChannel(reversed, 0);
    EXPECT_EQ(tables->Current(3, 0), 236);
    EXPECT_EQ(device.GetPaletteEntry(3).red, 13);  // not loaded yet
    tables->Reapply();
    EXPECT_EQ(tables->Current(3, 0), 226);
    EXPECT_EQ(device.GetPaletteEntry(3).red, 226);
    EXPECT_EQ(device.GetPaletteEntry(3).green, 23);  // the offset once more

    // Storing a channel of the selected table leaves the palette; another table restores it.
    tables->SetFileChannel(4, flat, 1);
    EXPECT_EQ(device.GetPaletteEntry(0).green, 20);
    tables->SetCurrentChannel(flat, 2);
    tables->SetFileChannel(5, flat, 2);
    EXPECT_EQ(device.GetPaletteEntry(0).blue, 10);
    std::int16_t stored[kColorEntries];
    tables->GetFileChannel(5, stored, 2);
    EXPECT_EQ(stored[7], 0x107);
    stored[7] = 99;
    tables->GetFileChannel(2, stored, 2);  // computed tables have no stored channels
    EXPECT_EQ(stored[7], 99);
    grDevice = nullptr;
}

}  // namespace
