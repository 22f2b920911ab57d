#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PC/hardware/dadimgr.h"
#include "PC/realtime/engager.h"
#include "PC/core/devicemgr.h"
#include "System/heap.h"

namespace {

std::vector<std::string> calls;

// Records every operation with its slot number.
class RecordingMgr : public DeviceMgr {
public:
    explicit RecordingMgr(int slot, int* deleted = nullptr) : slot_(slot), deleted_(deleted) {}
    ~RecordingMgr() override {
        if (deleted_) ++*deleted_;
    }
    void startup() override {
        Note("startup");
        DeviceMgr::startup();
    }
    void postStartup() override { Note("postStartup"); }
    void shutdown() override { Note("shutdown"); }
    void update() override {
        Note("update");
        SetUpToDate(true);
    }
    void invalidate() override {
        Note("invalidate");
        DeviceMgr::invalidate();
    }

private:
    void Note(const char* op) { calls.push_back(std::string(op) + " " + std::to_string(slot_)); }
    int slot_;
    int* deleted_;
};

// The slot holds the static manager that belongs there (DADI, engager) and nothing else.
void ExpectOnlyStaticManager(int i) {
    if (i == dmDadi) {
        EXPECT_EQ(deviceMgrTable.Manager(i), &dadi_mgr);
    } else if (i == dmEngager) {
        EXPECT_EQ(deviceMgrTable.Manager(i), &Engager);
    } else {
        EXPECT_EQ(deviceMgrTable.Manager(i), nullptr);
    }
}

class DeviceMgrTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        deviceMgrTable.ResetForTest();
        calls.clear();
    }
    void TearDown() override {
        // Free what a test left in the slots, then back to the start state.
        for (int i = 0; i < DeviceMgrTable::kSlots; ++i) {
            DeviceMgr* m = deviceMgrTable.Manager(i);
            if (m && m != &dadi_mgr && m != &Engager) delete m;
        }
        deviceMgrTable.ResetForTest();
    }
};

TEST_F(DeviceMgrTableTest, ConstructionLeavesOnlyTheStaticManagersAndTheRebuildFlag) {
    DeviceMgr* const* order[] = {
        &ProfilerMgrPtr,    &AirTablePtr,        &ExtenderMgrPtr,
        &HeadMotorPtr,      &StagePtr,           &ECRampMgrPtr,
        &RobotPtr,          &VisionPtr,          &VacuumChuckPtr,
        &DadiMgrPtr,        &RealtimeModeMgrPtr, &EngagerPtr,
        &RFGeneratorMgrPtr, &CelerixMgrPtr,      &FourPointProbeMgrPtr,
        &ClimaraMgrPtr,     &FennixMgrPtr,       &SmallSampleIllumPtr,
        &UnivECMgrPtr,      &ScannerTrimMgrPtr,
    };
    for (int i = 0; i < DeviceMgrTable::kSlots; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(deviceMgrTable.Slot(i), order[i]);
        ExpectOnlyStaticManager(i);
    }
    EXPECT_EQ(deviceMgrTable.Slot(DeviceMgrTable::kSlots), nullptr);
    EXPECT_EQ(deviceMgrTable.Slot(-1), nullptr);
}

TEST_F(DeviceMgrTableTest, TakeRebuildAnswersOncePerMark) {
    EXPECT_TRUE(deviceMgrTable.TakeRebuild());
    EXPECT_FALSE(deviceMgrTable.TakeRebuild());
    deviceMgrTable.MarkRebuild();
    deviceMgrTable.MarkRebuild();
    EXPECT_TRUE(deviceMgrTable.TakeRebuild());
    EXPECT_FALSE(deviceMgrTable.TakeRebuild());
}

