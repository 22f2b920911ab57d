#include "System/safefile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "System/filename.h"
#include "System/settingsfile.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/safefile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char* name) const { return dir_ + "/" + name; }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Names in the directory other than the ones a test made on purpose.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::string dir_;
};

TEST_F(SafeFileTest, PartsLandAtTheirOffsetsGapsAreZeroAndLaterPartsWin) {
    const char head[] = "HEADER";
    const char data[] = "0123456789";
    const char patch[] = "xy";
    const FilePart parts[] = {
        {head, 0, 6},
        {data, 20, 10},  // gap 6..19
        {patch, 22, 2},  // overlaps the data
        {nullptr, 0, 0},
    };
    const std::string path = Path("data.001");
    ASSERT_TRUE(SafeWriteFile(path.c_str(), parts, 0));

    std::string expected = "HEADER" + std::string(14, '\0') + "01xy456789";
    EXPECT_EQ(Contents(path), expected);
    EXPECT_EQ(FileSizeOf(path.c_str()), 30);
    EXPECT_EQ(Entries(), std::vector<std::string>{"data.001"});  // no temporary file left

    // The file ends at the end of the furthest part, even when that part is not the last.
    const FilePart shorter[] = {{data, 8, 2}, {head, 0, 3}, {nullptr, 0, 0}};
    ASSERT_TRUE(SafeWriteFile(path.c_str(), shorter, 0));
    EXPECT_EQ(Contents(path), std::string("HEA") + std::string(5, '\0') + "01");
}

TEST_F(SafeFileTest, TempFilesBesideATargetAreNewFilesOfTheOwnPattern) {
    const std::string target = Path("export.tif");
    Put(target, "old");
    std::string first, second;
    const int a = CreateTempFileBeside(target, &first);
    const int b = CreateTempFileBeside(target, &second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    close(a);
    close(b);
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(fs::path(name).parent_path(), fs::path(dir_)) << name;
        EXPECT_TRUE(IsOwnTempFileName(fs::path(name).filename().string())) << name;
        EXPECT_EQ(Contents(name), "") << name;
    }
    EXPECT_EQ(Contents(target), "old");
    std::string none;
    EXPECT_EQ(CreateTempFileBeside(Path("missing/export.tif"), &none), -1);
}

TEST_F(SafeFileTest, EmptyListWritesAnEmptyFileAndKeepsPermissionsOfTheOldOne) {
    const std::string path = Path("perm.par");
    Put(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const FilePart none[] = {{nullptr, 0, 0}};
    ASSERT_TRUE(SafeWriteFile(path.c_str(), none, 0));
    EXPECT_EQ(Contents(path), "");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SafeFileTest, StampBecomesTheLastWriteTimeAndZeroKeepsTheTimeOfWriting) {
    const std::string path = Path("stamped.dat");
    const FilePart parts[] = {{"abc", 0, 3}, {nullptr, 0, 0}};
    const DosTime stamp = DosTime::FromFields(2003, 7, 14, 9, 30, 44);
    ASSERT_NE(stamp, 0u);
    ASSERT_TRUE(SafeWriteFile(path.c_str(), parts, stamp));
    EXPECT_EQ(FileTimeOf(path.c_str()), stamp);

    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(SafeWriteFile(path.c_str(), parts, 0));
    std::time_t written = 0;
    ASSERT_TRUE(FileTimeOf(path.c_str()).ToTimeT(&written));
    EXPECT_LE(std::abs(static_cast<long>(written - before)), 4);
}

TEST_F(SafeFileTest, PathWithoutDirectoryWritesInTheCurrentDirectory) {
    const fs::path saved = fs::current_path();
    fs::current_path(dir_);
    const FilePart parts[] = {{"plain", 0, 5}, {nullptr, 0, 0}};
    const bool ok = SafeWriteFile("plain.txt", parts, 0);
    fs::current_path(saved);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Contents(Path("plain.txt")), "plain");
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(SafeFileTest, StoredPathsGoThroughTheDriveTable) {
    fs::create_directories(Path("Sub"));
    Put(Path("Sub/Data.PAR"), "old");
    SetDriveRoot('q', dir_);
    const FilePart parts[] = {{"new", 0, 3}, {nullptr, 0, 0}};
    const bool ok = SafeWriteFile("Q:\\SUB\\data.par", parts, 0);
    const std::int32_t size = FileSizeOf("q:\\sub\\data.par");
    SetDriveRoot('q', "");
    ASSERT_TRUE(ok);
    EXPECT_EQ(Contents(Path("Sub/Data.PAR")), "new");  // the existing file, found in any case
    EXPECT_EQ(size, 3);
    std::vector<std::string> inSub;
    for (const auto& e : fs::directory_iterator(Path("Sub")))
        inSub.push_back(e.path().filename().string());
    EXPECT_EQ(inSub, std::vector<std::string>{"Data.PAR"});
}

TEST_F(SafeFileTest, FailuresLeaveTheTargetUnchangedAndNoTemporaryFile) {
    const FilePart parts[] = {{"new", 0, 3}, {nullptr, 0, 0}};

    {  // No directory to put the temporary file in.
        DebugCapture capture;
        const std::string path = dir_ + "/missing/x.par";
        EXPECT_FALSE(SafeWriteFile(path.c_str(), parts, 0));
        EXPECT_EQ(capture.Text(), "\nFailed writing " + path + ":\nfailed GetTempFileName on dir " +
                                      dir_ + "/missing/\n");
    }
    {  // A stamp that names no time.
        const std::string path = Path("keep.par");
        Put(path, "old");
        DebugCapture capture;
        EXPECT_FALSE(SafeWriteFile(path.c_str(), parts, DosTime(0x01A00000u)));  // month 13
        EXPECT_EQ(Contents(path), "old");
        EXPECT_EQ(Entries(), std::vector<std::string>{"keep.par"});
        EXPECT_EQ(
            capture.Text().rfind("\nFailed writing " + path + "\n(temp file " + dir_ + "/qvt", 0),
            0u);
        EXPECT_NE(capture.Text().find(".tmp): couldn't set time\n"), std::string::npos);
        fs::remove(path);
    }
    {  // The target is a directory that cannot be replaced.
        const std::string path = Path("taken");
        fs::create_directories(path + "/inner");
        DebugCapture capture;
        EXPECT_FALSE(SafeWriteFile(path.c_str(), parts, 0));
        EXPECT_TRUE(fs::is_directory(path + "/inner"));
        EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});
        EXPECT_EQ(
            capture.Text().rfind(
                "\nFailed writing " + path + ":\ncouldn't move temp file " + dir_ + "/qvt", 0),
            0u);
    }
}

