// The ASCII export: the text of an image in both forms with and without its header (goldens),
// the value formatters, the columns check, and failures that end the busy state and leave no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "PC/datafiles/asciicommands.h"
#include "PC/datafiles/asciiexport.h"
#include "PC/datafiles/tests/asciifixture.h"

namespace {

using namespace asciitest;

int busyDepth = 0;
void BusyIn() { ++busyDepth; }
void BusyOut() { --busyDepth; }

// Splits a text at its CR LF line ends (the last piece after the last line end included).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2)
        lines.push_back(text.substr(at, e - at));
    lines.push_back(text.substr(at));
    return lines;
}

class AsciiExportTest : public AsciiTest {
protected:
    void SetUp() override {
        AsciiTest::SetUp();
        SetExportBusyHooks({&BusyIn, &BusyOut});
        busyDepth = 0;
        SaveDataFile("c:\\img64.dat", OneImageLists(64, 64), {64 * 64 * 2});
        file = OpenFile("c:\\img64.dat");
    }
    void TearDown() override {
        EXPECT_EQ(busyDepth, 0) << "the busy state was left raised";
        SetExportBusyHooks({});
        file.reset();
        AsciiTest::TearDown();
    }
    bool Export(const char* to, int format, int header, int columns) {
        AsciiExport job(*file, FileName(to));
        job.SetFormat(format);
        job.SetHeaderChoice(header);
        job.SetColumns(columns);
        return job.Run();
    }
    std::unique_ptr<filehand> file;
};

TEST_F(AsciiExportTest, ImageWithHeaderInBothForms) {
    struct Case {
        const char* name;
        int format;
        std::size_t lineBytes;
    } cases[] = {{"img64_ascii.txt", kAsciiFormat, 130},
                 {"img64_sheet.txt", kSpreadsheetFormat, 160}};
    for (const Case& c : cases) {
        const std::string to = std::string("c:\\") + c.name;
        ASSERT_TRUE(Export(to.c_str(), c.format, 0, 16)) << c.name << boxes.All();
        const std::string text = HostFile(to.c_str());
        ExpectGolden(c.name, text);
        const std::vector<std::string> lines = Lines(text);
        const std::string first =
            c.format == kSpreadsheetFormat ? "\"?*File list\"" : "?*File list";
        EXPECT_EQ(lines.front(), first) << c.name;
        std::size_t end = 0;
        while (end < lines.size() && lines[end] != "        ") ++end;
        ASSERT_LT(end, lines.size()) << c.name << ": no line of eight spaces";
        for (std::size_t i = 0; i < end && c.format == kSpreadsheetFormat; ++i)
            EXPECT_TRUE(lines[i].front() == '"' && lines[i].back() == '"') << c.name << " " << i;
        ASSERT_EQ(lines.size(), end + 1 + 256 + 2) << c.name;
        for (std::size_t i = end + 1; i < end + 257; ++i)
            EXPECT_EQ(lines[i].size() + 2, c.lineBytes) << c.name << " line " << i;
        EXPECT_EQ(lines[end + 257], "") << c.name << ": the empty line after the image";
        EXPECT_EQ(lines.back(), "") << c.name;
    }
}

TEST_F(AsciiExportTest, SpreadsheetReadsAsSixteenFieldsPerLine) {
    ASSERT_TRUE(Export("c:\\sheet.txt", kSpreadsheetFormat, 1, 16)) << boxes.All();
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const std::string command =
        "python3 -c \"import csv,sys\n"
        "rows=[r for r in csv.reader(open(sys.argv[1],newline=''))]\n"
        "vals=[r for r in rows if r]\n"
        "print(len(vals), set(len(r) for r in vals), int(vals[0][0]))\" " +
        FileName("c:\\sheet.txt").HostPath();
    std::FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char out[256] = "";
    const std::size_t n = std::fread(out, 1, sizeof out - 1, p);
    pclose(p);
    const std::int16_t first = Samples(0, 1)[0];
    EXPECT_EQ(std::string(out, n), "256 {16} " + std::to_string(first) + "\n");
}

TEST_F(AsciiExportTest, WithoutHeaderTheValuesComeFirst) {
    ASSERT_TRUE(Export("c:\\plain.txt", kAsciiFormat, 1, 64)) << boxes.All();
    const std::string text = HostFile("c:\\plain.txt");
    char expected[16];
    std::snprintf(expected, sizeof expected, "%8hd", Samples(0, 1)[0]);
    EXPECT_EQ(text.substr(0, 8), expected);
    EXPECT_EQ(text.size(), 64u * (64 * 8 + 2) + 2);
}

