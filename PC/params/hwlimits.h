// The hardware limit list's parameters: full-scale values of the controller's analog channels
// (piezo drives, bias, auxiliary outputs, inputs) and the longest sample time. Each limit reads
// back in its own units or, for the voltage channels, in volts per count of a signed 16-bit
// converter spanning the limit.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

class parmlist;
class controller_plist;

// One limit. Its label is also its tag text in list files.
class ControllerLimitParm : public parm_float {
public:
    // Units table indexes.
    static constexpr int kUnitsVolts = 22;
    static constexpr int kUnitsMicroseconds = 33;
    static constexpr int kUnitsVoltsPerLsb = 39;

    ControllerLimitParm(pi_list* list, const char* label, int ownUnits, float value, float maximum);
    ~ControllerLimitParm() override;
    float get_value(int selector) override;
    int OwnUnits() const { return ownUnits_; }

private:
    int ownUnits_;
};

namespace controller_limits {

enum Tag : std::int32_t {
    kXMax = 0x1000,
    kYMax = 0x1001,
    kZMax = 0x1002,
    kBiasMax = 0x1003,
    kAna1Max = 0x1004,
    kAna2lvMax = 0x1005,
    kAna2hvMax = 0x1006,
    kIn1Max = 0x1007,
    kIn2Max = 0x1008,
    kSampleMax = 0x1009,
};
constexpr int kCount = 10;

// Adds the ten limits, in tag order, allocated beside the list. The list's own builder calls
// this after the base builder has emptied the chain.
void InitParms(parmlist& list);

// The limit of one tag; a list without it is fatal (the list's search abort).
ControllerLimitParm* Get(parmlist& list, std::int32_t tag);
inline ControllerLimitParm* x_max(parmlist& l) { return Get(l, kXMax); }
inline ControllerLimitParm* y_max(parmlist& l) { return Get(l, kYMax); }
inline ControllerLimitParm* z_max(parmlist& l) { return Get(l, kZMax); }
inline ControllerLimitParm* bias_max(parmlist& l) { return Get(l, kBiasMax); }
inline ControllerLimitParm* ana1_max(parmlist& l) { return Get(l, kAna1Max); }
inline ControllerLimitParm* ana2lv_max(parmlist& l) { return Get(l, kAna2lvMax); }
inline ControllerLimitParm* ana2hv_max(parmlist& l) { return Get(l, kAna2hvMax); }
inline ControllerLimitParm* in1_max(parmlist& l) { return Get(l, kIn1Max); }
inline ControllerLimitParm* in2_max(parmlist& l) { return Get(l, kIn2Max); }
inline ControllerLimitParm* sample_max(parmlist& l) { return Get(l, kSampleMax); }

}  // namespace controller_limits
