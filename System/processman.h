// The process manager: cooperative fibers on the core thread, the other threads of the
// process, and the waits fibers use among themselves.
//
// Every fiber lives on the core thread and is kept in a ring; the processor goes round the ring
// only when a fiber calls Yield (or waits: FiberSemaphore, FiberMutex, Timer::Wait,
// WaitSeconds). After every switch the after-switch step runs for the fiber switched to (never
// for the idle fiber): ended fibers are freed, calls queued to the core thread by other threads
// run, then the calls queued to that fiber run inside it.
//
// Allocate fibers and threads with new (`new (processman.ProcessHeap()) fiber(...)` or plain
// `new fiber(...)`); never on the stack: an ended fiber is freed by the zombie step.
//
// Never switch fibers (Yield, a wait) inside a catch block: the run-time's record of the
// exceptions being handled belongs to the thread, so fibers would mix up each other's.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "actionvalue.h"
#include "heap.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace platform {
class FiberContext;
}

class fiber;
class thread;

// Ends the calling thread with code 0: on the core thread from any fiber (the thread leaves its
// fibers behind and returns from its start routine); elsewhere as thread::Exit.
[[noreturn]] void ExitCoreThread();

// Thrown into a fiber or thread to end it; the start routines catch it silently.
class ExKillThread {};

// A fault code. Hardware faults never become C++ exceptions on this platform, so nothing
// throws this; it stays for code that catches it around SehScope regions.
class SehException {
public:
    explicit SehException(std::uint32_t code) : code_(code) {}
    std::uint32_t Code() const { return code_; }

private:
    std::uint32_t code_;
};

// Region that expects hardware faults. Faults stay fatal here (no signal is turned into an
// exception), so the scope only marks the region.
class SehScope {
public:
    SehScope() = default;
    SehScope(const SehScope&) = delete;
    SehScope& operator=(const SehScope&) = delete;
};

using QueuedRoutine = void (*)(std::uintptr_t value);

// A queued call {next, routine, value}, allocated in the "process" heap.
struct QueuedCall {
    QueuedCall* next;
    QueuedRoutine routine;
    std::uintptr_t value;
};

// A thread of the process registered with the process manager, or (as the base of `fiber`) a
// fiber of the core thread.
//
// Deleting a thread from another thread terminates it (platform::TerminateThread: a last
// resort; the thread gets no chance to release what it holds). Deleting the calling thread's own
// object unregisters it; an attached thread (ThreadAttach) goes on running, a thread with a start
// function runs on until its function returns. To end the calling thread at once use
// thread::Exit.
class thread : public HeapAllocated {
public:
    enum Flags : std::uint32_t { flagThread = 1, flagResumed = 2, flagAbortable = 4 };

    // A new thread running the call; returns once the thread has copied its arguments.
    explicit thread(void (*function)());
    thread(void* object, FnRef fn, const void* args, std::size_t n);
    virtual ~thread();

    virtual void suspend();
    virtual void resume();
    virtual void queue(QueuedRoutine routine, std::uintptr_t value);

    std::uint32_t ThreadId() const { return threadId_; }
    const platform::ThreadRef& Handle() const { return handle_; }
    std::uint32_t FlagsWord() const { return flags_; }
    std::uintptr_t StackMarker() const { return stackMarker_; }
    bool HasFunction() const { return hasFunction_; }
    thread* NextInList() const { return link_; }

    // Ends the calling thread: throws ExKillThread, which its start routine catches.
    [[noreturn]] static void Exit();

    // `delete` runs Delete (see above); the destructor alone never ends anything.
    static void operator delete(thread* p, std::destroying_delete_t);
    using HeapAllocated::operator delete;

protected:
    struct FiberTag {};
    explicit thread(FiberTag);
    struct AttachTag {};
    explicit thread(AttachTag);
    virtual void Delete();

    // Layout reported to the debug server (record 265).
    std::uint32_t threadId_ = 0;
    platform::ThreadRef handle_;
    FnRef function_;
    void* object_ = nullptr;
    std::uintptr_t stackMarker_ = 0;
    thread* link_ = nullptr;
    std::uint32_t flags_ = 0;
    bool hasFunction_ = false;

private:
    struct StartBlock;
    void Start(const void* args, std::size_t n);
    static void InitBoot(StartBlock* block);
    static void StartHook(void* block);
    void Unregister();
    void FreeSelf();

    friend class ProcessManager;
    friend thread* ThreadAttach();
    friend void ThreadDetach();
};

