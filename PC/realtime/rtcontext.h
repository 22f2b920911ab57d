// The real-time context (id 2). Its start-up, stop and poll need the parameter lists, the signal
// configuration and the device managers of the layers above: they install them here
// (SetRealtimeContextHooks). Without them, entering real time says so in the debug log and asks
// for the top level, as a failed start-up does.
#pragma once
#include <functional>
#include <memory>

#include "PC/realtime/datacontext.h"

class Timer;
class RealtimeContext;

struct RealtimeContextHooks {
    std::function<void(RealtimeContext&)> start;
    std::function<void(RealtimeContext&)> stop;
    std::function<bool(RealtimeContext&)> poll;
};
void SetRealtimeContextHooks(RealtimeContextHooks hooks);

class RealtimeContext : public DataContext {
public:
    RealtimeContext();
    ~RealtimeContext() override;
    void Start() override;
    // Only after a start that ran to its end.
    void Stop() override;
    bool Poll() override;

    // Set as the start-up's very last step.
    bool Started() const { return started_; }
    void SetStarted(bool on) { started_ = on; }
    // The one-shot timer of the poll.
    Timer& PollTimer() { return *timer_; }

private:
    bool started_ = false;
    std::unique_ptr<Timer> timer_;
};

// Registers the real-time context's maker with the context switcher.
void RegisterRealtimeContext();