TEST_F(SafeFileTest, ShortWriteIsReportedWithBothSizes) {
    const std::string path = Path("big.dat");
    Put(path, "old");
    std::vector<char> data(4096, 'z');
    const FilePart parts[] = {{"head", 0, 4}, {data.data(), 4, 4096}, {nullptr, 0, 0}};

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = true;
    std::string text;
    {
        DebugCapture capture;
        ok = SafeWriteFile(path.c_str(), parts, 0);
        text = capture.Text();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"big.dat"});
    EXPECT_NE(text.find(".tmp)\nbuffer 1: source size = 4096, written size = 996\n"),
              std::string::npos)
        << text;
}

TEST_F(SafeFileTest, ReadFilePartsReadsEachPartAndTheStamp) {
    const std::string path = Path("parts.bin");
    Put(path, "abcdefghij");
    const DosTime stamp = DosTime::FromFields(2010, 2, 28, 23, 59, 58);
    SetFileTimeOf(path.c_str(), stamp);

    char first[3] = {};
    char second[4] = {};
    const FilePart parts[] = {{first, 7, 3}, {second, 1, 4}, {nullptr, 0, 0}};
    DosTime read = 0;
    ASSERT_TRUE(ReadFileParts(path.c_str(), parts, &read));
    EXPECT_EQ(std::string(first, 3), "hij");
    EXPECT_EQ(std::string(second, 4), "bcde");
    EXPECT_EQ(read, stamp);
    EXPECT_TRUE(ReadFileParts(path.c_str(), parts, nullptr));

    const FilePart pastEnd[] = {{second, 8, 4}, {nullptr, 0, 0}};
    EXPECT_FALSE(ReadFileParts(path.c_str(), pastEnd, nullptr));
    EXPECT_FALSE(ReadFileParts(Path("none").c_str(), parts, &read));
}

TEST_F(SafeFileTest, QueriesOfMissingFiles) {
    const std::string missing = Path("missing.par");
    EXPECT_EQ(FileSizeOf(missing.c_str()), -1);
    EXPECT_EQ(FileTimeOf(missing.c_str()), 0u);
    SetFileTimeOf(missing.c_str(), DosTime::FromFields(2001, 1, 1, 0, 0, 0));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_GT(DiskFreeBytes(dir_.c_str()), 0u);
    EXPECT_EQ(DiskFreeBytes(missing.c_str()), 0u);
}

TEST_F(SafeFileTest, SetFileTimeOfIgnoresAStampThatNamesNoTime) {
    const std::string path = Path("t.dat");
    Put(path, "x");
    const DosTime good = DosTime::FromFields(1999, 12, 31, 12, 0, 0);
    SetFileTimeOf(path.c_str(), good);
    SetFileTimeOf(path.c_str(), DosTime(0x1FFFFFFFu));  // day 31 of month 15
    EXPECT_EQ(FileTimeOf(path.c_str()), good);
}

TEST(FindInBuffer, MatchesOnlyWithinCount) {
    const char buffer[] = {'a', '\0', 'k', 'e', 'y', '=', '1', '\0', 'x', 'y'};
    struct Case {
        const char* text;
        unsigned count;
        int expected;  // offset, or -1 for none
    } cases[] = {
        {"key", 10, 2}, {"key", 5, 2}, {"key", 4, -1}, {"y", 10, 4},   {"xy", 10, 8},
        {"xy", 9, -1},  {"", 0, 0},    {"", 10, 0},    {"zz", 10, -1}, {"a", 0, -1},
    };
    for (const Case& c : cases) {
        const char* found = FindInBuffer(buffer, c.text, c.count);
        if (c.expected < 0) {
            EXPECT_EQ(found, nullptr) << c.text << " " << c.count;
        } else {
            EXPECT_EQ(found, buffer + c.expected) << c.text << " " << c.count;
        }
    }
}

}  // namespace
