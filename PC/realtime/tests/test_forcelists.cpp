// The real-time start-up's force step: the live force list becomes the set's force list and the
// current one, and the set's channels get force image lists built after it.
#include <gtest/gtest.h>

#include "PC/params/listset.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/forcelist.h"
#include "PC/params/listclasses.h"
#include "PC/plists/force.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/forcelists.h"
#include "System/heap.h"
#include "System/servicetrace.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

TEST(RealtimeForceLists, ForceListBecomesCurrentAndChannelsGetImageLists) {
    InstallDataListKinds();
    ListSet set;
    dadi_scan_plist scan(&set);
    scan.InitParms();
    set.Place(&scan);
    ClearServiceTrace();
    {
        heap lists("force lists");
        RealtimeForceLists made = CreateRealtimeForceLists(set, &lists, 3);
        ASSERT_NE(made.force, nullptr);
        EXPECT_EQ(Pforce, made.force.get());
        EXPECT_EQ(CurrentForceParmList(), made.force.get());
        EXPECT_EQ(set.ListOfCategory(7), made.force.get());
        EXPECT_EQ(made.force->Parent(), &set);
        // Without a signal configuration the live build holds the plain entries only.
        EXPECT_EQ(made.force->ItemCount(), 46);
        ASSERT_EQ(made.images.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(made.images[i]->Kind(), 54) << i;
            EXPECT_EQ(set.DataList(i), made.images[i].get()) << i;
        }
        EXPECT_EQ(ServiceTrace(), std::vector<std::string>{"CreateRealtimeForceLists"});
        RealtimeForceLists moved = std::move(made);
        EXPECT_EQ(Pforce, moved.force.get());
    }
    EXPECT_EQ(Pforce, nullptr) << "the lists let the current force list go with them";
}

TEST(RealtimeForceLists, LiveBuildBindsTheLoadedConfiguration) {
    InstallDataListKinds();
    sim::SimInstrument inst;
    DspLoSetDriver(inst.Controller());
    ASSERT_TRUE(DspLoOpen());
    DspLoMapDualPort(nullptr);
    SetActiveDadiFiles("&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\afm.iao");
    DadiLoad();
    ASSERT_EQ(dadi_mgr.ErrorText(), nullptr);
    ListSet set;
    dadi_scan_plist scan(&set);
    scan.InitParms();
    set.Place(&scan);
    {
        RealtimeForceLists made = CreateRealtimeForceLists(set, nullptr, 1);
        EXPECT_NE(made.force->ramp_channel(), nullptr);
        EXPECT_NE(made.force->search(0x1000500f, false), nullptr);
        EXPECT_GT(made.force->ItemCount(), 46);
        EXPECT_EQ(made.force->NextDynamicTag(), parmlist().NextDynamicTag());
    }
    dadi_mgr.Reset();
    SetActiveDadiFiles(nullptr);
    inst.Stop();
    DspLoClose();
    platform::RunQueuedCalls();
    DspLoSetDriver(nullptr);
}
