// Counters and clocks.
#pragma once
#include <cstdint>

namespace platform {

// The time scale: how many seconds of program time pass in one second of wall time. Tests speed the
// virtual instrument and the core's timers and sleeps up together through it; 1 outside tests.
// The counter below runs continuously across a change of scale.
double TimeScale();
void SetTimeScale(double scale);

// Monotonic high-resolution counter (program time, see TimeScale) and its ticks per second.
std::uint64_t PerformanceCounter();
std::uint64_t PerformanceFrequency();
// The processor's cycle counter.
std::uint64_t TimeStampCounter();
// Current UTC time in 100 ns units since 1601-01-01.
std::uint64_t SystemTimeAsFileTime();

}  // namespace platform
