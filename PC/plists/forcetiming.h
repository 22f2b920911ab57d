// The force list's ramp timing and sampling: the ramp rate, the extend and retract velocities,
// the samples per ramp, the averaging count, the force-volume curves per line, samples per line
// and line rate, and the delays at the ends of the ramp.
//
// They keep one another consistent with the controller's sample period: setting one with clamp
// sets the others at once, limits follow the others, and editing steps snap to rates at which a
// ramp takes a whole number of sample periods. Units kinds: 1 stored, 2 and 3 the parameter's
// own units choices, 22 V, 27 V/s, 32 s, 33 µs, 42 Hz, 52 nm/s, 53 µm/s, 71 ms, 4 samples.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

// "Scan rate": ramps per second, stored in Hz.
class ForceScanRateParm : public parm_float {
public:
    explicit ForceScanRateParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    // Kinds 1, 2 and 42 set the velocities to the rate, keeping their ratio; kind 27 takes a
    // velocity.
    void set_value(float value, int kind, int clamp) override;
    // At most 1 / T.
    float Max() override;
    // Snaps to the rates at which a ramp lasts a whole number of periods T.
    void TempStep(std::int32_t steps) override;
};

// "Forward vel." (and, derived, "Reverse vel."): the Z velocity of one stroke, stored in V/s.
class ForwardVelParm : public parm_float {
public:
    explicit ForwardVelParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    // A stroke lasts a whole number of halves of T; with clamp the ramp rate follows the pair.
    void set_value(float value, int kind, int clamp) override;
    float Max() override;
    void TempStep(std::int32_t steps) override;
    // The decimation of the ramp at this velocity (the force-curve code's).
    std::int32_t RampDecimation();

protected:
    // The other velocity of the pair.
    virtual std::int32_t OtherTag() const { return 0x1002; }
    // Zs of the force image list's ramp size, in nm/V; false when there is none.
    bool ImageSensitivity(double& nmPerVolt);
};

class ReverseVelParm : public ForwardVelParm {
public:
    explicit ReverseVelParm(pi_list* list) : ForwardVelParm(list) {}

protected:
    std::int32_t OtherTag() const override { return 0x1001; }
};

// "Samps/line": the samples per ramp; holds a second integer, written "%ld %ld". Below 513 a
// set value becomes a power-of-two multiple of the minimum, from 513 on a multiple of 512.
class SampsLineForceParm : public parm_long {
public:
    explicit SampsLineForceParm(pi_list* list) : parm_long(list) {}
    std::int32_t get_value(int kind) override;
    void set_value(std::int32_t value, int kind, int clamp) override;
    // In force volume the curves of a line must fit the controller's buffer.
    std::int32_t Max() override;
    void TempStep(std::int32_t steps) override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    bool SaveState(char*& cursor, const char* end) override;
    bool RestoreState(const char*& cursor, const char* end) override;

    std::int32_t Second() const { return second_; }
    void SetSecond(std::int32_t value) { second_ = value; }

protected:
    // The set proper, without the rate's re-check.
    std::int32_t Rounded(std::int32_t value);

private:
    std::int32_t second_ = 0;
};

// "Ave lines": each set re-applies the ramp rate's limit.
class AveLinesParm : public parm_long {
public:
    explicit AveLinesParm(pi_list* list) : parm_long(list) {}
    std::int32_t get_value(int kind) override;
    void set_value(std::int32_t value, int kind, int clamp) override;
};

// "force/line": the curves of one force-volume image line.
class ForcePerLineParm : public SampsLineForceParm {
public:
    explicit ForcePerLineParm(pi_list* list) : SampsLineForceParm(list) {}
    std::int32_t Max() override;
};

// "Samples / line": the image samples of a force-volume line; reading it makes the scan list's
// "Samps/line" follow.
class SamplesPerLineParm : public SampsLineForceParm {
public:
    explicit SamplesPerLineParm(pi_list* list) : SampsLineForceParm(list) {}
    std::int32_t get_value(int kind) override;
    std::int32_t Max() override;
    std::int32_t Min() override;
};

// "FV scan rate": force-volume image lines per second.
class FvScanRateParm : public parm_float {
public:
    explicit FvScanRateParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    float Max() override;

private:
    // 1 / (1 / sr + 2 n / fr); false when a rate is missing or zero.
    bool LineRate(double forceRate, double& rate);
};

// "Ramp delay" (and "Reverse delay"): stored in seconds, shown in s, ms or µs.
class RampDelayParm : public parm_float {
public:
    explicit RampDelayParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    // "m" ms, "s" s, "u" µs become the kind-2 units.
    int CutUnits(char* text) override;
};

class ReverseDelayParm : public RampDelayParm {
public:
    explicit ReverseDelayParm(pi_list* list) : RampDelayParm(list) {}
};
