// The signal-configuration manager: a static manager, in its slot of the manager table for the
// whole run.
#pragma once
#include "System/devicemgr.h"

class DadiMgr : public DeviceMgr {
public:
    // Loads the signal configuration from the active list of files, then the base start-up.
    void startup() override;
};

extern DadiMgr Dadi_mgr;