// A fiber of the core thread.
class fiber : public thread {
public:
    // A fiber for a plain function without arguments.
    explicit fiber(void (*function)());
    // A fiber for a call with a copied argument block (the caller may free `args` at once).
    // On the core thread the fiber joins the ring right after the current fiber and has copied
    // its arguments when this returns; its function starts when the ring reaches it. From
    // another thread the creation is queued to the core thread: the fiber exists only after the
    // core thread's next after-switch step.
    fiber(void* object, FnRef fn, const void* args, std::size_t n);
    // Wraps the calling thread's own context (the core thread's first fiber).
    struct WrapThread {};
    explicit fiber(WrapThread);
    ~fiber() override;

    // suspend: out of the ring when the count drops from 0 to -1 (switching away when this is
    // the current fiber). resume: back into the ring right after the current fiber when it rises
    // from -1 to 0; otherwise only the count rises. queue: the call runs inside this fiber right
    // after it is next switched to. Core thread only.
    void suspend() override;
    void resume() override;
    void queue(QueuedRoutine routine, std::uintptr_t value) override;

    // Ends the fiber: the current fiber gets ExKillThread thrown at once (it unwinds to its
    // start routine and ends there); any other fiber gets a queued call that throws it when that
    // fiber next runs. `delete` on a fiber does the same, except that on the current fiber the
    // kill is queued too (a deallocation function must not throw): it then takes effect at the
    // fiber's next switch.
    void Kill();

    // Ends the calling (current) fiber without unwinding: it leaves the ring and becomes a
    // zombie; the processor goes to its successor. Never returns.
    [[noreturn]] void exit();

    bool isAbortable() const { return (flags_ & flagAbortable) != 0; }
    // Core thread only, for a fiber of the core thread.
    void setAbortable(bool on);

    int SuspendCount() const { return suspendCount_; }
    bool IsResumed() const { return (flags_ & flagResumed) != 0; }
    fiber* RingNext() const { return ring_; }
    bool InRing() const { return suspendCount_ >= 0; }
    std::size_t QueuedCallCount() const;
    platform::FiberContext* Context() const { return context_; }

protected:
    void Delete() override;

private:
    struct FiberStart;
    void Init(const void* args, std::size_t n);
    static void Create(std::uintptr_t block);
    static void InitBoot(void* block);
    static void StartHook(void* block);
    static void ThrowKill(std::uintptr_t);
    void FreeQueuedCalls();
    void RunQueuedCalls();

    // Layout reported to the debug server (record 265).
    std::uintptr_t savedFramePointer_ = 0;
    platform::FiberContext* context_ = nullptr;
    fiber* ring_ = nullptr;
    std::int32_t suspendCount_ = 0;
    QueuedCall* calls_ = nullptr;

    // Waiting on a FiberSemaphore: the queue runs through waitNext_ (not the ring link, so that
    // resuming a waiting fiber cannot break the queue).
    class FiberSemaphore* waitingOn_ = nullptr;
    fiber* waitNext_ = nullptr;
    bool waitGranted_ = false;
    bool wrapsThread_ = false;
    bool ended_ = false;

    friend class ProcessManager;
    friend class FiberSemaphore;
    friend class FiberMutex;
    friend void SwitchFiber(fiber* target);
    friend void ExitCoreThread();
};

// Thin wrappers of system semaphores and mutexes ("processman error: ..." on failure).
class semaphore {
public:
    explicit semaphore(int initialCount = 0);
    ~semaphore();
    semaphore(const semaphore&) = delete;
    semaphore& operator=(const semaphore&) = delete;
    void wait();
    // False when `ms` milliseconds passed without a release.
    bool wait_for(int ms);
    void release();

private:
    // Shared so that a release racing with the waiter's destruction stays valid.
    std::shared_ptr<platform::Semaphore> sem_;
};

class mutex {
public:
    mutex();
    ~mutex();
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;
    void lock();
    void unlock();
    bool try_lock();

private:
    platform::RecursiveMutex* mut_;
};

// A counting semaphore for fibers of the core thread; waiting yields to the other fibers.
// Waiters are woken in the order they came (FIFO).
class FiberSemaphore {
public:
    explicit FiberSemaphore(int count = 0);
    virtual ~FiberSemaphore();  // SignalAll
    FiberSemaphore(const FiberSemaphore&) = delete;
    FiberSemaphore& operator=(const FiberSemaphore&) = delete;

    // When the count goes negative the current fiber leaves the ring until signalled. A waiter
    // that is resumed and unwinds by an exception before it was signalled leaves the queue and
    // gives its count back.
    void Wait();
    fiber* Signal();
    fiber* SignalAndSwitch();
    void SignalAll();

