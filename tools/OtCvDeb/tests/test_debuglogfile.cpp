#include "tools/OtCvDeb/debuglogfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kHeader = "Debug Log. (Contents determined by filters set in debug box.)\n";

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string Stamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
    return buf;
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/otcvdeb_log_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        SetServerConsoleSink([this](std::string_view text) {
            std::lock_guard lock(consoleMutex_);
            console_.append(text);
        });
        DebugLogShutdown();
    }
    void TearDown() override {
        DebugLogShutdown();
        SetServerConsoleSink({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Console() {
        std::lock_guard lock(consoleMutex_);
        return console_;
    }
    std::vector<std::string> NewLogNames() {
        std::vector<std::string> names;
        std::istringstream in(Console());
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("new log name: ", 0) == 0)
                names.push_back(fs::path(line.substr(14)).filename().string());
        return names;
    }
    std::string P(const char* name) const { return (dir_ / name).string(); }

    // Header plus the start line as written at `when` (within a second either way).
    static bool StartsWithHeaderAndStamp(const std::string& text, std::time_t before,
                                         std::time_t after, bool withHeader = true) {
        for (std::time_t t = before; t <= after; ++t) {
            const std::string head =
                std::string(withHeader ? kHeader : "") + "\n\nStarted:  " + Stamp(t) + "\n";
            if (text.rfind(head, 0) == 0) return true;
        }
        return false;
    }

    fs::path dir_;
    std::mutex consoleMutex_;
    std::string console_;
};

// ---- names ------------------------------------------------------------------------------------

TEST_F(DebugLogTest, NumberedNamesReplaceTheLastThreeCharactersOfTheStem) {
    DebugLogFile log;
    struct Case {
        const char* path;
        int num;
        const char* expected;
    };
    const Case cases[] = {
        {"/x/debuglog.log", 1, "/x/debug001.log"},
        {"/x/debug001.log", 42, "/x/debug042.log"},  // a numbered name gets the new number
        {"/x/debuglog.log", 999, "/x/debug999.log"},
        {"/x/debuglog.log", 0, "/x/debug000.log"},
        {"/x/trace.txt", 7, "/x/tr007.log"},  // the extension becomes ".log"
        {"/x.d/ab", 3, "/x.d/003.log"},       // short stem, dot only in the directory
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_TRUE(log.SetFileNumber(path, c.num)) << c.path;
        EXPECT_EQ(path, c.expected) << c.path << " " << c.num;
    }
    EXPECT_EQ(Console(), "");
}

TEST_F(DebugLogTest, InvalidNumbersAreReportedAndLeaveThePath) {
    DebugLogFile log;
    log.SetFileRotation(1024, 3);
    for (const int bad : {-1, 4, 1000}) {
        std::string path = "/x/debuglog.log";
        EXPECT_FALSE(log.SetFileNumber(path, bad));
        EXPECT_EQ(path, "/x/debuglog.log");
    }
    EXPECT_EQ(Console(),
              "Program error: Debug log file extension number is invalid. _num: -1\n"
              "Program error: Debug log file extension number is invalid. _num: 4\n"
              "Program error: Debug log file extension number is invalid. _num: 1000\n");
}

TEST_F(DebugLogTest, FileCountIsKeptWithinThreeDigits) {
    DebugLogFile log;
    EXPECT_EQ(log.MaxFileNumber(), 999);
    log.SetFileRotation(1024, 5000);
    EXPECT_EQ(log.MaxFileNumber(), 999);
    log.SetFileRotation(1024, 0);
    EXPECT_EQ(log.MaxFileNumber(), 1);
}

// ---- opening --------------------------------------------------------------------------------

TEST_F(DebugLogTest, NewFileStartsWithHeaderAndStartedLineByteExact) {
    DebugLogFile log;
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(log.Open(P("debuglog.log").c_str(), true, kHeader, true));
    EXPECT_EQ(log.printf("%s %d%%\n", "line", 5), 8);
    const std::time_t after = std::time(nullptr);
    const std::string text = ReadAll(dir_ / "debuglog.log");
    EXPECT_TRUE(StartsWithHeaderAndStamp(text, before, after)) << text;
    EXPECT_EQ(text.substr(text.size() - 8), "line 5%\n");
    EXPECT_EQ(text.size(), std::string(kHeader).size() + 32 + 8);
}

TEST_F(DebugLogTest, AppendingToAnExistingFileAddsOnlyAStartedLine) {
    WriteFile(dir_ / "debuglog.log", "old\n");
    {
        DebugLogFile log;
        ASSERT_TRUE(log.Open(P("debuglog.log").c_str(), true, kHeader, true));
        log.Write("new\n");
    }
    const std::string text = ReadAll(dir_ / "debuglog.log");
    ASSERT_EQ(text.rfind("old\n\n\nStarted:  ", 0), 0u) << text;
    EXPECT_EQ(text.size(), 4 + 32 + 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "new\n");

    // Opened for writing from empty, the file starts over with its header; no stamp asked.
    DebugLogFile log;
    ASSERT_TRUE(log.Open(P("debuglog.log").c_str(), false, kHeader, false));
    log.Write("x");
    EXPECT_EQ(ReadAll(dir_ / "debuglog.log"), std::string(kHeader) + "x");
}

TEST_F(DebugLogTest, MissingPathsAndUnopenableFilesAreReported) {
    DebugLogFile log;
    EXPECT_FALSE(log.OpenLow());
    log.Path(nullptr);
    EXPECT_FALSE(log.Open(nullptr, true, kHeader, true));
    EXPECT_FALSE(log.Open(P("no/such/dir/debuglog.log").c_str(), true, kHeader, true));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Write("lost"), 0);
    EXPECT_THAT(Console(), ::testing::StartsWith(
                               "DebugLogFile::OpenLow() path is null\n"
                               "Error: _path is NULL in DebugLogFile::Path(const char* _path)\n"
                               "Error: _path is NULL in DebugLogFile::Open(...)\n"
                               "DebugLogFile::OpenLow() failed to open file "));
    EXPECT_THAT(Console(), HasSubstr("No such file or directory"));
}

