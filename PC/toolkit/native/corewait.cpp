#include "PC/toolkit/native/corewait.h"

#include <chrono>
#include <thread>

#include "PC/toolkit/native/nativewindow.h"
#include "System/processman.h"

void WaitWhileBusy(const std::function<bool()>& busy, int pollMs) {
    const double seconds = pollMs / 1000.0;
    while (busy()) {
        if (ProcessManager::IsCoreThread()) {
            WaitSeconds(seconds);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        }
    }
}

void CoreCompletion::Complete() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    cv_.notify_all();
    WakeCoreForInput();
}

bool CoreCompletion::Done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

void CoreCompletion::Wait() {
    if (ProcessManager::IsCoreThread()) {
        // The other fibers run meanwhile; Complete wakes the core's idle wait.
        while (!Done()) WaitSeconds(0.01);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return done_; });
}
