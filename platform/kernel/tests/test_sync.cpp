#include "platform/kernel/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::Event;
using platform::RecursiveMutex;
using platform::Semaphore;
using Clock = std::chrono::steady_clock;

TEST(KernelEvent, AutoResetReleasesOneWaiterPerSet) {
    Event e(false, false);
    EXPECT_FALSE(e.ManualReset());
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    e.Set();  // setting twice is still one signal
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.TryTake());
    EXPECT_FALSE(e.TryTake());
}

TEST(KernelEvent, ManualResetStaysSetUntilReset) {
    Event e(true, true);
    EXPECT_TRUE(e.ManualReset());
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(10));
    EXPECT_TRUE(e.TryTake());
    EXPECT_TRUE(e.TryTake());
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
    EXPECT_FALSE(e.TryTake());
    e.Set();
    e.Set();
    e.Reset();  // one reset clears any number of sets
    EXPECT_FALSE(e.Wait(0));
}

TEST(KernelEvent, WaitTimesOutThenWakesOnSetFromAnotherThread) {
    Event e(false, false);
    const auto t0 = Clock::now();
    EXPECT_FALSE(e.Wait(30));
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(29));

    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        e.Set();
    });
    EXPECT_TRUE(e.Wait(5000));
    setter.join();
    EXPECT_FALSE(e.Wait(0));  // auto reset consumed it
}

TEST(KernelEvent, AutoResetWakesExactlyOneOfManyWaiters) {
    Event e(false, false);
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (e.Wait(150)) ++woke;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    e.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woke.load(), 1);
}

TEST(KernelEvent, ManualResetWakesAllWaiters) {
    Event e(true, false);
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (e.Wait(5000)) ++woke;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    e.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woke.load(), 4);
}

TEST(KernelSemaphore, CountsAndMaximum) {
    Semaphore s(2, 3);
    EXPECT_TRUE(s.Wait(0));
    EXPECT_TRUE(s.Wait(0));
    EXPECT_FALSE(s.Wait(0));
    EXPECT_TRUE(s.Release(3));
    EXPECT_FALSE(s.Release(1));  // would pass the maximum; nothing released
    EXPECT_FALSE(s.Release(0));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Wait(0)) << i;
    EXPECT_FALSE(s.Wait(0));
}

TEST(KernelSemaphore, TimeoutAndReleaseFromAnotherThread) {
    Semaphore s(0);
    const auto t0 = Clock::now();
    EXPECT_FALSE(s.Wait(30));
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(29));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s.Release();
    });
    EXPECT_TRUE(s.Wait(5000));
    releaser.join();
}

TEST(KernelRecursiveMutex, NestsAndReportsOwner) {
    RecursiveMutex m;
    EXPECT_FALSE(m.OwnedByCaller());
    m.lock();
    m.lock();
    EXPECT_TRUE(m.try_lock());
    EXPECT_TRUE(m.OwnedByCaller());

    std::atomic<int> otherSawOwned{-1}, otherGot{-1};
    std::thread other([&] {
        otherSawOwned = m.OwnedByCaller();
        otherGot = m.try_lock();
    });
    other.join();
    EXPECT_EQ(otherSawOwned.load(), 0);
    EXPECT_EQ(otherGot.load(), 0);

    m.unlock();
    m.unlock();
    EXPECT_TRUE(m.OwnedByCaller());  // still held once
    m.unlock();
    EXPECT_FALSE(m.OwnedByCaller());

    std::thread taker([&] {
        std::lock_guard<RecursiveMutex> g(m);
        otherSawOwned = m.OwnedByCaller();
    });
    taker.join();
    EXPECT_EQ(otherSawOwned.load(), 1);
    EXPECT_FALSE(m.OwnedByCaller());
}

TEST(KernelRecursiveMutex, ExcludesOtherThreads) {
    RecursiveMutex m;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard<RecursiveMutex> outer(m);
                std::lock_guard<RecursiveMutex> inner(m);
                ++counter;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
}

}  // namespace
