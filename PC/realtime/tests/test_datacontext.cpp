// The context switch: which context a request ends in, what the old one is told, what the debug
// log says, and what a start that throws leaves behind. Contexts here are test contexts that
// record their life in one list.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "PC/realtime/datacontext.h"
#include "PC/realtime/rtcontext.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "System/timer.h"

namespace {

std::vector<std::string> life;
enum class StartFault { None, Standard, Other };
StartFault startFault = StartFault::None;
// While set, a start yields until it is cleared (a start waiting for hardware).
bool holdStart = false;
int polls = 0;
std::string logged;

int KeepDebug(DebugType, const char* format, va_list args) {
    char line[512];
    const int n = std::vsnprintf(line, sizeof line, format, args);
    logged += line;
    return n;
}

std::string Said(const char* what, std::int32_t id) { return what + std::to_string(id); }

class TestContext : public DataContext {
public:
    explicit TestContext(std::int32_t id) : DataContext(id) { life.push_back(Said("make ", id)); }
    ~TestContext() override { life.push_back(Said("delete ", Id())); }
    void Start() override {
        life.push_back(Said("start ", Id()));
        while (holdStart) Yield();
        if (startFault == StartFault::Standard) throw std::runtime_error("no such screen");
        if (startFault == StartFault::Other) throw 17;
    }
    void Stop() override { life.push_back(Said("stop ", Id())); }
    bool Poll() override {
        ++polls;
        return false;
    }
};

void RunLoop() { GetContextSwitcher()->MainLoop(); }

DataContext* MakeTest(heap* where, std::int32_t id) { return new (where) TestContext(id); }

// A switcher with test makers for every id, run on the core; each case starts from TOP.
class Switching : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::int32_t id = DataContext::TOP; id <= DataContext::OLPROF; ++id)
            ContextSwitcher::SetContextMaker(id, &MakeTest);
        life.clear();
        startFault = StartFault::None;
        polls = 0;
        logged.clear();
        SetDebugOutputHook(&KeepDebug);
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return r.defaultAnswer;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        SetDebugOutputHook(nullptr);
        for (std::int32_t id = DataContext::TOP; id <= DataContext::OLPROF; ++id)
            ContextSwitcher::SetContextMaker(id, nullptr);
    }

    // Switches to the request and waits until the new context's start has ended.
    static void SwitchTo(ContextSwitcher& switcher, std::int32_t id) {
        switcher.Request(id);
        switcher.Switch();
        Settle(switcher);
    }
    static void Settle(ContextSwitcher& switcher) {
        Deadline limit;
        limit.Set(5.0);
        while (switcher.Starting() && !limit.Expired()) Yield();
        EXPECT_FALSE(switcher.Starting());
    }
    static void DropAll(ContextSwitcher* switcher) {
        delete switcher;
        delete GetDataContext();
    }

    std::vector<std::string> boxes;
};

TEST_F(Switching, TheFirstPassGoesFromUnknownToTopAndTopAgainIsRebuilt) {
    coretest::RunOnCore([] {
        auto* switcher = new ContextSwitcher;
        EXPECT_EQ(GetDataContext()->Id(), DataContext::UNKNOWN);
        switcher->Switch();
        Settle(*switcher);
        DataContext* top = GetDataContext();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->Id(), DataContext::TOP);
        EXPECT_TRUE(top->IsActive());
        EXPECT_EQ(switcher->Pending(), 0);
        EXPECT_EQ(life, (std::vector<std::string>{"make 1", "start 1"}));

        life.clear();
        SwitchTo(*switcher, DataContext::TOP);
        EXPECT_EQ(life, (std::vector<std::string>{"stop 1", "delete 1", "make 1", "start 1"}));
        EXPECT_TRUE(GetDataContext()->IsActive());
        DropAll(switcher);
    });
}

