#include "platform/kernel/sync.h"

#include "platform/kernel/thread.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, for poll(2); -1 stays unlimited.
int RemainingMs(int timeoutMs, Clock::time_point deadline) {
    if (timeoutMs < 0) return -1;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    // Round up so that a wait never ends a fraction of a millisecond early.
    return static_cast<int>(left) + 1;
}

bool PollReadable(int fd, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int wait = RemainingMs(timeoutMs, deadline);
        int r = poll(&p, 1, wait);
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
        if (timeoutMs >= 0 && Clock::now() >= deadline) return false;
    }
}

}  // namespace

// ---- Event -------------------------------------------------------------------------------

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset) {
    fd_ = eventfd(initiallySet ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd_ < 0) throw std::runtime_error("eventfd failed");
}

Event::~Event() {
    if (fd_ >= 0) close(fd_);
}

bool Event::Set() {
    std::uint64_t one = 1;
    for (;;) {
        ssize_t n = write(fd_, &one, sizeof one);
        if (n == sizeof one) return true;
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the counter is saturated, which is still "set".
        return n < 0 && errno == EAGAIN;
    }
}

bool Event::Reset() {
    std::uint64_t v;
    for (;;) {
        ssize_t n = read(fd_, &v, sizeof v);
        if (n == sizeof v) return true;
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && errno == EAGAIN;  // already clear
    }
}

bool Event::TryTake() {
    if (manual_) return PollReadable(fd_, 0);
    std::uint64_t v;
    for (;;) {
        // A read zeroes the counter: any number of Sets release one taker.
        ssize_t n = read(fd_, &v, sizeof v);
        if (n == sizeof v) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool Event::Wait(int timeoutMs) {
    if (manual_) return PollReadable(fd_, timeoutMs);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (TryTake()) return true;
        int wait = RemainingMs(timeoutMs, deadline);
        if (wait == 0) return false;
        // Another waiter may take the signal between the poll and our read; then wait again.
        PollReadable(fd_, wait);
    }
}

// ---- Semaphore ---------------------------------------------------------------------------

struct Semaphore::Impl {
    std::mutex m;
    std::condition_variable cv;
    long long count;
    long long maximum;
};

Semaphore::Semaphore(int initialCount, int maximumCount)
    : impl_(new Impl{{}, {}, initialCount, maximumCount}) {}

Semaphore::~Semaphore() { delete impl_; }

bool Semaphore::Wait(int timeoutMs) {
    std::unique_lock<std::mutex> lock(impl_->m);
    auto ready = [this] { return impl_->count > 0; };
    if (timeoutMs < 0) {
        impl_->cv.wait(lock, ready);
    } else if (!impl_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    --impl_->count;
    return true;
}

bool Semaphore::Release(int count) {
    if (count <= 0) return false;
    // Signalled under the lock: a woken waiter may destroy the semaphore as soon as it runs.
    std::lock_guard<std::mutex> lock(impl_->m);
    if (impl_->count + count > impl_->maximum) return false;
    impl_->count += count;
    if (count == 1)
        impl_->cv.notify_one();
    else
        impl_->cv.notify_all();
    return true;
}

// ---- RecursiveMutex ----------------------------------------------------------------------

RecursiveMutex::RecursiveMutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_, &attr);
    pthread_mutexattr_destroy(&attr);
}

RecursiveMutex::~RecursiveMutex() { pthread_mutex_destroy(&m_); }

void RecursiveMutex::lock() {
    pthread_mutex_lock(&m_);
    owner_.store(CurrentThreadId(), std::memory_order_relaxed);
    ++depth_;
}

bool RecursiveMutex::try_lock() {
    if (pthread_mutex_trylock(&m_) != 0) return false;
    owner_.store(CurrentThreadId(), std::memory_order_relaxed);
    ++depth_;
    return true;
}

void RecursiveMutex::unlock() {
    if (--depth_ == 0) owner_.store(0, std::memory_order_relaxed);
    pthread_mutex_unlock(&m_);
}

bool RecursiveMutex::OwnedByCaller() const {
    return owner_.load(std::memory_order_relaxed) == CurrentThreadId();
}

}  // namespace platform
