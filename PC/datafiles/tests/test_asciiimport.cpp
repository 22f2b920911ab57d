// The ASCII import: both export forms read back to identical blocks; the refusals of texts
// without a header end, with too few values, with a token filling the whole window and with sizes
// that do not match; the value parser's windows.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "PC/datafiles/asciiexport.h"
#include "PC/datafiles/asciicommands.h"
#include "PC/datafiles/asciiimport.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/tests/asciifixture.h"

namespace {

using namespace asciitest;

class AsciiImportTest : public AsciiTest {
protected:
    void SetUp() override {
        AsciiTest::SetUp();
        SaveDataFile("c:\\img.dat", OneImageLists(64, 48), {64 * 48 * 2});
        file = OpenFile("c:\\img.dat");
    }
    void TearDown() override {
        file.reset();
        AsciiTest::TearDown();
    }
    void ExportAs(const char* to, int format, int header, int columns = 16) {
        AsciiExport job(*file, FileName(to));
        job.SetFormat(format);
        job.SetHeaderChoice(header);
        job.SetColumns(columns);
        ASSERT_TRUE(job.Run()) << boxes.All();
    }
    bool Import(const char* from, const char* to) {
        AsciiImport job{FileName(from), FileName(to)};
        return job.Run();
    }
    // Imports the text and answers the box shown.
    std::string Refusal(const std::string& text) {
        Write(FileName("c:\\bad.txt").HostPath(), text);
        boxes.texts.clear();
        EXPECT_FALSE(Import("c:\\bad.txt", "c:\\bad.dat"));
        EXPECT_FALSE(fs::exists(FileName("c:\\bad.dat").HostPath())) << "a file was written";
        return boxes.texts.empty() ? std::string() : boxes.texts.back();
    }
    std::string ExportedHeader() {
        ExportAs("c:\\h.txt", kAsciiFormat, 0);
        const std::string text = HostFile("c:\\h.txt");
        return text.substr(0, text.find("        \r\n") + 10);
    }
    std::unique_ptr<filehand> file;
};

TEST_F(AsciiImportTest, BothFormsReadBackToIdenticalBlocks) {
    const std::string original(static_cast<const char*>(file->ImageBlock(0)), 64 * 48 * 2);
    for (int format : {kAsciiFormat, kSpreadsheetFormat}) {
        ExportAs("c:\\round.txt", format, 0, format == kAsciiFormat ? 16 : 512);
        ASSERT_TRUE(Import("c:\\round.txt", "c:\\round.dat"))
            << format << boxes.All() << DebugLines::Take();
        auto back = OpenFile("c:\\round.dat");
        ASSERT_NE(back->ImageBlock(0), nullptr) << format;
        EXPECT_EQ(back->SamplesPerLine(0), 64);
        EXPECT_EQ(back->Lines(0), 48);
        EXPECT_EQ(std::string(static_cast<const char*>(back->ImageBlock(0)), original.size()),
                  original)
            << format;
    }
}

TEST_F(AsciiImportTest, Refusals) {
    const std::string header = ExportedHeader();
    const std::string fewValues = header + "1 2 3\r\n";
    std::string noWhiteSpace = header + std::string(50000, '7');
    std::string lateEnd = "?*File list\r\n" + std::string(40950, 'x') + "\r\n        \r\n";
    const struct {
        const char* name;
        std::string text;
        const char* box;
    } cases[] = {
        {"no header", "  -1  2\r\n  3  4\r\n", "Did not find end of header"},
        {"empty", "", "Did not find end of header"},
        {"end line beyond the first 40960 bytes", lateEnd, "Did not find end of header"},
        {"spaces at the very end", "?*File list\r\n        ", "Internal data structure error"},
        {"too few values", fewValues, "Invalid ascii file format"},
        {"one token over the window", noWhiteSpace, "Invalid ascii file format"},
        {"not a header", "?garbage\r\n        \r\n1 2", "Internal data structure error"},
    };
    for (const auto& c : cases)
        EXPECT_NE(Refusal(c.text).find(c.box), std::string::npos) << c.name << ": " << boxes.All();
}

TEST_F(AsciiImportTest, SizesOfTheHeaderAreChecked) {
    const std::string header = ExportedHeader();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string h = header;
        const std::size_t at = h.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) h.replace(at, from.size(), to);
        return h + "0\r\n";
    };
    const struct {
        const char* name;
        std::string text;
        const char* box;
    } cases[] = {
        {"lines", replaced("Number of lines: 48", "Number of lines: 4800"), "does not match"},
        {"huge length", replaced("Data length: 6144", "Data length: 2147483640"), "does not match"},
        {"width", replaced("Bytes/pixel: 2", "Bytes/pixel: 3"), "3 bytes per pixel"},
    };
    for (const auto& c : cases)
        EXPECT_NE(Refusal(c.text).find(c.box), std::string::npos) << c.name << ": " << boxes.All();
}

