#include "platform/kernel/clock.h"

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