TEST_F(DebugLogTest, DisabledLogWritesNothing) {
    DebugLogFile log;
    ASSERT_TRUE(log.Open(P("debuglog.log").c_str(), false, nullptr, false));
    log.SetEnabled(false);
    EXPECT_EQ(log.Write("hidden"), 0);
    log.SetEnabled(true);
    EXPECT_EQ(log.Write("shown"), 5);
    EXPECT_EQ(ReadAll(dir_ / "debuglog.log"), "shown");
}

// ---- choosing the current file at open ----------------------------------------------------------

TEST_F(DebugLogTest, ResumesTheNewestNumberedFileWithoutANewHeader) {
    WriteFile(dir_ / "debug001.log", "one\n");
    WriteFile(dir_ / "debug003.log", "three\n");
    WriteFile(dir_ / "debuglog.log", "plain\n");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(dir_ / "debug001.log", now - std::chrono::hours(2));
    fs::last_write_time(dir_ / "debug003.log", now - std::chrono::hours(1));

    DebugLogFile log;
    log.SetFileRotation(1024, 3);
    ASSERT_TRUE(log.Open(P("debuglog.log").c_str(), true, kHeader, true));
    EXPECT_EQ(log.CurrentPath(), P("debug003.log"));
    EXPECT_EQ(log.CurrentFileNumber(), 3);
    log.Write("more\n");
    const std::string text = ReadAll(dir_ / "debug003.log");
    EXPECT_EQ(text.rfind("three\n\n\nStarted:  ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "more\n");
    EXPECT_EQ(ReadAll(dir_ / "debuglog.log"), "plain\n");
}

TEST_F(DebugLogTest, TheLaterNumberWinsATie) {
    WriteFile(dir_ / "debug001.log", "");
    WriteFile(dir_ / "debug002.log", "");
    WriteFile(dir_ / "debug004.log", "");  // beyond the count: not looked at
    const auto t = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(dir_ / "debug001.log", t);
    fs::last_write_time(dir_ / "debug002.log", t);
    fs::last_write_time(dir_ / "debug004.log", t + std::chrono::minutes(5));

    DebugLogFile log;
    log.SetFileRotation(1024, 3);
    log.Path(P("debuglog.log").c_str());
    EXPECT_EQ(log.CurrentPath(), P("debug002.log"));
    EXPECT_EQ(log.CurrentFileNumber(), 2);
}

TEST_F(DebugLogTest, NumberedFilesAreIgnoredWithoutRotation) {
    WriteFile(dir_ / "debug001.log", "");
    DebugLogFile log;
    log.Path(P("debuglog.log").c_str());
    EXPECT_EQ(log.CurrentPath(), P("debuglog.log"));
}

// ---- rotation -----------------------------------------------------------------------------------

TEST_F(DebugLogTest, RotatesAtTheSizeLimitExactly) {
    DebugLogFile log;
    log.SetFileRotation(1024, 3);
    ASSERT_TRUE(log.Open(P("debuglog.log").c_str(), true, kHeader, false));
    const std::size_t head = std::string(kHeader).size();
    log.Write(std::string(1023 - head, 'a'));
    EXPECT_EQ(log.CurrentPath(), P("debuglog.log"));
    log.Write("b");  // now at 1024
    EXPECT_EQ(log.CurrentPath(), P("debug002.log"));
    EXPECT_EQ(fs::file_size(dir_ / "debuglog.log"), 1024u);
    EXPECT_EQ(ReadAll(dir_ / "debug002.log"), kHeader);
    EXPECT_EQ(Console(), "new log name: " + P("debug002.log") + "\n");
}

TEST_F(DebugLogTest, ServerLogCyclesThroughTheNumberedFiles) {
    ASSERT_TRUE(DebugLogSetup(dir_.string(), 1, 3));
    const std::string line(100, 'x');
    // 1 KB with a header and a start line holds 10 lines of 101 bytes before it rotates.
    for (int i = 0; i < 45; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "%04d", i);
        const std::string text = std::string(tag) + line.substr(4) + "\n";
        ASSERT_EQ(DebugLogFunction(text), 101);
    }
    EXPECT_THAT(NewLogNames(),
                ElementsAre("debug002.log", "debug003.log", "debug001.log", "debug002.log"));
    EXPECT_EQ(DebugLogCurrentPath(), P("debug002.log"));
    EXPECT_GE(fs::file_size(dir_ / "debuglog.log"), 1024u);
    EXPECT_LT(fs::file_size(dir_ / "debuglog.log"), 1024u + 101);
    // debug002 was deleted and started over: it holds only the last lines.
    for (const char* name : {"debug001.log", "debug002.log", "debug003.log"}) {
        const std::string text = ReadAll(dir_ / name);
        EXPECT_EQ(text.rfind(std::string(kHeader) + "\n\nStarted:  ", 0), 0u) << name;
    }
    const std::string last = ReadAll(dir_ / "debug002.log");
    EXPECT_THAT(last, HasSubstr("0044"));
    EXPECT_THAT(last, ::testing::Not(HasSubstr("0015")));
}

// ---- the server's log ---------------------------------------------------------------------------

TEST_F(DebugLogTest, ServerLogWritesTextUnchangedAndOpensOnce) {
    ASSERT_TRUE(DebugLogSetup(dir_.string(), 0, 0));
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(DebugLogFunction("100% %s %n %d\n"), 14);
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(DebugLogIsOpen());

    // A later record 259 changes the rotation, not the file.
    fs::create_directory(dir_ / "other");
    ASSERT_TRUE(DebugLogSetup((dir_ / "other").string(), 4, 2));
    EXPECT_EQ(DebugLogFunction("again\n"), 6);
    EXPECT_EQ(DebugLogDirectory(), (dir_ / "other").string());
    EXPECT_FALSE(fs::exists(dir_ / "other" / "debuglog.log"));

    const std::string text = ReadAll(dir_ / "debuglog.log");
    EXPECT_TRUE(StartsWithHeaderAndStamp(text, before, after)) << text;
    EXPECT_EQ(text.substr(std::string(kHeader).size() + 32), "100% %s %n %d\nagain\n");
}

TEST_F(DebugLogTest, WithoutADirectoryTheLogGoesToEmptyBelowTheCurrentDirectory) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    EXPECT_EQ(DebugLogDirectory(), "empty");
    EXPECT_EQ(DebugLogFunction("first\n"), 0);
    EXPECT_EQ(DebugLogFunction("second\n"), 0);
    EXPECT_FALSE(DebugLogIsOpen());
    const std::string console = Console();
    std::size_t reports = 0;
    for (std::size_t at = 0;
         (at = console.find("OtCvDeb DebugLog file was not be opened\n", at)) != std::string::npos;
         ++at)
        ++reports;
    EXPECT_EQ(reports, 2u);

    fs::create_directory(dir_ / "empty");
    EXPECT_EQ(DebugLogFunction("third\n"), 6);
    fs::current_path(cwd);
    const std::string text = ReadAll(dir_ / "empty" / "debuglog.log");
    EXPECT_EQ(text.substr(text.size() - 6), "third\n");
}

