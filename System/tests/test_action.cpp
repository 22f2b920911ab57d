#include "System/tests/testsupport.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>

#include "abort.h"
#include "action.h"
#include "coretest.h"
#include "debug.h"
#include "fatal.h"
#include "heap.h"
#include "platform/kernel/thread.h"
#include "processman.h"

namespace {

std::atomic<int> calls{0};

double Mix(int a, double b, char c) {
    ++calls;
    return a * b + c;
}
int Nothing() {
    ++calls;
    return 7;
}
void Throws(int code) { throw std::runtime_error("callee " + std::to_string(code)); }

struct Rec12 {
    std::int32_t a, b, c;
};
Rec12 Triple(int base) { return Rec12{base, base * 2, base * 3}; }

class Tally {
public:
    int Add(int n) { return total += n; }
    int Twice(int a, int b) { return total = a + b; }
    const char* Name(const char* s) {
        last = s;
        return s;
    }
    int total = 0;
    const char* last = nullptr;
};

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap::Init();
        calls = 0;
    }
};

// ---------------------------------------------------------------------------------------------
// Mode 0

TEST_F(ActionTest, ModeZeroCallsAtOnceWithTheResultCode) {
    ArgFnAction mix(FnRef(&Mix), ActionArgs::List(acDouble, acInt, acDouble, acChar));
    EXPECT_EQ(mix.Mode(), 0);
    EXPECT_EQ(mix.ArgBytes(), 16u);
    EXPECT_EQ(mix.Tag(), kActionTagList);
    ActionValue v = ActionCall(&mix, 3, 1.5, 'A');
    EXPECT_EQ(v.Type(), acDouble);
    EXPECT_EQ(v.AsDouble(), 3 * 1.5 + 'A');
    EXPECT_EQ(calls.load(), 1);

    // A floating result in 4 bytes of storage is stored as a float, whatever the code says.
    ArgFnAction asInt(FnRef(&Mix), ActionArgs::List(acInt, acInt, acDouble, acChar));
    const float half = 0.5f;
    std::int32_t bits;
    std::memcpy(&bits, &half, 4);
    EXPECT_EQ(ActionCall(&asInt, 2, 0.25, '\0').AsInt(), bits);

    FnAction plain(FnRef(&Nothing), ActionArgs::List(acInt));
    EXPECT_EQ(ActionCall(&plain).AsInt(), 7);

    ArgFnAction rec(FnRef(&Triple), ActionArgs::List(12, acInt));
    ActionValue r = ActionCall(&rec, 5);
    ASSERT_EQ(r.Type(), 12);
    Rec12 got;
    std::memcpy(&got, r.Storage(), sizeof got);
    EXPECT_EQ(got.a, 5);
    EXPECT_EQ(got.b, 10);
    EXPECT_EQ(got.c, 15);
}

TEST_F(ActionTest, MemberTargetsRunOnTheirObject) {
    Tally tally;
    ArgFnAction add(&tally, FnRef(&Tally::Add), ActionArgs::List(acInt, acInt));
    EXPECT_EQ(add.Object(), &tally);
    EXPECT_EQ(ActionCall(&add, 4).AsInt(), 4);
    EXPECT_EQ(ActionCall(&add, 6).AsInt(), 10);

    ArgFnAction name(&tally, FnRef(&Tally::Name), ActionArgs::List(acPointer, acPointer));
    ActionValue v = ActionCall(&name, "text");  // an array passes as its address
    EXPECT_STREQ(static_cast<const char*>(v.AsPointer()), "text");
    EXPECT_STREQ(tally.last, "text");
}

TEST_F(ActionTest, CalleeExceptionPassesToTheCaller) {
    ArgFnAction a(FnRef(&Throws), ActionArgs::List(acNone, acInt));
    try {
        ActionCall(&a, 12);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "callee 12");
    }
}