TEST_F(DeviceMgrTableTest, LoopsRunInSlotOrderOverTheManagersThatExist) {
    // Static managers stay in 9 and 11 but are replaced by recorders here to see the order.
    RecordingMgr dadi(dmDadi), engager(dmEngager);
    DadiMgrPtr = &dadi;
    EngagerPtr = &engager;
    UnivECMgrPtr = new (heap::Default()) RecordingMgr(dmUnivEC);
    ProfilerMgrPtr = new (heap::Default()) RecordingMgr(dmProfiler);
    StagePtr = new (heap::Default()) RecordingMgr(dmStage);

    // The flag does not change what the loops do.
    deviceMgrTable.MarkRebuild();
    deviceMgrTable.StartupAll();
    deviceMgrTable.ResetAll();
    deviceMgrTable.PostStartupAll();
    deviceMgrTable.UpdateAll();
    const std::vector<std::string> expected = {
        "startup 0",     "startup 4",     "startup 9",     "startup 11",     "startup 18",
        "invalidate 0",  "update 0",      "invalidate 4",  "update 4",       "invalidate 9",
        "update 9",      "invalidate 11", "update 11",     "invalidate 18",  "update 18",
        "postStartup 0", "postStartup 4", "postStartup 9", "postStartup 11", "postStartup 18",
        "update 0",      "update 4",      "update 9",      "update 11",      "update 18",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(deviceMgrTable.Manager(dmStage)->IsUpToDate());
    DadiMgrPtr = &dadi_mgr;
    EngagerPtr = &Engager;
}

TEST_F(DeviceMgrTableTest, EmptyTableLoopsDoNothingButTheStaticManagersStillRun) {
    deviceMgrTable.StartupAll();
    deviceMgrTable.ResetAll();
    deviceMgrTable.UpdateAll();
    deviceMgrTable.PostStartupAll();
    deviceMgrTable.ShutdownAll();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(deviceMgrTable.Manager(dmDadi), &dadi_mgr);
    EXPECT_EQ(deviceMgrTable.Manager(dmEngager), &Engager);
}

TEST_F(DeviceMgrTableTest, ShutdownAllDeletesHeapManagersAndKeepsTheStaticOnes) {
    int deleted = 0;
    for (int i = 0; i < DeviceMgrTable::kSlots; ++i) {
        if (i == dmDadi || i == dmEngager) continue;
        *deviceMgrTable.Slot(i) = new (heap::Main()) RecordingMgr(i, &deleted);
    }
    deviceMgrTable.ShutdownAll();
    EXPECT_EQ(deleted, DeviceMgrTable::kSlots - 2);
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(DeviceMgrTable::kSlots - 2));
    EXPECT_EQ(calls.front(), "shutdown 0");
    EXPECT_EQ(calls.back(), "shutdown 19");
    for (int i = 0; i < DeviceMgrTable::kSlots; ++i) {
        SCOPED_TRACE(i);
        ExpectOnlyStaticManager(i);
    }
}

TEST_F(DeviceMgrTableTest, ShutdownAllKeepsAManagerThatIsNotInAHeap) {
    RecordingMgr onStack(dmVision);
    VisionPtr = &onStack;
    deviceMgrTable.ShutdownAll();
    EXPECT_EQ(calls, std::vector<std::string>{"shutdown 7"});
    EXPECT_EQ(VisionPtr, &onStack);
    VisionPtr = nullptr;
}

TEST(DeviceMgrBase, OperationsOfTheBaseClass) {
    class Plain : public DeviceMgr {};
    Plain m;
    EXPECT_FALSE(m.IsUpToDate());
    m.SetUpToDate(true);
    m.startup();
    EXPECT_FALSE(m.IsUpToDate());
    m.SetUpToDate(true);
    m.reset();
    EXPECT_FALSE(m.IsUpToDate());
    m.SetUpToDate(true);
    m.update();
    m.postStartup();
    m.shutdown();
    EXPECT_TRUE(m.IsUpToDate());
    m.invalidate();
    EXPECT_FALSE(m.IsUpToDate());
}

}  // namespace
