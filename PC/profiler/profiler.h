// The long-scan profiler manager (made by the real-time start-up when the equipment has a
// profiler).
#pragma once
#include <functional>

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

    // The real-time screen may hand its display to the profiler engine: the manager's display
    // switch is on and the capture set's scan list has "Profiler profiling" set.
    bool RealtimeDisplayAllowed();
    void SetRealtimeDisplay(bool on) { realtimeDisplay_ = on; }
    // How the manager reads "Profiler profiling" (the real-time side installs it; without one
    // the answer is no).
    static void SetProfilingQuery(std::function<bool()> query);

private:
    bool profiling_ = false;
    bool realtimeDisplay_ = false;
};

// The manager in the table's profiler slot (null when none); only a ProfilerMgr is ever put
// there.
inline ProfilerMgr* GetProfilerMgr() { return static_cast<ProfilerMgr*>(ProfilerMgrPtr); }

// The manager as the layers below the device table reach it (the start-up installs the lookup;
// without one there is no manager).
void SetProfilerMgrLookup(ProfilerMgr* (*lookup)());
ProfilerMgr* LookupProfilerMgr();
