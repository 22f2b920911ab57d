// The universal potentiostat's manager as the real-time code sees it: it is told whether the
// microscope now works as an AFM or as an STM, which decides the cell connections it sets.
//
// Header-only so that the real-time code can tell it without linking the accessories library.
// There is no potentiostat driver yet: the manager records the kind it was told and says once
// that nothing was sent. The start-up that makes it puts it in its device-manager slot
// (UnivECMgrPtr) and in CUnivECMgr.
#pragma once

#include "PC/core/devicemgr.h"
#include "System/servicetrace.h"

class UnivEC232 : public DeviceMgr {
public:
    virtual void SetAFMSTM(bool afm) {
        ServiceNoteOnce("UnivEC232::SetAFMSTM",
                        "UnivEC232: no universal potentiostat driver yet; the AFM/STM kind is "
                        "recorded, not sent\n");
        afm_ = afm;
        ++told_;
    }

    // ---- the recorded state (tests read it)
    bool IsAFM() const { return afm_; }
    int TimesTold() const { return told_; }

private:
    bool afm_ = true;
    int told_ = 0;
};

// The universal potentiostat's manager (not owned); null without one.
inline UnivEC232* CUnivECMgr = nullptr;
