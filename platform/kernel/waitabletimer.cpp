#include "platform/kernel/waitabletimer.h"

#include "platform/kernel/thread.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

using Clock = std::chrono::steady_clock;

namespace {
struct TimerState;
using DueQueue =
    std::multimap<Clock::time_point, std::pair<std::shared_ptr<TimerState>, std::uint64_t>>;

struct TimerState {
    std::mutex m;
    std::condition_variable cv;
    bool alive = true;  // false once the timer object is gone: queued completions do nothing
    bool signalled = false;
    bool pending = false;          // armed and not yet due
    std::uint64_t generation = 0;  // bumped by every Arm and Cancel
    WaitableTimer::Completion completion = nullptr;
    void* arg = nullptr;
    ThreadRef target;
    std::optional<DueQueue::iterator> entry;  // guarded by the service mutex
};

// The one thread that watches every timer's due time.
class TimerService {
public:
    static TimerService& Get() {
        // Never destroyed: the service thread may outlive static destruction at exit.
        static TimerService* s = new TimerService();
        return *s;
    }

    // Caller holds the timer's mutex (timer mutex before service mutex, never the reverse).
    void Schedule(const std::shared_ptr<TimerState>& t, Clock::time_point due,
                  std::uint64_t generation) {
        std::lock_guard<std::mutex> l(m_);
        if (t->entry) queue_.erase(*t->entry);
        t->entry = queue_.emplace(due, std::make_pair(t, generation));
        if (!started_) {
            started_ = true;
            ThreadRef th = StartThread([this] { Run(); });
            DetachThread(th);
        }
        cv_.notify_one();
    }

    void Remove(const std::shared_ptr<TimerState>& t) {
        std::lock_guard<std::mutex> l(m_);
        if (t->entry) {
            queue_.erase(*t->entry);
            t->entry.reset();
        }
    }

private:
    void Run() {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            if (queue_.empty()) {
                cv_.wait(l);
                continue;
            }
            auto it = queue_.begin();
            // A copy: Remove may erase the entry while this thread waits.
            const auto due = it->first;
            if (Clock::now() < due) {
                cv_.wait_until(l, due);
                continue;
            }
            std::shared_ptr<TimerState> t = it->second.first;
            std::uint64_t generation = it->second.second;
            t->entry.reset();
            queue_.erase(it);
            l.unlock();
            Fire(t, generation);
            t.reset();
            l.lock();
        }
    }

    static void Fire(const std::shared_ptr<TimerState>& t, std::uint64_t generation) {
        std::lock_guard<std::mutex> l(t->m);
        // Re-armed, cancelled or destroyed since it was taken from the queue.
        if (!t->alive || !t->pending || t->generation != generation) return;
        t->pending = false;
        t->signalled = true;
        t->cv.notify_all();
        if (t->completion && t->target) {
            // Queued under the timer's mutex, so that once Cancel or the destructor returns
            // nothing more is queued; the call checks that the timer still exists.
            std::weak_ptr<TimerState> weak = t;
            auto completion = t->completion;
            void* arg = t->arg;
            QueueApc(t->target, [weak, completion, arg] {
                auto s = weak.lock();
                if (!s) return;
                {
                    std::lock_guard<std::mutex> g(s->m);
                    if (!s->alive) return;
                }
                completion(arg);
            });
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    DueQueue queue_;
    bool started_ = false;
};

}  // namespace

struct WaitableTimer::Impl {
    std::shared_ptr<TimerState> state = std::make_shared<TimerState>();
};

WaitableTimer::WaitableTimer() : impl_(new Impl()) {}

WaitableTimer::~WaitableTimer() {
    auto& t = impl_->state;
    {
        std::lock_guard<std::mutex> l(t->m);
        t->alive = false;
        t->pending = false;
        ++t->generation;
        t->target.reset();
        TimerService::Get().Remove(t);
    }
    delete impl_;
}

bool WaitableTimer::Arm(double seconds, Completion completion, void* arg) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
    auto due = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto& t = impl_->state;
    std::lock_guard<std::mutex> l(t->m);
    ++t->generation;
    t->signalled = false;
    t->pending = true;
    t->completion = completion;
    t->arg = arg;
    t->target = completion ? CurrentThread() : nullptr;
    TimerService::Get().Schedule(t, due, t->generation);
    return true;
}

bool WaitableTimer::Cancel() {
    auto& t = impl_->state;
    std::lock_guard<std::mutex> l(t->m);
    ++t->generation;
    t->pending = false;
    TimerService::Get().Remove(t);
    return true;
}

bool WaitableTimer::Signalled() const {
    auto& t = impl_->state;
    std::lock_guard<std::mutex> l(t->m);
    return t->signalled;
}

bool WaitableTimer::WaitSignalled(int timeoutMs) {
    auto& t = impl_->state;
    std::unique_lock<std::mutex> l(t->m);
    if (timeoutMs < 0) {
        t->cv.wait(l, [&] { return t->signalled; });
        return true;
    }
    return t->cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return t->signalled; });
}

}  // namespace platform
