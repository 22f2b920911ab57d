#include "System/logfile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "System/filename.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/logfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        SetDriveRoot('l', dir_);
    }
    void TearDown() override {
        SetDriveRoot('l', "");
        fs::remove_all(dir_);
    }

    std::string Host(const char* name) const { return dir_ + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A file written `age` seconds ago.
    void Put(const char* name, const std::string& text, int age) const {
        const std::string path = Host(name);
        std::ofstream(path, std::ios::binary) << text;
        const timespec t = {std::time(nullptr) - age, 0};
        const timespec times[2] = {t, t};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

TEST_F(LogFileTest, ContinuesInTheMostRecentlyWrittenNumberedFile) {
    Put("secslog.007", "seven\r\n", 300);
    Put("secslog.003", "three\r\n", 100);
    Put("secslog.abc", "letters\r\n", 10);  // not a number
    Put("secslog", "bare\r\n", 10);         // no extension
    Put("other.005", "other stem\r\n", 10);

    DebugCapture capture;
    LogFile log;
    log.SetRotation(1000, 20);
    log.Open(FileName("l:\\secslog.001"), true, "HEADER\r\n", false);
    EXPECT_STREQ(log.Name().FullPath(), "l:\\secslog.003");
    EXPECT_EQ(log.CurrentNumber(), 3);
    EXPECT_FALSE(log.IsClosed());
    log.printf("entry %d\r\n", 1);
    EXPECT_EQ(Contents(Host("secslog.003")), "three\r\nentry 1\r\n");  // no second header

    const std::string& text = capture.Text();
    EXPECT_EQ(text.rfind("search for l:\\secslog.*\n", 0), 0u) << text;
    EXPECT_NE(text.find("checking l:\\secslog.007 "), std::string::npos);
    EXPECT_NE(text.find("newest l:\\secslog.003\n"), std::string::npos);
    EXPECT_EQ(text.find("secslog.abc"), std::string::npos);
    EXPECT_EQ(text.find("other.005"), std::string::npos);
    EXPECT_NE(text.find("current log name l:\\secslog.003\nopening l:\\secslog.003\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Forcing"), std::string::npos);
}

TEST_F(LogFileTest, FilesWrittenWithinTheSameTwoSecondsAreToldApart) {
    Put("vision.005", "older\r\n", 0);
    Put("vision.004", "newer\r\n", 0);
    const std::time_t base = std::time(nullptr) - 60;
    const timespec older[2] = {{base, 100}, {base, 100}};
    const timespec newer[2] = {{base, 900000}, {base, 900000}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host("vision.005").c_str(), older, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, Host("vision.004").c_str(), newer, 0), 0);
    LogFile log;
    log.SetFileName(FileName("l:\\vision.001"));
    EXPECT_STREQ(log.Name().FullPath(), "l:\\vision.001");  // no size limit: no search
    log.SetRotation(1000, 10);
    EXPECT_STREQ(log.Name().FullPath(), "l:\\vision.004");
}

TEST_F(LogFileTest, WithoutUsableNumberedFilesTheLogStartsAtOne) {
    const struct {
        const char* existing;
        int highest;
    } cases[] = {{"quallog.txt", 20}, {"quallog.000", 20}, {"quallog.021", 20}};
    for (const auto& c : cases) {
        Put(c.existing, "x", 5);
        DebugCapture capture;
        LogFile log;
        log.SetRotation(0x40000, c.highest);
        log.Open(FileName("l:\\quallog.001"), false, nullptr, false);
        EXPECT_STREQ(log.Name().FullPath(), "l:\\quallog.001") << c.existing;
        EXPECT_EQ(log.CurrentNumber(), 1);
        EXPECT_NE(capture.Text().find("Forcing logfile to 1\ncurrent log name l:\\quallog.001\n"),
                  std::string::npos)
            << capture.Text();
        log.Close();
        fs::remove(Host(c.existing));
        fs::remove(Host("quallog.001"));
    }
}

TEST_F(LogFileTest, RotatesAfterTheEntryThatReachesTheLimit) {
    DebugCapture capture;
    LogFile log;
    log.SetRotation(100, 999);
    log.Open(FileName("l:\\robot.log"), true, "H\r\n", false);
    EXPECT_STREQ(log.Name().FullPath(), "l:\\robot.001");
    const std::string entry(38, 'e');  // 40 bytes with CR LF
    log.printf("%s\r\n", entry.c_str());
    log.printf("%s\r\n", entry.c_str());
    EXPECT_EQ(log.CurrentNumber(), 1);
    log.printf("%s\r\n", entry.c_str());  // 123 bytes: still here, then rotate
    EXPECT_EQ(log.CurrentNumber(), 2);
    log.printf("next\r\n");

    EXPECT_EQ(Contents(Host("robot.001")),
              "H\r\n" + entry + "\r\n" + entry + "\r\n" + entry + "\r\n");
    EXPECT_EQ(Contents(Host("robot.002")), "H\r\nnext\r\n");
    const std::string& text = capture.Text();
    EXPECT_NE(text.find("file size 43 >= 100\n"), std::string::npos);
    EXPECT_NE(
        text.find("file size 123 >= 100\nnew log name l:\\robot.002\nopening l:\\robot.002\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("deleting existing file"), std::string::npos);
}

TEST_F(LogFileTest, WrapsAfterTheHighestNumberAndReplacesTheOldFile) {
    Put("tip.001", "stale one\r\n", 300);
    Put("tip.002", "stale two\r\n", 200);
    Put("tip.003", "current\r\n", 100);
    DebugCapture capture;
    LogFile log;
    log.SetRotation(10, 3);
    log.Open(FileName("l:\\tip.001"), true, "Head %s 100%\r\n", true);
    ASSERT_EQ(log.CurrentNumber(), 3);
    log.printf("A\r\n");  // 9 + 3 + stamp: over the limit
    EXPECT_EQ(log.CurrentNumber(), 1);
    EXPECT_STREQ(log.Name().FullPath(), "l:\\tip.001");
    EXPECT_NE(capture.Text().find(
                  "new log name l:\\tip.001\ndeleting existing file\nopening l:\\tip.001\n"),
              std::string::npos)
        << capture.Text();

    // The header is text, not a format; the new file also gets the start stamp.
    const std::string fresh = Contents(Host("tip.001"));
    EXPECT_TRUE(
        std::regex_match(fresh, std::regex("Head %s 100%\r\n\nStarted: \\d\\d/\\d\\d/\\d{4} "
                                           "\\d\\d:\\d\\d:\\d\\d\r\n")))
        << fresh;
    EXPECT_EQ(Contents(Host("tip.003")).rfind("current\r\n\nStarted: ", 0), 0u);
    EXPECT_EQ(Contents(Host("tip.002")), "stale two\r\n");
}

TEST_F(LogFileTest, HeaderStartsNewAndTruncatedFilesOnly) {
    const FileName name("l:\\plain.log");
    {
        LogFile log;  // no size limit: the name is used as given
        log.Open(name, true, "HDR\r\n", false);
        EXPECT_STREQ(log.Name().FullPath(), "l:\\plain.log");
        log.printf("one\r\n");
    }
    {
        LogFile log;
        log.Open(name, true, "HDR\r\n", false);
        log.printf("two\r\n");
    }
    EXPECT_EQ(Contents(Host("plain.log")), "HDR\r\none\r\ntwo\r\n");
    {
        LogFile log;
        log.Open(name, false, "HDR\r\n", false);
        log.printf("three\r\n");
    }
    EXPECT_EQ(Contents(Host("plain.log")), "HDR\r\nthree\r\n");
}

DebugType lastType = dtNever;
std::string hookText;
int TypeHook(DebugType type, const char* format, va_list args) {
    lastType = type;
    char buffer[256];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    hookText += buffer;
    return n;
}

TEST_F(LogFileTest, EntriesAlwaysReachTheDebugLogAndTheFileOnlyWhenEnabledAndOpen) {
    hookText.clear();
    SetDebugOutputHook(&TypeHook);
    LogFile log;
    log.SetDebugType(dtSerial);
    log.Open(FileName("l:\\secs.log"), true, nullptr, false);
    log.printf("sent %d\r\n", 7);
    EXPECT_EQ(lastType, dtSerial);
    log.SetEnabled(false);
    log.printf("hidden\r\n");
    EXPECT_EQ(lastType, dtSerial);

    LogFile broken;
    broken.Open(FileName("l:\\missing\\x.log"), true, "H", true);
    EXPECT_TRUE(broken.IsClosed());
    broken.printf("lost %s\r\n", "entry");
    SetDebugOutputHook(nullptr);

    EXPECT_EQ(Contents(Host("secs.log")), "sent 7\r\n");
    EXPECT_NE(hookText.find("hidden\r\n"), std::string::npos);
    EXPECT_NE(hookText.find("lost entry\r\n"), std::string::npos);
    EXPECT_EQ(Entries(), std::vector<std::string>{"secs.log"});
}

}  // namespace