    int Count() const { return count_; }
    fiber* FirstWaiter() const { return first_; }
    bool IsWaiting(const fiber* f) const;

protected:
    // Takes a waiting fiber out of the queue and gives its count back; false when not queued.
    bool Withdraw(fiber* f);
    // What a fiber that was woken, but unwinds out of Wait, hands on.
    virtual void GiveBack();

private:
    void Enqueue(fiber* f);
    static void Sleep(fiber* me);

protected:
    std::int32_t count_;
    fiber* first_ = nullptr;
    fiber* last_ = nullptr;
};

// A mutex for fibers: count 1, recursive per fiber; the last Unlock hands it straight to the
// first waiter.
class FiberMutex : public FiberSemaphore {
public:
    FiberMutex();
    void Lock();
    // By the owner: one level less, or hand-over. By a fiber still waiting for it (one that runs
    // again through a resume and unwinds): it leaves the queue and gives its count back. By any
    // other fiber: nothing (logged).
    void Unlock();

    fiber* Owner() const { return owner_; }
    int Recursion() const { return recursion_; }

protected:
    void GiveBack() override;

private:
    void HandOver();
    fiber* owner_ = nullptr;
    std::int32_t recursion_ = 0;
};

class ProcessManager {
public:
    ProcessManager() = default;
    // Leaves everything in place: the process may end while fibers and threads still run.
    ~ProcessManager() = default;
    ProcessManager(const ProcessManager&) = delete;
    ProcessManager& operator=(const ProcessManager&) = delete;

    // Once, on the core thread: this thread becomes the first fiber of the ring; the idle
    // fiber and the I/O thread are created.
    void initialize();
    bool Initialized() const { return initialized_; }

    static fiber* Current();
    static bool IsCoreThread();

    heap* ProcessHeap() const { return processHeap_; }
    // Target of calls queued to the core thread (e.g. Actions of mode 4).
    const platform::ThreadRef& CoreThread() const;
    fiber* IdleFiber() const { return idle_; }
    thread* IoThread() const { return ioThread_; }
    static mutex& ThreadListLock();

    // Diagnostics: whether a fiber is live (in `fibers`), how many fibers the ring holds, how
    // many after-switch steps ran.
    bool IsLive(const fiber* f);
    int RingSize() const;
    std::uint64_t AfterSwitchSteps() const { return afterSwitchSteps_; }

    // Lists and state; `threads` and `fibers` change under ThreadListLock.
    thread* threads = nullptr;
    fiber* fibers = nullptr;
    fiber* cur = nullptr;
    std::uint32_t forId = 0;
    fiber* zombies = nullptr;

private:
    friend class thread;
    friend class fiber;
    friend class FiberSemaphore;
    friend void SwitchFiber(fiber* target);
    friend void ExitCoreThread();

    void AfterSwitch();
    void FreeZombies();
    void RingInsertAfterCur(fiber* f);
    void RingRemove(fiber* f);  // unlinks only; the caller switches away when f was cur
    void UnlinkLive(fiber* f);
    void SendProcessMap();

    bool initialized_ = false;
    heap* processHeap_ = nullptr;
    platform::ThreadRef* coreThread_ = nullptr;
    fiber* idle_ = nullptr;
    thread* ioThread_ = nullptr;
    platform::FiberContext* homeContext_ = nullptr;  // the core thread's own stack
    std::uint64_t afterSwitchSteps_ = 0;
};

extern ProcessManager processman;

// Queues a call to the core thread; it runs in the next after-switch step of a fiber other than
// the idle fiber (or in the idle fiber's wait when it is alone in the ring).
void QueueCoreApc(QueuedRoutine routine, std::uintptr_t value);

// On the core thread: to the next fiber of the ring / to the given fiber. On any other thread
// both only give up the time slice.
void Yield();
void SwitchFiber(fiber* target);

// Register or unregister the calling thread (threads a library creates).
thread* ThreadAttach();
void ThreadDetach();

// Busy-poll scopes: while any is open the core's idle wait lasts 1 ms instead of lasting until
// the core has work.
void BusyPollEnter();
void BusyPollLeave();
bool BusyPollActive();
class BusyPollScope {
public:
    BusyPollScope() { BusyPollEnter(); }
    ~BusyPollScope() { BusyPollLeave(); }
    BusyPollScope(const BusyPollScope&) = delete;
    BusyPollScope& operator=(const BusyPollScope&) = delete;
};
void YieldBusy();

// Yield until that many seconds have passed (the second inside a busy-poll scope).
void WaitSeconds(double seconds);
void WaitSecondsBusy(double seconds);

int CountResumedFibers();
