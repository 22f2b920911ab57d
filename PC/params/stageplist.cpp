#include "PC/params/stageplist.h"

#include "PC/params/parm.h"

stage_plist* Pstage = nullptr;

namespace {

// A distance of the SPM axis in micrometres.
class SpmStepParm : public parm_float {
public:
    SpmStepParm(pi_list* list, const char* tag, const char* label, float value, float maximum,
                std::int16_t counts)
        : parm_float(list) {
        SetLabelText(label);
        SetTagText(tag);
        SetUnitsIndex(5, 2);
        SetUnitsIndex(5, 3);
        SetStepDivisor(counts);
        SetValueRaw(value);
        SetLimits(0.01f, maximum);
        SetSteps(0, 0.01f, 0.01f);
    }
};

}  // namespace

stage_plist::~stage_plist() = default;

void stage_plist::InitParms() {
    parmlist::InitParms();
    pi_insert(kTagSpmStepSize,
              new (Near(this)) SpmStepParm(this, "SPM step size", "SPM step size", 1, 200, 8),
              false);
    pi_insert(kTagSpmEngageStep,
              new (Near(this))
                  SpmStepParm(this, "SPM engage step [um]", "SPM engage step", 0.5f, 2.5f, 32),
              false);
}

parm_float* stage_plist::spm_step_size() {
    return static_cast<parm_float*>(search(kTagSpmStepSize, true));
}

parm_float* stage_plist::spm_engage_step_um() {
    return static_cast<parm_float*>(search(kTagSpmEngageStep, true));
}
