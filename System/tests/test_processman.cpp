// Fibers, the ring, queued calls, fiber waits and threads of the process manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "System/abort.h"
#include "System/debserver.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/thread.h"

namespace {

using coretest::RunOnCore;

// Yields until `done` holds, at most `rounds` times.
template <class F>
bool YieldUntil(F done, int rounds = 10000) {
    for (int i = 0; i < rounds; ++i) {
        if (done()) return true;
        Yield();
    }
    return done();
}

// Sleeps a millisecond at a time until `done` holds; the limit only keeps a broken run from
// hanging.
template <class F>
bool SleepUntil(F done, int limitMs = 10000) {
    for (int i = 0; i < limitMs; ++i) {
        if (done()) return true;
        platform::SleepMs(1);
    }
    return done();
}

// A fiber for a capture-less call with one pointer argument.
template <class T>
fiber* NewFiber(void (*fn)(T*), T* arg) {
    const action_detail::Packed<T*> args(arg);
    return new (processman.ProcessHeap()) fiber(nullptr, FnRef(fn), args.bytes, args.size);
}

// A fiber that yields until told to stop; counts its rounds.
struct Spinner {
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    int rounds = 0;
    fiber* self = nullptr;
    static void Main(Spinner* s) {
        s->self = ProcessManager::Current();
        struct OnExit {
            Spinner* s;
            ~OnExit() { s->ended = true; }
        } onExit{s};
        while (!s->stop) {
            ++s->rounds;
            Yield();
        }
    }
};

void EndSpinner(Spinner& s, fiber* f) {
    s.stop = true;
    if (f->SuspendCount() < 0) {
        while (f->SuspendCount() < 0) f->resume();
    }
    EXPECT_TRUE(YieldUntil([&] { return s.ended.load() && !processman.IsLive(f); }));
}

std::vector<std::string>* order = nullptr;
void RecordA() { order->push_back("A"); }
void RecordB() { order->push_back("B"); }

TEST(ProcessManager, NewFibersJoinTheRingRightAfterTheirCreatorAndRunWhenItComes) {
    RunOnCore([] {
        std::vector<std::string> seen;
        order = &seen;
        fiber* me = ProcessManager::Current();
        fiber* a = new (processman.ProcessHeap()) fiber(&RecordA);
        fiber* b = new (processman.ProcessHeap()) fiber(&RecordB);
        // Each new fiber stands right after its creator; neither has run yet.
        EXPECT_EQ(me->RingNext(), b);
        EXPECT_EQ(b->RingNext(), a);
        EXPECT_TRUE(seen.empty());
        EXPECT_TRUE(a->IsResumed());
        EXPECT_EQ(ProcessManager::Current(), me);
        Yield();
        EXPECT_EQ(seen, (std::vector<std::string>{"B", "A"}));
        EXPECT_FALSE(processman.IsLive(a));
        EXPECT_FALSE(processman.IsLive(b));
        order = nullptr;
    });
}

struct ArgProbe {
    int value = 0;
    double number = 0;
    bool onCore = false;
};
ArgProbe* probe = nullptr;
void TakeArgs(int v, double d) {
    probe->value = v;
    probe->number = d;
    probe->onCore = ProcessManager::IsCoreThread();
}

TEST(ProcessManager, FiberCopiesItsArgumentsBeforeItsCreatorGoesOn) {
    RunOnCore([] {
        ArgProbe p;
        probe = &p;
        {
            auto args = std::make_unique<action_detail::Packed<int, double>>(42, 2.5);
            new (processman.ProcessHeap())
                fiber(nullptr, FnRef(&TakeArgs), args->bytes, args->size);
            std::memset(args->bytes, 0xEE, args->size);  // the caller may reuse its block at once
        }
        EXPECT_TRUE(YieldUntil([&] { return p.value != 0; }));
        EXPECT_EQ(p.value, 42);
        EXPECT_EQ(p.number, 2.5);
        EXPECT_TRUE(p.onCore);
        probe = nullptr;
    });
}

TEST(ProcessManager, AFiberWithoutAFunctionIsFatal) {
    RunOnCore([] {
        try {
            new (processman.ProcessHeap()) fiber(nullptr, FnRef(), nullptr, 0);
            ADD_FAILURE() << "no exception";
        } catch (const SysAbortError& e) {
            EXPECT_STREQ(e.what(), "processman error: NULL function passed to fiber::init\n");
        }
    });
}

TEST(ProcessManager, YieldAndSwitchOffTheCoreThreadOnlyGiveUpTheTimeSlice) {
    RunOnCore([] {
        fiber* cur = processman.cur;
        const int ring = processman.RingSize();
        // The core thread waits in join, so only the other thread's calls could move a fiber.
        std::thread other([] {
            EXPECT_FALSE(ProcessManager::IsCoreThread());
            Yield();
            SwitchFiber(processman.IdleFiber());
        });
        other.join();
        EXPECT_EQ(processman.cur, cur);
        EXPECT_EQ(processman.RingSize(), ring);
        EXPECT_EQ(CountResumedFibers(), 0);
    });
}

TEST(ProcessManager, SuspendAndResumeCountAndMoveFibersInAndOutOfTheRing) {
    RunOnCore([] {
        Spinner s;
        fiber* f = NewFiber(&Spinner::Main, &s);
        ASSERT_TRUE(YieldUntil([&] { return s.rounds > 0; }));
        const int ring = processman.RingSize();

        f->suspend();
        f->suspend();
        f->resume();
        EXPECT_EQ(f->SuspendCount(), -1);
        EXPECT_FALSE(f->InRing());
        EXPECT_EQ(processman.RingSize(), ring - 1);
        const int frozen = s.rounds;
        for (int i = 0; i < 5; ++i) Yield();
        EXPECT_EQ(s.rounds, frozen);

        f->resume();  // -1 -> 0: back right after the current fiber, marked resumed
        EXPECT_EQ(f->SuspendCount(), 0);
        EXPECT_EQ(ProcessManager::Current()->RingNext(), f);
        EXPECT_TRUE(f->IsResumed());
        EXPECT_EQ(CountResumedFibers(), 1);
        f->resume();  // in the ring: only the count rises
        EXPECT_EQ(f->SuspendCount(), 1);
        EXPECT_EQ(processman.RingSize(), ring);
        f->suspend();  // 1 -> 0: stays in
        EXPECT_TRUE(f->InRing());
        EXPECT_EQ(processman.RingSize(), ring);
        Yield();
        EXPECT_GT(s.rounds, frozen);
        EXPECT_EQ(CountResumedFibers(), 0);
        EndSpinner(s, f);
    });
}

TEST(ProcessManager, SuspendingTheCurrentFiberSwitchesAwayUntilResumed) {
    RunOnCore([] {
        struct State {
            fiber* f = nullptr;
            int step = 0;
        } st;
        fiber* f = NewFiber<State>(
            [](State* s) {
                s->step = 1;
                s->f->suspend();
                s->step = 2;
            },
            &st);
        st.f = f;
        ASSERT_TRUE(YieldUntil([&] { return st.step == 1; }));
        for (int i = 0; i < 3; ++i) Yield();
        EXPECT_EQ(st.step, 1);
        EXPECT_FALSE(f->InRing());
        f->resume();
        EXPECT_TRUE(YieldUntil([&] { return st.step == 2; }));
    });
}

struct KillProbe {
    bool unwound = false;
    bool afterKill = false;
    bool afterYield = false;
    bool started = false;
};

TEST(ProcessManager, KillOfTheCurrentFiberUnwindsItAtOnceAndEndsIt) {
    RunOnCore([] {
        KillProbe k;
        fiber* f = NewFiber<KillProbe>(
            [](KillProbe* p) {
                struct Guard {
                    KillProbe* p;
                    ~Guard() { p->unwound = true; }
                } g{p};
                ProcessManager::Current()->Kill();
                p->afterKill = true;
            },
            &k);
        EXPECT_TRUE(YieldUntil([&] { return !processman.IsLive(f); }));
        EXPECT_TRUE(k.unwound);
        EXPECT_FALSE(k.afterKill);
    });
}

TEST(ProcessManager, KillOfAnotherFiberTakesEffectWhenItNextRuns) {
    RunOnCore([] {
        Spinner s;
        fiber* f = NewFiber(&Spinner::Main, &s);
        ASSERT_TRUE(YieldUntil([&] { return s.rounds > 0; }));
        f->Kill();
        EXPECT_EQ(f->QueuedCallCount(), 1u);
        EXPECT_TRUE(processman.IsLive(f));
        EXPECT_FALSE(s.ended);
        EXPECT_TRUE(YieldUntil([&] { return !processman.IsLive(f); }));
        EXPECT_TRUE(s.ended);
        EXPECT_FALSE(s.stop);  // it ended by the kill, not by its loop
    });
}

TEST(ProcessManager, DeletingAFiberKillsIt) {
    RunOnCore([] {
        Spinner s;
        fiber* f = NewFiber(&Spinner::Main, &s);
        ASSERT_TRUE(YieldUntil([&] { return s.rounds > 0; }));
        delete f;
        EXPECT_TRUE(YieldUntil([&] { return s.ended.load(); }));

        // On itself the kill waits for the fiber's next switch.
        KillProbe k;
        fiber* g = NewFiber<KillProbe>(
            [](KillProbe* p) {
                delete ProcessManager::Current();
                p->afterKill = true;
                Yield();
                p->afterYield = true;
            },
            &k);
        EXPECT_TRUE(YieldUntil([&] { return !processman.IsLive(g); }));
        EXPECT_TRUE(k.afterKill);
        EXPECT_FALSE(k.afterYield);
    });
}

TEST(ProcessManager, FiberCreatedFromAnotherThreadExistsOnlyAfterTheNextAfterSwitchStep) {
    RunOnCore([] {
        Spinner s;
        fiber* f = nullptr;
        // The core thread is held here (no yield) while another thread creates the fiber.
        std::thread other([&] { f = NewFiber(&Spinner::Main, &s); });
        other.join();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(processman.IsLive(f));
        platform::SleepMs(5);
        EXPECT_FALSE(processman.IsLive(f));
        Yield();
        EXPECT_TRUE(processman.IsLive(f));
        EndSpinner(s, f);
    });
}

std::atomic<int> idleCalls{0};
void CountIdleCall(std::uintptr_t) { ++idleCalls; }

TEST(ProcessManager, TheIdleFiberSkipsTheAfterSwitchStep) {
    RunOnCore([] {
        fiber* idle = processman.IdleFiber();
        ASSERT_NE(idle, nullptr);
        idle->queue(&CountIdleCall, 0);
        const std::uint64_t steps = processman.AfterSwitchSteps();
        for (int i = 0; i < 20; ++i) SwitchFiber(idle);
        EXPECT_EQ(idleCalls.load(), 0);
        EXPECT_EQ(idle->QueuedCallCount(), 1u);
        // The switches back to this fiber ran their steps; the idle fiber's never ran.
        EXPECT_GE(processman.AfterSwitchSteps(), steps + 20);
    });
}

struct CallLog {
    std::vector<std::uintptr_t> values;
    std::vector<fiber*> where;
    fiber* target = nullptr;
};
CallLog* callLog = nullptr;
void LogCall(std::uintptr_t v) {
    callLog->values.push_back(v);
    callLog->where.push_back(ProcessManager::Current());
    if (v == 2) callLog->target->queue(&LogCall, 4);  // queued meanwhile: runs in the same step
}

TEST(ProcessManager, QueuedCallsRunInOrderInsideTheirFiber) {
    RunOnCore([] {
        Spinner s;
        fiber* f = NewFiber(&Spinner::Main, &s);
        ASSERT_TRUE(YieldUntil([&] { return s.rounds > 0; }));
        CallLog log;
        log.target = f;
        callLog = &log;
        f->queue(&LogCall, 1);
        f->queue(&LogCall, 2);
        f->queue(&LogCall, 3);
        EXPECT_EQ(f->QueuedCallCount(), 3u);
        EXPECT_TRUE(log.values.empty());
        SwitchFiber(f);
        EXPECT_EQ(log.values, (std::vector<std::uintptr_t>{1, 2, 3, 4}));
        for (fiber* w : log.where) EXPECT_EQ(w, f);
        callLog = nullptr;
        EndSpinner(s, f);
    });
}

std::atomic<int> zombieCalls{0};
void CountZombieCall(std::uintptr_t) { ++zombieCalls; }
void Nothing() {}
// Ends with a call still queued into itself.
void EndWithQueuedCall() { ProcessManager::Current()->queue(&CountZombieCall, 0); }

TEST(ProcessManager, EndedFibersAreFreedByTheNextAfterSwitchStep) {
    RunOnCore([] {
        const std::size_t before = heap::UsedBytes(processman.ProcessHeap());
        std::vector<fiber*> made;
        for (int i = 0; i < 10; ++i) made.push_back(new (processman.ProcessHeap()) fiber(&Nothing));
        made.push_back(new (processman.ProcessHeap()) fiber(&EndWithQueuedCall));
        EXPECT_GT(heap::UsedBytes(processman.ProcessHeap()), before);
        Yield();
        for (fiber* f : made) EXPECT_FALSE(processman.IsLive(f));
        EXPECT_EQ(processman.zombies, nullptr);
        EXPECT_EQ(zombieCalls.load(), 0);  // freed without running
        EXPECT_EQ(heap::UsedBytes(processman.ProcessHeap()), before);
    });
}

// ---------------------------------------------------------------------------------------------
// FiberSemaphore, FiberMutex

struct Waiters {
    FiberSemaphore* sem = nullptr;
    FiberMutex* mtx = nullptr;
    std::vector<int> entered;
    std::vector<int> woke;
    std::vector<int> unwound;
};

struct WaiterArg {
    Waiters* w;
    int id;
};

struct Boom {};
void ThrowBoom(std::uintptr_t) { throw Boom(); }

void SemWaiter(WaiterArg* a) {
    a->w->entered.push_back(a->id);
    a->w->sem->Wait();
    a->w->woke.push_back(a->id);
}

void MutexWaiter(WaiterArg* a) {
    try {
        a->w->entered.push_back(a->id);
        a->w->mtx->Lock();
        a->w->woke.push_back(a->id);
        a->w->mtx->Unlock();
    } catch (const Boom&) {
        a->w->unwound.push_back(a->id);
    }
}

TEST(FiberSemaphore, WakesWaitersInTheOrderTheyCame) {
    RunOnCore([] {
        FiberSemaphore sem(0);
        Waiters w;
        w.sem = &sem;
        WaiterArg args[3] = {{&w, 1}, {&w, 2}, {&w, 3}};
        fiber* f[3];
        for (auto& a : args) f[&a - args] = NewFiber(&SemWaiter, &a);
        ASSERT_TRUE(YieldUntil([&] { return w.entered.size() == 3; }));
        EXPECT_EQ(sem.Count(), -3);
        for (fiber* x : f) EXPECT_FALSE(x->InRing());

        // Signal takes the waiters off in the order they came (each woken one re-enters the
        // ring right after the signaller, so several woken at once run newest first).
        std::vector<int> wokenOrder;
        for (int i = 0; i < 3; ++i) {
            fiber* x = sem.Signal();
            wokenOrder.push_back(int(std::find(f, f + 3, x) - f) + 1);
            EXPECT_TRUE(x->InRing());
        }
        EXPECT_EQ(wokenOrder, w.entered);
        EXPECT_TRUE(YieldUntil([&] { return w.woke.size() == 3; }));
        EXPECT_EQ(sem.Count(), 0);
        EXPECT_EQ(sem.Signal(), nullptr);  // nobody waits: the count just rises
        EXPECT_EQ(sem.Count(), 1);
        sem.Wait();  // takes it without switching
        EXPECT_EQ(sem.Count(), 0);
    });
}

TEST(FiberSemaphore, SignalAndSwitchRunsTheWokenFiberAtOnce) {
    RunOnCore([] {
        FiberSemaphore sem(0);
        Waiters w;
        w.sem = &sem;
        WaiterArg a{&w, 7};
        fiber* f = NewFiber(&SemWaiter, &a);
        ASSERT_TRUE(YieldUntil([&] { return sem.Count() == -1; }));
        EXPECT_EQ(sem.SignalAndSwitch(), f);
        EXPECT_EQ(w.woke, std::vector<int>{7});
        EXPECT_EQ(sem.SignalAndSwitch(), nullptr);
    });
}

TEST(FiberSemaphore, SignalAllAndDestructionWakeEveryWaiter) {
    RunOnCore([] {
        Waiters w;
        WaiterArg args[2] = {{&w, 1}, {&w, 2}};
        {
            FiberSemaphore sem(0);
            w.sem = &sem;
            for (auto& a : args) NewFiber(&SemWaiter, &a);
            ASSERT_TRUE(YieldUntil([&] { return sem.Count() == -2; }));
        }
        EXPECT_TRUE(YieldUntil([&] { return w.woke.size() == 2; }));
    });
}

TEST(FiberMutex, IsRecursivePerFiberAndHandsOverToTheFirstWaiter) {
    RunOnCore([] {
        FiberMutex m;
        fiber* me = ProcessManager::Current();
        m.Lock();
        m.Lock();
        EXPECT_EQ(m.Owner(), me);
        EXPECT_EQ(m.Recursion(), 1);

        Waiters w;
        w.mtx = &m;
        WaiterArg args[2] = {{&w, 1}, {&w, 2}};
        NewFiber(&MutexWaiter, &args[0]);
        ASSERT_TRUE(YieldUntil([&] { return m.Count() == -1; }));
        fiber* second = NewFiber(&MutexWaiter, &args[1]);
        ASSERT_TRUE(YieldUntil([&] { return m.Count() == -2; }));
        fiber* first = m.FirstWaiter();

        m.Unlock();  // one level less: nobody woken
        EXPECT_EQ(m.Owner(), me);
        EXPECT_EQ(m.Count(), -2);
        m.Unlock();  // hand-over before the waiter even runs
        EXPECT_EQ(m.Owner(), first);
        EXPECT_EQ(m.FirstWaiter(), second);
        EXPECT_TRUE(YieldUntil([&] { return w.woke.size() == 2; }));
        EXPECT_EQ(w.woke, (std::vector<int>{1, 2}));
        EXPECT_EQ(m.Owner(), nullptr);
        EXPECT_EQ(m.Count(), 1);
    });
}

TEST(FiberMutex, UnlockWithoutOwnerIsFatalAndByAStrangerChangesNothing) {
    RunOnCore([] {
        FiberMutex m;
        try {
            m.Unlock();
            ADD_FAILURE() << "no exception";
        } catch (const SysAbortError& e) {
            EXPECT_STREQ(e.what(), "processman error: !pass_proc");
        }
        Waiters w;
        w.mtx = &m;
        struct Holder {
            FiberMutex* m;
            bool release = false;
            bool held = false;
        } h{&m};
        NewFiber<Holder>(
            [](Holder* h) {
                h->m->Lock();
                h->held = true;
                while (!h->release) Yield();
                h->m->Unlock();
            },
            &h);
        ASSERT_TRUE(YieldUntil([&] { return h.held; }));
        m.Unlock();  // not ours
        EXPECT_NE(m.Owner(), nullptr);
        EXPECT_EQ(m.Count(), 0);
        h.release = true;
        EXPECT_TRUE(YieldUntil([&] { return m.Owner() == nullptr; }));
    });
}

// A waiter that is resumed while still queued and unwinds by an exception leaves the queue and
// gives its count back; the ring and the queue stay whole.
TEST(FiberMutex, AWaiterThatUnwindsBeforeItsTurnLeavesTheQueue) {
    RunOnCore([] {
        FiberMutex m;
        m.Lock();
        Waiters w;
        w.mtx = &m;
        WaiterArg args[2] = {{&w, 1}, {&w, 2}};
        fiber* a = NewFiber(&MutexWaiter, &args[0]);
        ASSERT_TRUE(YieldUntil([&] { return m.Count() == -1; }));
        fiber* b = NewFiber(&MutexWaiter, &args[1]);
        ASSERT_TRUE(YieldUntil([&] { return m.Count() == -2; }));
        const int ring = processman.RingSize();

        // What an abort does: a throwing call queued, then a resume.
        a->queue(&ThrowBoom, 0);
        a->resume();
        EXPECT_TRUE(YieldUntil([&] { return w.unwound.size() == 1; }));
        EXPECT_EQ(w.unwound, std::vector<int>{1});
        EXPECT_EQ(m.Count(), -1);
        EXPECT_EQ(m.FirstWaiter(), b);
        EXPECT_EQ(m.Owner(), ProcessManager::Current());
        EXPECT_EQ(processman.RingSize(), ring);  // a left, nobody else moved

        m.Unlock();
        EXPECT_EQ(m.Owner(), b);
        EXPECT_TRUE(YieldUntil([&] { return w.woke.size() == 1; }));
        EXPECT_EQ(w.woke, std::vector<int>{2});
        EXPECT_EQ(m.Count(), 1);
        EXPECT_EQ(m.Owner(), nullptr);
    });
}

// A waiter that was handed the mutex but unwinds before it returns from Lock passes it on.
TEST(FiberMutex, AWokenWaiterThatUnwindsPassesTheMutexOn) {
    RunOnCore([] {
        FiberMutex m;
        m.Lock();
        Waiters w;
        w.mtx = &m;
        WaiterArg args[2] = {{&w, 1}, {&w, 2}};
        fiber* a = NewFiber(&MutexWaiter, &args[0]);
        ASSERT_TRUE(YieldUntil([&] { return m.Count() == -1; }));
        NewFiber(&MutexWaiter, &args[1]);
        ASSERT_TRUE(YieldUntil([&] { return m.Count() == -2; }));
        a->queue(&ThrowBoom, 0);  // stays out of the ring until woken
        m.Unlock();
        EXPECT_EQ(m.Owner(), a);
        EXPECT_TRUE(YieldUntil([&] { return w.woke.size() == 1 && m.Owner() == nullptr; }));
        EXPECT_EQ(w.unwound, std::vector<int>{1});
        EXPECT_EQ(w.woke, std::vector<int>{2});
        EXPECT_EQ(m.Count(), 1);
    });
}

// Unlock called by a fiber that still waits (from a call queued into it): it leaves the queue and
// its count goes back; its Lock then waits again, behind the others.
FiberMutex* queuedUnlockMutex = nullptr;
void UnlockFromQueue(std::uintptr_t) { queuedUnlockMutex->Unlock(); }

TEST(FiberMutex, UnlockByAFiberStillWaitingTakesItOutOfTheQueue) {
    RunOnCore([] {
        FiberMutex m;
        queuedUnlockMutex = &m;
        m.Lock();
        Waiters w;
        w.mtx = &m;
        WaiterArg args[2] = {{&w, 1}, {&w, 2}};
        fiber* a = NewFiber(&MutexWaiter, &args[0]);
        ASSERT_TRUE(YieldUntil([&] { return m.Count() == -1; }));
        fiber* b = NewFiber(&MutexWaiter, &args[1]);
        ASSERT_TRUE(YieldUntil([&] { return m.Count() == -2; }));
        a->queue(&UnlockFromQueue, 0);
        a->resume();
        ASSERT_TRUE(YieldUntil([&] { return !a->InRing(); }));
        EXPECT_EQ(m.Count(), -2);
        EXPECT_EQ(m.FirstWaiter(), b);
        EXPECT_TRUE(m.IsWaiting(a));
        EXPECT_EQ(m.Owner(), ProcessManager::Current());
        m.Unlock();
        EXPECT_TRUE(YieldUntil([&] { return w.woke.size() == 2; }));
        EXPECT_EQ(w.woke, (std::vector<int>{2, 1}));
        EXPECT_EQ(m.Count(), 1);
        queuedUnlockMutex = nullptr;
    });
}

// ---------------------------------------------------------------------------------------------
// Off-core misuse, abortable flag

TEST(ProcessManager, FiberOperationsOffTheCoreThreadAreFatal) {
    coretest::StartRuntime();
    fiber* idle = processman.IdleFiber();
    coretest::RunOnThread([idle] {
        auto expectText = [](auto&& op, const char* text) {
            try {
                op();
                ADD_FAILURE() << "no exception for " << text;
            } catch (const SysAbortError& e) {
                EXPECT_STREQ(e.what(), text);
            }
        };
        expectText([&] { idle->Kill(); }, "processman error: threadId != GetCurrentThreadId()");
        expectText([&] { idle->suspend(); }, "processman error: threadId != GetCurrentThreadId()");
        expectText([&] { idle->setAbortable(true); },
                   "processman error: if (processman.forId != threadId ...");
    });
}

TEST(ProcessManager, AnAbortReachingTheTopOfAFiberEndsItQuietly) {
    RunOnCore([] {
        DebugSink::Clear();
        DebugSettings(true);
        struct Probe {
            bool ended = false;
        } p;
        fiber* f = NewFiber<Probe>([](Probe*) { throw ExAbortHard(); }, &p);
        EXPECT_TRUE(YieldUntil([&] { return !processman.IsLive(f); }));
        DebugSettings(false);
        EXPECT_NE(DebugSink::ConsoleText().find("processman error: !fib->is_abortable()\n"),
                  std::string::npos);

        // An abortable one ends silently and loses every registration.
        fiber* g = NewFiber<Probe>([](Probe*) { throw ExAbortSoft(); }, &p);
        abortman.Register(g);
        abortman.Register(g);
        EXPECT_TRUE(g->isAbortable());
        DebugSink::Clear();
        DebugSettings(true);
        EXPECT_TRUE(YieldUntil([&] { return !processman.IsLive(g); }));
        DebugSettings(false);
        EXPECT_EQ(DebugSink::ConsoleText().find("is_abortable"), std::string::npos);
        EXPECT_EQ(abortman.Registrations(g), 0);
    });
}

// ---------------------------------------------------------------------------------------------
// Threads

struct ThreadProbe {
    std::atomic<int> value{0};
    std::atomic<bool> onCore{true};
    std::atomic<std::uint32_t> id{0};
    std::atomic<bool> stop{false};
    std::atomic<int> queued{0};
};
ThreadProbe* threadProbe = nullptr;

void ThreadBody(int v) {
    threadProbe->value = v;
    threadProbe->onCore = ProcessManager::IsCoreThread();
    threadProbe->id = platform::CurrentThreadId();
    while (!threadProbe->stop) platform::AlertableSleep(5);
}
void BumpQueued(std::uintptr_t v) { threadProbe->queued += static_cast<int>(v); }

bool Registered(const thread* t) {
    std::lock_guard<mutex> l(ProcessManager::ThreadListLock());
    for (thread* p = processman.threads; p; p = p->NextInList())
        if (p == t) return true;
    return false;
}

TEST(Thread, RunsItsCallOnANewRegisteredThreadAndLeavesTheListWhenDone) {
    coretest::StartRuntime();
    ThreadProbe tp;
    threadProbe = &tp;
    auto args = std::make_unique<action_detail::Packed<int>>(17);
    thread* t =
        new (processman.ProcessHeap()) thread(nullptr, FnRef(&ThreadBody), args->bytes, args->size);
    args.reset();  // copied by the time the constructor returned
    EXPECT_TRUE(Registered(t));
    EXPECT_EQ(t->FlagsWord() & thread::flagThread, thread::flagThread);
    EXPECT_TRUE(t->HasFunction());
    const platform::ThreadRef h = t->Handle();
    ASSERT_TRUE(SleepUntil([&] { return tp.value != 0; }));
    EXPECT_EQ(tp.value, 17);
    EXPECT_FALSE(tp.onCore);
    EXPECT_EQ(t->ThreadId(), tp.id.load());

    t->queue(&BumpQueued, 5);
    EXPECT_TRUE(SleepUntil([&] { return tp.queued != 0; }));
    EXPECT_EQ(tp.queued, 5);

    // The probe lives on this stack: the thread must have ended before it goes.
    tp.stop = true;
    platform::JoinThread(h);
    EXPECT_FALSE(Registered(t));
    threadProbe = nullptr;
}

TEST(Thread, AttachAndDetachRegisterTheCallingThread) {
    coretest::StartRuntime();
    std::thread other([] {
        thread* t = ThreadAttach();
        EXPECT_TRUE(Registered(t));
        EXPECT_EQ(t->ThreadId(), platform::CurrentThreadId());
        EXPECT_FALSE(t->HasFunction());
        EXPECT_EQ(t->FlagsWord(), static_cast<std::uint32_t>(thread::flagThread));
        ThreadDetach();
        EXPECT_FALSE(Registered(t));
        ThreadDetach();  // nothing left to detach
    });
    other.join();
}

TEST(Thread, DeletingItFromAnotherThreadStopsIt) {
    coretest::StartRuntime();
    ThreadProbe tp;
    threadProbe = &tp;
    auto args = action_detail::Packed<int>(3);
    thread* t =
        new (processman.ProcessHeap()) thread(nullptr, FnRef(&ThreadBody), args.bytes, args.size);
    platform::ThreadRef h = t->Handle();
    delete t;
    EXPECT_TRUE(SleepUntil([&] { return !platform::IsThreadRunning(h); }));
    // A thread the delete failed to stop must still end before the probe on this stack goes.
    tp.stop = true;
    platform::JoinThread(h);
    threadProbe = nullptr;
}

TEST(Semaphores, WrappersCountAndLock) {
    semaphore s(1);
    s.wait();
    s.release();
    s.wait();
    mutex m;
    m.lock();
    m.lock();
    m.unlock();
    m.unlock();
    try {
        m.unlock();
        ADD_FAILURE() << "no exception";
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "processman error: !ReleaseMutex(mut)");
    }
}