TEST_F(AsciiExportTest, PhysicalUnitsStartWithTheUnitsLine) {
    AsciiExport job(*file, FileName("c:\\phys.txt"));
    const int modes[] = {kUnitsPhysical};
    job.SetUnitsModes(modes, 1);
    job.SetHeaderChoice(1);
    job.SetColumns(64);
    ASSERT_TRUE(job.Run()) << boxes.All();
    const std::string text = HostFile("c:\\phys.txt");
    EXPECT_EQ(text.rfind("\\Exported image units: ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("e+"), std::string::npos);
}

TEST_F(AsciiExportTest, UnsetUnitsModesAreRaw) {
    AsciiExport job(*file, FileName("c:\\x.txt"));
    const int modes[] = {kUnitsPhysical, 0};
    job.SetUnitsModes(modes, 2);
    EXPECT_EQ(job.UnitsMode(0), kUnitsPhysical);
    EXPECT_EQ(job.UnitsMode(1), kUnitsRaw) << "an unknown mode";
    EXPECT_EQ(job.UnitsMode(3), kUnitsRaw) << "an image the dialog did not offer";
    EXPECT_EQ(job.Format(), kAsciiFormat);
}

TEST_F(AsciiExportTest, FailuresEndTheBusyStateAndLeaveNoFile) {
    // A destination whose directory does not exist.
    EXPECT_FALSE(Export("c:\\missing\\out.txt", kAsciiFormat, 0, 16));
    EXPECT_EQ(busyDepth, 0);
    EXPECT_NE(boxes.All().find("Error opening file"), std::string::npos) << boxes.All();

    // An image of three bytes per pixel is refused; the older file of the name stays.
    Write(FileName("c:\\old.txt").HostPath(), "older");
    SaveDataFile("c:\\odd.dat", OneImageLists(8, 8, "\\Bytes/pixel: 3\r\n"), {8 * 8 * 3});
    auto odd = OpenFile("c:\\odd.dat");
    AsciiExport job(*odd, FileName("c:\\old.txt"));
    boxes.texts.clear();
    EXPECT_FALSE(job.Run());
    EXPECT_EQ(busyDepth, 0);
    EXPECT_NE(boxes.All().find("3 bytes per pixel"), std::string::npos) << boxes.All();
    EXPECT_EQ(HostFile("c:\\old.txt"), "older");
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(root.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 3u) << "two data files and the older text, no temporary file";
}

TEST(AsciiColumns, PowersOfTwoUpTo512) {
    const struct {
        int columns;
        bool valid;
    } cases[] = {{0, false}, {1, true},   {2, true},     {3, false}, {6, false},
                 {16, true}, {512, true}, {1024, false}, {-4, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiColumnsValid(c.columns), c.valid) << c.columns;
        EXPECT_EQ(DefaultAsciiColumns(c.columns), c.valid ? c.columns : 1) << c.columns;
    }
}

TEST(AsciiFormat, ValueLines) {
    const std::int16_t s16[] = {-32768, 0, 32767, 5, -1};
    const std::int32_t s32[] = {-2147483647 - 1, 7};
    const struct {
        const char* name;
        const void* data;
        std::size_t bytes;
        int width;
        int columns;
        int format;
        const char* text;
    } cases[] = {
        {"ascii 16", s16, 10, 2, 2, kAsciiFormat,
         "  -32768       0\r\n   32767       5\r\n      -1\r\n"},
        {"sheet 16", s16, 6, 2, 3, kSpreadsheetFormat, "  -32768 ,       0 ,   32767\r\n"},
        {"sheet short line", s16, 6, 2, 2, kSpreadsheetFormat,
         "  -32768 ,       0\r\n   32767\r\n"},
        {"ascii 32", s32, 8, 4, 4, kAsciiFormat, "     -2147483648               7\r\n"},
        {"empty", s16, 0, 2, 4, kAsciiFormat, "\r\n"},
    };
    char buffer[256];
    for (const auto& c : cases) {
        const int n =
            FormatRawValues(buffer, sizeof buffer, c.data, c.bytes, c.width, c.columns, c.format);
        ASSERT_GE(n, 0) << c.name;
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), c.text) << c.name;
    }
}

TEST(AsciiFormat, RefusesWhatDoesNotFitOrIsNoWidth) {
    const std::int16_t s16[8] = {};
    char buffer[64];
    EXPECT_EQ(FormatRawValues(buffer, 20, s16, 16, 2, 8, kAsciiFormat), -1) << "capacity";
    EXPECT_EQ(FormatRawValues(buffer, 17, s16, 4, 2, 2, kAsciiFormat), -1) << "the line end";
    EXPECT_EQ(FormatRawValues(buffer, 18, s16, 4, 2, 2, kAsciiFormat), 18);
    for (int width : {1, 3, 8})
        EXPECT_EQ(FormatRawValues(buffer, sizeof buffer, s16, 6, width, 2, kAsciiFormat), -1)
            << width;
    EXPECT_EQ(FormatScaledValues(buffer, sizeof buffer, s16, 6, 3, 2, kAsciiFormat, 1.0f), -1);
    // A whole chunk of 4096 spreadsheet values in one column fills the work buffer exactly.
    std::vector<std::int16_t> chunk(4096, -32768);
    std::vector<char> work(kAsciiBufferBytes);
    EXPECT_EQ(
        FormatRawValues(work.data(), work.size(), chunk.data(), 8192, 2, 1, kSpreadsheetFormat),
        static_cast<int>(kAsciiBufferBytes));
}

TEST(AsciiFormat, ScaledValues) {
    const std::int16_t s16[] = {2, -4};
    char buffer[128];
    int n = FormatScaledValues(buffer, sizeof buffer, s16, 4, 2, 2, kAsciiFormat, 0.5f);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "1.000000e+00 -2.000000e+00 \r\n");
    n = FormatScaledValues(buffer, sizeof buffer, s16, 4, 2, 2, kSpreadsheetFormat, 0.5f);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "1.000000e+00 ,-2.000000e+00\r\n");
}

}  // namespace
