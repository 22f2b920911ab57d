#include "System/fatal.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "System/debserver.h"
#include "System/debug.h"

namespace {

using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

class SysAbortTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugFilterInit();
        DebugFilterSet(dtLogAllChecked, true);
        DebugSink::SetEcho(false);
        DebugSink::Clear();
        SetCoreRunning(true);
    }
    void TearDown() override {
        SetCoreRunning(false);
        DebugFilterInit();
        DebugSink::Clear();
    }

    static std::string AbortText(void (*raise)()) {
        try {
            raise();
        } catch (const SysAbortError& e) {
            return e.what();
        }
        return "<no exception>";
    }
};

TEST_F(SysAbortTest, LogsAsksForADumpAndThrows) {
    try {
        sys_abort("Timer error");
        FAIL() << "sys_abort returned";
    } catch (const std::exception& e) {  // a standard exception
        EXPECT_STREQ(e.what(), "Timer error");
    }
    // Logged before the dump request (whose first use may add a line of its own).
    EXPECT_THAT(DebugSink::LogText(), ::testing::StartsWith("sys_abort called: Timer error\n"));
    const auto records = DebugSink::Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].record.w[0], static_cast<std::uint32_t>(Deb_Dump));
    EXPECT_EQ(records[0].record.w[2], 11u);
    EXPECT_EQ(records[0].text, "Timer error");
}

TEST_F(SysAbortTest, BeforeTheCoreRunsTheDumpRequestGoesToTheConsole) {
    SetCoreRunning(false);
    EXPECT_THROW(sys_abort("sysman error"), SysAbortError);
    EXPECT_TRUE(DebugSink::Records().empty());
    EXPECT_EQ(DebugSink::ConsoleText(), "sysman error");
}

// A null format: outside the test macros, which cannot hold the pragmas.
void AbortWithoutFormat() {
    const char* noFormat = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat"
    sys_abortf(noFormat);
#pragma GCC diagnostic pop
}

TEST_F(SysAbortTest, FormattedForms) {
    EXPECT_EQ(AbortText([] { sys_abortf("heap %s: %d", "gui", 12); }), "heap gui: 12");
    EXPECT_EQ(AbortText(AbortWithoutFormat), "");
    const std::string longText(40000, 'z');
    static std::string held;
    held = longText;
    EXPECT_EQ(AbortText([] { sys_abortf("%s", held.c_str()); }), std::string(32767, 'z'));
}

TEST(DoubleFatalText, ReplacesTheFirstSixCharactersInACopy) {
    const char stored[] = "SEtranslator Fault";
    EXPECT_EQ(DoubleFatalText(stored), "Doubleslator Fault");
    EXPECT_STREQ(stored, "SEtranslator Fault");
    EXPECT_EQ(DoubleFatalText("Aborted"), "Doubled");
    EXPECT_EQ(DoubleFatalText("termHa"), "Double");
    EXPECT_EQ(DoubleFatalText("short"), "Double");
    EXPECT_EQ(DoubleFatalText(""), "Double");
    EXPECT_EQ(DoubleFatalText(nullptr), "Double");
}

// --- The end of the process (each in a child process) ----------------------------------------

// Points standard output at a file whose content the parent reads after the child has ended.
// The child is a fresh run of this program; the parent's process id, passed in the environment,
// names the file for both.
class StdoutFile {
public:
    explicit StdoutFile(const char* name) {
        const std::string self = std::to_string(getpid());
        if (std::getenv("QUILL_FATAL_TEST_OWNER") == nullptr)
            setenv("QUILL_FATAL_TEST_OWNER", self.c_str(), 1);
        const std::string owner = std::getenv("QUILL_FATAL_TEST_OWNER");
        owner_ = owner == self;
        path_ = ::testing::TempDir() + "fatal-stdout-" + owner + "-" + name;
        if (owner_) std::remove(path_.c_str());
    }
    ~StdoutFile() {
        if (owner_) std::remove(path_.c_str());
    }
    void Redirect() const {
        std::fflush(stdout);  // what the child printed before belongs to the old stdout
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        close(fd);
    }
    std::string Content() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
    bool owner_ = false;
};

void Prepare(bool coreRunning) {
    DebugSink::SetEcho(true);
    SetCoreRunning(coreRunning);
}

TEST(FatalExitDeathTest, NullSendsAbortedAsTheFinalDump) {
    EXPECT_EXIT(
        {
            Prepare(true);
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            FatalExit(nullptr);
        },
        ExitedWithCode(255),
        AllOf(HasSubstr("Fatal dump: Aborted\n"), Not(HasSubstr("exit handler"))));
}

TEST(FatalExitDeathTest, BeforeTheCoreRunsTheMessageGoesToTheConsole) {
    EXPECT_EXIT(
        {
            Prepare(false);
            FatalExit("start-up failed");
        },
        ExitedWithCode(255), AllOf(HasSubstr("start-up failed"), Not(HasSubstr("Fatal dump"))));
}

TEST(FatalExitDeathTest, QuietWithAnEmptyMessagePrintsNothing) {
    const StdoutFile out("empty");
    EXPECT_EXIT(
        {
            Prepare(true);
            out.Redirect();
            FatalExitQuiet(nullptr);
        },
        ExitedWithCode(255), Not(HasSubstr("Fatal dump")));
    EXPECT_EQ(out.Content(), "");
}

