// The capture file, the copy and move of one file and the table of open handles, on a private
// instrument directory (drive c:, a second drive d: and the capture directory c:\capture).
#include <gtest/gtest.h>

#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/fileutil.h"
#include "PC/datafiles/openfiles.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/safefile.h"
#include "System/strformat.h"
#include "System/tests/instrumentroot.h"

namespace {

namespace fs = std::filesystem;

// The debug lines written while it lives.
class DebugLines {
public:
    DebugLines() {
        Text().clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugLines() { SetDebugOutputHook(nullptr); }
    static std::string& Text() {
        static std::string text;
        return text;
    }

private:
    static int Hook(DebugType, const char* format, va_list args) {
        AppendPrintfV(Text(), format, args);
        return 0;
    }
};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "capture");
        fs::create_directories(root / "data");
        fs::create_directories(root / "other");
        SetDriveRoot('d', (root / "other").string());
        SetCaptureDir(DirName("c:\\capture"));
    }
    ScopedInstrumentRoot root{"quill_fileutil"};
    DebugLines debug;
};

// ---- The capture file ----------------------------------------------------------------------------

TEST_F(FileUtilTest, ACaptureIsCreatedInTheCaptureDirectoryAndRewrittenInPlace) {
    CaptureFile capture;
    capture.SetFileName(FileName("!:\\garbage"));
    capture.ResetBlocks();
    capture.Create(1048576, true);
    ASSERT_FALSE(capture.Error());
    ASSERT_TRUE(capture.IsOpen());
    EXPECT_TRUE(capture.IsModified());
    EXPECT_EQ(Read(root / "capture" / "garbage"), CaptureFile::kBadHeader);

    std::vector<char> block(8192, '\0');
    const std::string text = "Captured garbage\n";
    std::copy(text.begin(), text.end(), block.begin());
    for (int i = 0; i < 3; ++i) capture.WriteAt(block.data(), 0, 8192);
    EXPECT_FALSE(capture.Error());
    EXPECT_EQ(Read(root / "capture" / "garbage"), std::string(block.begin(), block.end()))
        << "every write goes to offset 0";

    // Listed while open, as a capture.
    const std::vector<OpenFileRow> rows = OpenFileListRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].capture);
    EXPECT_NE(rows[0].path.find("garbage"), std::string::npos) << rows[0].path;

    capture.Close();
    EXPECT_FALSE(capture.IsOpen());
    EXPECT_TRUE(OpenFileListRows().empty());
    FileName last;
    ASSERT_TRUE(LastCapturedFile(last));
    EXPECT_STREQ(last.FullPath(), "!:\\garbage");
    EXPECT_FALSE(LastCapturedFile(last)) << "each capture is reported once";

    capture.WriteAt(block.data(), 0, 8192);
    EXPECT_TRUE(capture.TakeFailed()) << "a write after Close";
}

TEST_F(FileUtilTest, ACaptureThatCannotBeCreatedRaisesItsErrorAndMakesNoFile) {
    struct Case {
        const char* what;
        const char* name;
        bool captureDir;
        const char* logged;
    };
    const Case cases[] = {
        {"no capture directory", "!:\\garbage", false, "No capture directory\n"},
        {"no file part", "!:\\", true, ""},
    };
    for (const Case& c : cases) {
        if (!c.captureDir) SetCaptureDir(DirName());
        DebugLines::Text().clear();
        CaptureFile capture(FileName(c.name));
        capture.Create(0, false);
        EXPECT_TRUE(capture.TakeFailed()) << c.what;
        EXPECT_FALSE(capture.IsOpen()) << c.what;
        EXPECT_TRUE(OpenFileListRows().empty()) << c.what;
        if (*c.logged) {
            EXPECT_EQ(DebugLines::Text(), c.logged) << c.what;
        }
        EXPECT_TRUE(fs::is_empty(root / "capture")) << c.what;
        SetCaptureDir(DirName("c:\\capture"));
    }
}

// ---- Copy and move ------------------------------------------------------------------------------

