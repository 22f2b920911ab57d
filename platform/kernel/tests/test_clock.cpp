#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(KernelClock, PerformanceCounterIsMonotonicNanoseconds) {
    EXPECT_EQ(platform::PerformanceFrequency(), 1000000000u);
    const auto a = platform::PerformanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto b = platform::PerformanceCounter();
    ASSERT_GT(b, a);
    const double seconds = double(b - a) / double(platform::PerformanceFrequency());
    EXPECT_GE(seconds, 0.019);
}

TEST(KernelClock, TimeStampCounterAdvances) {
    const auto a = platform::TimeStampCounter();
    volatile int sink = 0;
    for (int i = 0; i < 10000; ++i) sink = sink + i;
    EXPECT_GT(platform::TimeStampCounter(), a);
}

TEST(KernelClock, FileTimeCountsFrom1601) {
    // 100 ns units from 1601-01-01 to 1970-01-01.
    constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto expected =
        kUnixEpochAsFileTime +
        std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) * 10u;
    const auto ft = platform::SystemTimeAsFileTime();
    const auto diff = ft > expected ? ft - expected : expected - ft;
    EXPECT_LT(diff, 10000000u);  // within a second
}

}  // namespace

TEST(TimeScale, ProgramTimeRunsFasterAndStaysMonotonic) {
    EXPECT_EQ(platform::TimeScale(), 1);
    const std::uint64_t before = platform::PerformanceCounter();
    platform::SetTimeScale(50);
    EXPECT_EQ(platform::TimeScale(), 50);
    const std::uint64_t start = platform::PerformanceCounter();
    EXPECT_GE(start, before);
    // A 500 ms sleep of program time: at least that much program time passes.
    platform::SleepMs(500);
    EXPECT_GE(platform::PerformanceCounter() - start, 500000000u);
    platform::SetTimeScale(1);
    EXPECT_GE(platform::PerformanceCounter(), start);
    EXPECT_EQ(platform::TimeScale(), 1);
}
