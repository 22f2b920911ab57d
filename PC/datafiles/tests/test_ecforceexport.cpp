// The electrochemistry and force-curve text exports: what each writes for its choices, the
// columns limit, and the electrochemistry file of one data list that exports nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "PC/datafiles/ecforceexport.h"
#include "PC/datafiles/tests/asciifixture.h"

namespace {

using namespace asciitest;

std::string TwoListFile(int samples, int lines, int second) {
    return OneImageLists(samples, lines) +
           ImageList(second, 1, "\\Data length: " + std::to_string(second * 2) + "\r\n");
}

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

TEST_F(EcForceExportTest, EcChoicesPickTheImageAndTheEcLists) {
    SaveDataFile("c:\\ec.dat", TwoListFile(4, 2, 3), {16, 6});
    auto file = OpenFile("c:\\ec.dat");
    const std::vector<std::int16_t> image = Samples(0, 8);
    const std::vector<std::int16_t> ec = Samples(1, 3);
    auto value = [](std::int16_t v) {
        char text[16];
        std::snprintf(text, sizeof text, "%8hd", v);
        return std::string(text);
    };
    std::string imageText;
    for (int i = 0; i < 8; ++i) imageText += value(image[i]) + (i % 4 == 3 ? "\r\n" : "");
    imageText += "\r\n";
    std::string ecText;
    for (std::int16_t v : ec) ecText += value(v) + "\r\n";
    ecText += "\r\n";
    const struct {
        const char* name;
        int columns;
        bool ecData, imageData;
        std::string text;
    } cases[] = {
        {"EC data", 4, true, false, ecText},
        {"image, columns cut to 4", 99, false, true, imageText},
        {"both", 4, true, true, imageText + ecText},
    };
    for (const auto& c : cases) {
        EcAsciiExport job(*file, FileName("c:\\out.txt"));
        ASSERT_TRUE(job.Export(false, c.columns, c.ecData, c.imageData)) << c.name << boxes.All();
        EXPECT_EQ(job.Settings().listCount, 1) << c.name;
        EXPECT_EQ(Exported(), c.text) << c.name;
    }
    EcAsciiExport job(*file, FileName("c:\\out.txt"));
    ASSERT_TRUE(job.Export(false, 0, true, false));
    EXPECT_EQ(job.Settings().columns, 1);
}

TEST_F(EcForceExportTest, ForceCurvesBecomeColumnsPerSample) {
    SaveDataFile("c:\\fc.dat", TwoListFile(4, 1, 2), {8, 4});
    auto file = OpenFile("c:\\fc.dat");
    const std::vector<std::int16_t> a = Samples(0, 4);
    const std::vector<std::int16_t> b = Samples(1, 2);
    auto v = [](std::int16_t x) {
        char text[16];
        std::snprintf(text, sizeof text, "%8hd", x);
        return std::string(text);
    };
    ForceAsciiExport job(*file, FileName("c:\\out.txt"));
    ASSERT_TRUE(job.Export(false, true, true, {})) << boxes.All();
    EXPECT_EQ(Exported(), "0 ," + v(a[0]) + " ," + v(b[0]) + "\r\n1 ," + v(a[1]) + " ," + v(b[1]) +
                              "\r\n2 ," + v(a[2]) + "\r\n3 ," + v(a[3]) + "\r\n");
    ForceAsciiExport plain(*file, FileName("c:\\out.txt"));
    ASSERT_TRUE(plain.Export(false, false, false, {{false, false, false}}));
    EXPECT_EQ(Exported().substr(0, 19), v(a[0]) + " " + v(b[0]) + "\r\n");
}

TEST_F(EcForceExportTest, TheHeaderIsWrittenWhenChosen) {
    SaveDataFile("c:\\fc.dat", TwoListFile(4, 1, 2), {8, 4});
    auto file = OpenFile("c:\\fc.dat");
    ForceAsciiExport job(*file, FileName("c:\\out.txt"));
    ASSERT_TRUE(job.Export(true, false, false, {}));
    const std::string text = Exported();
    EXPECT_EQ(text.substr(0, 11), "?*File list");
    EXPECT_NE(text.find("        \r\n"), std::string::npos);
}

// A force file: a force curve of 4 samples (spring constant 0.5 N/m) and a second curve whose
// list has no spring constant, each with the Z scale given.
std::string ForceLists(const std::string& zScale) {
    return std::string(kFileList) + kScanList + kScannerList +
           "\\*Dadi force image list\r\n\\Bytes/pixel: 2\r\n\\Samps/line: 4\r\n"
           "\\Number of lines: 1\r\n\\Data length: 8\r\n\\Spring constant: 0.5\r\n" +
           zScale +
           "\\*Dadi image list\r\n\\Bytes/pixel: 2\r\n\\Samps/line: 4\r\n"
           "\\Number of lines: 1\r\n\\Data length: 8\r\n" +
           zScale;
}

TEST_F(EcForceExportTest, UnitsFlagsChooseVoltsMetricAndForceCells) {
    const char* linked = "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n";
    const char* unlinked = "\\@2:Z scale: V (0.006714 V/LSB) 8 V\r\n";
    const std::vector<std::int16_t> a = Samples(0, 4), b = Samples(1, 4);
    // One raw count: 0.006714 V, times the scanner's 18.46 nm/V, times 0.5 N/m.
    const double volts = 0.006714, nm = volts * 18.46, nN = nm * 0.5;
    const struct {
        const char* name;
        const char* zScale;
        std::vector<std::string> offered;
        std::vector<std::array<bool, 3>> flags;
        std::vector<double> firstLine;  // the cells of the first sample
        bool raw;                       // written as raw counts
    } cases[] = {
        {"every cell of the force curve, metric of the other",
         linked,
         {"V", "nm", "nN"},
         {{true, true, true}, {false, true, false}},
         {a[0] * volts, a[0] * nm, a[0] * nN, b[0] * nm},
         false},
        {"force of a list without spring constant: raw",
         linked,
         {"V", "nm", "nN"},
         {{false, false, false}, {false, false, true}},
         {double(a[0]), double(b[0])},
         true},
        {"no metric units: volts only",
         unlinked,
         {"V"},
         {{true, true, true}, {true, false, false}},
         {a[0] * volts, b[0] * volts},
         false},
        {"no hard scale: nothing to convert by",
         "\\@2:Z scale: V 8 V\r\n",
         {},
         {{true, true, true}, {true, true, true}},
         {double(a[0]), double(b[0])},
         true},
    };
    for (const auto& c : cases) {
        SaveDataFile("c:\\fc.dat", ForceLists(c.zScale), {8, 8});
        auto file = OpenFile("c:\\fc.dat");
        EXPECT_EQ(ForceUnitsOf(file->GetPlists()->DataList(0)).labels, c.offered) << c.name;
        ForceAsciiExport job(*file, FileName("c:\\out.txt"));
        ASSERT_TRUE(job.Export(false, false, false, c.flags)) << c.name << boxes.All();
        const std::string text = Exported();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << c.name;
        std::istringstream first(text.substr(0, text.find("\r\n")));
        std::vector<std::string> cells{std::istream_iterator<std::string>(first), {}};
        ASSERT_EQ(cells.size(), c.firstLine.size()) << c.name << ": " << text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].find('e') == std::string::npos, c.raw) << c.name << cells[i];
            EXPECT_NEAR(std::stod(cells[i]), c.firstLine[i], std::abs(c.firstLine[i]) * 1e-5)
                << c.name << " cell " << i;
        }
    }
}

}  // namespace