TEST(FatalExitDeathTest, QuietPrintsTheMessageInsteadOfADump) {
    const StdoutFile out("message");
    EXPECT_EXIT(
        {
            Prepare(true);
            out.Redirect();
            try {
                sys_abortfQuiet("\nError opening %s\n\n", "system.par");
            } catch (const SysAbortError& e) {
                FatalExit(e.what());
            }
        },
        ExitedWithCode(255), Not(HasSubstr("Fatal dump")));
    EXPECT_EQ(out.Content(), "\nError opening system.par\n\n\n");
}

// A second fatal error while the first one is still ending the process sends one "Double" dump
// built from the first message, and does not end the process a second time.
TEST(FatalExitDeathTest, SecondEntrySendsOneDoubleDump) {
    EXPECT_EXIT(
        {
            Prepare(false);
            // Standard output is a full pipe, so the first (quiet) exit stalls while flushing.
            int fds[2];
            if (pipe(fds) != 0) std::exit(2);
            fcntl(fds[1], F_SETFL, O_NONBLOCK);
            const std::string block(4096, 'p');
            while (write(fds[1], block.data(), block.size()) > 0) {}
            fcntl(fds[1], F_SETFL, 0);
            dup2(fds[1], 1);
            std::thread([] { FatalExitQuiet("Start failed badly"); }).detach();
            // The first exit writes its line end to the console once its message is stored.
            while (DebugSink::ConsoleText() != "\n") std::this_thread::yield();
            std::thread([readEnd = fds[0]] {
                while (DebugSink::ConsoleText().find("Double") == std::string::npos)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                char buffer[4096];
                while (read(readEnd, buffer, sizeof buffer) > 0) {}
            }).detach();
            std::thread([] { FatalExit("third"); }).detach();
            FatalExit("second");
        },
        ExitedWithCode(255),
        AllOf(HasSubstr("Doublefailed badly"), Not(HasSubstr("Doublefailed badlyDouble")),
              Not(HasSubstr("second")), Not(HasSubstr("third"))));
}

// --- Fatal boxes ----------------------------------------------------------------------------

void PrepareBox() {
    Prepare(true);
    DebugFilterSet(dtLogAllChecked, true);  // the Debug lines show through the echo
}

TEST(FatalBoxDeathTest, StandardExceptionOnAFiber) {
    EXPECT_EXIT(
        {
            PrepareBox();
            FatalFromStandardException("heap corrupt", false);
        },
        ExitedWithCode(255),
        AllOf(HasSubstr("error in fiber::init_boot. Exception caught: heap corrupt\n"),
              HasSubstr("Corvane Internal Error"),
              HasSubstr("An internal error occurred:\n     heap corrupt\n\n"
                        "The program will now exit.\n"),
              HasSubstr("Fatal dump: heap corrupt\n")));
}

TEST(FatalBoxDeathTest, StandardExceptionOnAThread) {
    EXPECT_EXIT(
        {
            PrepareBox();
            FatalFromStandardException("bad handle", true);
        },
        ExitedWithCode(255),
        AllOf(HasSubstr("ERROR: in fiber::init_boot. Exception caught: bad handle\n"),
              HasSubstr("An internal error occurred:\n     processman error\n     bad handle\n\n"
                        "The program will now exit.\n"),
              HasSubstr("Fatal dump: bad handle\n")));
}

TEST(FatalBoxDeathTest, OtherExceptionOnAFiber) {
    EXPECT_EXIT(
        {
            PrepareBox();
            FatalFromUnknownException(false);
        },
        ExitedWithCode(255),
        AllOf(HasSubstr("ERROR: in fiber::init_boot. Default exception caught.\n"),
              HasSubstr("An internal error occurred.\nThe program will now exit.\n"),
              HasSubstr("Fatal dump: ERROR: in fiber::init_boot. Default exception caught.\n")));
}

TEST(FatalBoxDeathTest, OtherExceptionOnAThread) {
    EXPECT_EXIT(
        {
            PrepareBox();
            FatalFromUnknownException(true);
        },
        ExitedWithCode(255),
        AllOf(HasSubstr("ERROR: in fiber::init_boot: Default exception caught\n"),
              HasSubstr("An internal error occurred:\n     processman error\n\n"
                        "The program will now exit.\n"),
              HasSubstr("Fatal dump: processman error\n")));
}

TEST(FatalBoxDeathTest, UnhandledException) {
    EXPECT_EXIT(
        {
            PrepareBox();
            FatalUnhandled();
        },
        ExitedWithCode(255),
        AllOf(HasSubstr("An internal error occurred.\nThe program will now exit.\n"
                        "Consider removing critical samples, tips, etc.\n"),
              HasSubstr("Fatal dump: SEhandler: unhandled exception\n")));
}

TEST(FatalBoxDeathTest, HardwareFaultEndsThroughTheTranslatorBox) {
    EXPECT_EXIT(
        {
            PrepareBox();
            InstallFatalFaultHandler();
            std::raise(SIGSEGV);
        },
        ExitedWithCode(255),
        AllOf(HasSubstr("An internal error occurred.\nThe program will now exit.\n"),
              HasSubstr("Fatal dump: SEtranslator Fault\n")));
}

}  // namespace
