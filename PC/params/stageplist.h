// The stage list (kind 65, "Stage list"): the set-up of the motorised sample stage. The stage
// object creates the one list, keeps it in `Pstage` and deletes it with itself.
//
// Least form: only the two parameters the scan list reads, "SPM step size" and "SPM engage step
// [um]", as plain reals in micrometres (the stage's whole-motor-step rounding comes with the
// stage list's own subsystem). Nothing creates the list yet, so `Pstage` is null and its readers
// take their "no stage list" paths.
#pragma once
#include <cstdint>

#include "PC/params/parmlist.h"

class parm_float;

class stage_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 65;
    static constexpr std::int32_t kTagSpmStepSize = 0x501f;
    static constexpr std::int32_t kTagSpmEngageStep = 0x5038;

    stage_plist() : parmlist(nullptr) { SetKind(kKind); }
    ~stage_plist() override;
    void InitParms() override;

    parm_float* spm_step_size();
    parm_float* spm_engage_step_um();
};

// The stage list in force (not owned); null without a stage.
extern stage_plist* Pstage;