TEST(ProcessManager, ProcessMapRecordDescribesTheLayout) {
    coretest::StartRuntime();
    bool found = false;
    for (const auto& sent : DebugSink::Records()) {
        if (sent.record.w[0] != Deb_ProcessMap) continue;
        found = true;
        const auto& w = sent.record.w;
        EXPECT_EQ(w[2], static_cast<std::uint32_t>(
                            reinterpret_cast<std::uintptr_t>(&processman.threads)));
        EXPECT_EQ(w[3],
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&processman.fibers)));
        EXPECT_EQ(w[5],
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&processman.cur)));
        EXPECT_EQ(w[12], 1u);
        EXPECT_EQ(w[13], 4u);
        // Offsets land inside a fiber object, all different.
        std::vector<std::uint32_t> offsets{w[4], w[6], w[7], w[8], w[9], w[10], w[11]};
        for (auto o : offsets) EXPECT_LT(o, sizeof(fiber));
        std::sort(offsets.begin(), offsets.end());
        EXPECT_EQ(std::adjacent_find(offsets.begin(), offsets.end()), offsets.end());
    }
    if (!found) GTEST_SKIP() << "an earlier test of this process cleared the sink";
}

// ---------------------------------------------------------------------------------------------
// Fatal paths (each in a child process that starts its own runtime)

