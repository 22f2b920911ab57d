// The electrochemistry and force-curve text exports: byte layouts of each for its choices, the
// header block and its bounds, the columns limit, and the electrochemistry file of one data
// list that exports nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "PC/accessories/ecscale.h"
#include "PC/datafiles/asciiexport.h"
#include "PC/datafiles/ecforceexport.h"
#include "PC/datafiles/tests/asciifixture.h"

namespace {

using namespace asciitest;

class EcForceExportTest : public AsciiTest {
protected:
    std::string Exported() { return HostFile("c:\\out.txt"); }
    bool OutputExists() { return std::filesystem::exists(FileName("c:\\out.txt").HostPath()); }
};

TEST(EcColumns, AreLimitedToOneAndTheSamplesPerLine) {
    const struct {
        int columns, samples, expected;
    } cases[] = {{0, 4, 1}, {-5, 4, 1}, {3, 4, 3}, {4, 4, 4}, {9, 4, 4}, {7, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(LimitEcColumns(c.columns, c.samples), c.expected)
            << c.columns << " of " << c.samples;
}

TEST_F(EcForceExportTest, AnEcFileWithOneDataListExportsNothing) {
    SaveDataFile("c:\\ec.dat", OneImageLists(4, 2), {16});
    auto file = OpenFile("c:\\ec.dat");
    EcAsciiExport job(*file, FileName("c:\\out.txt"));
    job.Setup();
    EXPECT_FALSE(job.Export(false, 4, true, true));
    EXPECT_FALSE(OutputExists());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
}

// A cell: the text padded to 20 characters.
std::string C(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

// A force file of two channels, each block an extend and a retract curve of two samples, ramps
// at 2 Hz over 400 (Z step 200); the second channel's note holds a quote.
std::string TwoChannelForceLists() {
    return std::string(kFileList) + kScanList + kScannerList +
           "\\*Dadi force list\r\n\\Scan rate: 2 Hz\r\n" +
           ImageList(2, 2, "\\Data length: 8\r\n\\Scan size: 400 nm\r\n") +
           ImageList(2, 2, "\\Data length: 8\r\n\\Note: say \"hi\"\r\n");
}

TEST_F(EcForceExportTest, ForceFileRowsRunBackThroughExtendAndOnThroughRetract) {
    SaveDataFile("c:\\fc.dat", TwoChannelForceLists(), {8, 8});
    auto file = OpenFile("c:\\fc.dat");
    // Channel 1 holds -1048..-1045, channel 2 -48..-45; one count is 0.006714 V, 18.46 nm/V.
    const std::string data =
        C("Time (S)") + C("Calculated Z (nm)") + C("Image 1 (V)") + C("Image 1 (nm)") +
        C("Image 2 (nm)") + "\r\nExtend Data\r\n" + C("0.000000e+00") + C("0.000000e+00") +
        C("-7.029558e+00") + C("-1.297656e+02") + C("-5.825201e+00") + "\r\n" + C("1.250000e-01") +
        C("2.000000e+02") + C("-7.036272e+00") + C("-1.298896e+02") + C("-5.949141e+00") + "\r\n" +
        "\r\nRetract Data\r\n" + C("2.500000e-01") + C("0.000000e+00") + C("-7.022844e+00") +
        C("-1.296417e+02") + C("-5.701260e+00") + "\r\n" + C("3.750000e-01") + C("2.000000e+02") +
        C("-7.016130e+00") + C("-1.295178e+02") + C("-5.577320e+00") + "\r\n";
    const std::vector<std::array<bool, 3>> units = {{true, true, false}, {false, true, false}};
    ForceAsciiExport plain(*file, FileName("c:\\out.txt"));
    ASSERT_TRUE(plain.Export(false, true, false, units)) << boxes.All();
    EXPECT_EQ(Exported(), data);

    ForceAsciiExport sheet(*file, FileName("c:\\out.txt"));
    ASSERT_TRUE(sheet.Export(true, true, true, units)) << boxes.All();
    const std::string text = Exported();
    ASSERT_GT(text.size(), data.size());
    EXPECT_EQ(text.substr(text.size() - data.size()), data);
    const std::string header = text.substr(0, text.size() - data.size());
    EXPECT_EQ(header.substr(0, 13), "\"?*File list\"");
    EXPECT_EQ(header.substr(header.size() - 10), "        \r\n");
    // Every header line quoted, the quote inside the note doubled.
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = header.find("\r\n", at)) < header.size() - 10;
         at = end + 2, ++lines)
        EXPECT_TRUE(header[at] == '"' && header[end - 1] == '"') << header.substr(at, end - at);
    EXPECT_GT(lines, 10u);
    EXPECT_NE(header.find("\"\\Note: say \"\"hi\"\"\"\r\n"), std::string::npos) << header;
}

TEST_F(EcForceExportTest, WithNoChannelCellsOnlyZIsWritten) {
    SaveDataFile("c:\\fc.dat", TwoChannelForceLists(), {8, 8});
    auto file = OpenFile("c:\\fc.dat");
    ForceAsciiExport job(*file, FileName("c:\\out.txt"));
    ASSERT_TRUE(job.Export(false, false, false, {}));
    const std::string rows = C("0.000000e+00") + "\r\n" + C("2.000000e+02") + "\r\n";
    EXPECT_EQ(Exported(), C("Calculated Z (nm)") + "\r\nExtend Data\r\n" + rows +
                              "\r\nRetract Data\r\n" + rows);
}

TEST(ExportCells, AreTwentyCharactersPaddedOrCut) {
    EXPECT_EQ(ExportCell("X"), "X" + std::string(19, ' '));
    EXPECT_EQ(ExportCell("Deflection Error (Raw Units)"), "Deflection Error (Ra");
    EXPECT_EQ(ExportCell(""), std::string(20, ' '));
}

TEST(ExportHeaderBlock, StaysWithinTheBufferAndEndsWithItsTail) {
    // Header texts filling the buffer: without a terminator, and with quotes that double.
    std::vector<char> full(kAsciiBufferBytes, 'a');
    std::string quoted;
    while (quoted.size() < kAsciiBufferBytes - 100) quoted += "\\Note: \"\"\"\"\"\"\r\n";
    quoted += "\x1a";
    const struct {
        const char* name;
        std::vector<char> text;
        bool spreadsheet;
        std::size_t size;
    } cases[] = {
        {"unterminated, plain", full, false, kAsciiBufferBytes - 1},
        {"unterminated, spreadsheet", full, true, kAsciiBufferBytes - 1},
        {"quotes, spreadsheet", {quoted.begin(), quoted.end()}, true, kAsciiBufferBytes - 1},
    };
    for (const auto& c : cases) {
        const std::string block = HeaderBlockOfText(c.text, c.spreadsheet);
        EXPECT_EQ(block.size(), c.size) << c.name;
        EXPECT_EQ(block.substr(block.size() - 10), "        \r\n") << c.name;
        EXPECT_EQ(block[c.spreadsheet ? 1 : 0], '?') << c.name;
        EXPECT_EQ(block.find('\0'), std::string::npos) << c.name;
    }
    // A short text keeps every byte up to its Ctrl-Z.
    const std::string text = "\\*File list\r\n\\Note: a \"b\"\r\n\x1a";
    EXPECT_EQ(HeaderBlockOfText({text.begin(), text.end()}, true),
              "\"?*File list\"\r\n\"\\Note: a \"\"b\"\"\"\r\n        \r\n");
    EXPECT_EQ(HeaderBlockOfText({text.begin(), text.end()}, false),
              "?*File list\r\n\\Note: a \"b\"\r\n        \r\n");
}

TEST_F(EcForceExportTest, EcFileWritesPotentialCurrentAndImageRows) {
    const std::string lists = OneImageLists(2, 2) + ImageList(3, 1, "\\Data length: 6\r\n") +
                              ImageList(3, 1, "\\Data length: 6\r\n");
    SaveDataFile("c:\\ec.dat", lists, {8, 6, 6});
    auto file = OpenFile("c:\\ec.dat");
    EcPotentialScaleSlot() = [] { return 0.5; };
    // Potential -48..-46 at 0.5 V per count; current 952..954 at 10 / 32768 per count.
    const std::string ec = C("X") + C("Y") + C("Potential") + C("Current") + "\r\n" + C("-48") +
                           C("952") + C("-24.000000") + C("0.290527") + "\r\n" + C("-47") +
                           C("953") + C("-23.500000") + C("0.290833") + "\r\n" + C("-46") +
                           C("954") + C("-23.000000") + C("0.291138") + "\r\n";
    const std::string image =
        "\r\n" + C("Image Data") + "\r\n" + "   -1048,    -1047, \r\n   -1046,    -1045, \r\n";
    const struct {
        const char* name;
        bool ecData, imageData;
        std::string text;
    } cases[] = {
        {"potential and current", true, false, ec},
        {"image, columns cut to the samples per line", false, true, image},
        {"both", true, true, ec + image},
    };
    for (const auto& c : cases) {
        EcAsciiExport job(*file, FileName("c:\\out.txt"));
        ASSERT_TRUE(job.Export(false, 3, c.ecData, c.imageData)) << c.name << boxes.All();
        EXPECT_EQ(Exported(), c.text) << c.name;
    }
    EcPotentialScaleSlot() = &EcConverterPotentialScale;
}

}  // namespace
