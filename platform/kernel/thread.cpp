#include "platform/kernel/thread.h"

#include "platform/kernel/clock.h"

#include "platform/kernel/sync.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

int FutexWait(std::atomic<std::uint32_t>* word, std::uint32_t expected,
              const timespec* timeout = nullptr) {
    return static_cast<int>(syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word),
                                    FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0));
}

void FutexWakeAll(std::atomic<std::uint32_t>* word) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE_PRIVATE, INT32_MAX,
            nullptr, nullptr, 0);
}

int SuspendSignal() { return SIGRTMIN + 6; }

}  // namespace

class ThreadState {
public:
    ThreadState() {
        efd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (efd < 0) {
            std::fputs("eventfd for a thread's call queue failed\n", stderr);
            std::abort();
        }
    }
    ~ThreadState() {
        // Started by us but never joined nor detached: let the system reclaim it.
        if (joinable) pthread_detach(handle);
        close(efd);
    }
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

    void MarkEnded() {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard<std::mutex> l1(life);
            std::lock_guard<std::mutex> l2(m);
            ended.store(true);
            dropped.swap(calls);
            pending.store(0);
        }
        endCv.notify_all();
    }

    // Queue of calls; `m` also guards the start handshake.
    std::mutex m;
    std::condition_variable endCv;
    std::deque<std::function<void()>> calls;
    // Calls queued and not yet taken: lets a zero-time wait skip the system call when idle.
    std::atomic<int> pending{0};
    int efd = -1;
    std::atomic<bool> ended{false};
    std::atomic<std::uint32_t> tid{0};

    // Lifetime of the system thread: while `life` is held and `ended` is false, `handle` is valid.
    std::mutex life;
    pthread_t handle{};
    bool joinable = false;  // started by StartThread, not yet joined or detached

    // Suspension: `gen` changes on every 0<->1 transition of the count, so that a handler never
    // sleeps through a resume followed at once by a new suspension.
    std::atomic<std::uint32_t> suspendCount{0};
    std::atomic<std::uint32_t> gen{0};
    std::atomic<std::uint32_t> ack{0};
};

namespace {

thread_local std::uint32_t tCachedTid = 0;
thread_local bool tStateGone = false;  // set once the thread's state was torn down at exit

struct StateHolder {
    ThreadRef ref;
    ~StateHolder() {
        tStateGone = true;
        if (ref) ref->MarkEnded();
    }
};
thread_local StateHolder tHolder;

// Blocks while the suspend count is above zero. Async-signal-safe: atomics and futexes only.
void WaitWhileSuspended(ThreadState* st) {
    for (;;) {
        std::uint32_t g = st->gen.load();
        if (st->suspendCount.load() == 0) break;
        st->ack.store(g);
        FutexWakeAll(&st->ack);
        FutexWait(&st->gen, g);
    }
}

void SuspendHandler(int, siginfo_t* info, void*) {
    if (info->si_code != SI_QUEUE || !info->si_value.sival_ptr) return;
    int savedErrno = errno;
    WaitWhileSuspended(static_cast<ThreadState*>(info->si_value.sival_ptr));
    errno = savedErrno;
}

void InstallSuspendHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_sigaction = &SuspendHandler;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(SuspendSignal(), &sa, nullptr);
    });
}

using Clock = std::chrono::steady_clock;

int RemainingMs(int timeoutMs, Clock::time_point deadline) {
    if (timeoutMs < 0) return -1;
    // Rounded up, so a short wait is never cut to nothing.
    auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<int>((left + 999) / 1000);
}

struct StartBlock {
    ThreadRef state;
    std::function<void()> body;
};

void* ThreadMain(void* p) {
    std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(p));
    ThreadRef st = block->state;
    tHolder.ref = st;
    {
        std::lock_guard<std::mutex> l(st->m);
        st->tid.store(CurrentThreadId());
    }
    st->endCv.notify_all();
    std::function<void()> body = std::move(block->body);
    block.reset();
    st.reset();
    try {
        body();
    } catch (abi::__forced_unwind&) {
        throw;  // cancellation must unwind
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unhandled exception in thread: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fputs("unhandled exception in thread\n", stderr);
        std::abort();
    }
    return nullptr;
}

}  // namespace

