#include "platform/kernel/thread.h"

#include "platform/kernel/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Spins (not alertably) until `flag` becomes true.
void SpinUntil(const std::atomic<bool>& flag) {
    while (!flag.load()) std::this_thread::yield();
}

TEST(KernelApc, RunsOnTargetAtItsAlertableWaitAndNotBefore) {
    std::atomic<bool> ready{false}, queued{false}, ranEarly{false};
    std::atomic<std::uint32_t> ranOn{0};
    std::atomic<int> result{-1};
    ThreadRef target = StartThread([&] {
        ready = true;
        SpinUntil(queued);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ranEarly = ranOn.load() != 0;
        result = static_cast<int>(AlertableWait(nullptr, 5000));
    });
    ASSERT_NE(target, nullptr);
    SpinUntil(ready);
    ASSERT_TRUE(QueueApc(target, [&] { ranOn = CurrentThreadId(); }));
    queued = true;
    JoinThread(target);
    EXPECT_FALSE(ranEarly.load());
    EXPECT_EQ(result.load(), static_cast<int>(WaitResult::ApcRan));
    EXPECT_EQ(ranOn.load(), ThreadIdOf(target));
    EXPECT_NE(ranOn.load(), CurrentThreadId());
}

TEST(KernelApc, WakesAThreadBlockedInAnUnlimitedWait) {
    Event never(true, false);
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    ThreadRef target = StartThread([&] { result = static_cast<int>(AlertableWait(&never, -1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(QueueApc(target, [&] { ran = true; }));
    JoinThread(target);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(result.load(), static_cast<int>(WaitResult::ApcRan));
}

std::atomic<std::uintptr_t> gRoutineValue{0};

TEST(KernelApc, RoutineFormPassesItsValue) {
    gRoutineValue = 0;
    ThreadRef self = CurrentThread();
    ASSERT_TRUE(QueueApc(
        self, [](std::uintptr_t v) { gRoutineValue = v; }, 0xC0FFEE));
    EXPECT_EQ(gRoutineValue.load(), 0u);
    EXPECT_EQ(AlertableSleep(0), WaitResult::ApcRan);
    EXPECT_EQ(gRoutineValue.load(), 0xC0FFEEu);
}

TEST(KernelApc, WaitResultKinds) {
    ThreadRef self = CurrentThread();
    Event ev(false, false);
    int ran = 0;

    // Nothing pending.
    EXPECT_EQ(AlertableWait(&ev, 0), WaitResult::Timeout);
    const auto t0 = Clock::now();
    EXPECT_EQ(AlertableWait(&ev, 30), WaitResult::Timeout);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(29));
    EXPECT_EQ(AlertableSleep(10), WaitResult::Timeout);

    // A signalled event wins over queued calls, which stay queued.
    ev.Set();
    QueueApc(self, [&] { ++ran; });
    EXPECT_EQ(AlertableWait(&ev, 1000), WaitResult::Signalled);
    EXPECT_EQ(ran, 0);
    // Next wait runs them all and reports so.
    QueueApc(self, [&] { ++ran; });
    EXPECT_EQ(AlertableWait(&ev, 1000), WaitResult::ApcRan);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(AlertableWait(&ev, 0), WaitResult::Timeout);

    // Set from another thread during the wait.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ev.Set();
    });
    EXPECT_EQ(AlertableWait(&ev, 5000), WaitResult::Signalled);
    setter.join();
    EXPECT_FALSE(ev.TryTake());  // auto reset: the wait took it
}

TEST(KernelApc, CallsQueuedByCallsRunInTheSameBatch) {
    ThreadRef self = CurrentThread();
    std::vector<int> order;
    QueueApc(self, [&] {
        order.push_back(1);
        QueueApc(self, [&] { order.push_back(3); });
    });
    QueueApc(self, [&] { order.push_back(2); });
    EXPECT_EQ(RunQueuedCalls(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(RunQueuedCalls(), 0);
}

TEST(KernelThread, StdThreadsAreTargetsToo) {
    std::atomic<ThreadRef*> published{nullptr};
    ThreadRef ref;
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    std::thread t([&] {
        ref = CurrentThread();
        published = &ref;
        result = static_cast<int>(AlertableSleep(5000));
    });
    while (!published.load()) std::this_thread::yield();
    EXPECT_TRUE(IsThreadRunning(ref));
    EXPECT_TRUE(QueueApc(ref, [&] { ran = true; }));
    t.join();
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(result.load(), static_cast<int>(WaitResult::ApcRan));
    EXPECT_FALSE(IsThreadRunning(ref));
    EXPECT_FALSE(QueueApc(ref, [] {}));
}

TEST(KernelThread, StartJoinAndEndedThreadRefusesCalls) {
    std::atomic<std::uint32_t> innerId{0};
    ThreadRef t = StartThread([&] { innerId = CurrentThreadId(); });
    ASSERT_NE(t, nullptr);
    EXPECT_NE(ThreadIdOf(t), 0u);  // known as soon as StartThread returns
    EXPECT_NE(ThreadIdOf(t), CurrentThreadId());
    JoinThread(t);
    EXPECT_EQ(innerId.load(), ThreadIdOf(t));
    EXPECT_FALSE(IsThreadRunning(t));
    EXPECT_FALSE(QueueApc(t, [] {}));
    EXPECT_FALSE(QueueApc(
        t, [](std::uintptr_t) {}, 0));
    EXPECT_EQ(ThreadIdOf(CurrentThread()), CurrentThreadId());
    EXPECT_EQ(CurrentThread(), CurrentThread());
}

TEST(KernelThread, DetachedThreadRunsToTheEnd) {
    Event done(true, false);
    ThreadRef t = StartThread([&] { done.Set(); });
    DetachThread(t);
    EXPECT_TRUE(done.Wait(5000));
    JoinThread(t);  // waits for the end even when detached
    EXPECT_FALSE(IsThreadRunning(t));
}

TEST(KernelThread, SuspendAndResumeCountingThread) {
    std::atomic<long> counter{0};
    std::atomic<bool> stop{false};
    ThreadRef t = StartThread([&] {
        while (!stop.load()) counter.fetch_add(1);
    });
    while (counter.load() < 1000) std::this_thread::yield();

    EXPECT_EQ(ResumeThread(t), 0);  // not suspended
    EXPECT_EQ(SuspendThread(t), 0);
    EXPECT_EQ(SuspendThread(t), 1);  // nests
    const long frozen = counter.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(counter.load(), frozen);
    EXPECT_EQ(ResumeThread(t), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(counter.load(), frozen);  // still once suspended
    EXPECT_EQ(ResumeThread(t), 1);
    const auto t0 = Clock::now();
    while (counter.load() == frozen && Clock::now() - t0 < std::chrono::seconds(5))
        std::this_thread::yield();
    EXPECT_GT(counter.load(), frozen);

    // Quick cycles must neither hang nor lose a resume.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(SuspendThread(t), 0) << i;
        ASSERT_EQ(ResumeThread(t), 1) << i;
    }
    stop = true;
    JoinThread(t);
    EXPECT_EQ(SuspendThread(t), -1);  // ended
}

TEST(KernelThread, SuspendedThreadInABlockingWaitResumesCorrectly) {
    Event ev(false, false);
    std::atomic<int> result{-1};
    ThreadRef t = StartThread([&] { result = static_cast<int>(AlertableWait(&ev, 10000)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(SuspendThread(t), 0);
    ev.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(ResumeThread(t), 1);
    JoinThread(t);
    EXPECT_EQ(result.load(), static_cast<int>(WaitResult::Signalled));
}

TEST(KernelThread, SelfSuspendBlocksUntilResumed) {
    std::atomic<bool> passed{false};
    std::atomic<ThreadRef*> published{nullptr};
    ThreadRef ref;
    ThreadRef t = StartThread([&] {
        ref = CurrentThread();
        published = &ref;
        SuspendThread(CurrentThread());
        passed = true;
    });
    while (!published.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed.load());
    // The suspension may not have begun yet; resume until it has been counted down.
    const auto t0 = Clock::now();
    while (!passed.load() && Clock::now() - t0 < std::chrono::seconds(5)) {
        ResumeThread(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    JoinThread(t);
    EXPECT_TRUE(passed.load());
}

TEST(KernelThread, TerminateStopsABlockedThread) {
    std::atomic<bool> started{false};
    ThreadRef t = StartThread([&] {
        started = true;
        for (;;) AlertableSleep(-1);
    });
    SpinUntil(started);
    EXPECT_TRUE(TerminateThread(t));
    JoinThread(t);
    EXPECT_FALSE(IsThreadRunning(t));
    EXPECT_FALSE(TerminateThread(t));
}

TEST(KernelThread, TimeCriticalIsBestEffort) {
    std::atomic<bool> stop{false};
    ThreadRef t = StartThread([&] {
        while (!stop.load()) AlertableSleep(1);
    });
    const bool granted = SetThreadTimeCritical(t);
    (void)granted;  // refused without privileges; either way the thread carries on
    stop = true;
    JoinThread(t);
    EXPECT_FALSE(SetThreadTimeCritical(t));
}

TEST(KernelThread, NoDebuggerUnderTest) {
    EXPECT_FALSE(DebuggerAttached());
    YieldTimeSlice();
    const auto t0 = Clock::now();
    SleepMs(10);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(9));
}

}  // namespace
