// The long-scan profiler manager (made by the real-time start-up when the equipment has a
// profiler).
#pragma once
#include "PC/core/devicemgr.h"
#include "PC/profiler/greycontrols.h"

class ProfilerMgr : public DeviceMgr {
public:
    // Turns profiling off, waiting with a time-out; true when it is off. No profiling runs yet,
    // so it is off at once.
    bool DisableProfilingOnExit();
    bool ProfilingOn() const { return profiling_; }
    // True while profiling greys the real-time controls and menus.
    bool GreyControlsAndMenusEnabled() const { return ProfilerGreyControlsAndMenus(); }

private:
    bool profiling_ = false;
};

// The manager in the table's profiler slot (null when none); only a ProfilerMgr is ever put
// there.
inline ProfilerMgr* GetProfilerMgr() { return static_cast<ProfilerMgr*>(ProfilerMgrPtr); }
