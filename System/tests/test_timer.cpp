// Timers, the microsecond clock and deadlines.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "System/action.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "System/timer.h"
#include "platform/kernel/thread.h"

namespace {

using coretest::RunOnCore;

std::uint64_t fakeTicks = 0;
std::uint64_t FakeCounter() { return fakeTicks; }

TEST(MicrosecondClock, CountsFromItsStartAndWrapsTimerUsAt2To31) {
    fakeTicks = 123456789;
    const MicrosecondClock clock(&FakeCounter, 1000000000);  // 1000 ticks per microsecond
    EXPECT_EQ(clock.TicksPerUs(), 1000u);
    EXPECT_EQ(clock.LargeInt(), 0u);

    const std::uint64_t wrapped = (std::uint64_t{1} << 31) + 5;
    fakeTicks = 123456789 + wrapped * 1000 + 999;  // a part of a microsecond is dropped
    EXPECT_EQ(clock.LargeInt(), wrapped);
    EXPECT_EQ(clock.Us(), 5);
    EXPECT_EQ(clock.Ms(), static_cast<std::int32_t>(wrapped / 1000));
    EXPECT_EQ(clock.Sec(), 2147);
    EXPECT_EQ(clock.Min(), 35);
    EXPECT_EQ(clock.Hr(), 0);

    fakeTicks = 123456789 + std::uint64_t{3600000000} * 1000 * 25;
    EXPECT_EQ(clock.Hr(), 25);
    EXPECT_EQ(clock.Min(), 25 * 60);
    EXPECT_EQ(MicrosecondClock::WrapUs(0x7FFFFFFFu), 0x7FFFFFFF);
    EXPECT_EQ(MicrosecondClock::WrapUs(0x80000000u), 0);
}

TEST(MicrosecondClock, TicksPerMicrosecondIsAnIntegerDivisionAndTooSlowACounterIsFatal) {
    fakeTicks = 0;
    const MicrosecondClock odd(&FakeCounter, 3579545);
    EXPECT_EQ(odd.TicksPerUs(), 3u);
    fakeTicks = 3000;
    EXPECT_EQ(odd.LargeInt(), 1000u);
    try {
        MicrosecondClock slow(&FakeCounter, 999999);
        ADD_FAILURE() << "no exception";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "Timer error");
    }
}

TEST(MicrosecondClock, ProcessClockFunctionsAgree) {
    const std::uint64_t us = timer_us_large_int();
    EXPECT_LE(static_cast<std::uint64_t>(timer_sec()), us / 1000000 + 1);
    EXPECT_GE(static_cast<std::uint64_t>(timer_ms()), us / 1000);
    EXPECT_GE(timer_us(), 0);
    EXPECT_EQ(TicksToSeconds(18.2), 1.0);
    EXPECT_DOUBLE_EQ(TicksToSeconds(91), 5.0);
}

TEST(MicrosecondClock, BusyWaitSpinsForTheGivenTime) {
    std::uint64_t before = timer_us_large_int();
    BusyWaitUs(2000);
    EXPECT_GE(timer_us_large_int() - before, 2000u);
    BusyWaitUs(-50);  // returns: a negative time must not wrap into an endless spin
}

TEST(Deadline, ExpiresStrictlyAfterItsTimeAndAClearedOneIsExpired) {
    Deadline fresh;
    EXPECT_TRUE(fresh.Expired());
    EXPECT_FALSE(fresh.IsSet());

    Deadline d;
    const std::uint64_t before = timer_us_large_int();
    d.Set(0.25);
    const std::uint64_t after = timer_us_large_int();
    EXPECT_TRUE(d.IsSet());
    EXPECT_GE(d.Expiry(), before + 250000u);
    EXPECT_LE(d.Expiry(), after + 250000u);
    // Expired once the clock has passed the expiry, not when it reaches it.
    while (timer_us_large_int() <= d.Expiry()) platform::SleepMs(1);
    EXPECT_TRUE(d.Expired());

    d.Set(100);
    EXPECT_FALSE(d.Expired());
    d.Clear();
    EXPECT_TRUE(d.Expired());
    EXPECT_FALSE(d.IsSet());
    EXPECT_EQ(d.Expiry(), 0u);
}

TEST(Timer, WaitYieldsUntilDueWhileOtherFibersRun) {
    RunOnCore([] {
        struct Counter {
            std::atomic<bool> stop{false};
            long rounds = 0;
        } c;
        const action_detail::Packed<Counter*> args(&c);
        new (processman.ProcessHeap()) fiber(nullptr, FnRef(+[](Counter* k) {
                                                 while (!k->stop) {
                                                     ++k->rounds;
                                                     Yield();
                                                 }
                                             }),
                                             args.bytes, args.size);
        Timer t;
        const std::uint64_t before = timer_us_large_int();
        t.Wait(0.5);
        const std::uint64_t took = timer_us_large_int() - before;
        EXPECT_GE(took, 500000u);
        EXPECT_TRUE(t.Expired());
        EXPECT_GT(c.rounds, 100);
        c.stop = true;
        Yield();
    });
}

