#include "platform/kernel/waitabletimer.h"

#include "platform/kernel/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

struct Hits {
    std::atomic<int> count{0};
    std::atomic<std::uint32_t> thread{0};
};

void Record(void* p) {
    auto* h = static_cast<Hits*>(p);
    h->thread = CurrentThreadId();
    ++h->count;
}

// Alertable waits until something ran or `ms` passed; returns what ran.
int RunCallsFor(int ms) {
    int ran = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (AlertableSleep(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                end - Clock::now())
                                                .count()) +
                           1) == WaitResult::ApcRan)
            ++ran;
    }
    return ran;
}

TEST(KernelWaitableTimer, FiresOnceOnTheArmingThreadAtItsAlertableWait) {
    Hits hits;
    WaitableTimer timer;
    EXPECT_FALSE(timer.Signalled());
    const auto t0 = Clock::now();
    ASSERT_TRUE(timer.Arm(0.02, &Record, &hits));
    ASSERT_TRUE(timer.WaitSignalled(5000));
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(19));
    // Signalled, but the completion waits for an alertable wait of this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(hits.count.load(), 0);
    EXPECT_EQ(AlertableSleep(1000), WaitResult::ApcRan);
    EXPECT_EQ(hits.count.load(), 1);
    EXPECT_EQ(hits.thread.load(), CurrentThreadId());
    EXPECT_EQ(RunCallsFor(40), 0);   // once only
    EXPECT_TRUE(timer.Signalled());  // stays signalled
}

TEST(KernelWaitableTimer, ArmedOnAnotherThreadRunsThere) {
    Hits hits;
    WaitableTimer timer;
    std::atomic<int> result{-1};
    ThreadRef t = StartThread([&] {
        timer.Arm(0.01, &Record, &hits);
        result = static_cast<int>(AlertableSleep(5000));
    });
    JoinThread(t);
    EXPECT_EQ(result.load(), static_cast<int>(WaitResult::ApcRan));
    EXPECT_EQ(hits.thread.load(), ThreadIdOf(t));
    EXPECT_EQ(RunQueuedCalls(), 0);
}

TEST(KernelWaitableTimer, RearmClearsSignalAndReplacesEarlierArming) {
    Hits first, second;
    WaitableTimer timer;
    ASSERT_TRUE(timer.Arm(0.01, nullptr, nullptr));
    ASSERT_TRUE(timer.WaitSignalled(5000));
    EXPECT_TRUE(timer.Signalled());

    ASSERT_TRUE(timer.Arm(0.03, &Record, &first));
    EXPECT_FALSE(timer.Signalled());
    ASSERT_TRUE(timer.Arm(0.03, &Record, &second));  // replaces the first arming
    EXPECT_TRUE(timer.WaitSignalled(5000));
    EXPECT_EQ(RunCallsFor(60), 1);
    EXPECT_EQ(first.count.load(), 0);
    EXPECT_EQ(second.count.load(), 1);
}

TEST(KernelWaitableTimer, CancelPreventsFiring) {
    Hits hits;
    WaitableTimer timer;
    // Due far enough ahead that a loaded machine still cancels before it falls due.
    ASSERT_TRUE(timer.Arm(0.2, &Record, &hits));
    ASSERT_TRUE(timer.Cancel());
    EXPECT_FALSE(timer.WaitSignalled(300));
    EXPECT_EQ(RunCallsFor(10), 0);
    EXPECT_EQ(hits.count.load(), 0);
}

TEST(KernelWaitableTimer, CancelAfterFiringKeepsTheQueuedCompletion) {
    Hits hits;
    WaitableTimer timer;
    ASSERT_TRUE(timer.Arm(0.0, &Record, &hits));
    ASSERT_TRUE(timer.WaitSignalled(5000));
    ASSERT_TRUE(timer.Cancel());
    EXPECT_TRUE(timer.Signalled());  // cancelling does not clear the signal
    EXPECT_EQ(AlertableSleep(1000), WaitResult::ApcRan);
    EXPECT_EQ(hits.count.load(), 1);
}

TEST(KernelWaitableTimer, DestructionPreventsFiringAndQueuedCompletion) {
    Hits hits;
    {
        WaitableTimer timer;
        ASSERT_TRUE(timer.Arm(0.02, &Record, &hits));
    }
    // Fired, completion queued, then the timer destroyed before the thread got to it.
    Hits late;
    {
        WaitableTimer timer;
        ASSERT_TRUE(timer.Arm(0.0, &Record, &late));
        ASSERT_TRUE(timer.WaitSignalled(5000));
    }
    RunCallsFor(60);  // the stale call runs, but must not reach the completion
    EXPECT_EQ(late.count.load(), 0);
    EXPECT_EQ(hits.count.load(), 0);
}

TEST(KernelWaitableTimer, ManyTimersFireInDueOrder) {
    std::string order;
    struct Mark {
        std::string* out;
        char c;
    };
    Mark marks[] = {{&order, 'c'}, {&order, 'a'}, {&order, 'b'}};
    // Spaced widely enough that a thread descheduled between two arms cannot reorder them.
    const double due[] = {0.30, 0.10, 0.20};
    WaitableTimer timers[3];
    for (int i = 0; i < 3; ++i)
        timers[i].Arm(
            due[i],
            [](void* p) {
                auto* m = static_cast<Mark*>(p);
                m->out->push_back(m->c);
            },
            &marks[i]);
    const auto t0 = Clock::now();
    while (order.size() < 3 && Clock::now() - t0 < std::chrono::seconds(5)) AlertableSleep(100);
    EXPECT_EQ(order, "abc");
}

}  // namespace
