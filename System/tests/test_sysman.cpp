// Process entry, the boot handshake and the core's idle wait.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "System/debserver.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "System/sysman.h"
#include "System/tests/coretest.h"
#include "System/timer.h"
#include "platform/kernel/fibercontext.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace {

using coretest::RunOnCore;

// Waits on the core's wake event, a time-out at a time, until it is signalled or an APC has run:
// at most `rounds` time-outs. True when the last wait saw the event.
bool CoreWaitUntil(const std::function<bool()>& done, int rounds = 50) {
    for (int i = 0; i < rounds; ++i) {
        if (CoreWait()) return true;
        if (done()) return false;
    }
    return false;
}

TEST(CoreWait, TimesOutAfterAMillisecondInABusyPollScopeAndOtherwiseNever) {
    RunOnCore([] {
        platform::RunQueuedCalls();  // leftovers of earlier tests would end the wait at once
        EXPECT_EQ(CoreWaitMs(), -1);
        const std::uint64_t before = timer_us_large_int();
        {
            BusyPollScope busy;
            EXPECT_TRUE(BusyPollActive());
            EXPECT_EQ(CoreWaitMs(), 1);
            EXPECT_FALSE(CoreWait());
        }
        EXPECT_FALSE(BusyPollActive());
        EXPECT_EQ(CoreWaitMs(), -1);
        // A wait rounded to whole milliseconds is waited out in full.
        EXPECT_GE(timer_us_large_int() - before, 900u);
    });
}

// Idle, the core sleeps without a time-out of its own: what ends the wait is the call a Timer
// queues when it falls due (so timers keep working), never a periodic wake.
TEST(CoreWait, IdleItSleepsUntilATimerFallsDue) {
    RunOnCore([] {
        platform::RunQueuedCalls();
        static std::atomic<int> fired{0};
        fired = 0;
        class Counting : public Timer {
        public:
            void Fire() override { ++fired; }
        };
        Counting timer;
        const std::uint64_t before = timer_us_large_int();
        timer.Start(0.05);
        // A call another part of the runtime queued may end a wait first.
        while (fired.load() == 0) EXPECT_FALSE(CoreWait());
        EXPECT_EQ(fired.load(), 1);
        EXPECT_TRUE(timer.Expired());
        EXPECT_GE(timer_us_large_int() - before, 45000u);
    });
}

TEST(CoreWait, SeesACoreWakeAndTheEventResetsItself) {
    RunOnCore([] {
        platform::RunQueuedCalls();
        CoreWake();
        EXPECT_TRUE(CoreWait());  // signalled before the wait: true at once

        // Woken from another thread while waiting.
        std::thread waker([] {
            platform::SleepMs(20);
            CoreWake();
        });
        EXPECT_TRUE(CoreWaitUntil([] { return false; }));
        waker.join();

        // The signal was taken: the next wait is a busy-poll one that times out.
        platform::RunQueuedCalls();
        BusyPollScope busy;
        EXPECT_FALSE(CoreWait());
    });
}

TEST(CoreWait, ACallQueuedToTheCoreRunsInsideTheWait) {
    RunOnCore([] {
        static std::atomic<bool> ran{false};
        std::thread other([] {
            platform::SleepMs(10);
            QueueCoreApc([](std::uintptr_t) { ran = true; }, 0);
        });
        // The wait that runs the call ends without the event.
        EXPECT_FALSE(CoreWaitUntil([] { return ran.load(); }));
        other.join();
        EXPECT_TRUE(ran);
    });
}