TEST_F(DebugLogTest, SetupRefusesBadRecords) {
    const std::string d = dir_.string();
    struct Case {
        std::string dir;
        std::int64_t kb;
        std::int64_t files;
        bool ok;
    };
    const Case cases[] = {
        {"", 1, 3, false},     {d, -1, 3, false},
        {d, 1, -1, false},     {d, 2097152, 3, false},  // 2^31 bytes
        {d, 2097151, 3, true}, {d, 0, 0, true},
    };
    for (const Case& c : cases) {
        DebugLogShutdown();
        EXPECT_EQ(DebugLogSetup(c.dir, c.kb, c.files), c.ok) << c.dir << " " << c.kb;
        EXPECT_EQ(DebugLogDirectory(), c.ok ? d : "empty");
    }
}

TEST_F(DebugLogTest, ConcurrentWritersLoseNoLineAcrossRotations) {
    ASSERT_TRUE(DebugLogSetup(dir_.string(), 1, 999));
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                char line[64];
                std::snprintf(line, sizeof line, "writer %d line %04d ..........\n", t, i);
                DebugLogFunction(line);
            }
        });
    for (std::thread& w : writers) w.join();

    std::map<std::string, int> seen;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        std::istringstream in(ReadAll(entry.path()));
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("writer ", 0) == 0) ++seen[line];
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const auto& [line, count] : seen) EXPECT_EQ(count, 1) << line;
}

}  // namespace