TEST_F(Switching, WhereARequestEnds) {
    struct Case {
        const char* name;
        std::int32_t request;
        std::int32_t ends;   // the current context's id afterwards
        bool rebuilt;        // TOP was stopped and deleted
        const char* logged;  // in the debug log, or nothing
    };
    const Case cases[] = {
        {"real time", DataContext::RTCON, DataContext::RTCON, true, nullptr},
        {"off-line", DataContext::OL, DataContext::OL, true, nullptr},
        {"the last id", DataContext::OLPROF, DataContext::OLPROF, true, nullptr},
        {"line context", DataContext::OLLINE, DataContext::NOOL, true,
         "<<Illegal Context switch>>\n"},
        {"above 20", 21, DataContext::NOOL, true, "<<Illegal Context switch>>\n"},
        {"far above 20", 25, DataContext::NOOL, true, "<<Illegal Context switch>>\n"},
        {"negative", -4, DataContext::NOOL, true, "<<Illegal Context switch>>\n"},
        {"spectroscopy images", DataContext::OL_CITS, DataContext::TOP, false,
         "\nNo, daddy, I'm scared!\n"},
        {"no request", 0, DataContext::TOP, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::RunOnCore([&c] {
            auto* switcher = new ContextSwitcher;
            switcher->Switch();
            Settle(*switcher);
            DataContext* top = GetDataContext();
            life.clear();
            logged.clear();
            SwitchTo(*switcher, c.request);
            EXPECT_EQ(GetDataContext()->Id(), c.ends);
            EXPECT_EQ(switcher->Pending(), 0);
            if (c.rebuilt) {
                EXPECT_EQ(life,
                          (std::vector<std::string>{"stop 1", "delete 1", Said("make ", c.ends),
                                                    Said("start ", c.ends)}));
            } else {
                EXPECT_EQ(GetDataContext(), top);
                EXPECT_TRUE(life.empty());
            }
            const std::string log = logged;
            if (c.logged) {
                EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            } else {
                EXPECT_EQ(log.find("<<Illegal"), std::string::npos) << log;
            }
            DropAll(switcher);
        });
    }
}

TEST_F(Switching, AStartThatThrowsLeavesTheContextInactiveAndALaterRequestStillSwitches) {
    struct Case {
        const char* name;
        StartFault fault;
        const char* said;
    };
    const Case cases[] = {
        {"standard exception", StartFault::Standard,
         "Can not open this data context\nError: no such screen\n"},
        {"other exception", StartFault::Other, "Can not open this data context\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        polls = 0;
        coretest::RunOnCore([&c, this] {
            auto* switcher = new ContextSwitcher;
            startFault = c.fault;
            SwitchTo(*switcher, DataContext::OL);
            ASSERT_EQ(GetDataContext()->Id(), DataContext::OL);
            EXPECT_FALSE(GetDataContext()->IsActive());
            EXPECT_EQ(boxes, (std::vector<std::string>{c.said}));

            // The main loop runs no work of the broken context, and a new request still switches.
            new fiber(&RunLoop);
            for (int i = 0; i < 50; ++i) Yield();
            EXPECT_EQ(polls, 0);
            startFault = StartFault::None;
            switcher->Request(DataContext::NOOL);
            Deadline limit;
            limit.Set(5.0);
            while (!(GetDataContext()->Id() == DataContext::NOOL && GetDataContext()->IsActive()) &&
                   !limit.Expired())
                Yield();
            EXPECT_EQ(GetDataContext()->Id(), DataContext::NOOL);
            EXPECT_TRUE(GetDataContext()->IsActive());
            while (polls == 0 && !limit.Expired()) Yield();
            EXPECT_GT(polls, 0);
            switcher->RequestStop();
            while (switcher->Running() && !limit.Expired()) Yield();
            DropAll(switcher);
        });
    }
}

TEST_F(Switching, ASwitchWaitsUntilTheRunningStartHasEnded) {
    coretest::RunOnCore([] {
        auto* switcher = new ContextSwitcher;
        SwitchTo(*switcher, DataContext::TOP);
        life.clear();
        holdStart = true;
        switcher->Request(DataContext::RTCON);
        switcher->Switch();
        ASSERT_TRUE(switcher->Starting());
        DataContext* starting = GetDataContext();
        // Neither a direct switch nor the main loop may delete the context its start still uses.
        switcher->Request(DataContext::OL);
        switcher->Switch();
        new fiber(&RunLoop);
        for (int i = 0; i < 50; ++i) Yield();
        EXPECT_EQ(GetDataContext(), starting);
        EXPECT_EQ(switcher->Pending(), DataContext::OL);
        EXPECT_EQ(life, (std::vector<std::string>{"stop 1", "delete 1", "make 2", "start 2"}));
        holdStart = false;
        Deadline limit;
        limit.Set(5.0);
        while (GetDataContext()->Id() != DataContext::OL && !limit.Expired()) Yield();
        Settle(*switcher);
        EXPECT_EQ(life, (std::vector<std::string>{"stop 1", "delete 1", "make 2", "start 2",
                                                  "stop 2", "delete 2", "make 4", "start 4"}));
        switcher->RequestStop();
        while (switcher->Running() && !limit.Expired()) Yield();
        DropAll(switcher);
    });
}

TEST_F(Switching, AnIdWithoutAMakerGetsAPlainContextOfThatId) {
    ContextSwitcher::SetContextMaker(DataContext::OLTIP, nullptr);
    coretest::RunOnCore([] {
        auto* switcher = new ContextSwitcher;
        SwitchTo(*switcher, DataContext::OLTIP);
        EXPECT_EQ(GetDataContext()->Id(), DataContext::OLTIP);
        EXPECT_TRUE(GetDataContext()->IsActive());
        EXPECT_EQ(dynamic_cast<TestContext*>(GetDataContext()), nullptr);
        DropAll(switcher);
    });
}

TEST_F(Switching, TheRealTimeStandInGoesBackToTheTopLevel) {
    RegisterRealtimeContext();
    coretest::RunOnCore([] {
        auto* switcher = new ContextSwitcher;
        SwitchTo(*switcher, DataContext::RTCON);
        EXPECT_EQ(GetDataContext()->Id(), DataContext::RTCON);
        EXPECT_EQ(switcher->Pending(), DataContext::TOP);
        DropAll(switcher);
    });
}

TEST(ContextQueries, FlagBitsOfEachIdAndOfTheCurrentContext) {
    struct Case {
        std::int32_t id;
        bool realtime, offline, top;
    };
    const Case cases[] = {
        {DataContext::UNKNOWN, false, false, false}, {DataContext::TOP, false, false, true},
        {DataContext::RTCON, true, false, false},    {DataContext::NOOL, false, true, false},
        {DataContext::OL, false, true, false},       {DataContext::FOL2, false, true, false},
        {DataContext::OLHIST, false, false, false},  {DataContext::OLTIP, false, false, false},
        {DataContext::OLSEC, false, false, false},   {DataContext::OL1BIG, false, false, false},
        {DataContext::OLPROF, false, true, false},   {21, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(DataContext::IsRealtime(c.id), c.realtime);
        EXPECT_EQ(DataContext::IsOffline(c.id), c.offline);
        EXPECT_EQ(DataContext::IsTop(c.id), c.top);
        // A negative id asks about the current context.
        auto* current = new DataContext(c.id);
        EXPECT_EQ(DataContext::IsRealtime(-1), c.realtime);
        EXPECT_EQ(DataContext::IsOffline(-7), c.offline);
        EXPECT_EQ(DataContext::IsTop(), c.top);
        delete current;
    }
    // Without a current context every query answers false.
    EXPECT_FALSE(DataContext::IsTop());
}

TEST(ContextQueries, FileContextIds) {
    for (std::int32_t id = -1; id <= 22; ++id) {
        const bool expected = id >= 4 && id <= 20 && id != 6 && id != 17;
        EXPECT_EQ(IsFileContextId(id), expected) << id;
    }
}

}  // namespace
