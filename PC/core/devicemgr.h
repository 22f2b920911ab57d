// Device managers: one manager object per hardware or accessory subsystem, kept in fixed global
// pointers. DeviceMgrTable knows those pointers and runs one operation over every manager that
// exists, in slot order.
//
// The base class is header-only so that the libraries whose managers derive from it need not
// link the program's start-up library (which in turn names two of their static managers).
#pragma once
#include <cstddef>
#include <cstdint>

#include "PC/toolkit/gui.h"
#include "System/heap.h"

// Base of every manager. Managers that the real-time start-up creates live in a heap
// (`new (someHeap) XyzMgr`, or `new XyzMgr` for "default"); ShutdownAll deletes those.
class DeviceMgr : public HeapAllocated {
public:
    DeviceMgr() = default;
    virtual ~DeviceMgr() = default;
    DeviceMgr(const DeviceMgr&) = delete;
    DeviceMgr& operator=(const DeviceMgr&) = delete;

    // Busy display around the work; the manager is not up to date afterwards.
    virtual void startup();
    virtual void postStartup() {}
    virtual void shutdown() {}
    virtual void update() {}
    virtual void reset() {
        invalidate();
        update();
    }
    virtual void invalidate() { upToDate_ = 0; }

    bool IsUpToDate() const { return upToDate_ != 0; }
    void SetUpToDate(bool on) { upToDate_ = on ? 1 : 0; }

protected:
    std::uint8_t upToDate_ = 0;
};

inline void DeviceMgr::startup() {
    if (guiObject) guiObject->BeginBusy();
    upToDate_ = 0;
    if (guiObject) guiObject->EndBusy(false);
}

// The slots, in the order the loops run them.
enum DeviceMgrSlot : int {
    dmProfiler = 0,       // long-scan profiler
    dmAirTable = 1,       // air isolation table
    dmExtender = 2,       // controller extender
    dmHeadMotor = 3,      // scanning head's motor control
    dmStage = 4,          // stage
    dmECRamp = 5,         // electrochemistry potential ramp
    dmRobot = 6,          // wafer robot
    dmVision = 7,         // vision
    dmVacuumChuck = 8,    // stage vacuum chuck
    dmDadi = 9,           // signal configuration (static object)
    dmRealtimeMode = 10,  // real-time mode and sensitivity
    dmEngager = 11,       // engager (static object)
    dmRFGenerator = 12,
    dmCelerix = 13,  // fast-scan accessory
    dmFourPointProbe = 14,
    dmClimara = 15,  // environmental chamber
    dmFennix = 16,   // force accessory
    dmSmallSampleIllum = 17,
    dmUnivEC = 18,       // universal electrochemistry potentiostat
    dmScannerTrim = 19,  // closed-loop scanner's analog trims
};

// The global manager pointers; null when the equipment has no such device.
extern DeviceMgr* ProfilerMgrPtr;
extern DeviceMgr* AirTablePtr;
extern DeviceMgr* ExtenderMgrPtr;
extern DeviceMgr* HeadMotorPtr;
extern DeviceMgr* StagePtr;
extern DeviceMgr* ECRampMgrPtr;
extern DeviceMgr* RobotPtr;
extern DeviceMgr* VisionPtr;
extern DeviceMgr* VacuumChuckPtr;
extern DeviceMgr* DadiMgrPtr;
extern DeviceMgr* RealtimeModeMgrPtr;
extern DeviceMgr* EngagerPtr;
extern DeviceMgr* RFGeneratorMgrPtr;
extern DeviceMgr* CelerixMgrPtr;
extern DeviceMgr* FourPointProbeMgrPtr;
extern DeviceMgr* ClimaraMgrPtr;
extern DeviceMgr* FennixMgrPtr;
extern DeviceMgr* SmallSampleIllumPtr;
extern DeviceMgr* UnivECMgrPtr;
extern DeviceMgr* ScannerTrimMgrPtr;

class DeviceMgrTable {
public:
    static constexpr int kSlots = 20;

    // Fills the slots, nulls every pointer (last slot first), puts the two static managers
    // into slots 9 and 11 and sets the rebuild flag.
    DeviceMgrTable();
    DeviceMgrTable(const DeviceMgrTable&) = delete;
    DeviceMgrTable& operator=(const DeviceMgrTable&) = delete;

    void StartupAll();
    void PostStartupAll();
    void UpdateAll();
    void ResetAll();
    // Shuts every manager down; those that live in a heap are deleted and their pointers
    // nulled, the static ones are kept.
    void ShutdownAll();

    void MarkRebuild() { rebuild_ = 1; }
    // The rebuild flag, cleared by asking.
    bool TakeRebuild() {
        const bool was = rebuild_ != 0;
        rebuild_ = 0;
        return was;
    }

    // The global pointer behind a slot (null past the last slot).
    DeviceMgr** Slot(int index) const;
    DeviceMgr* Manager(int index) const;

    // Back to the state after construction (tests).
    void ResetForTest();

private:
    void Fill();

    DeviceMgr** slots_[kSlots + 1];  // the last one is the end marker (null)
    std::uint8_t rebuild_ = 0;
};

extern DeviceMgrTable deviceMgrTable;