// An import that notes whether the current file was open while it ran.
class WatchedImport : public AsciiImport {
public:
    using AsciiImport::AsciiImport;
    bool Run() override {
        currentWasOpen = FileMgr::CurrentFile().IsOpen();
        return AsciiImport::Run();
    }
    bool currentWasOpen = true;
};

TEST_F(AsciiImportTest, TheCurrentFileIsClosedWhileImportingAndReopenedAfterAFailure) {
    ExportAs("c:\\round.txt", kAsciiFormat, 0);
    Write(FileName("c:\\bad.txt").HostPath(), "no header\r\n");
    ASSERT_TRUE(OpenDataFile(FileName("c:\\img.dat"), false)) << DebugLines::Take();

    WatchedImport failing{FileName("c:\\bad.txt"), FileName("c:\\bad.dat")};
    EXPECT_FALSE(RunAsciiImport(failing));
    EXPECT_FALSE(failing.currentWasOpen);
    EXPECT_TRUE(FileMgr::CurrentFile().IsOpen()) << "the file closed for the import is back";
    EXPECT_STREQ(FileMgr::OpenFileName(), "c:\\img.dat");

    // The import may write over the current file: it stays closed afterwards.
    WatchedImport over{FileName("c:\\round.txt"), FileName("c:\\img.dat")};
    EXPECT_TRUE(RunAsciiImport(over)) << boxes.All();
    EXPECT_FALSE(over.currentWasOpen);
    EXPECT_FALSE(FileMgr::CurrentFile().IsOpen());
    EXPECT_STREQ(FileMgr::LastClosed().FullPath(), "c:\\img.dat");
    FileMgr::FileClose(false, true, false);
}

TEST(AsciiParse, Windows) {
    std::int16_t out[8] = {};
    const struct {
        const char* name;
        const char* text;
        bool ended;
        std::size_t room;
        std::vector<std::int16_t> values;
        std::size_t used;
        bool full;
    } cases[] = {
        {"cut number stays", "1 2 3", false, 16, {1, 2}, 3, false},
        {"ended takes all", "1 2 3", true, 16, {1, 2, 3}, 5, false},
        {"commas and signs", " -5 ,+6,\r\n", false, 16, {-5, 6}, 9, false},
        {"letters read as 0", "abc 7x ", false, 16, {0, 7}, 6, false},
        {"low 16 bits", "65537 -65536 ", false, 16, {1, 0}, 12, false},
        {"full", "1 2 3 4 ", false, 4, {1, 2}, 4, true},
        {"no white space", "12345", false, 16, {}, 0, false},
    };
    for (const auto& c : cases) {
        std::memset(out, 0, sizeof out);
        const ParsedValues p = ParseValues(out, c.room, c.text, std::strlen(c.text), 2, c.ended);
        EXPECT_EQ(p.bytes, 2 * c.values.size()) << c.name;
        EXPECT_EQ(p.used, c.used) << c.name;
        EXPECT_EQ(p.full, c.full) << c.name;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(out[i], c.values[i]) << c.name << " " << i;
    }
}

// Truncated and corrupted exports: each import fails with a box or reads, never crashes or hangs.
TEST_F(AsciiImportTest, CorruptedTextsFailWithTheirMessage) {
    ExportAs("c:\\good.txt", kSpreadsheetFormat, 0);
    const std::string good = HostFile("c:\\good.txt");
    std::mt19937 random(29);
    for (int round = 0; round < 40; ++round) {
        std::string text = good;
        if (round % 2 == 0) {
            text.resize(random() % text.size());
        } else {
            for (int k = 0; k < 20; ++k)
                text[random() % text.size()] = static_cast<char>(random() % 256);
        }
        Write(FileName("c:\\fuzz.txt").HostPath(), text);
        boxes.texts.clear();
        if (!Import("c:\\fuzz.txt", "c:\\fuzz.dat")) {
            EXPECT_FALSE(boxes.texts.empty()) << "round " << round << " failed silently";
        }
        DebugLines::Take();
    }
}

}  // namespace
