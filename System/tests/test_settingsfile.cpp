#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "System/settingsfile.h"

namespace fs = std::filesystem;

namespace {

std::string MakeTempDir() {
    std::string pattern = ::testing::TempDir() + "settingsfile_XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets a file's modification time to `seconds` before now.
void Age(const std::string& path, int seconds) {
    const std::time_t t = std::time(nullptr) - seconds;
    const timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(SettingsText, LineEndsAndByteOrderMarkReadAsTheProgramWritesThem) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"cr lf stays", "\\*System list\r\n\\a: 1\r\n", "\\*System list\r\n\\a: 1\r\n"},
        {"lf only", "\\*System list\n\\a: 1\n", "\\*System list\r\n\\a: 1\r\n"},
        {"cr only", "\\*System list\r\\a: 1\r", "\\*System list\r\n\\a: 1\r\n"},
        {"mixed", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd"},
        {"byte-order mark", "\xEF\xBB\xBF\\*System list\r\n", "\\*System list\r\n"},
        {"mark only at the start", "a\xEF\xBB\xBF\r\n", "a\xEF\xBB\xBF\r\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeSettingsText(c.in), c.out) << c.name;
}

TEST(SettingsFiles, AnUnreadableFileIsKeptUnderTheFirstFreeBadName) {
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/system.par";
    Write(file, "first");
    EXPECT_EQ(KeepUnreadableFile(file), file + ".bad");
    Write(file, "second");
    EXPECT_EQ(KeepUnreadableFile(file), file + ".bad1");
    Write(file, "third");
    EXPECT_EQ(KeepUnreadableFile(file), file + ".bad2");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Read(file + ".bad"), "first");
    EXPECT_EQ(Read(file + ".bad1"), "second");
    EXPECT_EQ(Read(file + ".bad2"), "third");
    // Nothing to keep.
    EXPECT_EQ(KeepUnreadableFile(file), "");
}

TEST(SettingsFiles, TheSizeLimitRefusesOnlyWhatIsAboveIt) {
    const std::string dir = MakeTempDir();
    Write(dir + "/at", std::string(kSettingsFileSizeLimit, 'x'));
    Write(dir + "/above", std::string(kSettingsFileSizeLimit + 1, 'x'));
    EXPECT_FALSE(SettingsFileTooLarge(dir + "/at"));
    EXPECT_TRUE(SettingsFileTooLarge(dir + "/above"));
    EXPECT_FALSE(SettingsFileTooLarge(dir + "/missing"));
}

TEST(SettingsFiles, OnlyTheProgramsOwnStaleTemporaryFilesAreRemoved) {
    const std::string dir = MakeTempDir();
    const char* const kept[] = {"qvtabc12.tmp",   "qvtabc123.tmpx", "qvtABC123.tmp",
                                "xqvtabc123.tmp", "notes.txt",      "quill.reg",
                                "quill.reg.bad",  "quill.reg.Ab3de"};
    for (const char* name : kept) {
        Write(dir + "/" + name, "x");
        Age(dir + "/" + name, 60);
    }
    Write(dir + "/qvtabc123.tmp", "stale");
    Age(dir + "/qvtabc123.tmp", 60);
    Write(dir + "/quill.reg.Ab3dZ9", "stale");
    Age(dir + "/quill.reg.Ab3dZ9", 60);
    Write(dir + "/qvtzz9999.tmp", "being written now");
    fs::create_directory(dir + "/qvtdir000.tmp");
    Age(dir + "/qvtdir000.tmp", 60);

    const timespec tenSecondsAgo{std::time(nullptr) - 10, 0};
    EXPECT_EQ(RemoveStaleTempFiles(dir, tenSecondsAgo), 2);
    EXPECT_FALSE(fs::exists(dir + "/qvtabc123.tmp"));
    EXPECT_FALSE(fs::exists(dir + "/quill.reg.Ab3dZ9"));
    EXPECT_TRUE(fs::exists(dir + "/qvtzz9999.tmp"));
    EXPECT_TRUE(fs::is_directory(dir + "/qvtdir000.tmp"));
    for (const char* name : kept) EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
}

TEST(SettingsFiles, ADirectoryWithOnlyLeftoversCountsAsNew) {
    const std::string dir = MakeTempDir();
    EXPECT_TRUE(HoldsOnlyLeftovers(dir));
    Write(dir + "/qvtabc123.tmp", "");
    Write(dir + "/" + InstrumentDirLock::FileName(0), "");
    EXPECT_TRUE(HoldsOnlyLeftovers(dir));
    Write(dir + "/notes.txt", "");
    EXPECT_FALSE(HoldsOnlyLeftovers(dir));
    EXPECT_FALSE(HoldsOnlyLeftovers(dir + "/missing"));
}

TEST(InstrumentDirLockTest, ASecondHolderIsRefusedAndNamedUntilTheFirstGoes) {
    const std::string dir = MakeTempDir();
    InstrumentDirLock first;
    ASSERT_TRUE(first.Take(dir, 0));
    EXPECT_EQ(Read(first.Path()), std::to_string(getpid()) + "\n");

    InstrumentDirLock second;
    EXPECT_FALSE(second.Take(dir, 0));
    EXPECT_EQ(second.Holder(), getpid());
    EXPECT_FALSE(second.Take(dir, 1));  // the first of the pair is the plain instance
    // The second of the pair has a lock of its own.
    InstrumentDirLock pair;
    EXPECT_TRUE(pair.Take(dir, 2));

    first.Release();
    EXPECT_TRUE(second.Take(dir, 0));
}

TEST(InstrumentDirLockTest, TheKernelReleasesTheLockOfAKilledHolder) {
    const std::string dir = MakeTempDir();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        InstrumentDirLock lock;
        const char ok = lock.Take(dir, 0) ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    InstrumentDirLock mine;
    EXPECT_FALSE(mine.Take(dir, 0));
    EXPECT_EQ(mine.Holder(), child);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(mine.Take(dir, 0));
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