class ProcessManagerDeath : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProcessManagerDeath, AStandardExceptionAtTheTopOfAFiberEndsTheProgramWithTheBox) {
    EXPECT_EXIT(
        {
            coretest::RunOnCore([] {
                new (processman.ProcessHeap())
                    fiber([] { throw std::runtime_error("boom in a fiber"); });
                for (;;) Yield();
            });
        },
        ::testing::ExitedWithCode(255),
        "An internal error occurred:\n     boom in a fiber\n\nThe program will now exit.");
}

TEST_F(ProcessManagerDeath, AnyOtherExceptionAtTheTopOfAFiberEndsTheProgram) {
    EXPECT_EXIT(
        {
            coretest::RunOnCore([] {
                new (processman.ProcessHeap()) fiber([] { throw 5; });
                for (;;) Yield();
            });
        },
        ::testing::ExitedWithCode(255), "An internal error occurred.\nThe program will now exit.");
}

void ThrowFromThread() { throw std::runtime_error("boom in a thread"); }

TEST_F(ProcessManagerDeath, AnExceptionAtTheTopOfAThreadEndsTheProgramWithTheBox) {
    EXPECT_EXIT(
        {
            coretest::StartRuntime();
            new (processman.ProcessHeap()) thread(&ThrowFromThread);
            for (;;) platform::SleepMs(100);
        },
        ::testing::ExitedWithCode(255),
        "An internal error occurred:\n     processman error\n     boom in a thread\n\nThe program will now exit.");
}

TEST_F(ProcessManagerDeath, TerminateEndsTheProgramThroughTheFatalPath) {
    EXPECT_EXIT(
        {
            DebugSink::SetEcho(true);
            coretest::RunOnCore([] {
                DebugSettings(true);
                std::terminate();
            });
        },
        ::testing::ExitedWithCode(255), "sys_abort called: termHandler");
}

}  // namespace
