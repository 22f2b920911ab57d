// Waits of the native layer that must not stop the core: on the core thread the waiting fiber
// yields between checks, so that the other fibers go on; elsewhere the thread itself waits.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>

// Checks `busy` every `pollMs` until it answers false.
void WaitWhileBusy(const std::function<bool()>& busy, int pollMs);

// Something another thread finishes; the caller waits for it as above.
class CoreCompletion {
public:
    void Complete();
    bool Done() const;
    void Wait();

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
};
