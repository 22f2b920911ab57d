// The force list's heights, plot window, grid and modes: lift and drop heights and the Z
// position in nm, µm, volts and controller counts through the Z sensitivity of the signal
// configuration; the force-volume Z offset; the plot window as fractions of the ramp; the
// indentation setpoint and grid within what the controller and the scan area allow; which mode
// settings apply; the force accessory's loop settings, which go to the accessory when set; and the
// force plot's magnification (the base of the force image lists' "Z magnew force").
//
// Zs is the Z sensitivity in nm/V, Zv the Zsize element's span in V, Zr its physical value in nm
// (forceterms.h). Controller counts are 16-bit; register 534 is the Z output scale (16.16).
#pragma once
#include <cstdint>

#include "PC/params/parm.h"
#include "PC/plists/scan/rate.h"

// "Lift height" and "Drop height" (label "Height offset"): stored in nm.
class LiftHeightParm : public parm_float {
public:
    explicit LiftHeightParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    // 0.8 of the ramp on the Z sweep, else 0.8 of the Zsize element's span.
    float Max() override;
    // "n" nm, "u" µm, "v" V become the kind-2 units.
    int CutUnits(char* text) override;

protected:
    // Controller counts of a height of v volts.
    virtual double Counts(double volts);
};

class HeightOffsetParm : public LiftHeightParm {
public:
    explicit HeightOffsetParm(pi_list* list) : LiftHeightParm(list) {}

protected:
    double Counts(double volts) override;
};

// "Z position": stored in V.
class ZPositionParm : public parm_float {
public:
    explicit ZPositionParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    int CutUnits(char* text) override;

private:
    // The value in nm through the Z scale of the set's data list; false without one.
    bool ThroughZScale(double volts, double& nm);
};

// "Volume offset": the force-volume Z offset, stored in V; shown in the units of the image's Z
// scale through its height sensitivity F.
class VolumeOffsetParm : public parm_float {
public:
    explicit VolumeOffsetParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;

private:
    // F, and the image's Z scale (null without one).
    double Factor(parm** zScale);
};

// "Plot start" and "Plot end": fractions of the ramp; the start stays below the end.
class PlotStartParm : public parm_float {
public:
    explicit PlotStartParm(pi_list* list) : parm_float(list) {}
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    float Max() override;

protected:
    // The ramp of the set's first data list in the kind; false without one.
    bool Ramp(int kind, double& ramp);
};

class PlotEndParm : public PlotStartParm {
public:
    explicit PlotEndParm(pi_list* list) : PlotStartParm(list) {}
    float Max() override { return parm_float::Max(); }
    float Min() override;
};

// "Indent setpoint": -1 while not set; once set, limited by the feedback setpoint's range.
class IndentSetpointParm : public parm_float {
public:
    explicit IndentSetpointParm(pi_list* list) : parm_float(list) {}
    float Min() override;
    float Max() override;
    void AfterLoad() override;
    // Within the limits once set; "not set" stays.
    void CheckLimits() override;
    // Only in the "Indent" and "Scratch" start modes.
    bool HasValue() const override;

private:
    // The feedback setpoint's limits over its sensitivity; false without a feedback element.
    bool SetpointRange(double& low, double& high);
    bool initialised_ = false;
};

// "Start mode": an editing step moves one item, skipping the modes the configuration cannot run.
class StartModeParm : public parm_select {
public:
    explicit StartModeParm(pi_list* list) : parm_select(list) {}
    void TempStep(std::int32_t steps) override;

    static constexpr std::int32_t kIndent = 3;
    static constexpr std::int32_t kScratch = 4;
    static constexpr std::int32_t kTmSts = 5;

private:
    bool Allowed(std::int32_t index);
};

// "Trigger mode": out of use in force mode while both force channels show nothing.
class TriggerModeParm : public parm_select {
public:
    explicit TriggerModeParm(pi_list* list) : parm_select(list) {}
    bool HasValue() const override;
};

// "Auto offset": only with a trigger.
class AutoOffsetParm : public parm_select {
public:
    explicit AutoOffsetParm(pi_list* list) : parm_select(list) {}
    bool HasValue() const override;
};

// "Columns" and "Rows" of the indentation grid: the grid fits the offset range.
class GridCountParm : public parm_long {
public:
    GridCountParm(pi_list* list, bool rows) : parm_long(list), rows_(rows) {}
    std::int32_t Max() override;

private:
    bool rows_;
};

class ColumnsParm : public GridCountParm {
public:
    explicit ColumnsParm(pi_list* list) : GridCountParm(list, false) {}
};

class RowsParm : public GridCountParm {
public:
    explicit RowsParm(pi_list* list) : GridCountParm(list, true) {}
};

// "Column step" and "Row step": stored in nm.
class ColumnStepParm : public auto_x_sep_scan {
public:
    explicit ColumnStepParm(pi_list* list) : auto_x_sep_scan(list) {}
    float Max() override;
    void set_value(float value, int kind, int clamp) override;
};

class RowStepParm : public auto_y_sep_scan {
public:
    explicit RowStepParm(pi_list* list) : auto_y_sep_scan(list) {}
    float Max() override;
    void set_value(float value, int kind, int clamp) override;
};

// "Fennix PGain" and "Fennix ITime": a set goes to the force accessory as the value stored.
class FennixGainParm : public parm_float {
public:
    FennixGainParm(pi_list* list, bool integralTime) : parm_float(list), time_(integralTime) {}
    void set_value(float value, int kind, int clamp) override;

private:
    bool time_;
};

class FennixPGainParm : public FennixGainParm {
public:
    explicit FennixPGainParm(pi_list* list) : FennixGainParm(list, false) {}
};

class FennixITimeParm : public FennixGainParm {
public:
    explicit FennixITimeParm(pi_list* list) : FennixGainParm(list, true) {}
};

// "Linearization" and "Closed Loop": a set switches the force accessory.
class FennixSwitchParm : public parm_select {
public:
    FennixSwitchParm(pi_list* list, bool closedLoop) : parm_select(list), loop_(closedLoop) {}
    void set_value(std::int32_t index) override;

private:
    bool loop_;
};

class LinearizationParm : public FennixSwitchParm {
public:
    explicit LinearizationParm(pi_list* list) : FennixSwitchParm(list, false) {}
};

class ClosedLoopParm : public FennixSwitchParm {
public:
    explicit ClosedLoopParm(pi_list* list) : FennixSwitchParm(list, true) {}
};

// The force plot's magnification of its Z axis ("Z magnify force") in a force image list: a
// factor over the list's plot scale, or, in ramp mode (display mode "Ampl", or "Indent" on
// amplitude data), over the ramp.
class ForcePlotMagnifyParm : public parm_float {
public:
    explicit ForcePlotMagnifyParm(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    void UnitsText(char* buffer, int kind) override;
    void CopyLabel(char* buffer) const override;

protected:
    // The scale the factor multiplies outside ramp mode: the list's Z scale here; the force image
    // lists answer their curve scale.
    virtual parm_float* PlotScale() const;
    bool RampMode() const;
    // The quantity the factor multiplies in the kind; false when there is none.
    bool Base(int kind, double& base);
};