// Records where its completion ran.
class ProbeTimer : public Timer {
public:
    using Timer::Timer;
    void Fire() override {
        ++fired;
        firedIn = ProcessManager::Current();
        onCore = ProcessManager::IsCoreThread();
        firedAt = timer_us_large_int();
        Timer::Fire();
    }
    int fired = 0;
    fiber* firedIn = nullptr;
    bool onCore = false;
    std::uint64_t firedAt = 0;
};

TEST(Timer, ItsCompletionRunsInWhicheverFiberIsSwitchedToAfterItsDueTime) {
    RunOnCore([] {
        struct Idle {
            std::atomic<bool> stop{false};
        } idle;
        const action_detail::Packed<Idle*> args(&idle);
        fiber* other = new (processman.ProcessHeap()) fiber(nullptr, FnRef(+[](Idle* s) {
                                                                while (!s->stop) Yield();
                                                            }),
                                                            args.bytes, args.size);
        ProbeTimer t;
        const std::uint64_t armed = timer_us_large_int();
        t.Start(0.03);
        platform::SleepMs(60);  // past due, without a switch: nothing ran yet
        EXPECT_TRUE(t.Expired());
        EXPECT_EQ(t.fired, 0);
        SwitchFiber(other);  // its after-switch step delivers the completion
        EXPECT_EQ(t.fired, 1);
        EXPECT_EQ(t.firedIn, other);
        EXPECT_TRUE(t.onCore);
        EXPECT_GE(t.firedAt - armed, 30000u);
        for (int i = 0; i < 5; ++i) Yield();
        EXPECT_EQ(t.fired, 1);  // once
        idle.stop = true;
        Yield();
    });
}

int actionRuns = 0;
void CountAction() { ++actionRuns; }

TEST(Timer, RunsItsOwnedActionOnceOnTheArmingThread) {
    RunOnCore([] {
        actionRuns = 0;
        Timer t(new FnAction(FnRef(&CountAction), ActionArgs{}), 0.01);
        t.WaitYield();
        for (int i = 0; i < 1000 && actionRuns == 0; ++i) Yield();
        for (int i = 0; i < 5; ++i) Yield();
        EXPECT_EQ(actionRuns, 1);
    });
}

TEST(Timer, DestroyedBeforeItsTimeRunsNothing) {
    RunOnCore([] {
        int fired = 0;
        struct Counting : Timer {
            int* count;
            explicit Counting(int* c) : count(c) {}
            void Fire() override { ++*count; }
        };
        {
            Counting t(&fired);
            t.Start(0.02);
        }
        {
            // Due already, but gone before the core thread looked.
            Counting late(&fired);
            late.Start(0.001);
            platform::SleepMs(20);
        }
        platform::SleepMs(30);
        for (int i = 0; i < 5; ++i) Yield();
        EXPECT_EQ(fired, 0);
    });
}

TEST(Timer, ExpiredStaysTrueUntilStartedAgainAndCancelStopsIt) {
    RunOnCore([] {
        Timer t(0.01);
        t.WaitYield();
        EXPECT_TRUE(t.Expired());
        for (int i = 0; i < 3; ++i) Yield();
        platform::SleepMs(5);
        EXPECT_TRUE(t.Expired());
        t.Start(10);
        EXPECT_FALSE(t.Expired());
        EXPECT_EQ(t.Interval(), 10);
        t.Cancel();
        EXPECT_FALSE(t.Expired());
    });
}

TEST(Timer, BlockingWaitOnAnotherThread) {
    coretest::RunOnThread([] {
        ProbeTimer t;
        const std::uint64_t before = timer_us_large_int();
        t.WaitBlockingFor(0.02);
        EXPECT_GE(timer_us_large_int() - before, 20000u);
        EXPECT_TRUE(t.Expired());
        // The completion waits for this thread's next alertable wait.
        EXPECT_EQ(t.fired, 0);
        platform::AlertableWait(nullptr, 0);
        EXPECT_EQ(t.fired, 1);
        EXPECT_FALSE(t.onCore);
    });
}

TEST(WaitSeconds, YieldsForTheTime) {
    RunOnCore([] {
        const std::uint64_t before = timer_us_large_int();
        WaitSeconds(0.03);
        EXPECT_GE(timer_us_large_int() - before, 30000u);
        EXPECT_FALSE(BusyPollActive());
        WaitSecondsBusy(0.005);
        EXPECT_FALSE(BusyPollActive());
    });
}

}  // namespace
