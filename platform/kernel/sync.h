// Events, semaphores and recursive mutexes.
#pragma once
#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace platform {

// An eventfd-backed event. Auto-reset events release one waiter and clear themselves.
class Event {
public:
    Event(bool manualReset, bool initiallySet);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    bool Set();
    bool Reset();
    // true when signalled within the time (-1: no limit, 0: poll); consumes the signal of an
    // auto-reset event (however many times it was set, it releases one waiter).
    bool Wait(int timeoutMs);
    int Fd() const { return fd_; }
    bool ManualReset() const { return manual_; }
    // For waiters that polled Fd(): takes the signal (auto-reset) or just checks it (manual).
    bool TryTake();

private:
    int fd_ = -1;
    bool manual_;
};

class Semaphore {
public:
    explicit Semaphore(int initialCount, int maximumCount = 2147483647);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    bool Wait(int timeoutMs = -1);
    // False (and nothing released) when the count would pass the maximum.
    bool Release(int count = 1);

private:
    struct Impl;
    Impl* impl_;
};

// Re-entrant for its owner thread (heap operations nest).
class RecursiveMutex {
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();
    bool OwnedByCaller() const;

private:
    pthread_mutex_t m_;
    std::atomic<std::uint32_t> owner_{0};  // kernel thread id of the owner, 0 when free
    int depth_ = 0;                        // touched only by the owner
};

}  // namespace platform
