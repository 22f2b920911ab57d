#include "System/timer.h"

#include "System/action.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/waitabletimer.h"

namespace {
constexpr const char* kTimerError = "Timer error";

// A destructor must not throw: its failures end the process directly.
[[noreturn]] void TimerFatalInDestructor() {
    Debug("sys_abort called: %s\n", kTimerError);
    FatalExit(kTimerError);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Timer

Timer::Timer() : handle_(std::make_unique<platform::WaitableTimer>()) {}

Timer::Timer(Action* action)
    : handle_(std::make_unique<platform::WaitableTimer>()), action_(action) {}

Timer::Timer(double seconds) : Timer() { Start(seconds); }

Timer::Timer(Action* action, double seconds) : Timer(action) { Start(seconds); }

Timer::~Timer() {
    if (!handle_->Cancel()) TimerFatalInDestructor();
    // The timer goes before its action.
    handle_.reset();
    action_.reset();
}

void Timer::Start(double seconds) {
    interval_ = seconds;
    Arm();
}

void Timer::Arm() {
    if (!handle_->Arm(interval_, &Timer::ApcRoutine, this)) sys_abort(kTimerError);
}

void Timer::Cancel() {
    if (!handle_->Cancel()) sys_abort(kTimerError);
}

bool Timer::Expired() const { return handle_->Signalled(); }

void Timer::WaitYield() {
    while (!Expired()) Yield();
}

void Timer::Wait(double seconds) {
    Start(seconds);
    WaitYield();
}

void Timer::WaitBlocking() {
    if (!handle_->WaitSignalled(-1)) sys_abort(kTimerError);
}

void Timer::WaitBlockingFor(double seconds) {
    Start(seconds);
    WaitBlocking();
}

void Timer::Fire() {
    if (action_) ActionCall(action_.get());
}

void Timer::ApcRoutine(void* timer) { static_cast<Timer*>(timer)->Fire(); }

// ---------------------------------------------------------------------------------------------
// Clock

MicrosecondClock::MicrosecondClock(Counter counter, std::uint64_t ticksPerSecond)
    : counter_(counter), ticksPerUs_(ticksPerSecond / 1000000u), start_(0) {
    if (!counter_ || ticksPerUs_ == 0) sys_abort(kTimerError);
    start_ = counter_();
}

std::uint64_t MicrosecondClock::LargeInt() const { return (counter_() - start_) / ticksPerUs_; }

const MicrosecondClock& ProcessClock() {
    static const MicrosecondClock clock(&platform::PerformanceCounter,
                                        platform::PerformanceFrequency());
    return clock;
}

void TimerBaseInit() { ProcessClock(); }

namespace {
// The base is fixed once, before main.
[[maybe_unused]] const bool clockBaseFixed = (TimerBaseInit(), true);
}  // namespace

std::uint64_t timer_us_large_int() { return ProcessClock().LargeInt(); }
std::int32_t timer_us() { return ProcessClock().Us(); }
std::int32_t timer_ms() { return ProcessClock().Ms(); }
std::int32_t timer_sec() { return ProcessClock().Sec(); }
std::int32_t timer_min() { return ProcessClock().Min(); }
std::int32_t timer_hr() { return ProcessClock().Hr(); }

void BusyWaitUs(std::int32_t microseconds) {
    const std::uint64_t start = timer_us_large_int();
    while (static_cast<std::int64_t>(timer_us_large_int() - start) < microseconds) {}
}

void SleepMs(int milliseconds) { platform::SleepMs(milliseconds); }

double TicksToSeconds(double ticks) { return ticks / 18.2; }

// ---------------------------------------------------------------------------------------------
// Deadline

void Deadline::Set(double seconds) {
    expiry_ = timer_us_large_int() +
              static_cast<std::uint64_t>(static_cast<std::int64_t>(seconds * 1000000.0));
    set_ = 1;
}

bool Deadline::Expired() const { return timer_us_large_int() > expiry_; }
