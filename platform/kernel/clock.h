// Counters and clocks.
#pragma once
#include <cstdint>

namespace platform {

// Monotonic high-resolution counter and its ticks per second.
std::uint64_t PerformanceCounter();
std::uint64_t PerformanceFrequency();
// The processor's cycle counter.
std::uint64_t TimeStampCounter();
// Current UTC time in 100 ns units since 1601-01-01.
std::uint64_t SystemTimeAsFileTime();

}  // namespace platform