std::uint32_t CurrentThreadId() {
    if (tCachedTid == 0) tCachedTid = static_cast<std::uint32_t>(gettid());
    return tCachedTid;
}

ThreadRef CurrentThread() {
    if (tStateGone) {
        // Thread exit is under way: hand out a state that accepts no calls.
        auto st = std::make_shared<ThreadState>();
        st->tid.store(CurrentThreadId());
        st->ended.store(true);
        return st;
    }
    if (!tHolder.ref) {
        auto st = std::make_shared<ThreadState>();
        st->tid.store(CurrentThreadId());
        st->handle = pthread_self();
        tHolder.ref = std::move(st);
    }
    return tHolder.ref;
}

std::uint32_t ThreadIdOf(const ThreadRef& t) { return t ? t->tid.load() : 0; }

bool QueueApc(const ThreadRef& target, std::function<void()> call) {
    if (!target || !call) return false;
    {
        std::lock_guard<std::mutex> l(target->m);
        if (target->ended.load()) return false;
        target->calls.push_back(std::move(call));
        target->pending.fetch_add(1, std::memory_order_release);
    }
    std::uint64_t one = 1;
    ssize_t n;
    do {
        n = write(target->efd, &one, sizeof one);
    } while (n < 0 && errno == EINTR);
    return true;
}

bool QueueApc(const ThreadRef& target, ApcRoutine routine, std::uintptr_t value) {
    if (!routine) return false;
    return QueueApc(target, std::function<void()>([routine, value] { routine(value); }));
}

namespace {

void DrainWakeFd(ThreadState* st) {
    std::uint64_t v;
    while (read(st->efd, &v, sizeof v) < 0 && errno == EINTR) {}
}

int RunCallsOf(ThreadState* st) {
    if (st->pending.load(std::memory_order_acquire) == 0) return 0;
    DrainWakeFd(st);
    int ran = 0;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> l(st->m);
            if (st->calls.empty()) break;
            call = std::move(st->calls.front());
            st->calls.pop_front();
            st->pending.fetch_sub(1, std::memory_order_relaxed);
        }
        call();
        ++ran;
    }
    return ran;
}

}  // namespace

int RunQueuedCalls() { return RunCallsOf(CurrentThread().get()); }

int CallQueueFd(const ThreadRef& t) { return t ? t->efd : -1; }

int RunQueuedCallsOnWake() {
    const ThreadRef self = CurrentThread();
    // Taken first: a call queued while the others run wakes the loop again.
    DrainWakeFd(self.get());
    return RunCallsOf(self.get());
}

WaitResult AlertableWait(Event* event, int timeoutMs) {
    ThreadState* st = tHolder.ref && !tStateGone ? tHolder.ref.get() : nullptr;
    ThreadRef keep;
    if (!st) {
        keep = CurrentThread();
        st = keep.get();
    }
    if (event && event->TryTake()) return WaitResult::Signalled;
    if (RunCallsOf(st) > 0) return WaitResult::ApcRan;
    if (timeoutMs == 0) return WaitResult::Timeout;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = RemainingMs(timeoutMs, deadline);
        if (wait == 0) return WaitResult::Timeout;
        pollfd fds[2] = {{st->efd, POLLIN, 0}, {event ? event->Fd() : -1, POLLIN, 0}};
        int r = poll(fds, event ? 2 : 1, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Failed;
        }
        if (r == 0) continue;  // the deadline check above decides
        if (event && (fds[1].revents & POLLIN) && event->TryTake()) return WaitResult::Signalled;
        if (fds[0].revents & POLLIN) {
            DrainWakeFd(st);  // a wake-up whose calls already ran must not keep poll busy
            if (RunCallsOf(st) > 0) return WaitResult::ApcRan;
        }
    }
}

WaitResult AlertableSleep(int timeoutMs) { return AlertableWait(nullptr, timeoutMs); }

