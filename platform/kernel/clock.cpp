#include "platform/kernel/clock.h"

#include <ctime>
#include <x86intrin.h>

namespace platform {

std::uint64_t PerformanceCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t PerformanceFrequency() { return 1000000000ull; }

std::uint64_t TimeStampCounter() { return __rdtsc(); }

std::uint64_t SystemTimeAsFileTime() {
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr std::uint64_t kEpochDelta = 11644473600ull;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (static_cast<std::uint64_t>(ts.tv_sec) + kEpochDelta) * 10000000ull +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100u;
}

}  // namespace platform
