// The debug-message server as the main program sees it: the built OtCvDeb is started over real
// pipes, records go in and replies come back. The last group runs the main program's own side of
// the link against it.
#include "tools/OtCvDeb/server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "System/debserver.h"
#include "System/debug.h"
#include "System/fatal.h"

namespace fs = std::filesystem;

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kServer = OTCVDEB_PROGRAM;
constexpr int kLimitMs = 5000;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/otcvdeb-test-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Waits for a child's end; its exit code, or -1 on time-out (the child is then killed) or a
// death by signal.
int WaitExit(pid_t pid, int limitMs = kLimitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 || std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Plays the main program's side: four pipes, the server started with their other ends, and its
// standard output and error caught in a file.
class ServerRun {
public:
    // `words` after the program name; empty: the proper six for our pipes and `watchedPid`.
    explicit ServerRun(const fs::path& dir, std::vector<std::string> words = {},
                       pid_t watchedPid = getpid())
        : console_(dir / "console.txt") {
        for (auto& p : pipes_) EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
        if (words.empty()) {
            char buf[16];
            for (unsigned v :
                 {5u, static_cast<unsigned>(watchedPid), static_cast<unsigned>(pipes_[0][0]),
                  static_cast<unsigned>(pipes_[1][1]), static_cast<unsigned>(pipes_[2][0]),
                  static_cast<unsigned>(pipes_[3][0])}) {
                std::snprintf(buf, sizeof buf, "%08X", v);
                words.emplace_back(buf);
            }
        }
        std::vector<std::string> all{kServer};
        all.insert(all.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (auto& w : all) argv.push_back(w.data());
        argv.push_back(nullptr);
        const int out = open(console_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int ends[4] = {pipes_[0][0], pipes_[1][1], pipes_[2][0], pipes_[3][0]};
        pid_ = fork();
        if (pid_ == 0) {
            for (int fd : ends) fcntl(fd, F_SETFD, 0);
            dup2(out, 1);
            dup2(out, 2);
            execv(kServer, argv.data());
            _exit(127);
        }
        close(out);
        for (int fd : ends) close(fd);
    }
    ~ServerRun() {
        CloseLink();
        if (pid_ > 0 && !ended_) WaitExit(pid_, 2000);
    }

    void Send(DebRecord record, const std::string& text = {}) {
        ASSERT_EQ(write(pipes_[0][1], &record, sizeof record), 64);
        if (!text.empty()) {
            ASSERT_EQ(write(pipes_[0][1], text.data(), text.size()),
                      static_cast<ssize_t>(text.size()));
        }
    }
    void SendText(DebRecordKind kind, const std::string& text) {
        DebRecord r;
        r.w[0] = kind;
        r.w[2] = static_cast<std::uint32_t>(text.size());
        Send(r, text);
    }
    // The reply; false when none came (end of pipe or time-out).
    bool Reply(DebRecord& record) {
        pollfd p{pipes_[1][0], POLLIN, 0};
        if (poll(&p, 1, kLimitMs) != 1) return false;
        return read(pipes_[1][0], &record, sizeof record) == 64;
    }
    // Sends and expects the reply.
    DebRecord Exchange(DebRecord record, const std::string& text = {}) {
        Send(record, text);
        DebRecord reply;
        reply.w[0] = 0xDEAD;
        EXPECT_TRUE(Reply(reply)) << "kind " << record.w[0];
        return reply;
    }
    void Identify(const fs::path& programPath, std::uint32_t debugger = 0) {
        DebRecord r;
        r.w[0] = Deb_Identify;
        r.w[2] = static_cast<std::uint32_t>(programPath.string().size());
        r.w[3] = 0x1234;
        r.w[5] = 0x42;
        r.w[6] = debugger;
        const DebRecord reply = Exchange(r, programPath.string());
        EXPECT_EQ(std::memcmp(&reply, &r, sizeof r), 0);
    }
    void WriteConsole(const std::string& text) {
        ASSERT_EQ(write(pipes_[2][1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void WriteLog(const std::string& text) {
        ASSERT_EQ(write(pipes_[3][1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void CloseLink() {
        for (auto& p : pipes_) {
            for (int& fd : p) {
                if (fd >= 0) close(fd);
                fd = -1;
            }
        }
    }
    int Exit(int limitMs = kLimitMs) {
        ended_ = true;
        return WaitExit(pid_, limitMs);
    }
    pid_t Pid() const { return pid_; }
    std::string Console() const { return ReadAll(console_); }

private:
    int pipes_[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    pid_t pid_ = -1;
    bool ended_ = false;
    fs::path console_;
};

DebRecord Kind(std::uint32_t kind) {
    DebRecord r;
    r.w[0] = kind;
    return r;
}

// ---- command line ---------------------------------------------------------------------------

TEST(OtCvDebCommandLine, WrongVersionCountOrWordEndsWith255AndFailed) {
    const std::vector<std::vector<std::string>> cases = {
        {"00000004", "1", "3", "4", "5", "6"},       // another version
        {"00000005", "1", "3", "4", "5"},            // five arguments
        {"00000005", "1", "3", "4", "5", "6", "7"},  // seven arguments
        {"00000005", "1", "3", "zz", "5", "6"},      // a word that does not scan
        {"5"},
    };
    for (const auto& words : cases) {
        TempDir dir;
        ServerRun run(dir.Path(), words);
        EXPECT_EQ(run.Exit(), 255);
        EXPECT_EQ(run.Console(), std::string("Failed: ") + kServer + "\n");
    }
}

TEST(OtCvDebCommandLine, ProgramBuildsSevenWordsOfEightHexDigits) {
    const auto words = DebugServerCommandLine("/opt/corvane/Quill", 0x1A2B, 3, 10, 255, 4096);
    ASSERT_EQ(words.size(), 7u);
    EXPECT_EQ(words[0], "/opt/corvane/OtCvDeb");
    EXPECT_EQ(words[1], "00000005");
    EXPECT_EQ(words[2], "00001A2B");
    EXPECT_EQ(words[3], "00000003");
    EXPECT_EQ(words[4], "0000000A");
    EXPECT_EQ(words[5], "000000FF");
    EXPECT_EQ(words[6], "00001000");
    const std::regex eightHex("^[0-9A-F]{8}$");
    for (std::size_t i = 1; i < words.size(); ++i)
        EXPECT_TRUE(std::regex_match(words[i], eightHex)) << words[i];

    // The server reads back what the program wrote.
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    const auto args = ParseDebServerArgs(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(args->quillPid, 0x1A2B);
    EXPECT_EQ(args->commandRead, 3);
    EXPECT_EQ(args->replyWrite, 10);
    EXPECT_EQ(args->consoleRead, 255);
    EXPECT_EQ(args->logRead, 4096);
}

TEST(OtCvDebCommandLine, LongOrBareProgramPathsAreRefused) {
    DebugFilterInit();
    for (const std::string& path : {"/" + std::string(251, 'q'), std::string("Quill")}) {
        try {
            DebugServerCommandLine(path, 1, 3, 4, 5, 6);
            ADD_FAILURE() << path;
        } catch (const SysAbortError& e) {
            EXPECT_STREQ(e.what(), "sysman error");
        }
    }
    EXPECT_EQ(DebugServerCommandLine("/" + std::string(250, 'q'), 1, 3, 4, 5, 6)[0], "/OtCvDeb");
}

// ---- records ----------------------------------------------------------------------------------

TEST(OtCvDebRecords, EveryKindIsAnsweredAndTheExitRecordEndsTheServer) {
    TempDir dir;
    ServerRun run(dir.Path());
    run.Identify(dir.Path() / "Quill");
    run.WriteConsole("console shown\n");

    // Each of these comes back exactly as sent.
    DebRecord map = Kind(Deb_ProcessMap);
    for (int i = 1; i < 16; ++i) map.w[i] = 0x1000u + static_cast<std::uint32_t>(i);
    const std::vector<std::pair<DebRecord, std::string>> same = {
        {Kind(Deb_ClearConsole), ""},
        {map, ""},
        {Kind(Deb_Symbols), ""},
        {[] {
             DebRecord r = Kind(Deb_Symbols);
             r.w[1] = 1;
             return r;
         }(),
         ""},
    };
    for (const auto& [record, text] : same) {
        const DebRecord reply = run.Exchange(record, text);
        EXPECT_EQ(std::memcmp(&reply, &record, sizeof record), 0) << record.w[0];
    }
    for (const auto& [kind, text] : std::vector<std::pair<DebRecordKind, std::string>>{
             {Deb_Header, "Header line\r\n"},
             {Deb_Mail, "mailhost\nsomeone@example.com\nquill@example.com\nQuill\n\n"},
             {Deb_Dump, "dump request"}}) {
        DebRecord r = Kind(kind);
        r.w[2] = static_cast<std::uint32_t>(text.size());
        const DebRecord reply = run.Exchange(r, text);
        EXPECT_EQ(std::memcmp(&reply, &r, sizeof r), 0) << kind;
    }
    // An unknown kind is answered unchanged and reported.
    DebRecord odd = Kind(999);
    odd.w[7] = 77;
    const DebRecord oddReply = run.Exchange(odd);
    EXPECT_EQ(std::memcmp(&oddReply, &odd, sizeof odd), 0);

    const DebRecord exitReply = run.Exchange(Kind(Deb_Exit));
    EXPECT_EQ(exitReply.w[0], static_cast<std::uint32_t>(Deb_Exit));
    EXPECT_EQ(run.Exit(), 0);

    const std::string console = run.Console();
    EXPECT_THAT(console, HasSubstr("console shown\n"));
    EXPECT_THAT(console, HasSubstr("DebDebug failure\n"));
    EXPECT_THAT(console, HasSubstr("FATAL ERROR: dump request\r\nHeader line\r\nRunning 00:00:"));
    const std::string dump = ReadAll(dir.Path() / "dump.tab");
    EXPECT_THAT(dump, StartsWith("FATAL ERROR: dump request\r\nHeader line\r\nRunning 00:00:"));
    char size[32];
    std::snprintf(size, sizeof size, "\r\n@DumpSize: %08X\r\n",
                  static_cast<unsigned>(dump.size() - 21));
    EXPECT_THAT(dump, EndsWith(size));
}

TEST(OtCvDebRecords, ConsoleQueryAnswersWhatASetStored) {
    TempDir dir;
    ServerRun run(dir.Path());
    run.Identify(dir.Path() / "Quill");

    DebRecord query = Kind(Deb_Console);
    DebRecord answer = run.Exchange(query);
    // The start placement: 80 by 1000, at the right of a screen of no width.
    EXPECT_EQ(answer.w[2], 80u);
    EXPECT_EQ(answer.w[3], 1000u);
    EXPECT_EQ(answer.w[4], 0u);
    EXPECT_EQ(answer.w[5], 0u);
    EXPECT_EQ(answer.w[6], 320u);
    EXPECT_EQ(answer.w[7], 240u);

    DebRecord set = Kind(Deb_Console);
    set.w[1] = 1;
    set.w[2] = 0x10078;  // the buffer size is 16 bits each
    set.w[3] = 300;
    set.w[4] = static_cast<std::uint32_t>(-8);
    set.w[5] = 20;
    set.w[6] = 640;
    set.w[7] = 480;
    const DebRecord setReply = run.Exchange(set);
    EXPECT_EQ(std::memcmp(&setReply, &set, sizeof set), 0);
    answer = run.Exchange(query);
    EXPECT_EQ(answer.w[1], 0u);
    EXPECT_EQ(answer.w[2], 0x78u);
    EXPECT_EQ(answer.w[3], 300u);
    EXPECT_EQ(answer.w[4], static_cast<std::uint32_t>(-8));
    EXPECT_EQ(answer.w[5], 20u);
    EXPECT_EQ(answer.w[6], 640u);
    EXPECT_EQ(answer.w[7], 480u);
    run.Exchange(Kind(Deb_Exit));
    EXPECT_EQ(run.Exit(), 0);
}

TEST(OtCvDebRecords, LogTextReachesTheLogDirectoryAndConsoleTextIsCopiedUnchanged) {
    TempDir dir;
    const fs::path logs = dir.Path() / "logs";
    fs::create_directory(logs);
    ServerRun run(dir.Path());
    run.Identify(dir.Path() / "Quill");

    DebRecord bad = Kind(Deb_DebugLog);  // no directory: refused, still answered
    bad.w[3] = 100;
    bad.w[4] = 3;
    run.Exchange(bad);
    DebRecord negative = Kind(Deb_DebugLog);
    negative.w[2] = static_cast<std::uint32_t>(logs.string().size());
    negative.w[3] = static_cast<std::uint32_t>(-1);
    run.Exchange(negative, logs.string());

    DebRecord setup = Kind(Deb_DebugLog);
    setup.w[2] = static_cast<std::uint32_t>(logs.string().size());
    setup.w[3] = 100;
    setup.w[4] = 3;
    run.Exchange(setup, logs.string());

    run.WriteConsole("100% %s %n plain\n");
    const std::string longLine(300, 'L');  // more than one read
    run.WriteLog("log line one\n" + longLine + "\n");
    run.Exchange(Kind(Deb_Exit));
    EXPECT_EQ(run.Exit(), 0);

    const std::string log = ReadAll(logs / "debuglog.log");
    EXPECT_THAT(log, HasSubstr("log line one\n" + longLine + "\n"));
    const std::string console = run.Console();
    EXPECT_THAT(console, HasSubstr("100% %s %n plain\n"));
    // The two pipes have a reader each: their pieces may interleave on the console.
    EXPECT_THAT(console, HasSubstr("log line one\n"));
    EXPECT_EQ(std::count(console.begin(), console.end(), 'L'), 300);
}

TEST(OtCvDebRecords, FatalDumpGetsNoReplyAndTheServerEndsWith0) {
    TempDir dir;
    ServerRun run(dir.Path());
    run.Identify(dir.Path() / "Quill");
    run.SendText(Deb_Header, "Quill 1.0\r\n");
    DebRecord reply;
    ASSERT_TRUE(run.Reply(reply));
    run.WriteConsole("last words\n");
    run.SendText(Deb_FatalDump, "Heap corrupt");
    EXPECT_FALSE(run.Reply(reply));  // the pipe ends with no reply in it
    EXPECT_EQ(run.Exit(), 0);

    const std::string dump = ReadAll(dir.Path() / "dump.tab");
    EXPECT_THAT(dump, StartsWith("FATAL ERROR: Heap corrupt\r\nQuill 1.0\r\nRunning 00:00:0"));
    EXPECT_THAT(dump, EndsWith("\r\n@DumpSize: " + [&] {
                    char n[16];
                    std::snprintf(n, sizeof n, "%08X", static_cast<unsigned>(dump.size() - 21));
                    return std::string(n);
                }() + "\r\n"));
    EXPECT_THAT(run.Console(), StartsWith("last words\nFATAL ERROR: Heap corrupt\r\n"));
}

TEST(OtCvDebRecords, AFirstRecordOtherThanIdentifyIsAnsweredAndEndsTheServer) {
    TempDir dir;
    ServerRun run(dir.Path());
    DebRecord header = Kind(Deb_ProcessMap);
    header.w[3] = 3;
    const DebRecord reply = run.Exchange(header);
    EXPECT_EQ(std::memcmp(&reply, &header, sizeof header), 0);
    EXPECT_EQ(run.Exit(), 0);
}

// ---- the watch and Ctrl+C -----------------------------------------------------------------------

pid_t StartSleeper() {
    const pid_t pid = fork();
    if (pid == 0) {
        for (;;) pause();
    }
    return pid;
}

TEST(OtCvDebWatch, AnEndedProgramIsReportedAndTheServerEnds) {
    TempDir dir;
    const pid_t sleeper = StartSleeper();
    ServerRun run(dir.Path(), {}, sleeper);
    run.Identify(dir.Path() / "Quill");
    run.WriteConsole("before the end\n");
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    run.CloseLink();  // the program's ends of the pipes go with it
    EXPECT_EQ(run.Exit(), 0);
    EXPECT_EQ(run.Console(), "before the end\nProcess terminated\n");
}

TEST(OtCvDebWatch, WithADebuggerTheServerEndsAsSoonAsTheProgramEnds) {
    TempDir dir;
    const pid_t sleeper = StartSleeper();
    ServerRun run(dir.Path(), {}, sleeper);
    run.Identify(dir.Path() / "Quill", 1);
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    // The link stays open here: only the watch can end the server.
    EXPECT_EQ(run.Exit(), 0);
    EXPECT_THAT(run.Console(), HasSubstr("Process terminated\n"));
}

TEST(OtCvDebWatch, CtrlCWritesADumpWithoutAFatalLine) {
    TempDir dir;
    ServerRun run(dir.Path());
    run.Identify(dir.Path() / "Quill");
    const fs::path dumpFile = dir.Path() / "dump.tab";
    // A dump is in when its size line is.
    auto waitForDumps = [&](std::size_t count) {
        std::string dump;
        for (int i = 0; i < 1000; ++i) {
            dump = ReadAll(dumpFile);
            std::size_t n = 0;
            for (std::size_t at = dump.find("@DumpSize: "); at != std::string::npos;
                 at = dump.find("@DumpSize: ", at + 1))
                ++n;
            if (n == count && dump.size() > 21 && dump.substr(dump.size() - 2) == "\r\n") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return dump;
    };
    kill(run.Pid(), SIGINT);
    waitForDumps(1);
    kill(run.Pid(), SIGINT);
    const std::string dump = waitForDumps(2);
    EXPECT_THAT(dump, StartsWith("Running 00:00:0"));
    EXPECT_THAT(dump, Not(HasSubstr("FATAL ERROR")));
    EXPECT_THAT(dump, HasSubstr("\r\nDump continues below (2):\r\nRunning 00:00:0"));
    run.Exchange(Kind(Deb_Exit));
    EXPECT_EQ(run.Exit(), 0);
}

// ---- dump file ----------------------------------------------------------------------------------

TEST(OtCvDebDumpFile, SizeLineCountsBackToTheStartOfTheRun) {
    TempDir dir;
    const fs::path file = dir.Path() / "dump.tab";
    { std::ofstream(file, std::ios::binary) << "older run\r\n"; }
    ResetDumpCounters();
    ASSERT_TRUE(AppendDumpTo(file.string(), "first"));
    ASSERT_TRUE(AppendDumpTo(file.string(), "second"));
    const std::string run =
        "first\r\n@DumpSize: 00000007\r\n"
        "Dump continues below (2):\r\nsecond";
    const std::string expected = "older run\r\n" + run + "\r\n@DumpSize: " + [&] {
        char n[16];
        std::snprintf(n, sizeof n, "%08X", static_cast<unsigned>(run.size() + 2));
        return std::string(n);
    }() + "\r\n";
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_FALSE(AppendDumpTo((dir.Path() / "missing" / "dump.tab").string(), "x"));
}

// ---- the main program's side of the link ----------------------------------------------------------

// The program's side against the real server, from a directory that holds the server.
class OtCvDebProgramLink : public ::testing::Test {
protected:
    void SetUp() override {
        DebugFilterInit();
        DebugSink::Clear();
        fs::create_symlink(kServer, dir_.Path() / "OtCvDeb");
        program_ = (dir_.Path() / "Quill").string();
    }
    TempDir dir_;
    std::string program_;
};

TEST_F(OtCvDebProgramLink, RecordsAndTextsGoOverThePipesUntilTheExitRecord) {
    StartDebugServerFrom(program_);
    ASSERT_TRUE(DebugServerRunning());
    const fs::path logs = dir_.Path() / "logs";
    fs::create_directory(logs);
    SetDebugLogFilePath(logs.string().c_str(), 2, 64);
    WriteLogPipe("through the log pipe\n");
    WriteConsolePipe("through the console pipe\n");

    DebRecord set;
    set.w[0] = Deb_Console;
    set.w[1] = 1;
    set.w[2] = 132;
    set.w[3] = 400;
    set.w[4] = 5;
    set.w[5] = 6;
    set.w[6] = 700;
    set.w[7] = 500;
    DebugServerSend(&set, nullptr);
    DebRecord query;
    query.w[0] = Deb_Console;
    DebugServerSend(&query, nullptr);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(query.w[i], set.w[i]) << i;

    DebRecord exitRecord;
    exitRecord.w[0] = Deb_Exit;
    DebugServerSend(&exitRecord, nullptr);
    EXPECT_FALSE(DebugServerRunning());
    // Nothing of this reached the in-memory sink; what follows the exit does.
    EXPECT_TRUE(DebugSink::Records().empty());
    EXPECT_EQ(DebugSink::ConsoleText(), "");
    WriteConsolePipe("after the end");
    EXPECT_EQ(DebugSink::ConsoleText(), "after the end");

    // The server flushes the log as it ends.
    std::string log;
    for (int i = 0; i < 500 && log.find("through the log pipe\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        log = ReadAll(logs / "debuglog.log");
    }
    EXPECT_THAT(log, HasSubstr("through the log pipe\n"));
}

TEST_F(OtCvDebProgramLink, AFatalDumpEndsTheProgramWith255) {
    // The forked child runs the link against a server of its own, in this test's directory.
    EXPECT_EXIT(
        {
            StartDebugServerFrom(program_);
            SetCoreRunning(true);
            SendFatalDump("the end");
            _exit(1);
        },
        ::testing::ExitedWithCode(255), "FATAL ERROR: the end");
    EXPECT_THAT(ReadAll(dir_.Path() / "dump.tab"), StartsWith("FATAL ERROR: the end\r\n"));
}

// Ends the running server as a crash would and reaps it; its process id.
pid_t KillServer() {
    const pid_t server = DebugServerProcessId();
    EXPECT_GT(server, 0);
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    return server;
}

// Waits (a bounded number of short rounds) until the file holds `text`; its contents.
std::string WaitForText(const fs::path& file, const std::string& text) {
    std::string contents;
    for (int i = 0; i < 500 && contents.find(text) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        contents = ReadAll(file);
    }
    return contents;
}

TEST_F(OtCvDebProgramLink, ALostServerIsStartedAgainWithItsLogSettings) {
    StartDebugServerFrom(program_);
    const fs::path logs = dir_.Path() / "logs";
    fs::create_directory(logs);
    SetDebugLogFilePath(logs.string().c_str(), 2, 64);
    const pid_t lost = KillServer();

    // A write into the pipe of the dead server finds the loss; the text goes to the new one.
    ::testing::internal::CaptureStderr();
    WriteLogPipe("after the loss\n");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr("The debug-message server OtCvDeb (process " +
                                std::to_string(lost) + ") has ended: started it again"));
    ASSERT_TRUE(DebugServerRunning());
    EXPECT_NE(DebugServerProcessId(), lost);

    DebRecord exitRecord;
    exitRecord.w[0] = Deb_Exit;
    DebugServerSend(&exitRecord, nullptr);
    EXPECT_FALSE(DebugServerRunning());
    EXPECT_TRUE(DebugSink::Records().empty());
    EXPECT_EQ(DebugSink::LogText(), "");
    // The new server was given the log directory: it writes the text there as it ends.
    EXPECT_THAT(WaitForText(logs / "debuglog.log", "after the loss\n"),
                HasSubstr("after the loss\n"));
}

TEST_F(OtCvDebProgramLink, ASecondLossLeavesTheProgramWithTheSink) {
    StartDebugServerFrom(program_);
    KillServer();
    DebRecord query;
    query.w[0] = Deb_Console;
    ::testing::internal::CaptureStderr();
    DebugServerSend(&query, nullptr);  // to the server started again
    ASSERT_TRUE(DebugServerRunning());
    EXPECT_TRUE(DebugSink::Records().empty());

    KillServer();
    WriteConsolePipe("lost again");
    DebugServerSend(&query, nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr("has ended: started it again"));
    EXPECT_THAT(said, HasSubstr("has ended: going on without it"));
    EXPECT_FALSE(DebugServerRunning());
    EXPECT_EQ(DebugSink::Records().size(), 1u);
    EXPECT_EQ(DebugSink::ConsoleText(), "lost again");
}

TEST_F(OtCvDebProgramLink, TheExitRecordToALostServerEndsTheLinkWithoutAFault) {
    StartDebugServerFrom(program_);
    const pid_t lost = KillServer();
    ::testing::internal::CaptureStderr();
    DebRecord exitRecord;
    exitRecord.w[0] = Deb_Exit;
    DebugServerSend(&exitRecord, nullptr);  // no "sysman error"
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr("The debug-message server OtCvDeb (process " +
                                std::to_string(lost) + ") has ended: going on without it"));
    EXPECT_THAT(said, Not(HasSubstr("started it again")));
    EXPECT_FALSE(DebugServerRunning());
    EXPECT_EQ(DebugServerProcessId(), lost);
}

TEST_F(OtCvDebProgramLink, AMissingServerIsFatal) {
    fs::remove(dir_.Path() / "OtCvDeb");
    try {
        StartDebugServerFrom(program_);
        ADD_FAILURE() << "started without a server";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "sysman error");
    }
    EXPECT_FALSE(DebugServerRunning());
}

}  // namespace