ThreadRef StartThread(std::function<void()> body) {
    auto st = std::make_shared<ThreadState>();
    auto* block = new StartBlock{st, std::move(body)};
    pthread_t handle;
    {
        std::lock_guard<std::mutex> l(st->life);
        if (pthread_create(&handle, nullptr, &ThreadMain, block) != 0) {
            delete block;
            return nullptr;
        }
        st->handle = handle;
        st->joinable = true;
    }
    std::unique_lock<std::mutex> l(st->m);
    st->endCv.wait(l, [&] { return st->tid.load() != 0; });
    return st;
}

void JoinThread(const ThreadRef& t) {
    if (!t || t.get() == tHolder.ref.get()) return;
    pthread_t handle{};
    bool own = false;
    {
        std::lock_guard<std::mutex> l(t->life);
        if (t->joinable) {
            t->joinable = false;
            own = true;
            handle = t->handle;
        }
    }
    if (own) {
        pthread_join(handle, nullptr);
        return;
    }
    // A thread we did not start (or one already detached): wait for its end.
    std::unique_lock<std::mutex> l(t->m);
    t->endCv.wait(l, [&] { return t->ended.load(); });
}

void DetachThread(const ThreadRef& t) {
    if (!t) return;
    std::lock_guard<std::mutex> l(t->life);
    if (t->joinable) {
        t->joinable = false;
        pthread_detach(t->handle);
    }
}

bool IsThreadRunning(const ThreadRef& t) { return t && !t->ended.load(); }

bool TerminateThread(const ThreadRef& t) {
    if (!t) return false;
    std::lock_guard<std::mutex> l(t->life);
    if (t->ended.load()) return false;
    return pthread_cancel(t->handle) == 0;
}

int SuspendThread(const ThreadRef& t) {
    if (!t) return -1;
    InstallSuspendHandler();
    if (t.get() == tHolder.ref.get()) {
        std::uint32_t prev;
        {
            std::lock_guard<std::mutex> l(t->life);
            prev = t->suspendCount.fetch_add(1);
            if (prev == 0) t->gen.fetch_add(1);
        }
        WaitWhileSuspended(t.get());
        return static_cast<int>(prev);
    }
    std::lock_guard<std::mutex> l(t->life);
    if (t->ended.load()) return -1;
    std::uint32_t prev = t->suspendCount.fetch_add(1);
    if (prev > 0) return static_cast<int>(prev);
    std::uint32_t g = t->gen.fetch_add(1) + 1;
    sigval value{};
    value.sival_ptr = t.get();
    if (pthread_sigqueue(t->handle, SuspendSignal(), value) != 0) {
        t->suspendCount.fetch_sub(1);
        t->gen.fetch_add(1);
        return -1;
    }
    // Return only once the thread really stands still. A thread that blocks the signal never
    // answers: give up after a while and undo, so that the late signal finds a zero count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::uint32_t a = t->ack.load();
        if (a == g) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            t->suspendCount.fetch_sub(1);
            t->gen.fetch_add(1);
            FutexWakeAll(&t->gen);
            return -1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        FutexWait(&t->ack, a, &ts);
    }
    return 0;
}

int ResumeThread(const ThreadRef& t) {
    if (!t) return -1;
    std::lock_guard<std::mutex> l(t->life);
    std::uint32_t prev = t->suspendCount.load();
    if (prev == 0) return 0;
    t->suspendCount.store(prev - 1);
    if (prev == 1) {
        t->gen.fetch_add(1);
        FutexWakeAll(&t->gen);
    }
    return static_cast<int>(prev);
}

bool SetThreadTimeCritical(const ThreadRef& t) {
    if (!t) return false;
    std::lock_guard<std::mutex> l(t->life);
    if (t->ended.load()) return false;
    sched_param p{};
    p.sched_priority = sched_get_priority_max(SCHED_FIFO);
    return pthread_setschedparam(t->handle, SCHED_FIFO, &p) == 0;
}

void YieldTimeSlice() { sched_yield(); }

void SleepMs(int ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    // Program time: a scaled-up clock sleeps for less wall time.
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / TimeScale()));
}

bool DebuggerAttached() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::atol(line.c_str() + 10) != 0;
    }
    return false;
}

}  // namespace platform
