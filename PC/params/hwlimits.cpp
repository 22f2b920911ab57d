#include "PC/params/hwlimits.h"

#include "PC/params/parmlist.h"
#include "System/fatal.h"
#include "System/heap.h"

ControllerLimitParm::ControllerLimitParm(pi_list* list, const char* label, int ownUnits,
                                         float value, float maximum)
    : parm_float(list), ownUnits_(ownUnits) {
    SetLabelText(label);
    UseLabelAsTag();
    SetValueRaw(value);
    SetLimits(1, maximum);
    SetSteps(0.1f, 1, 1);
    SetQuantum(0);
    stepDivisor_ = 1;
    SetUnitsIndex(ownUnits, 2);
    SetUnitsIndex(ownUnits, 3);
}

ControllerLimitParm::~ControllerLimitParm() = default;

float ControllerLimitParm::get_value(int selector) {
    if (selector == 1 || selector == 2 || selector == 3 || selector == ownUnits_)
        return parm_float::get_value(selector);
    // Volts per count of a signed 16-bit converter spanning the limit.
    if (selector == kUnitsVoltsPerLsb && ownUnits_ == kUnitsVolts)
        return parm_float::get_value(selector) / 32768.0f;
    UnimplementedUnits(-1);
}

namespace controller_limits {

namespace {

struct Limit {
    std::int32_t tag;
    const char* label;
    int units;
    float value;
    float maximum;
};

constexpr Limit kLimits[kCount] = {
    {kXMax, "X max", ControllerLimitParm::kUnitsVolts, 220.0f, 32768.0f},
    {kYMax, "Y max", ControllerLimitParm::kUnitsVolts, 220.0f, 32768.0f},
    {kZMax, "Z max", ControllerLimitParm::kUnitsVolts, 220.0f, 32768.0f},
    {kBiasMax, "Bias max", ControllerLimitParm::kUnitsVolts, 10.0f, 65536.0f},
    {kAna1Max, "Ana1 max", ControllerLimitParm::kUnitsVolts, 10.0f, 65536.0f},
    {kAna2lvMax, "Ana2lv max", ControllerLimitParm::kUnitsVolts, 12.0f, 65536.0f},
    {kAna2hvMax, "Ana2hv max", ControllerLimitParm::kUnitsVolts, 220.0f, 65536.0f},
    {kIn1Max, "In1 max", ControllerLimitParm::kUnitsVolts, 10.0f, 32768.0f},
    {kIn2Max, "In2 max", ControllerLimitParm::kUnitsVolts, 10.0f, 32768.0f},
    {kSampleMax, "Sample max", ControllerLimitParm::kUnitsMicroseconds, 6553.6f, 65536.0f},
};

}  // namespace

void InitParms(parmlist& list) {
    const Near here(&list);
    for (const Limit& l : kLimits) {
        auto* p = new (here) ControllerLimitParm(&list, l.label, l.units, l.value, l.maximum);
        try {
            list.pi_insert(l.tag, p, false);
        } catch (...) {
            delete p;
            throw;
        }
    }
}

ControllerLimitParm* Get(parmlist& list, std::int32_t tag) {
    parm* p = list.search(tag, true);
    auto* limit = dynamic_cast<ControllerLimitParm*>(p);
    if (!limit)
        sys_abortf("parmlist::search: Didn't find @%08X, in %s", static_cast<unsigned>(tag),
                   list.KindName());
    return limit;
}

}  // namespace controller_limits
