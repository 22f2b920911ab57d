// Time services of the core: Timer (a one-shot alarm that fibers wait on by yielding, with an
// optional Action run when it falls due), the microsecond clock (timer_us and kin) and Deadline
// (a time limit on that clock for polling loops). Every failure is fatal with "Timer error".
#pragma once
#include <cstdint>
#include <memory>

class Action;

namespace platform {
class WaitableTimer;
}

// A one-shot alarm. When it falls due it becomes signalled (until armed again) and its Action
// runs on the thread that armed it, at that thread's next alertable wait: on the core thread at
// the first fiber switch after the due time, inside whichever fiber is switched to.
class Timer {
public:
    Timer();
    explicit Timer(Action* action);  // owns the action
    explicit Timer(double seconds);  // started at once
    Timer(Action* action, double seconds);
    virtual ~Timer();  // cancels; nothing runs afterwards
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Start(double seconds);
    void Arm();
    void Cancel();
    bool Expired() const;
    // Yield until expired (other fibers run meanwhile).
    void WaitYield();
    void Wait(double seconds);
    // Block the thread (every fiber of it) until expired.
    void WaitBlocking();
    void WaitBlockingFor(double seconds);
    // Runs the Action, if any, without arguments.
    virtual void Fire();

    double Interval() const { return interval_; }
    Action* GetAction() const { return action_.get(); }

private:
    static void ApcRoutine(void* timer);

    std::unique_ptr<platform::WaitableTimer> handle_;
    double interval_ = 0;
    std::unique_ptr<Action> action_;
};

// The microsecond clock over a tick counter, fixed to a start value. The process clock uses the
// performance counter; tests inject their own counter.
class MicrosecondClock {
public:
    using Counter = std::uint64_t (*)();
    // Fatal "Timer error" for fewer than 1,000,000 ticks per second.
    MicrosecondClock(Counter counter, std::uint64_t ticksPerSecond);

    std::uint64_t LargeInt() const;  // microseconds since start
    std::int32_t Us() const { return WrapUs(LargeInt()); }
    std::int32_t Ms() const { return static_cast<std::int32_t>(LargeInt() / 1000u); }
    std::int32_t Sec() const { return static_cast<std::int32_t>(LargeInt() / 1000000u); }
    std::int32_t Min() const { return static_cast<std::int32_t>(LargeInt() / 60000000u); }
    std::int32_t Hr() const { return static_cast<std::int32_t>(LargeInt() / 3600000000u); }

    // The low 31 bits: wraps to 0 every 2^31 microseconds.
    static std::int32_t WrapUs(std::uint64_t us) {
        return static_cast<std::int32_t>(us & 0x7FFFFFFFu);
    }

    std::uint64_t TicksPerUs() const { return ticksPerUs_; }
    std::uint64_t StartValue() const { return start_; }

private:
    Counter counter_;
    std::uint64_t ticksPerUs_;
    std::uint64_t start_;
};

// Fixes the process clock's base (done at static initialisation; later calls do nothing).
void TimerBaseInit();
const MicrosecondClock& ProcessClock();

std::uint64_t timer_us_large_int();
std::int32_t timer_us();
std::int32_t timer_ms();
std::int32_t timer_sec();
std::int32_t timer_min();
std::int32_t timer_hr();

// Spins (no yield, no sleep) until the clock has advanced by that many microseconds.
void BusyWaitUs(std::int32_t microseconds);
// Blocks the thread: on the core thread every fiber stops.
void SleepMs(int milliseconds);
// Ticks of the PC clock (18.2 a second) in seconds.
double TicksToSeconds(double ticks);

// A time limit on the microsecond clock. A cleared (or never set) deadline is expired.
class Deadline {
public:
    Deadline() = default;
    void Clear() {
        expiry_ = 0;
        set_ = 0;
    }
    void Set(double seconds);
    bool Expired() const;
    bool IsSet() const { return set_ != 0; }
    std::uint64_t Expiry() const { return expiry_; }

private:
    std::uint64_t expiry_ = 0;
    std::int32_t set_ = 0;
};