TEST_F(ActionTest, NullFunctionGivesANullAddressInEveryMode) {
    const FnRef none(static_cast<double (*)(int, double, char)>(nullptr));
    const ActionThread self = platform::CurrentThread();
    for (int mode : {0, 1, 2, 3, 4, 7, -1}) {
        SCOPED_TRACE(mode);
        ArgFnAction a(none, mode, self, ActionArgs::List(acDouble, acInt, acDouble, acChar));
        ActionValue v;
        v.SetType(acDouble);
        v.SetDouble(9.5);
        a.Do(action_detail::Packed<int, double, char>(1, 2.0, 'c').bytes, v);
        EXPECT_EQ(v.Type(), acPointer);
        EXPECT_EQ(v.AsPointer(), nullptr);
    }
    EXPECT_EQ(platform::RunQueuedCalls(), 0);  // mode 4 queued nothing
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(ActionTest, InvalidModesAreFatal) {
    ArgFnAction seven(FnRef(&Nothing), 7, ActionArgs::List(acInt));
    EXPECT_EQ(SysAbortText([&] { ActionCall(&seven); }), "action error");
    ArgFnAction negative(FnRef(&Nothing), -1, ActionArgs::List(acInt));
    EXPECT_EQ(SysAbortText([&] { ActionCall(&negative); }), "action error");
    // Thread and window messages are not kept: building such an action is refused.
    EXPECT_EQ(SysAbortText([] { FnAction a(FnRef(&Nothing), 5, ActionArgs::List(acInt)); }),
              "action error");
    EXPECT_EQ(SysAbortText([] { FnAction a(FnRef(&Nothing), 6, ActionThread()); }), "action error");
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(ActionTest, OneArgActionTakesOneAddress) {
    Tally tally;
    OneArgFnAction a(&tally, FnRef(&Tally::Name), acPointer);
    EXPECT_EQ(a.ArgBytes(), 8u);
    EXPECT_EQ(a.Tag(), kActionTagList);
    EXPECT_EQ(a.ResultCode(), acPointer);
    static const char text[] = "word";
    ActionValue v;
    a.Invoke(reinterpret_cast<std::intptr_t>(text), v);
    EXPECT_EQ(v.AsPointer(), text);
    EXPECT_EQ(tally.last, text);

    // Invoke with a narrower descriptor passes the word's low half.
    ArgFnAction add(&tally, FnRef(&Tally::Add), ActionArgs::List(acInt, acInt));
    tally.total = 0;
    add.Invoke(-3, v);
    EXPECT_EQ(v.AsInt(), -3);
}

TEST_F(ActionTest, FakeMemberActionTakesItsObjectFromEachCall) {
    Tally first, second;
    FakeMembArgFnAction a(FnRef(&Tally::Add), ActionArgs::List(acInt, acInt));
    EXPECT_EQ(ActionCall(&a, &first, 5).AsInt(), 5);
    EXPECT_EQ(ActionCall(&a, &second, 7).AsInt(), 7);
    EXPECT_EQ(ActionCall(&a, &first, 1).AsInt(), 6);
    EXPECT_EQ(a.Object(), &first);
    EXPECT_EQ(second.total, 7);
}

TEST_F(ActionTest, BoundActionIgnoresTheCallersBlock) {
    Tally tally;
    BoundArgFnAction one(&tally, FnRef(&Tally::Add), 0, ActionArgs::List(acInt, acInt), 11);
    EXPECT_EQ(ActionCall(&one, 1000).AsInt(), 11);
    EXPECT_EQ(ActionCall(&one).AsInt(), 22);

    BoundArgFnAction two(&tally, FnRef(&Tally::Twice), 0, ActionArgs::List(acInt, acInt, acInt), 30,
                         static_cast<std::uint32_t>(-4));
    EXPECT_EQ(ActionCall(&two, 1, 2).AsInt(), 26);
}

// ---------------------------------------------------------------------------------------------
// Logical actions

struct Probe : Action {
    Probe(int value, int* runs, int* deaths) : value(value), runs(runs), deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    void Do(const std::byte*, ActionValue& result) override {
        ++*runs;
        result.SetType(acInt);
        result.SetInt(value);
    }
    int value;
    int* runs;
    int* deaths;
};

TEST_F(ActionTest, LogicalActionsShortCircuit) {
    struct Case {
        bool isAnd;
        int first, second;
        int expect;
        int secondRuns;
    };
    const Case cases[] = {
        {true, 0, 1, 0, 0},  {true, 5, 0, 0, 1},  {true, -1, 2, 1, 1},
        {false, 3, 0, 1, 0}, {false, 0, 0, 0, 1}, {false, 0, 9, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.isAnd ? "and " : "or ") << c.first << ',' << c.second);
        int firstRuns = 0, secondRuns = 0, deaths = 0;
        {
            auto* a = new Probe(c.first, &firstRuns, &deaths);
            auto* b = new Probe(c.second, &secondRuns, &deaths);
            Action* logical = c.isAnd ? static_cast<Action*>(new LogicalAndAction(a, b))
                                      : static_cast<Action*>(new LogicalOrAction(a, b));
            ActionValue v = ActionCall(logical);
            EXPECT_EQ(v.Type(), acInt);
            EXPECT_EQ(v.AsInt(), c.expect);
            delete logical;
        }
        EXPECT_EQ(firstRuns, 1);
        EXPECT_EQ(secondRuns, c.secondRuns);
        EXPECT_EQ(deaths, 2);  // the logical action owns both
    }
}

// ---------------------------------------------------------------------------------------------
// Mode 4

struct Seen12 {
    int a, b, c;
    std::uint32_t thread;
    std::size_t usedDefault;
};
Seen12 seen12;
std::promise<void>* ran = nullptr;
void Take12(int a, int b, int c) {
    seen12 = Seen12{a, b, c, platform::CurrentThreadId(), heap::UsedBytes(heap::Default())};
    ran->set_value();
}

TEST_F(ActionTest, QueuedCallCopiesItsArgumentsAndFreesThePacketFirst) {
    std::promise<void> go, done;
    ran = &done;
    std::atomic<bool> stop{false};
    ActionThread target = platform::StartThread([&] {
        go.get_future().wait();
        while (!stop) platform::AlertableSleep(50);
    });

    ArgFnAction a(FnRef(&Take12), 4, target, ActionArgs::List(acNone, acInt, acInt, acInt));
    EXPECT_EQ(a.Mode(), 4);
    auto* block = new action_detail::Packed<int, int, int>(1, -2, 3);
    static_assert(sizeof(block->bytes) >= 12);
    ActionValue v;
    v.SetType(acDouble);
    v.SetDouble(4.5);
    const std::size_t before = heap::UsedBytes(heap::Default());
    a.Do(block->bytes, v);
    EXPECT_GT(heap::UsedBytes(heap::Default()), before);  // the packet waits in "default"
    EXPECT_GE(FnAction::PacketSize(12), 12u);
    std::memset(block->bytes, 0x77, 12);
    delete block;
    go.set_value();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    stop = true;
    platform::JoinThread(target);

    EXPECT_EQ(seen12.a, 1);
    EXPECT_EQ(seen12.b, -2);
    EXPECT_EQ(seen12.c, 3);
    EXPECT_EQ(seen12.thread, platform::ThreadIdOf(target));
    EXPECT_EQ(seen12.usedDefault, before);  // freed before the callee ran
    EXPECT_EQ(v.Type(), acDouble);          // the requester's result is left alone
    EXPECT_EQ(v.AsDouble(), 4.5);
}

TEST_F(ActionTest, QueuedCallWithoutALiveTargetIsFatal) {
    ArgFnAction none(FnRef(&Take12), 4, ActionThread(),
                     ActionArgs::List(acNone, acInt, acInt, acInt));
    EXPECT_EQ(SysAbortText([&] { ActionCall(&none, 1, 2, 3); }), "action error");

    ActionThread ended = platform::StartThread([] {});
    platform::JoinThread(ended);
    ArgFnAction late(FnRef(&Take12), 4, ended, ActionArgs::List(acNone, acInt, acInt, acInt));
    const std::size_t before = heap::UsedBytes(heap::Default());
    EXPECT_EQ(SysAbortText([&] { ActionCall(&late, 1, 2, 3); }), "action error");
    EXPECT_EQ(heap::UsedBytes(heap::Default()), before);
}

// ---------------------------------------------------------------------------------------------
// Library functions

TEST_F(ActionTest, LibraryFunctionsBindByName) {
    Win32CFunction* add = NewWin32CFunctionOf<int(int, int)>(
        nullptr, "ActionTest.dll", "ActionTestAdd", 0, acInt, kActionTagList);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->IsLoaded());
    EXPECT_EQ(add->ArgBytes(), 8u);
    EXPECT_EQ(heap::Owner(add), heap::Default());
    EXPECT_EQ(ActionCall(add, 20, 22).AsInt(), 42);
    delete add;

    // An absolute path is taken as it is.
    const std::string path = std::string(ACTION_TEST_LIB_DIR) + "/libActionTest.so";
    Win32CFunction scale(path.c_str(), "ActionTestScale", 0, acDouble, 12, kActionTagList);
    ASSERT_TRUE(scale.IsLoaded());
    // Without its signature the entry calls nothing.
    EXPECT_EQ(ActionCall(&scale, 1.5, 4).AsPointer(), nullptr);
    scale.SetTarget(static_cast<double (*)(double, int)>(nullptr));
    EXPECT_EQ(ActionCall(&scale, 1.5, 4).AsDouble(), 6.0);

    // A 64-bit result in an 8-byte record.
    Win32CFunction wide("ActionTest.dll", "ActionTestWide", 0, 8, 0, kActionTagNone);
    wide.SetTarget(static_cast<std::int64_t (*)()>(nullptr));
    ActionValue v = ActionCall(&wide);
    ASSERT_EQ(v.Type(), 8);
    std::int64_t w;
    std::memcpy(&w, v.Storage(), 8);
    EXPECT_EQ(w, 0x0102030405060708LL);
}

