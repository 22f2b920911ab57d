// Copying, moving and removing files, directories, and the table of open handles, on a private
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
#include "PC/datafiles/tests/datafixture.h"
#include "PC/params/listset.h"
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
        bool source;  // the source exists
        const char* destination;
        bool move;
        const char* logged;
    };
    const Case cases[] = {
        {"no source", false, "d:\\dst.bin", false, "open failed"},
        {"a move of no source", false, "d:\\dst.bin", true, "open failed"},
        {"a destination with wildcards", true, "d:\\*.bin", true, "wildcards"},
        {"a destination pattern", true, "d:\\dst.?in", false, "wildcards"},
        {"a destination on the capture drive without one", true, "!:\\dst.bin", false,
         "open failed"},
    };
    for (const Case& c : cases) {
        fs::remove(root / "data" / "src.bin");
        if (c.source) Write(root / "data" / "src.bin", "source");
        Write(root / "other" / "dst.bin", "kept");
        Write(root / "other" / "dst2.bin", "kept too");
        if (std::string(c.destination).starts_with("!")) SetCaptureDir(DirName());
        DebugLines::Text().clear();
        EXPECT_FALSE(file_copy(FileName("c:\\data\\src.bin"), FileName(c.destination), c.move))
            << c.what;
        SetCaptureDir(DirName("c:\\capture"));
        EXPECT_NE(DebugLines::Text().find(c.logged), std::string::npos)
            << c.what << ": " << DebugLines::Text();
        EXPECT_EQ(Read(root / "other" / "dst.bin"), "kept") << c.what;
        EXPECT_EQ(Read(root / "other" / "dst2.bin"), "kept too") << c.what;
        EXPECT_EQ(fs::exists(root / "data" / "src.bin"), c.source) << c.what;
    }
}

TEST_F(FileUtilTest, LargeFilesAreStreamedWithTheirTime) {
    // Far over what a whole-file read held (2 MiB), and not a multiple of any chunk.
    std::string content(5u << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 4096);
    content += "tail";
    struct Case {
        const char* what;
        const char* destination;
        bool move;
        fs::path to;
    };
    const Case cases[] = {
        {"a copy on one drive", "c:\\data\\big.cpy", false, "data/big.cpy"},
        {"a move across drives", "d:\\big.bin", true, "other/big.bin"},
    };
    const DosTime stamp = DosTime::FromFields(2019, 2, 3, 4, 5, 6);
    for (const Case& c : cases) {
        Write(root / "data" / "big.bin", content);
        SetFileTimeOf((root / "data" / "big.bin").c_str(), stamp);
        EXPECT_TRUE(file_copy(FileName("c:\\data\\big.bin"), FileName(c.destination), c.move))
            << c.what << ": " << DebugLines::Text();
        EXPECT_TRUE(Read(root / c.to) == content) << c.what;
        EXPECT_EQ(FileTimeOf((root / c.to).c_str()), stamp) << c.what;
        EXPECT_EQ(fs::exists(root / "data" / "big.bin"), !c.move) << c.what;
        fs::remove(root / c.to);
    }
    // No temporary file is left beside the destinations.
    for (const fs::path& dir : {root / "data", root / "other"})
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
}

TEST_F(FileUtilTest, AMoveOverAFileReplacesThatFileAlone) {
    Write(root / "data" / "a.001", "new");
    Write(root / "other" / "a.001", "old");
    Write(root / "other" / "a.002", "neighbour");
    Write(root / "data" / "b.001", "moved");
    Write(root / "data" / "b.002", "neighbour");
    EXPECT_TRUE(file_copy(FileName("c:\\data\\a.001"), FileName("d:\\a.001"), true));
    EXPECT_TRUE(file_copy(FileName("c:\\data\\b.001"), FileName("c:\\data\\a.001"), true));
    EXPECT_EQ(Read(root / "other" / "a.001"), "new");
    EXPECT_EQ(Read(root / "other" / "a.002"), "neighbour");
    EXPECT_EQ(Read(root / "data" / "a.001"), "moved");
    EXPECT_EQ(Read(root / "data" / "b.002"), "neighbour");
    EXPECT_FALSE(fs::exists(root / "data" / "b.001"));
}

// ---- The table of open handles --------------------------------------------------------------