TEST_F(FileUtilTest, CopiesAndMovesOverDrivesAndTheCaptureDrive) {
    struct Case {
        const char* what;
        const char* source;
        const char* destination;
        bool move;
        fs::path from;
        fs::path to;
        bool sourceStays;
    };
    const Case cases[] = {
        {"copy on one drive", "c:\\data\\a.txt", "c:\\data\\b.txt", false, "data/a.txt",
         "data/b.txt", true},
        {"copy over an existing file", "c:\\data\\a.txt", "c:\\data\\old.txt", false, "data/a.txt",
         "data/old.txt", true},
        {"copy to another drive", "c:\\data\\a.txt", "d:\\a.txt", false, "data/a.txt",
         "other/a.txt", true},
        {"copy from the capture drive", "!:\\cap.001", "c:\\data\\cap.001", false,
         "capture/cap.001", "data/cap.001", true},
        {"move on one drive renames", "c:\\data\\a.txt", "c:\\data\\moved.txt", true, "data/a.txt",
         "data/moved.txt", false},
        {"move across drives copies and removes", "c:\\data\\a.txt", "d:\\moved.txt", true,
         "data/a.txt", "other/moved.txt", false},
    };
    const std::string content("two\r\nlines\0with a zero\r\n", 25);
    for (const Case& c : cases) {
        Write(root / c.from, content);
        Write(root / "data" / "old.txt", "old");
        const DosTime stamp = DosTime::FromFields(2020, 5, 6, 7, 8, 10);
        SetFileTimeOf((root / c.from).c_str(), stamp);
        DebugLines::Text().clear();
        EXPECT_TRUE(file_copy(FileName(c.source), FileName(c.destination), c.move))
            << c.what << ": " << DebugLines::Text();
        EXPECT_EQ(Read(root / c.to), content) << c.what;
        EXPECT_EQ(FileTimeOf((root / c.to).c_str()), stamp) << c.what;
        EXPECT_EQ(fs::exists(root / c.from), c.sourceStays) << c.what;
        EXPECT_TRUE(OpenFileListRows().empty()) << c.what << ": the copy left a handle open";
        fs::remove(root / c.to);
    }
}

TEST_F(FileUtilTest, AFailedCopyChangesNothingAndSaysWhy) {
    struct Case {
        const char* what;
        std::string content;  // empty: no source file
        bool move;
        const char* logged;
    };
    const Case cases[] = {
        {"no source", "", false, "open failed"},
        {"a source over 2 MiB", std::string(3u << 20, 'x'), false, "open failed"},
        {"a move across drives of a large source", std::string(3u << 20, 'x'), true, "open failed"},
    };
    for (const Case& c : cases) {
        fs::remove(root / "data" / "src.bin");
        if (!c.content.empty()) Write(root / "data" / "src.bin", c.content);
        Write(root / "other" / "dst.bin", "kept");
        DebugLines::Text().clear();
        EXPECT_FALSE(file_copy(FileName("c:\\data\\src.bin"), FileName("d:\\dst.bin"), c.move))
            << c.what;
        EXPECT_NE(DebugLines::Text().find(c.logged), std::string::npos)
            << c.what << ": " << DebugLines::Text();
        EXPECT_EQ(Read(root / "other" / "dst.bin"), "kept") << c.what;
        EXPECT_EQ(fs::exists(root / "data" / "src.bin"), !c.content.empty()) << c.what;
    }
}

// ---- The table of open handles --------------------------------------------------------------

std::tm June14() {
    std::tm t{};
    t.tm_year = 2004 - 1900;
    t.tm_mon = 5;
    t.tm_mday = 14;
    t.tm_hour = 15;
    t.tm_min = 7;
    t.tm_sec = 9;
    return t;
}

const std::string kTableHead =
    "Clock time 14-06-2004 15:07:09 \n"
    "  Handle  Modified     Error   Sub \n"
    "  ------  --------     -----   --- \n";

TEST_F(FileUtilTest, TheHandleTableListsEveryOpenHandleInOrder) {
    EXPECT_EQ(FileHandleTable(June14()), kTableHead) << "no handle open";

    Write(root / "data" / "a.txt", "a");
    filehand text(FileName("c:\\data\\a.txt"), filehand::kText);
    text.Open();
    CaptureFile capture(FileName("!:\\cap.001"));
    capture.Create(0, false);
    const std::vector<OpenFileRow> rows = OpenFileListRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(FileHandleTable(June14()),
              kTableHead + text.Name().FullPath() + "\n" +
                  StringPrintf("%8X%10s%10s  %4d \n", rows[0].id, "", "", 0) +
                  capture.Name().FullPath() + "\n" +
                  StringPrintf("%8X%10s%10s  %4d \n", rows[1].id, "cap", "", 0));
    EXPECT_NE(rows[0].id, rows[1].id);

    // A changed handle says "mod"; a failed one "error".
    text.SetData("b", 1);
    text.SetPlists(nullptr);
    text.Open();  // already open: the error flag
    const std::string table = FileHandleTable(June14());
    EXPECT_NE(table.find(StringPrintf("%8X%10s%10s  %4d \n", rows[0].id, "mod", "error", 0)),
              std::string::npos)
        << table;

    text.Close();
    capture.Close();
    EXPECT_EQ(FileHandleTable(June14()), kTableHead);

    // The report into a buffer is cut to fit and always ended.
    char small[12];
    FileHandleReport(small, sizeof small);
    EXPECT_EQ(std::string(small), "Clock time ");
}

}  // namespace