TEST_F(ActionTest, LibraryFailuresWriteTheirDebugLines) {
    {
        DebugCapture capture;
        EXPECT_EQ(NewWin32CFunction(nullptr, "NoSuchLibrary.dll", "Anything", 0, acInt, 0,
                                    kActionTagNone),
                  nullptr);
        EXPECT_EQ(capture.Text(), "failed to load dll: NoSuchLibrary.dll\n");
    }
    {
        DebugCapture capture;
        EXPECT_EQ(NewWin32CFunction(nullptr, "ActionTest.dll", "NoSuchEntry", 0, acInt, 0,
                                    kActionTagNone),
                  nullptr);
        EXPECT_EQ(capture.Text(), "GetProcAddress failed: NoSuchEntry\n");
    }
    {
        // Relative paths never reach the loader.
        DebugCapture capture;
        Win32CFunction rel("./libActionTest.so", "ActionTestAdd", 0, acInt, 8, kActionTagList);
        EXPECT_FALSE(rel.IsLoaded());
        EXPECT_EQ(capture.Text(), "failed to load dll: ./libActionTest.so\n");
        EXPECT_EQ(ActionCall(&rel, 1, 2).AsPointer(), nullptr);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Modes that run in fibers of the core thread

namespace {

struct FiberCall {
    int a = 0;
    double b = 0;
    bool onCore = false;
    bool abortable = false;
    fiber* self = nullptr;
    std::atomic<bool> done{false};
};
FiberCall fiberCall;

int InFiber(int a, double b) {
    fiberCall.a = a;
    fiberCall.b = b;
    fiberCall.onCore = ProcessManager::IsCoreThread();
    fiberCall.self = ProcessManager::IsCoreThread() ? ProcessManager::Current() : nullptr;
    fiberCall.abortable = fiberCall.self && fiberCall.self->isAbortable();
    fiberCall.done = true;
    return 99;
}

void ResetFiberCall() {
    fiberCall.a = 0;
    fiberCall.b = 0;
    fiberCall.onCore = fiberCall.abortable = false;
    fiberCall.self = nullptr;
    fiberCall.done = false;
}

const ActionArgs kInFiberArgs = ActionArgs::List(acInt, acInt, acDouble);

bool YieldUntil(const std::function<bool()>& done, int limit = 10000) {
    for (int i = 0; i < limit && !done(); ++i) Yield();
    return done();
}

}  // namespace

TEST_F(ActionTest, ModeOneBuiltOffTheCoreRunsInAPlainFiber) {
    coretest::StartRuntime();
    ResetFiberCall();
    ArgFnAction a(FnRef(&InFiber), 1, kInFiberArgs);
    EXPECT_EQ(a.Mode(), 3);
    auto* block = new action_detail::Packed<int, double>(8, 0.5);
    ActionValue v = ActionCall(&a, 8, 0.5);
    delete block;
    EXPECT_EQ(v.Type(), acPointer);
    EXPECT_NE(v.AsPointer(), nullptr);  // the fiber, whose creation is queued to the core
    for (int i = 0; i < 500 && !fiberCall.done; ++i) platform::SleepMs(2);
    ASSERT_TRUE(fiberCall.done);
    EXPECT_TRUE(fiberCall.onCore);
    EXPECT_FALSE(fiberCall.abortable);
    EXPECT_EQ(fiberCall.self, v.AsPointer());
    EXPECT_EQ(fiberCall.a, 8);
    EXPECT_EQ(fiberCall.b, 0.5);
}

TEST_F(ActionTest, ModeFourToTheCoreThreadRunsThere) {
    coretest::StartRuntime();
    ResetFiberCall();
    ArgFnAction a(FnRef(&InFiber), 4, processman.CoreThread(), kInFiberArgs);
    ActionCall(&a, 3, 1.0);
    for (int i = 0; i < 500 && !fiberCall.done; ++i) platform::SleepMs(2);
    ASSERT_TRUE(fiberCall.done);
    EXPECT_TRUE(fiberCall.onCore);
    EXPECT_EQ(fiberCall.a, 3);
}

TEST_F(ActionTest, ModeThreeOnTheCoreCopiesArgumentsAndRunsWhenTheRingGetsThere) {
    coretest::RunOnCore([] {
        ResetFiberCall();
        ArgFnAction a(FnRef(&InFiber), 1, kInFiberArgs);
        EXPECT_EQ(a.Mode(), 3);  // the body's fiber is not abortable
        auto* block = new action_detail::Packed<int, double>(-6, 2.25);
        ActionValue v;
        a.Do(block->bytes, v);
        std::memset(block->bytes, 0, block->size);
        delete block;
        EXPECT_EQ(v.Type(), acPointer);
        auto* f = static_cast<fiber*>(v.AsPointer());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(heap::Owner(f), processman.ProcessHeap());
        EXPECT_FALSE(fiberCall.done);  // in the ring, not started
        EXPECT_EQ(ProcessManager::Current()->RingNext(), f);
        EXPECT_TRUE(YieldUntil([] { return fiberCall.done.load(); }));
        EXPECT_EQ(fiberCall.self, f);
        EXPECT_EQ(fiberCall.a, -6);
        EXPECT_EQ(fiberCall.b, 2.25);
        EXPECT_FALSE(fiberCall.abortable);
        EXPECT_EQ(v.AsPointer(), f);  // the function's own result goes nowhere
    });
}

TEST_F(ActionTest, ModeOneInsideAnAbortableFiberMakesAnAbortableFiber) {
    coretest::RunOnCore([] {
        ResetFiberCall();
        abortman.RegisterCurrent();
        ArgFnAction a(FnRef(&InFiber), 1, kInFiberArgs);
        abortman.UnregisterCurrent();
        EXPECT_EQ(a.Mode(), 2);  // decided where it was built
        ActionValue v = ActionCall(&a, 1, 1.5);
        auto* f = static_cast<fiber*>(v.AsPointer());
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isAbortable());
        EXPECT_EQ(abortman.Registrations(f), 1);
        EXPECT_TRUE(YieldUntil([] { return fiberCall.done.load(); }));
        EXPECT_TRUE(fiberCall.abortable);
        EXPECT_EQ(fiberCall.a, 1);
        // Its registration goes with it when it ends.
        EXPECT_TRUE(YieldUntil([f] { return !processman.IsLive(f); }));
        EXPECT_EQ(abortman.Registrations(f), 0);
    });
}