// 15:07:09 on 14 June 2004, local time.
std::time_t June14() {
    std::tm t{};
    t.tm_year = 2004 - 1900;
    t.tm_mon = 5;
    t.tm_mday = 14;
    t.tm_hour = 15;
    t.tm_min = 7;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(FileUtilTest, TheHandleTableListsEveryOpenHandleInOrder) {
    SetDataFileClock([] { return June14(); });
    RestartOpenFileIds();
    Write(root / "data" / "a.txt", "a");
    Write(root / "data" / "b.txt", "b");
    filehand text(FileName("c:\\data\\a.txt"), filehand::kText);
    text.Open();
    CaptureFile capture(FileName("!:\\cap.001"));
    capture.Create();
    filehand changed(FileName("c:\\data\\b.txt"));
    changed.Open().SetData("b", 1);
    changed.Open();  // already open: the error flag
    char table[4096];
    DumpFileHandles(table, sizeof table);
    dftest::ExpectGolden("filehandles.txt", table);

    text.Close();
    capture.Close();
    changed.Close();
    DumpFileHandles(table, sizeof table);
    EXPECT_EQ(std::string(table),
              "Clock time 14-06-2004 15:07:09 \n"
              "  Handle  Modified     Error   Sub \n"
              "  ------  --------     -----   --- \n");
    // Cut to fit and always ended.
    char small[12];
    DumpFileHandles(small, sizeof small);
    EXPECT_EQ(std::string(small), "Clock time ");
    // The date alone is month first.
    EXPECT_STREQ(FormatDateMDY(), "06-14-2004");
    EXPECT_STREQ(FormatTimeHMS(), "15:07:09");
    SetDataFileClock(nullptr);
}

// ---- Existence, removal, directories --------------------------------------------------------

TEST_F(FileUtilTest, ExistenceAndRemovalOfNamesAndPatterns) {
    EXPECT_FALSE(FileNameExists(FileSpec(FileName("c:\\data\\*.001")))) << "none yet";
    EXPECT_TRUE(DirectoryIsEmpty("c:\\data"));
    for (const char* name : {"a.001", "b.001", "c.002"}) Write(root / "data" / name, name);
    EXPECT_TRUE(FileNameExists(FileSpec(FileName("c:\\data\\*.001"))));
    EXPECT_TRUE(FileNameExists(FileSpec(FileName("c:\\data\\c.002"))));
    EXPECT_FALSE(FileNameExists(FileSpec(FileName("c:\\data\\d.002"))));
    EXPECT_EQ(CountFiles("c:\\data"), 3);
    EXPECT_FALSE(DirectoryIsEmpty("c:\\data"));

    EXPECT_TRUE(RemoveFiles(FileName())) << "an empty name removes nothing";
    EXPECT_EQ(CountFiles("c:\\data"), 3);
    EXPECT_TRUE(RemoveFiles(FileName("c:\\data\\*.001")));
    EXPECT_EQ(CountFiles("c:\\data"), 1);
    DebugLines::Text().clear();
    EXPECT_FALSE(RemoveFile(FileName("c:\\data\\a.001")));
    EXPECT_NE(DebugLines::Text().find("remove failed c:\\data\\a.001 2"), std::string::npos)
        << DebugLines::Text();

    // Directories: never on the capture drive unresolved; made and removed one level at a time.
    SetCaptureDir(DirName());
    EXPECT_FALSE(MakeDir(DirName("!:\\new")));
    SetCaptureDir(DirName("c:\\capture"));
    EXPECT_TRUE(MakeDir(DirName("c:\\data\\new")));
    EXPECT_TRUE(fs::is_directory(root / "data" / "new"));
    EXPECT_FALSE(MakeDir(DirName("c:\\data\\x\\y")));
    EXPECT_TRUE(RenameDir(FileName("c:\\data\\new"), FileName("c:\\data\\old")));
    EXPECT_FALSE(RenameDir(FileName("c:\\data\\old"), FileName("c:\\data\\c.002")))
        << "a rename never replaces what is there";
    EXPECT_TRUE(RemovePath(FileName("c:\\data\\old")));
    EXPECT_FALSE(fs::exists(root / "data" / "old"));
    EXPECT_EQ(Read(root / "data" / "c.002"), "c.002");
}

}  // namespace
