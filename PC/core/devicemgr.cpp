#include "PC/core/devicemgr.h"

#include "PC/hardware/dadimgr.h"
#include "PC/realtime/engager.h"

DeviceMgr* ProfilerMgrPtr = nullptr;
DeviceMgr* AirTablePtr = nullptr;
DeviceMgr* ExtenderMgrPtr = nullptr;
DeviceMgr* HeadMotorPtr = nullptr;
DeviceMgr* StagePtr = nullptr;
DeviceMgr* ECRampMgrPtr = nullptr;
DeviceMgr* RobotPtr = nullptr;
DeviceMgr* VisionPtr = nullptr;
DeviceMgr* VacuumChuckPtr = nullptr;
DeviceMgr* DadiMgrPtr = nullptr;
DeviceMgr* RealtimeModeMgrPtr = nullptr;
DeviceMgr* EngagerPtr = nullptr;
DeviceMgr* RFGeneratorMgrPtr = nullptr;
DeviceMgr* CelerixMgrPtr = nullptr;
DeviceMgr* FourPointProbeMgrPtr = nullptr;
DeviceMgr* ClimaraMgrPtr = nullptr;
DeviceMgr* FennixMgrPtr = nullptr;
DeviceMgr* SmallSampleIllumPtr = nullptr;
DeviceMgr* UnivECMgrPtr = nullptr;
DeviceMgr* ScannerTrimMgrPtr = nullptr;

DeviceMgrTable deviceMgrTable;

DeviceMgrTable::DeviceMgrTable() { Fill(); }

void DeviceMgrTable::Fill() {
    DeviceMgr** const order[kSlots] = {
        &ProfilerMgrPtr,    &AirTablePtr,        &ExtenderMgrPtr,
        &HeadMotorPtr,      &StagePtr,           &ECRampMgrPtr,
        &RobotPtr,          &VisionPtr,          &VacuumChuckPtr,
        &DadiMgrPtr,        &RealtimeModeMgrPtr, &EngagerPtr,
        &RFGeneratorMgrPtr, &CelerixMgrPtr,      &FourPointProbeMgrPtr,
        &ClimaraMgrPtr,     &FennixMgrPtr,       &SmallSampleIllumPtr,
        &UnivECMgrPtr,      &ScannerTrimMgrPtr,
    };
    for (int i = 0; i < kSlots; ++i) slots_[i] = order[i];
    slots_[kSlots] = nullptr;
    for (int i = kSlots - 1; i >= 0; --i) *slots_[i] = nullptr;
    // The two managers that exist for the whole run.
    *slots_[dmDadi] = &dadi_mgr;
    *slots_[dmEngager] = &Engager;
    rebuild_ = 1;
}

void DeviceMgrTable::ResetForTest() { Fill(); }

DeviceMgr** DeviceMgrTable::Slot(int index) const {
    return index >= 0 && index < kSlots ? slots_[index] : nullptr;
}

DeviceMgr* DeviceMgrTable::Manager(int index) const {
    DeviceMgr** slot = Slot(index);
    return slot ? *slot : nullptr;
}

// A manager's operation may yield, and another fiber may change the table meanwhile: every
// step reads its slot afresh.
void DeviceMgrTable::StartupAll() {
    for (DeviceMgr** const* s = slots_; *s; ++s) {
        if (DeviceMgr* m = **s) m->startup();
    }
}

void DeviceMgrTable::PostStartupAll() {
    for (DeviceMgr** const* s = slots_; *s; ++s) {
        if (DeviceMgr* m = **s) m->postStartup();
    }
}

void DeviceMgrTable::UpdateAll() {
    for (DeviceMgr** const* s = slots_; *s; ++s) {
        if (DeviceMgr* m = **s) m->update();
    }
}

void DeviceMgrTable::ResetAll() {
    for (DeviceMgr** const* s = slots_; *s; ++s) {
        if (DeviceMgr* m = **s) m->reset();
    }
}

void DeviceMgrTable::ShutdownAll() {
    for (DeviceMgr** const* s = slots_; *s; ++s) {
        DeviceMgr* m = **s;
        if (!m) continue;
        m->shutdown();
        // Only managers that live in a heap were made by the real-time start-up.
        if (**s == m && heap::Owner(m)) {
            **s = nullptr;
            delete m;
        }
    }
}
