// One-shot waitable timers. When a timer falls due it becomes signalled (manual reset) and its
// completion routine is queued to the thread that armed it, to run at that thread's next
// alertable wait.
#pragma once
#include <cstdint>

namespace platform {

class WaitableTimer {
public:
    using Completion = void (*)(void* arg);
    WaitableTimer();
    ~WaitableTimer();  // cancels
    WaitableTimer(const WaitableTimer&) = delete;
    WaitableTimer& operator=(const WaitableTimer&) = delete;

    // Arms for `seconds` from now; clears the signalled state; replaces an earlier arming.
    bool Arm(double seconds, Completion completion, void* arg);
    bool Cancel();
    bool Signalled() const;
    // Blocks until signalled (-1: no limit); true when signalled.
    bool WaitSignalled(int timeoutMs);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace platform
