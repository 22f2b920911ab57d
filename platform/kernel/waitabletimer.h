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

    // Arms for `seconds` from now; clears the signalled state; replaces an earlier arming. The
    // completion (may be null) is queued to the calling thread.
    bool Arm(double seconds, Completion completion, void* arg);
    // Stops a pending arming: nothing is queued once Cancel returns. A completion queued
    // before still runs (as the system's timers do); one queued for a destroyed timer does not.
    bool Cancel();
    bool Signalled() const;
    // Blocks until signalled (-1: no limit); true when signalled.
    bool WaitSignalled(int timeoutMs);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace platform
