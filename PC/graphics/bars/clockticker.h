// The clock ticker: one timer, made when the top-level context starts and kept as long as it,
// that refreshes the clock of the real-time status bar, or, without that bar, the off-line file
// manager's status line while its window exists. It fires first a second after it is made, then
// every ten seconds, on the core thread.
#pragma once
#include <functional>
#include <memory>

class Timer;

class ClockTicker {
public:
    static constexpr double kFirst = 1.0;
    static constexpr double kEvery = 10.0;
    using Refresh = std::function<void()>;

    ClockTicker();
    // Other intervals and another off-line refresh (tests).
    ClockTicker(double first, double every, Refresh offlineRefresh);
    ~ClockTicker();
    ClockTicker(const ClockTicker&) = delete;
    ClockTicker& operator=(const ClockTicker&) = delete;

    // One firing: the real-time bar's clock, else the off-line refresh; then the next interval.
    void Tick();
    int Ticks() const { return ticks; }

private:
    double every;
    Refresh offlineRefresh;
    std::unique_ptr<Timer> timer;
    int ticks = 0;
};
