#include "System/processman.h"

#include <cxxabi.h>

#include <cstring>
#include <exception>
#include <mutex>
#include <new>

#include "System/abort.h"
#include "System/debserver.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/timer.h"
#include "platform/kernel/fibercontext.h"
#include "platform/kernel/signals.h"

ProcessManager processman;

namespace {

thread_local bool tIsCore = false;
std::atomic<int> busyPollCount{0};
std::terminate_handler previousTerminate = nullptr;

constexpr const char* kNotCoreText = "processman error: threadId != GetCurrentThreadId()";

std::uint32_t Low32(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

void RequireCoreThread() {
    if (!tIsCore) sys_abort(kNotCoreText);
}

// A terminate handler must not throw (sys_abort would), so it does what sys_abort and the fatal
// top of a fiber would do together.
[[noreturn]] void TermHandler() {
    Debug("sys_abort called: %s\n", "termHandler");
    SendDumpRequest("termHandler");
    FatalExit("termHandler");
}

void IdleFiberMain() {
    for (;;) {
        Yield();
        // Alone in the ring: nothing else can run until a call queued to the core thread arrives
        // (timers falling due queue theirs), so sleep until one does.
        if (processman.cur->RingNext() == processman.cur) platform::AlertableWait(nullptr, -1);
    }
}

void ApcServiceThreadMain() {
    for (;;) platform::AlertableSleep(-1);
}

}  // namespace

// Anchor for the debug server's relocation of map addresses (record 265, word 14).
extern "C" void base_registration() {}

// ---------------------------------------------------------------------------------------------
// thread

struct thread::StartBlock {
    thread* self;
    const void* args;
    std::size_t n;
    std::shared_ptr<platform::Semaphore> started;
};

thread::thread(void (*function)()) : thread(nullptr, FnRef(function), nullptr, 0) {}

thread::thread(void* object, FnRef fn, const void* args, std::size_t n) {
    if (fn.IsNull()) sys_abort("processman error: NULL function passed to thread::init\n");
    function_ = fn;
    object_ = object;
    hasFunction_ = true;
    flags_ = flagThread;
    {
        std::lock_guard<mutex> l(processman.ThreadListLock());
        link_ = processman.threads;
        processman.threads = this;
    }
    Start(args, n);
}

thread::thread(FiberTag) {}

thread::thread(AttachTag) {
    threadId_ = platform::CurrentThreadId();
    handle_ = platform::CurrentThread();
    if (!handle_) sys_abort("processman error");
    flags_ = flagThread;
    std::lock_guard<mutex> l(processman.ThreadListLock());
    link_ = processman.threads;
    processman.threads = this;
}

thread::~thread() = default;

void thread::Start(const void* args, std::size_t n) {
    StartBlock block{this, args, n, std::make_shared<platform::Semaphore>(0)};
    stackMarker_ = reinterpret_cast<std::uintptr_t>(block.started.get());
    platform::ThreadRef t = platform::StartThread([b = &block] { InitBoot(b); });
    if (!t || !block.started->Wait(-1))
        sys_abort("processman error: !hThread || WaitForSingleObject(...) || !CloseHandle(sem)");
    platform::DetachThread(t);
}

void thread::StartHook(void* blockp) {
    auto* b = static_cast<StartBlock*>(blockp);
    b->self->stackMarker_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // The creator returns (and the block goes) as soon as this is released.
    const std::shared_ptr<platform::Semaphore> started = b->started;
    if (!started->Release()) sys_abort("processman error: !ReleaseSemaphore(...)");
    // The block is gone from here on: the creator has returned.
}

void thread::InitBoot(StartBlock* b) {
    thread* self = b->self;
    self->threadId_ = platform::CurrentThreadId();
    self->handle_ = platform::CurrentThread();
    if (!platform::DebuggerAttached()) platform::EnsureAltStack();
    try {
        CallWithArgs(b, &StartHook, self->object_, self->function_, b->args, b->n, nullptr, 0);
    } catch (const ExKillThread&) {
    } catch (abi::__forced_unwind&) {
        throw;  // terminated by another thread: the terminator frees the object
    } catch (const std::exception& e) {
        FatalFromStandardException(e.what(), true);
    } catch (...) {
        FatalFromUnknownException(true);
    }
    self->Unregister();
    self->FreeSelf();
}

void thread::Unregister() {
    std::lock_guard<mutex> l(processman.ThreadListLock());
    if (!(flags_ & flagThread)) return;
    flags_ &= ~flagThread;
    for (thread** p = &processman.threads; *p; p = &(*p)->link_) {
        if (*p == this) {
            *p = link_;
            break;
        }
    }
    link_ = nullptr;
}

void thread::FreeSelf() {
    void* storage = dynamic_cast<void*>(this);
    this->~thread();
    HeapFree(storage);
}

void thread::suspend() {
    if (platform::SuspendThread(handle_) < 0) sys_abort("processman error: SuspendThread(...)");
}

void thread::resume() {
    if (platform::ResumeThread(handle_) < 0) sys_abort("processman error: ResumeThread(...)");
}

void thread::queue(QueuedRoutine routine, std::uintptr_t value) {
    if (!platform::QueueApc(handle_, routine, value))
        sys_abort("processman error: !QueueUserAPC(...)");
}

void thread::Exit() { throw ExKillThread(); }

void thread::operator delete(thread* p, std::destroying_delete_t) {
    if (p) p->Delete();
}

void thread::Delete() {
    if (threadId_ == platform::CurrentThreadId()) {
        Unregister();
        // A thread with a start function runs on until it returns; its start routine frees it.
        if (!hasFunction_) FreeSelf();
        return;
    }
    // A deallocation function must not throw: failures here end the process directly.
    if (hasFunction_ || handle_) {
        if (!platform::TerminateThread(handle_)) {
            Debug("processman error: !TerminateThread(...)\n");
            FatalExit("processman error: !TerminateThread(...)");
        }
    }
    Unregister();
    FreeSelf();
}

thread* ThreadAttach() { return new (processman.ProcessHeap()) thread(thread::AttachTag{}); }

void ThreadDetach() {
    const std::uint32_t me = platform::CurrentThreadId();
    thread* found = nullptr;
    {
        std::lock_guard<mutex> l(processman.ThreadListLock());
        for (thread* t = processman.threads; t; t = t->link_) {
            if (t->threadId_ == me && (t->flags_ & thread::flagThread)) {
                found = t;
                break;
            }
        }
    }
    if (found) found->Delete();
}

// ---------------------------------------------------------------------------------------------
// fiber

// What a new fiber needs until it has copied its arguments. On the core thread it lives on the
// creator's stack; from another thread it is one process-heap block with the arguments behind it.
struct fiber::FiberStart {
    fiber* self;
    const void* args;
    std::size_t n;
    bool onHeap;
    platform::FiberContext* creator;
};

fiber::fiber(void (*function)()) : fiber(nullptr, FnRef(function), nullptr, 0) {}

fiber::fiber(void* object, FnRef fn, const void* args, std::size_t n) : thread(FiberTag{}) {
    if (fn.IsNull()) sys_abort("processman error: NULL function passed to fiber::init\n");
    function_ = fn;
    object_ = object;
    hasFunction_ = true;
    Init(args, n);
}

fiber::fiber(WrapThread) : thread(FiberTag{}) {
    threadId_ = processman.forId;
    handle_ = processman.CoreThread();
    flags_ = flagResumed;
    wrapsThread_ = true;
    context_ = platform::FiberContext::ConvertCurrentThread();
    stackMarker_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    {
        std::lock_guard<mutex> l(processman.ThreadListLock());
        link_ = processman.fibers;
        processman.fibers = this;
    }
    ring_ = this;
    processman.cur = this;
}

fiber::~fiber() {
    FreeQueuedCalls();
    // The core thread's own context stays: ExitCoreThread returns to it.
    if (!wrapsThread_) delete context_;
}

void fiber::Init(const void* args, std::size_t n) {
    threadId_ = processman.forId;
    handle_ = processman.CoreThread();
    flags_ = flagResumed;
    suspendCount_ = 0;
    calls_ = nullptr;
    stackMarker_ = 0;
    if (ProcessManager::IsCoreThread()) {
        FiberStart block{this, args, n, false, nullptr};
        Create(reinterpret_cast<std::uintptr_t>(&block));
        return;
    }
    auto* block =
        static_cast<FiberStart*>(HeapNew(sizeof(FiberStart) + n, processman.ProcessHeap()));
    void* copy = block + 1;
    if (n) std::memcpy(copy, args, n);
    *block = FiberStart{this, copy, n, true, nullptr};
    stackMarker_ = reinterpret_cast<std::uintptr_t>(block);
    QueueCoreApc(&fiber::Create, reinterpret_cast<std::uintptr_t>(block));
}

void fiber::Create(std::uintptr_t blockAddress) {
    auto* block = reinterpret_cast<FiberStart*>(blockAddress);
    fiber* self = block->self;
    const bool onHeap = block->onHeap;
    fiber* creator = processman.cur;
    block->creator = creator->context_;
    try {
        self->context_ = new platform::FiberContext(&fiber::InitBoot, block);
    } catch (const std::bad_alloc&) {
        if (onHeap) HeapFree(block);
        sys_abort("processman error: CreateFiber(...)");
    }
    {
        std::lock_guard<mutex> l(processman.ThreadListLock());
        self->link_ = processman.fibers;
        processman.fibers = self;
    }
    processman.RingInsertAfterCur(self);
    // The new fiber copies its arguments and comes straight back; `cur` stays the creator.
    platform::FiberContext::Switch(creator->context_, self->context_);
    if (onHeap) HeapFree(block);
}

void fiber::StartHook(void* blockp) {
    auto* block = static_cast<FiberStart*>(blockp);
    fiber* self = block->self;
    platform::FiberContext* creator = block->creator;
    self->stackMarker_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    self->savedFramePointer_ = self->stackMarker_;
    platform::FiberContext::Switch(self->context_, creator);
    // The ring has reached this fiber for the first time.
    processman.AfterSwitch();
}

void fiber::InitBoot(void* blockp) {
    auto* block = static_cast<FiberStart*>(blockp);
    fiber* self = block->self;
    try {
        CallWithArgs(block, &StartHook, self->object_, self->function_, block->args, block->n,
                     nullptr, 0);
    } catch (const ExKillThread&) {
    } catch (const ExAbort&) {
        if (!self->isAbortable()) Debug("processman error: !fib->is_abortable()\n");
    } catch (const std::exception& e) {
        FatalFromStandardException(e.what(), false);
    } catch (...) {
        FatalFromUnknownException(false);
    }
    // Unregister clears a stray flag too, so this ends; the bound guards against a manager
    // that does not.
    for (int i = 0; self->isAbortable() && i < 1000000; ++i) abortman.Unregister(self);
    self->flags_ &= ~flagAbortable;
    self->exit();
}

void fiber::exit() {
    if (this != processman.cur)
        sys_abort("processman error: fiber::exit of a fiber that does not run");
    const bool home = wrapsThread_;
    processman.UnlinkLive(this);
    ended_ = true;
    link_ = processman.zombies;
    processman.zombies = this;
    fiber* next = ring_;
    processman.RingRemove(this);
    suspendCount_ = -1;
    if (home) processman.homeContext_ = context_;
    next->flags_ &= ~flagResumed;
    savedFramePointer_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    processman.cur = next;
    platform::FiberContext::Switch(context_, next->context_);
    // Only the core thread's own context comes back here (ExitCoreThread); this object is gone.
    if (home) throw ExKillThread();
    std::abort();
}

void fiber::suspend() {
    if (!tIsCore) sys_abort(kNotCoreText);
    if (ended_) return;
    if (--suspendCount_ != -1) return;
    fiber* next = ring_;
    const bool running = (this == processman.cur);
    processman.RingRemove(this);
    if (running) SwitchFiber(next);
}

void fiber::resume() {
    if (!tIsCore) sys_abort(kNotCoreText);
    if (ended_) return;
    if (++suspendCount_ != 0) return;
    flags_ |= flagResumed;
    processman.RingInsertAfterCur(this);
}

void fiber::queue(QueuedRoutine routine, std::uintptr_t value) {
    if (!tIsCore) sys_abort(kNotCoreText);
    auto* call = static_cast<QueuedCall*>(HeapNew(sizeof(QueuedCall), processman.ProcessHeap()));
    *call = QueuedCall{nullptr, routine, value};
    QueuedCall** p = &calls_;
    while (*p) p = &(*p)->next;
    *p = call;
}

std::size_t fiber::QueuedCallCount() const {
    std::size_t n = 0;
    for (QueuedCall* c = calls_; c; c = c->next) ++n;
    return n;
}

void fiber::ThrowKill(std::uintptr_t) { throw ExKillThread(); }

void fiber::Kill() {
    if (!tIsCore) sys_abort(kNotCoreText);
    if (this == processman.cur) throw ExKillThread();
    queue(&fiber::ThrowKill, 0);
}

void fiber::Delete() {
    if (!tIsCore) {
        Debug("%s\n", kNotCoreText);
        FatalExit(kNotCoreText);
    }
    // Never throws from here: the current fiber gets the kill at its next switch.
    queue(&fiber::ThrowKill, 0);
}

void fiber::setAbortable(bool on) {
    if (processman.forId != threadId_ || !tIsCore)
        sys_abort("processman error: if (processman.forId != threadId ...");
    if (on)
        flags_ |= flagAbortable;
    else
        flags_ &= ~flagAbortable;
}

void fiber::FreeQueuedCalls() {
    while (calls_) {
        QueuedCall* c = calls_;
        calls_ = c->next;
        HeapFree(c);
    }
}

void fiber::RunQueuedCalls() {
    while (calls_) {
        QueuedCall* c = calls_;
        calls_ = c->next;
        const QueuedRoutine routine = c->routine;
        const std::uintptr_t value = c->value;
        HeapFree(c);
        routine(value);
    }
}

// ---------------------------------------------------------------------------------------------
// ProcessManager

fiber* ProcessManager::Current() { return processman.cur; }

bool ProcessManager::IsCoreThread() { return tIsCore; }

const platform::ThreadRef& ProcessManager::CoreThread() const {
    static const platform::ThreadRef none;
    return coreThread_ ? *coreThread_ : none;
}

mutex& ProcessManager::ThreadListLock() {
    // Never destroyed: threads may still use it while the process ends.
    static mutex* lock = new mutex();
    return *lock;
}

void ProcessManager::initialize() {
    if (initialized_) return;
    if (!platform::DebuggerAttached()) {
        platform::EnsureAltStack();
        InstallFatalFaultHandler();
        previousTerminate = std::set_terminate(&TermHandler);
    }
    ThreadListLock();
    forId = platform::CurrentThreadId();
    coreThread_ = new platform::ThreadRef(platform::CurrentThread());
    if (!*coreThread_) sys_abort("ProcessManager::initialize() Not foreground thread");
    tIsCore = true;
    processHeap_ = new (heap::Main()) heap("process");
    new (processHeap_) fiber(fiber::WrapThread{});
    initialized_ = true;
    SendProcessMap();
    idle_ = new (processHeap_) fiber(&IdleFiberMain);
    ioThread_ = new (processHeap_) thread(&ApcServiceThreadMain);
    if (!platform::SetThreadTimeCritical(ioThread_->Handle()))
        Debug(
            "ProcessManager::initialize: the I/O thread runs at normal priority (time-critical refused)\n");
}

void ProcessManager::SendProcessMap() {
    fiber* f = cur;
    auto offset = [f](const void* field) {
        return static_cast<std::uint32_t>(reinterpret_cast<const char*>(field) -
                                          reinterpret_cast<const char*>(f));
    };
    DebRecord r;
    r.w[0] = Deb_ProcessMap;
    r.w[1] = 0;  // no handle of ours is valid in another process
    r.w[2] = Low32(&threads);
    r.w[3] = Low32(&fibers);
    r.w[4] = offset(&f->link_);
    r.w[5] = Low32(&cur);
    r.w[6] = offset(&f->ring_);
    r.w[7] = offset(&f->handle_);
    r.w[8] = offset(&f->function_);
    r.w[9] = offset(&f->stackMarker_);
    r.w[10] = offset(&f->savedFramePointer_);
    r.w[11] = offset(&f->flags_);
    r.w[12] = thread::flagThread;
    r.w[13] = thread::flagAbortable;
    r.w[14] = Low32(reinterpret_cast<const void*>(&base_registration));
    r.w[15] = 0;  // stacks of fibers and threads end in a null return address
    DebugServerSend(&r, nullptr);
}

void ProcessManager::RingInsertAfterCur(fiber* f) {
    f->ring_ = cur->ring_;
    cur->ring_ = f;
}

void ProcessManager::RingRemove(fiber* f) {
    fiber* p = cur;
    for (;;) {
        fiber* next = p->ring_;
        if (next == f) break;
        if (next == cur) sys_abort("processman error: *p == processman.cur");
        p = next;
    }
    if (p == f) sys_abort("processman error: the ring would be empty");
    p->ring_ = f->ring_;
    f->ring_ = nullptr;
}

void ProcessManager::UnlinkLive(fiber* f) {
    std::lock_guard<mutex> l(ThreadListLock());
    fiber* prev = nullptr;
    for (fiber* q = fibers; q; prev = q, q = static_cast<fiber*>(q->link_)) {
        if (q != f) continue;
        if (prev)
            prev->link_ = f->link_;
        else
            fibers = static_cast<fiber*>(f->link_);
        break;
    }
}

bool ProcessManager::IsLive(const fiber* f) {
    std::lock_guard<mutex> l(ThreadListLock());
    for (thread* t = fibers; t; t = t->link_)
        if (t == f) return true;
    return false;
}

int ProcessManager::RingSize() const {
    if (!cur) return 0;
    int n = 1;
    for (fiber* f = cur->ring_; f && f != cur; f = f->ring_) ++n;
    return n;
}

void ProcessManager::FreeZombies() {
    fiber* list = zombies;
    zombies = nullptr;
    while (list) {
        fiber* z = list;
        list = static_cast<fiber*>(z->link_);
        z->FreeSelf();
    }
}

void ProcessManager::AfterSwitch() {
    fiber* f = cur;
    if (f == idle_) return;
    ++afterSwitchSteps_;
    if (zombies) FreeZombies();
    if (platform::AlertableWait(nullptr, 0) == platform::WaitResult::Failed)
        sys_abort("processman error: WaitForSingleObjectEx(...)");
    f->RunQueuedCalls();
}

// ---------------------------------------------------------------------------------------------
// Switching

void SwitchFiber(fiber* target) {
    if (!tIsCore) {
        platform::YieldTimeSlice();
        return;
    }
    if (!target || target->suspendCount_ < 0)
        sys_abort("processman error: SwitchFiber to a fiber out of the ring");
    target->flags_ &= ~thread::flagResumed;
    fiber* me = processman.cur;
    if (target != me) {
        me->savedFramePointer_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        processman.cur = target;
        platform::FiberContext::Switch(me->context_, target->context_);
    }
    processman.AfterSwitch();
}

void Yield() {
    if (!tIsCore) {
        platform::YieldTimeSlice();
        return;
    }
    SwitchFiber(processman.cur->RingNext());
}

void QueueCoreApc(QueuedRoutine routine, std::uintptr_t value) {
    if (!platform::QueueApc(processman.CoreThread(), routine, value))
        sys_abort("processman error: !QueueUserAPC(...)");
}

void ExitCoreThread() {
    if (tIsCore && processman.homeContext_ && !processman.cur->wrapsThread_) {
        fiber* me = processman.cur;
        processman.cur = nullptr;
        platform::FiberContext::Switch(me->context_, processman.homeContext_);
    }
    throw ExKillThread();
}

int CountResumedFibers() {
    if (!tIsCore || !processman.cur) return 0;
    int n = 0;
    fiber* f = processman.cur->RingNext();
    for (;;) {
        if (f->IsResumed()) ++n;
        if (f == processman.cur) break;
        f = f->RingNext();
    }
    return n;
}

void BusyPollEnter() { busyPollCount.fetch_add(1); }
void BusyPollLeave() { busyPollCount.fetch_sub(1); }
bool BusyPollActive() { return busyPollCount.load() != 0; }

void YieldBusy() {
    BusyPollScope scope;
    Yield();
}

void WaitSeconds(double seconds) {
    Deadline d;
    d.Set(seconds);
    while (!d.Expired()) Yield();
}

void WaitSecondsBusy(double seconds) {
    BusyPollScope scope;
    WaitSeconds(seconds);
}

// ---------------------------------------------------------------------------------------------
// semaphore, mutex

semaphore::semaphore(int initialCount)
    : sem_(std::make_shared<platform::Semaphore>(initialCount)) {}
semaphore::~semaphore() = default;

void semaphore::wait() {
    if (!sem_->Wait(-1)) sys_abort("processman error: WaitForSingleObject(sem, ...");
}

bool semaphore::wait_for(int ms) { return sem_->Wait(ms); }

void semaphore::release() {
    const std::shared_ptr<platform::Semaphore> keep = sem_;  // the waiter may destroy us at once
    if (!keep->Release(1)) sys_abort("processman error: !ReleaseSemaphore(sem, ...");
}

mutex::mutex() : mut_(new platform::RecursiveMutex()) {}
mutex::~mutex() { delete mut_; }
void mutex::lock() { mut_->lock(); }
bool mutex::try_lock() { return mut_->try_lock(); }

void mutex::unlock() {
    if (!mut_->OwnedByCaller()) sys_abort("processman error: !ReleaseMutex(mut)");
    mut_->unlock();
}

// ---------------------------------------------------------------------------------------------
// FiberSemaphore, FiberMutex

FiberSemaphore::FiberSemaphore(int count) : count_(count) {}

FiberSemaphore::~FiberSemaphore() { SignalAll(); }

bool FiberSemaphore::IsWaiting(const fiber* f) const { return f && f->waitingOn_ == this; }

void FiberSemaphore::Enqueue(fiber* f) {
    f->waitingOn_ = this;
    f->waitNext_ = nullptr;
    f->waitGranted_ = false;
    if (last_)
        last_->waitNext_ = f;
    else
        first_ = f;
    last_ = f;
}

bool FiberSemaphore::Withdraw(fiber* f) {
    if (!IsWaiting(f)) return false;
    fiber* prev = nullptr;
    for (fiber* p = first_; p; prev = p, p = p->waitNext_) {
        if (p != f) continue;
        if (prev)
            prev->waitNext_ = f->waitNext_;
        else
            first_ = f->waitNext_;
        if (last_ == f) last_ = prev;
        break;
    }
    f->waitingOn_ = nullptr;
    f->waitNext_ = nullptr;
    ++count_;
    return true;
}

void FiberSemaphore::Sleep(fiber* me) {
    if (me->suspendCount_ != 0) sys_abort("processman error: !processman.cur->wait_setup()");
    fiber* next = me->ring_;
    processman.RingRemove(me);
    me->suspendCount_ = -1;
    SwitchFiber(next);
}

void FiberSemaphore::GiveBack() { Signal(); }

void FiberSemaphore::Wait() {
    RequireCoreThread();
    if (--count_ >= 0) return;
    fiber* me = processman.cur;
    Enqueue(me);
    for (;;) {
        try {
            Sleep(me);
        } catch (...) {
            // Unwinding out of the wait: a queued waiter leaves the queue with its count, one
            // that was already woken passes on what it was given. Nothing here switches fibers.
            if (!Withdraw(me) && me->waitGranted_) {
                me->waitGranted_ = false;
                GiveBack();
            }
            throw;
        }
        if (me->waitGranted_) {
            me->waitGranted_ = false;
            return;
        }
        // Run again without a signal: still queued, wait on; taken out of the queue, start over.
        if (!IsWaiting(me)) {
            if (--count_ >= 0) return;
            Enqueue(me);
        }
    }
}

fiber* FiberSemaphore::Signal() {
    RequireCoreThread();
    const std::int32_t old = count_++;
    if (old >= 0 || !first_) return nullptr;
    fiber* f = first_;
    first_ = f->waitNext_;
    if (!first_) last_ = nullptr;
    f->waitingOn_ = nullptr;
    f->waitNext_ = nullptr;
    f->waitGranted_ = true;
    f->resume();
    return f;
}

fiber* FiberSemaphore::SignalAndSwitch() {
    fiber* f = Signal();
    if (f) SwitchFiber(f);
    return f;
}

void FiberSemaphore::SignalAll() {
    while (first_) Signal();
}

FiberMutex::FiberMutex() : FiberSemaphore(1) {}

void FiberMutex::Lock() {
    RequireCoreThread();
    fiber* me = processman.cur;
    if (owner_ == me) {
        ++recursion_;
        return;
    }
    Wait();
    owner_ = me;
}

void FiberMutex::HandOver() {
    recursion_ = 0;
    owner_ = first_;
    Signal();
}

void FiberMutex::GiveBack() { HandOver(); }

void FiberMutex::Unlock() {
    RequireCoreThread();
    fiber* me = processman.cur;
    if (Withdraw(me)) return;
    if (!owner_) sys_abort("processman error: !pass_proc");
    if (owner_ != me) {
        Debug("processman error: FiberMutex::Unlock by a fiber that does not own it\n");
        return;
    }
    if (recursion_ > 0) {
        --recursion_;
        return;
    }
    HandOver();
}
