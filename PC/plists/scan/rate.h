// Scan-list parameters of the scan rate and its limits, the slow-axis switch, the motor step
// size, the display units, colour table and scope trace, and the automatic multi-capture pattern
// with its pre-lines; and the parameters only old lists carry for the sample period, the Z range,
// the input attenuation, the feedback gains and the setpoint pair.
//
// Conversions read sibling parameters of the list set (the owning list's parent header, or the
// list itself): the scanner, controller and equipment lists. A live list without a header set
// takes the current scanner list and the equipment in force. A conversion that would divide by
// zero (no sample clock, a zero rate or sensitivity) is limited to the parameter's own bounds
// instead of storing an infinite value.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

class y_disable_scan : public parm_select {
public:
    explicit y_disable_scan(pi_list* list);
};

// Stored in Hz, quantised to a whole number of sample periods per data point.
class scan_rate_scan : public parm_float {
public:
    explicit scan_rate_scan(pi_list* list);

    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    float Max() override;
    void TempStep(std::int32_t steps) override;

    // The whole number of sample periods each data point of a trace spans (at least 1).
    std::int32_t PeriodsPerPoint();

private:
    // "X round" of the scanner list, and the time of one trace and retrace at one sample period
    // per point in seconds (0 when the list has no sample clock).
    double Round();
    double TraceTime();
};

class tip_velocity_scan : public parm_float {
public:
    explicit tip_velocity_scan(pi_list* list);
};

class minimum_scan_rate_scan : public parm_float {
public:
    explicit minimum_scan_rate_scan(pi_list* list);
};

// Stored in motor steps; shown in nm or um through the motor's sensitivity.
class step_size_scan : public parm_float {
public:
    explicit step_size_scan(pi_list* list);

    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    int CutUnits(char* text) override;

private:
    double NmPerStep();
};

class units_scan : public parm_select {
public:
    explicit units_scan(pi_list* list);
    // The geometry's display units follow this choice: every value field is shown again.
    void Accept(const char* text) override;
};

class color_table_scan : public parm_long {
public:
    explicit color_table_scan(pi_list* list);
    std::int32_t get_value(int kind) override;
    void set_value(std::int32_t value, int kind, int clamp) override;
};

class scope_dualtrace_scan : public parm_select {
public:
    explicit scope_dualtrace_scan(pi_list* list);
};

// A capture separation along one axis, stored in nm; shown in nm, um or the offset's volts.
class auto_sep_base : public parm_float {
public:
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    float Max() override;
    float Increment() override;
    int CutUnits(char* text) override;

protected:
    enum class Axis { X, Y };
    auto_sep_base(pi_list* list, Axis axis);

private:
    // Nanometres per volt of the offset drive at the present scan size (derate plus
    // sensitivity); `fromElement` takes the size from the controller even in a header.
    double NmPerVolt(bool fromElement);
    double SizeVolts(bool fromElement);
    double VoltsPerCount();
    float Metric(int kind);
    parm_float* Offset();

    Axis axis_;
};

class auto_x_sep_scan : public auto_sep_base {
public:
    explicit auto_x_sep_scan(pi_list* list);
};

class auto_y_sep_scan : public auto_sep_base {
public:
    explicit auto_y_sep_scan(pi_list* list);
};

class auto_pattern_scan : public parm_select {
public:
    explicit auto_pattern_scan(pi_list* list);
    void set_value(std::int32_t index) override;
};

// Limited by the separations, the pattern and the free space of the capture drive.
class auto_number_scan : public parm_long {
public:
    explicit auto_number_scan(pi_list* list);
    std::int32_t get_value(int kind) override;
    void set_value(std::int32_t value, int kind, int clamp) override;
    std::int32_t Max() override;
};

class capture_direction_scan : public parm_select {
public:
    explicit capture_direction_scan(pi_list* list);
};

class capture_prelines_scan : public parm_float {
public:
    explicit capture_prelines_scan(pi_list* list);
};

// ---- parameters only old lists carry

// Stored in sample-clock counts.
class sample_period_scan : public parm_float {
public:
    explicit sample_period_scan(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;

private:
    double MicrosecondsPerCount();
};

// The Z range in controller counts plus one (65536 the full range).
class z_atten_scan : public parm_float {
public:
    explicit z_atten_scan(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;

private:
    double VoltsPerCount();
};

class input_attenuation_mode_scan : public parm_select {
public:
    explicit input_attenuation_mode_scan(pi_list* list);
    // Only volts per count of the input.
    float IndexAsFloat(int units) override;
};

class feedback_type_scan : public parm_select {
public:
    explicit feedback_type_scan(pi_list* list);
};

class scope_slope_scan : public parm_select {
public:
    explicit scope_slope_scan(pi_list* list);
};

class z_modulation_scan : public parm_select {
public:
    explicit z_modulation_scan(pi_list* list);
};

// A controller gain number, shown divided by a scale (display kinds) and widened for the
// controller (kind 4).
class gain_base : public parm_float {
public:
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;

protected:
    gain_base(pi_list* list, float displayScale, float controllerScale);

private:
    float displayScale_;
    float controllerScale_;
};

class aux_gain_scan : public gain_base {
public:
    explicit aux_gain_scan(pi_list* list);
};

// The integral and proportional gains: a smaller Z range allows a larger gain.
class z_range_gain_base : public gain_base {
public:
    float Max() override;

protected:
    explicit z_range_gain_base(pi_list* list);
};

class int_gain_scan : public z_range_gain_base {
public:
    explicit int_gain_scan(pi_list* list);
    // A typed 0 is taken; stepping still stops at 1.
    void Accept(const char* text) override;
};

class int_gain_2_scan : public int_gain_scan {
public:
    explicit int_gain_2_scan(pi_list* list);
    // Out of use in hover (lift) mode, which has no second feedback pass.
    bool HasValue() const override;
};

class prop_gain_scan : public z_range_gain_base {
public:
    explicit prop_gain_scan(pi_list* list);
};

class prop_gain_2_scan : public prop_gain_scan {
public:
    explicit prop_gain_2_scan(pi_list* list);
    // Out of use in hover (lift) mode, which has no second feedback pass.
    bool HasValue() const override;
};

class smart_gain_scan : public gain_base {
public:
    explicit smart_gain_scan(pi_list* list);
};

class smart_gain_2_scan : public smart_gain_scan {
public:
    explicit smart_gain_2_scan(pi_list* list);
    // Out of use in hover (lift) mode, which has no second feedback pass.
    bool HasValue() const override;
};

// Stored in controller counts: a current setpoint (nA, pA below 1 nA) in the STM lists, a
// voltage setpoint (V, mV) in the others.
class setpoint_scan : public parm_float {
public:
    explicit setpoint_scan(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    int CutUnits(char* text) override;

    bool IsCurrent() const { return current_; }

private:
    double InputVoltsPerCount();
    double NanoampsPerVolt();
    double BiasVoltsPerCount();
    bool current_;
};

class inter_setpoint_scan : public setpoint_scan {
public:
    explicit inter_setpoint_scan(pi_list* list);
};
