#include "platform/kernel/clock.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <x86intrin.h>

namespace platform {

namespace {

std::uint64_t WallNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

// Program time = base + (wall - wallBase) x scale; one record, replaced whole on a change.
struct Scale {
    double scale = 1;
    std::uint64_t wallBase = 0, base = 0;
};
std::mutex scaleLock;
std::atomic<bool> scaled{false};
std::atomic<bool> everSet{false};  // never set: program time is wall time, no lock
Scale current;

}  // namespace

double TimeScale() {
    if (!scaled.load(std::memory_order_acquire)) return 1;
    std::lock_guard g(scaleLock);
    return current.scale;
}

void SetTimeScale(double scale) {
    if (!(scale > 0)) scale = 1;
    const std::uint64_t now = PerformanceCounter();
    std::lock_guard g(scaleLock);
    current = Scale{scale, WallNanoseconds(), now};
    scaled.store(scale != 1, std::memory_order_release);
    everSet.store(true, std::memory_order_release);
}

std::uint64_t PerformanceCounter() {
    const std::uint64_t wall = WallNanoseconds();
    if (!everSet.load(std::memory_order_acquire)) return wall;
    std::lock_guard g(scaleLock);
    return current.base +
           static_cast<std::uint64_t>(double(wall - current.wallBase) * current.scale);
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
