#include "System/tests/testsupport.h"
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "abort.h"
#include "actionvalue.h"
#include "coretest.h"
#include "debug.h"
#include "fatal.h"
#include "processman.h"

namespace {

std::string Hex(const void* p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)));
    return buf;
}

// A system that logs what it is asked.
class LogSyst : public AbortSyst {
public:
    LogSyst(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void Pause() override {
        for (int i = 0; i < pauseYields; ++i) Yield();
        log_->push_back(name_ + ".pause");
    }
    bool Available(int type) override {
        log_->push_back(name_ + ".available" + std::to_string(type));
        return !refuseAvailable;
    }
    bool Execute(int type) override {
        log_->push_back(name_ + ".execute" + std::to_string(type));
        return !refuseExecute;
    }
    bool refuseAvailable = false;
    bool refuseExecute = false;
    int pauseYields = 0;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// A fiber that yields until stopped, and notes the abort it caught.
struct Worker {
    int ticks = 0;
    bool stop = false;
    bool ended = false;
    int caught = -1;
    bool caughtAsStop = false;
    fiber* self = nullptr;
};

void WorkerMain(Worker* w) {
    w->self = ProcessManager::Current();
    try {
        while (!w->stop) {
            ++w->ticks;
            Yield();
        }
    } catch (const ExAbortStop& e) {
        w->caught = e.Type();
        w->caughtAsStop = true;
    } catch (const ExAbort& e) {
        w->caught = e.Type();
    }
    w->ended = true;
}

fiber* StartWorker(Worker* w) {
    const action_detail::Packed<Worker*> args(w);
    return new (processman.ProcessHeap()) fiber(nullptr, FnRef(&WorkerMain), args.bytes, args.size);
}

bool YieldUntil(const std::function<bool()>& done, int limit = 10000) {
    for (int i = 0; i < limit && !done(); ++i) Yield();
    return done();
}

// Stops the worker and lets it end (so nothing refers to the test's frame afterwards).
void Finish(Worker& w) {
    w.stop = true;
    YieldUntil([&] { return w.ended; });
}

// ---------------------------------------------------------------------------------------------

TEST(Abort, ThrowAbortRaisesTheTypesException) {
    EXPECT_NO_THROW(ThrowAbort(abortNone));
    EXPECT_THROW(ThrowAbort(abortRestart), ExAbortRestart);
    EXPECT_THROW(ThrowAbort(abortRecover), ExAbortRecover);
    EXPECT_THROW(ThrowAbort(abortSoft), ExAbortSoft);
    EXPECT_THROW(ThrowAbort(abortHard), ExAbortHard);
    for (int type = 1; type <= 4; ++type) {
        try {
            ThrowAbort(type);
        } catch (const ExAbort& e) {
            EXPECT_EQ(e.Type(), type);
        }
    }
    EXPECT_THROW(ThrowAbort(abortSoft), ExAbortStop);
    EXPECT_THROW(ThrowAbort(abortHard), ExAbortStop);
    EXPECT_EQ(SysAbortText([] { ThrowAbort(5); }), "");
    EXPECT_EQ(SysAbortText([] { ThrowAbort(-1); }), "");
}

TEST(Abort, SystemsChainInConstructionOrder) {
    std::vector<std::string> log;
    auto position = [](const AbortSyst* s) {
        int i = 0;
        for (AbortSyst* p = abortman.Chain(); p; p = p->Next(), ++i)
            if (p == s) return i;
        return -1;
    };
    auto* a = new LogSyst("a", &log);
    LogSyst b("b", &log);
    auto* c = new LogSyst("c", &log);
    EXPECT_LT(position(a), position(&b));
    EXPECT_LT(position(&b), position(c));
    delete a;
    EXPECT_EQ(position(a), -1);
    EXPECT_EQ(b.Next(), c);
    delete c;
    EXPECT_EQ(b.Next(), nullptr);
}

TEST(Abort, AvailableTakesOnlyValidTypesAndStopsAtTheFirstRefusal) {
    std::vector<std::string> log;
    LogSyst a("a", &log), b("b", &log), c("c", &log);
    EXPECT_FALSE(abortman.Available(-1));
    EXPECT_FALSE(abortman.Available(5));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(abortman.Available(0));
    EXPECT_TRUE(abortman.Available(4));
    EXPECT_EQ(log, (std::vector<std::string>{"a.available0", "b.available0", "c.available0",
                                             "a.available4", "b.available4", "c.available4"}));
    log.clear();
    b.refuseAvailable = true;
    EXPECT_FALSE(abortman.Available(2));
    EXPECT_EQ(log, (std::vector<std::string>{"a.available2", "b.available2"}));
    log.clear();
    EXPECT_FALSE(abortman.Execute(2));  // nothing is executed
    EXPECT_EQ(log, (std::vector<std::string>{"a.available2", "b.available2"}));
    log.clear();
    EXPECT_FALSE(abortman.Execute(7));
    EXPECT_TRUE(log.empty());
}

TEST(Abort, RegistrationsCountAndSetTheFlag) {
    coretest::RunOnCore([] {
        fiber* me = ProcessManager::Current();
        ASSERT_FALSE(me->isAbortable());
        abortman.RegisterCurrent();
        abortman.Register(me);
        EXPECT_TRUE(me->isAbortable());
        EXPECT_EQ(abortman.Registrations(me), 2);
        ASSERT_NE(abortman.Entries(), nullptr);
        EXPECT_EQ(abortman.Entries()->proc, me);
        abortman.UnregisterCurrent();
        EXPECT_TRUE(me->isAbortable());
        abortman.Unregister(me);
        EXPECT_FALSE(me->isAbortable());
        EXPECT_EQ(abortman.Registrations(me), 0);
        abortman.Unregister(me);  // no entry: ignored
        EXPECT_FALSE(me->isAbortable());

        // New entries go to the front.
        Worker w;
        fiber* f = StartWorker(&w);
        abortman.Register(me);
        abortman.Register(f);
        EXPECT_EQ(abortman.Entries()->proc, f);
        EXPECT_EQ(abortman.Entries()->next->proc, me);
        abortman.Unregister(me);
        // A fiber that ends while abortable loses its registrations.
        Finish(w);
        EXPECT_EQ(abortman.Registrations(f), 0);
        EXPECT_EQ(abortman.Entries(), nullptr);
    });
}

TEST(Abort, StrayEntryIsReportedAndSkipped) {
    coretest::RunOnCore([] {
        std::vector<std::string> log;
        LogSyst s("s", &log);
        Worker w;
        fiber* f = StartWorker(&w);
        YieldUntil([&] { return w.ticks > 0; });
        abortman.Register(f);
        f->setAbortable(false);  // the entry stays, its fiber has lost the flag
        const std::string entry = Hex(abortman.Entries());
        {
            DebugCapture capture;
            EXPECT_TRUE(abortman.Available(3));
            EXPECT_EQ(capture.Text(),
                      "Error in AbortManager::Available(int a) !p->proc->is_abortable(). p: " +
                          entry + "\n");
        }
        {
            DebugCapture capture;
            abortman.StartPause();
            EXPECT_EQ(
                capture.Text(),
                "Error in AbortManager::PauseSup(fiber* creator) !p->proc->is_abortable(). p: " +
                    entry + "\n");
            EXPECT_TRUE(f->InRing());  // not paused
        }
        {
            DebugCapture capture;
            EXPECT_TRUE(abortman.Execute(3));  // asks Available first
            EXPECT_EQ(
                capture.Text(),
                "Error in AbortManager::Available(int a) !p->proc->is_abortable(). p: " + entry +
                    "\n"
                    "Error in AbortManager::Execute(int a) !p->proc->is_abortable(). p: " +
                    entry + "\n");
        }
        EXPECT_EQ(f->QueuedCallCount(), 0u);
        EXPECT_EQ(f->SuspendCount(), 0);
        const int ticks = w.ticks;
        YieldUntil([&] { return w.ticks > ticks + 2; });
        EXPECT_EQ(w.caught, -1);
        EXPECT_EQ(log, (std::vector<std::string>{"s.available3", "s.pause", "s.available3",
                                                 "s.execute3"}));
        abortman.Unregister(f);
        EXPECT_EQ(abortman.Entries(), nullptr);
        Finish(w);
    });
}

TEST(Abort, HardAbortReachesAPausedFiberAsAStop) {
    coretest::RunOnCore([] {
        std::vector<std::string> log;
        LogSyst a("a", &log), b("b", &log);
        b.pauseYields = 3;  // systems may yield while they pause
        Worker w, late;
        fiber* f = StartWorker(&w);
        YieldUntil([&] { return w.ticks > 0; });
        abortman.Register(f);

        abortman.StartPause();
        // StartPause returns only after the pause step has finished.
        EXPECT_EQ(log, (std::vector<std::string>{"a.pause", "b.pause"}));
        EXPECT_FALSE(f->InRing());
        EXPECT_EQ(f->SuspendCount(), -1);
        EXPECT_EQ(ProcessManager::Current()->SuspendCount(), 0);
        const int ticks = w.ticks;
        for (int i = 0; i < 5; ++i) Yield();
        EXPECT_EQ(w.ticks, ticks);  // paused

        // A fiber registered after the pause was never suspended: it is only thrown into.
        fiber* g = StartWorker(&late);
        YieldUntil([&] { return late.ticks > 0; });
        abortman.Register(g);

        log.clear();
        EXPECT_TRUE(abortman.Execute(abortHard));
        EXPECT_EQ(log, (std::vector<std::string>{"a.available4", "b.available4", "a.execute4",
                                                 "b.execute4"}));
        EXPECT_EQ(f->SuspendCount(), 0);
        EXPECT_EQ(g->SuspendCount(), 0);
        EXPECT_TRUE(YieldUntil([&] { return w.ended && late.ended; }));
        EXPECT_EQ(w.caught, abortHard);
        EXPECT_TRUE(w.caughtAsStop);
        EXPECT_EQ(late.caught, abortHard);
        EXPECT_EQ(w.ticks, ticks);  // the exception came before any further work
        EXPECT_EQ(abortman.Entries(), nullptr);
    });
}

TEST(Abort, RefusalByTheSecondSystemLeavesFibersRunningWithoutException) {
    coretest::RunOnCore([] {
        std::vector<std::string> log;
        LogSyst a("a", &log), b("b", &log), c("c", &log);
        b.refuseExecute = true;
        Worker w;
        fiber* f = StartWorker(&w);
        YieldUntil([&] { return w.ticks > 0; });
        abortman.Register(f);

        abortman.StartPause();
        EXPECT_FALSE(f->InRing());
        log.clear();
        EXPECT_FALSE(abortman.Execute(abortSoft));
        EXPECT_EQ(log, (std::vector<std::string>{"a.available3", "b.available3", "c.available3",
                                                 "a.execute3", "b.execute3"}));
        EXPECT_EQ(f->QueuedCallCount(), 0u);  // no exception queued
        // The refused abort gives back the fibers it paused, exactly once.
        EXPECT_TRUE(f->InRing());
        EXPECT_EQ(f->SuspendCount(), 0);
        EXPECT_TRUE(f->isAbortable());
        const int ticks = w.ticks;
        EXPECT_TRUE(YieldUntil([&] { return w.ticks > ticks + 2; }));
        EXPECT_EQ(w.caught, -1);
        abortman.Unregister(f);
        Finish(w);
        EXPECT_EQ(w.caught, -1);
    });
}

TEST(Abort, TypeNoneExecutesSystemsAndThrowsNothing) {
    coretest::RunOnCore([] {
        std::vector<std::string> log;
        LogSyst a("a", &log);
        Worker w;
        fiber* f = StartWorker(&w);
        abortman.Register(f);
        EXPECT_TRUE(abortman.Execute(abortNone));
        EXPECT_EQ(log, (std::vector<std::string>{"a.available0", "a.execute0"}));
        EXPECT_EQ(f->QueuedCallCount(), 1u);
        EXPECT_EQ(f->SuspendCount(), 0);  // never paused, so not resumed either
        const int ticks = w.ticks;
        EXPECT_TRUE(YieldUntil([&] { return w.ticks > ticks + 2; }));
        EXPECT_EQ(f->QueuedCallCount(), 0u);
        EXPECT_EQ(w.caught, -1);
        Finish(w);
        EXPECT_EQ(abortman.Registrations(f), 0);
    });
}

TEST(Abort, AbortableCreatorGoesOnToExecuteAndIsThrownIntoItself) {
    coretest::RunOnCore([] {
        fiber* me = ProcessManager::Current();
        abortman.RegisterCurrent();
        abortman.StartPause();  // returns although the creator is abortable
        EXPECT_EQ(me->SuspendCount(), 0);
        EXPECT_TRUE(abortman.Execute(abortRestart));
        int caught = -1;
        try {
            Yield();  // the queued ThrowAbort runs as this fiber is switched to again
        } catch (const ExAbortRestart& e) {
            caught = e.Type();
        }
        EXPECT_EQ(caught, abortRestart);
        abortman.UnregisterCurrent();
        EXPECT_FALSE(me->isAbortable());
    });
}

}  // namespace
