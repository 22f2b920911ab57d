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
    static inline int left = 0;
    static inline int deleted = 0;
    void Leave() override {
        ++left;
        DataContext::Leave();
    }
    ~CountingContext() override { ++deleted; }
};

TEST(RealtimeServices, ReplaceLeavesAndDeletesTheOldContext) {
    SetDataContext(new CountingContext);
    GetDataContext()->SetUiLoopEnabled(true);
    ReplaceDataContext();
    EXPECT_EQ(CountingContext::left, 1);
    EXPECT_EQ(CountingContext::deleted, 1);
    DataContext* plain = GetDataContext();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->UiLoopEnabled());
    EXPECT_FALSE(DataContext::IsRealtime());
    delete plain;
    EXPECT_EQ(GetDataContext(), nullptr);
}

TEST(RealtimeServices, SwitcherMakesThePlainContextAndStops) {
    auto* switcher = new ContextSwitcher;
    EXPECT_EQ(GetContextSwitcher(), switcher);
    ASSERT_NE(GetDataContext(), nullptr);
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
        guiObject = new Gui;
        auto* switcher = new ContextSwitcher;
        loopSwitcher = switcher;
        DataContext* context = GetDataContext();
        ASSERT_NE(context, nullptr);
        new fiber(&RunLoop);
        // Not before the gui is set up.
        for (int i = 0; i < 20; ++i) Yield();
        EXPECT_FALSE(context->UiLoopEnabled());
        guiObject->SetUp(0);
        Deadline limit;
        limit.Set(5.0);
        while (!context->UiLoopEnabled() && !limit.Expired()) Yield();
        EXPECT_TRUE(context->UiLoopEnabled());
        const auto steps = guiObject->Steps();
        while (guiObject->Steps() == steps && !limit.Expired()) Yield();
        EXPECT_GT(guiObject->Steps(), steps);
        // The shutdown clears the flag: the loop does not raise it again.
        context->SetUiLoopEnabled(false);
        for (int i = 0; i < 20; ++i) Yield();
        EXPECT_FALSE(context->UiLoopEnabled());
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