TEST(ProcessEntry, TheCoreRunsAndWaitsNoLongerForTheBootFiber) {
    coretest::StartRuntime();
    EXPECT_TRUE(CoreIsRunning());
    EXPECT_FALSE(BootWait.load());
    EXPECT_FALSE(ProcessManager::IsCoreThread());
    EXPECT_NE(CoreThreadHandle(), nullptr);
    EXPECT_FALSE(CoreThreadEnded());
    EXPECT_EQ(platform::ThreadIdOf(CoreThreadHandle()), processman.forId);
    EXPECT_EQ(processman.CoreThread(), CoreThreadHandle());
    EXPECT_NE(std::string(ProgramPathText()).find("system_core_test"), std::string::npos);
    EXPECT_EQ(GetConsoleHandle(), nullptr);
    // The core thread's first fiber ends once the boot fiber is there: then every live fiber
    // has a stack of its own.
    RunOnCore([] {
        auto firstFiberGone = [] {
            for (fiber* f = processman.fibers; f; f = static_cast<fiber*>(f->NextInList()))
                if (f->Context()->StackHigh() == nullptr) return false;
            return true;
        };
        for (int i = 0; i < 100 && !firstFiberGone(); ++i) Yield();
        EXPECT_TRUE(firstFiberGone());
        ASSERT_NE(processman.IoThread(), nullptr);
        EXPECT_NE(processman.IoThread()->ThreadId(), processman.forId);
    });
}

TEST(ProcessEntry, ProgramPathsOf252CharactersOrMoreAreRefused) {
    const struct {
        std::size_t length;
        bool ok;
    } cases[] = {{1, true}, {251, true}, {252, false}, {300, false}, {0, false}};
    for (const auto& c : cases) {
        const std::string path(c.length, 'p');
        try {
            CheckProgramPath(path.c_str());
            EXPECT_TRUE(c.ok) << c.length;
        } catch (const SysAbortError& e) {
            EXPECT_FALSE(c.ok) << c.length;
            EXPECT_STREQ(e.what(), "sysman error");
        }
    }
    EXPECT_THROW(CheckProgramPath(nullptr), SysAbortError);
}

// The boot handshake, with a boot function of the test's own.
std::atomic<bool> bootStarted{false};
std::atomic<bool> bootOnCore{false};
std::atomic<int> bootArgc{0};
char** bootArgv = nullptr;

int TestBoot(int argc, char** argv) {
    bootArgc = argc;
    bootArgv = argv;
    bootOnCore = ProcessManager::IsCoreThread();
    bootStarted = true;
    // Like CoreMain: the boot fiber ends itself instead of returning into CoreExit.
    ProcessManager::Current()->Kill();
    return 0;
}

TEST(MainEntryForCv, ReturnsBeforeTheBootFunctionStartsWhichRunsOnTheCoreThread) {
    coretest::StartRuntime();
    platform::Event holding(true, false), release(true, false);
    // Keep the core thread busy (no yield) while the boot fiber is asked for.
    auto job = coretest::StartOnCore([&] {
        holding.Set();
        release.Wait(-1);
    });
    ASSERT_TRUE(holding.Wait(5000));
    char arg0[] = "quill";
    char* argv[] = {arg0, nullptr};
    MainEntryForCvWith(&TestBoot, 1, argv);
    EXPECT_FALSE(bootStarted.load());
    EXPECT_FALSE(BootWait.load());
    release.Set();
    job->Wait();
    for (int i = 0; i < 10000 && !bootStarted; ++i) platform::SleepMs(1);
    EXPECT_TRUE(bootStarted.load());
    EXPECT_TRUE(bootOnCore.load());
    EXPECT_EQ(bootArgc.load(), 1);
    EXPECT_EQ(bootArgv, argv);
    EXPECT_TRUE(CoreIsRunning());
}

class SysmanDeath : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SysmanDeath, APendingAbortTextStopsTheCoreAtStartUp) {
    EXPECT_EXIT(
        {
            PendingAbortText.store("Aborted by user");
            coretest::StartRuntime();
        },
        ::testing::ExitedWithCode(255), "processman error\n     Aborted by user");
}

TEST_F(SysmanDeath, TheTzVariableIsRemoved) {
    EXPECT_EXIT(
        {
            setenv("tz", "XYZ", 1);
            coretest::StartRuntime();
            _exit(std::getenv("tz") == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SysmanDeath, CoreExitTellsTheServerAndClearsCoreRunning) {
    EXPECT_EXIT(
        {
            coretest::StartRuntime();
            DebugSink::Clear();
            RunOnCore([] { CoreExit(0); });
            bool sent = false;
            for (const auto& r : DebugSink::Records()) sent |= r.record.w[0] == Deb_Exit;
            CoreWake();  // closed: does nothing
            _exit(sent && !CoreIsRunning() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
