#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/realtime/datacontext.h"
#include "PC/realtime/engage.h"
#include "PC/realtime/engager.h"
#include "PC/realtime/rtscreen.h"
#include "PC/toolkit/gui.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/tests/coretest.h"
#include "System/timer.h"

namespace {

struct CountingContext : DataContext {
    static inline int stopped = 0;
    static inline int deleted = 0;
    void Stop() override {
        ++stopped;
        DataContext::Stop();
    }
    ~CountingContext() override { ++deleted; }
};

TEST(RealtimeServices, ReplaceStopsAndDeletesTheOldContextOnce) {
    auto* old = new CountingContext;
    EXPECT_EQ(GetDataContext(), old);  // a new context makes itself current
    old->StopOnce();                   // as the shutdown does before it replaces the context
    ReplaceDataContext();
    EXPECT_EQ(CountingContext::stopped, 1);
    EXPECT_EQ(CountingContext::deleted, 1);
    DataContext* plain = GetDataContext();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Id(), DataContext::UNKNOWN);
    EXPECT_FALSE(plain->IsActive());
    EXPECT_FALSE(DataContext::IsRealtime());
    delete plain;
    EXPECT_EQ(GetDataContext(), nullptr);
}

TEST(RealtimeServices, SwitcherMakesThePlainContextRequestsTheTopLevelAndStops) {
    auto* switcher = new ContextSwitcher;
    EXPECT_EQ(GetContextSwitcher(), switcher);
    ASSERT_NE(GetDataContext(), nullptr);
    EXPECT_EQ(GetDataContext()->Id(), DataContext::UNKNOWN);
    EXPECT_EQ(switcher->Pending(), DataContext::TOP);
    switcher->RequestStop();
    EXPECT_EQ(switcher->MainLoop(), 0);
    EXPECT_FALSE(switcher->Running());
    delete switcher;
    delete GetDataContext();
}

TEST(RealtimeServices, TheWorkstationEngageIsCurrentUnlessAnotherIsSet) {
    EngageType* const workstation = CurrentEngageType();
    ASSERT_NE(workstation, nullptr);
    ClearServiceTrace();
    EXPECT_TRUE(workstation->TipIsWithdrawn());
    workstation->Withdraw(1);
    EXPECT_TRUE(workstation->TipIsWithdrawn());  // no microscope: nothing moves
    EXPECT_EQ(ServiceTrace(),
              (std::vector<std::string>{"EngageType::TipIsWithdrawn", "EngageType::Withdraw",
                                        "EngageType::TipIsWithdrawn"}));
    EngageType other;
    SetCurrentEngageType(&other);
    EXPECT_EQ(CurrentEngageType(), &other);
    SetCurrentEngageType(nullptr);
    EXPECT_EQ(CurrentEngageType(), workstation);
}

TEST(RealtimeServices, ClosingTheRealtimeScreenRemovesIt) {
    EXPECT_EQ(GetRtScreen(), nullptr);
    rtScreen screen;
    SetRtScreen(&screen);
    EXPECT_EQ(GetRtScreen(), &screen);
    ShowMeterScreen();
    EXPECT_EQ(GetRtScreen(), &screen);  // showing the meter leaves the capture screen alone
    CloseRealtimeScreen();
    EXPECT_EQ(GetRtScreen(), nullptr);
}

TEST(RealtimeServices, TheEngagerIsOutOfDateOnceInvalidated) {
    Engager.invalidate();
    EXPECT_FALSE(Engager.IsUpToDate());
}

ContextSwitcher* loopSwitcher = nullptr;
void RunLoop() { loopSwitcher->MainLoop(); }

TEST(RealtimeServices, MainLoopRaisesTheUiFlagOnceAndRunsGuiSteps) {
    coretest::RunOnCore([] {
        DataContext::SetUiLoopEnabled(false);
        guiObject = new Gui;
        auto* switcher = new ContextSwitcher;
        loopSwitcher = switcher;
        ASSERT_NE(GetDataContext(), nullptr);
        new fiber(&RunLoop);
        // Not before the gui is set up.
        for (int i = 0; i < 20; ++i) Yield();
        EXPECT_FALSE(DataContext::UiLoopEnabled());
        guiObject->SetUp(0);
        Deadline limit;
        limit.Set(5.0);
        while (!DataContext::UiLoopEnabled() && !limit.Expired()) Yield();
        EXPECT_TRUE(DataContext::UiLoopEnabled());
        const auto steps = guiObject->Steps();
        while (guiObject->Steps() == steps && !limit.Expired()) Yield();
        EXPECT_GT(guiObject->Steps(), steps);
        // The shutdown clears the flag: the loop does not raise it again.
        DataContext::SetUiLoopEnabled(false);
        for (int i = 0; i < 20; ++i) Yield();
        EXPECT_FALSE(DataContext::UiLoopEnabled());
        switcher->RequestStop();
        while (switcher->Running() && !limit.Expired()) Yield();
        EXPECT_FALSE(switcher->Running());
        delete switcher;
        delete GetDataContext();
        delete guiObject;
        EXPECT_EQ(guiObject, nullptr);
    });
}

}  // namespace
