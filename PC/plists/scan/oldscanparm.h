// The parameters that only the old scan lists carry: in older files the feedback gains and
// setpoints, the analog outputs, bias, input offset, drive and lift settings were plain values of
// the scan list; the current list binds them to the signal configuration instead. Values are
// stored as the older controller held them (counts, gain numbers, Hz, degrees); the conversions
// read the controller list ("Z max", "In1 max", "Bias max", "Ana1 max", "Ana2lv max", "Sample
// max") and the scanner list of the same header set, or their defaults when the set has none.
//
// Also here: the least forms of the data and scanner lists' classes that an old scan list holds
// ("Detect sens.", "Image data", "Z scale old", "Highpass", "Lowpass").
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

// ---- rate, feedback and gains ----

// Controller sample-clock counts; µs through "Sample max".
class sample_period_scan : public parm_float {
public:
    explicit sample_period_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

// The Z range in controller counts plus one (65536 = the full range).
class z_atten_scan : public parm_float {
public:
    explicit z_atten_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class input_attenuation_mode_scan : public parm_select {
public:
    explicit input_attenuation_mode_scan(pi_list* list);
    // Only V/lsb: "In1 max" times 8 with "8x", times 1 with "1x".
    float IndexAsFloat(int selector) override;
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

// A controller gain number shown divided by a display factor; controller units are the number
// times 256.
class old_gain_base : public parm_float {
public:
    old_gain_base(pi_list* list, float displayFactor, float controllerFactor);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;

private:
    float display_;
    float controller_;
};

class aux_gain_scan : public old_gain_base {
public:
    explicit aux_gain_scan(pi_list* list);
};

class int_gain_scan : public old_gain_base {
public:
    explicit int_gain_scan(pi_list* list);
    // A smaller Z range allows a larger gain.
    float Max() override;
};

class int_gain_2_scan : public int_gain_scan {
public:
    explicit int_gain_2_scan(pi_list* list);
};

class prop_gain_scan : public old_gain_base {
public:
    explicit prop_gain_scan(pi_list* list);
    float Max() override;
};

class prop_gain_2_scan : public prop_gain_scan {
public:
    explicit prop_gain_2_scan(pi_list* list);
};

class smart_gain_scan : public old_gain_base {
public:
    explicit smart_gain_scan(pi_list* list);
};

class smart_gain_2_scan : public smart_gain_scan {
public:
    explicit smart_gain_2_scan(pi_list* list);
};

// Controller counts. The owning list's kind decides at construction: the STM lists ("Stm list",
// "EC Stm list") hold a current setpoint (nA, through the input and "In sensitivity"), the
// others a voltage setpoint (V, through "Bias max").
class setpoint_scan : public parm_float {
public:
    explicit setpoint_scan(pi_list* list);
    bool IsCurrent() const { return current_; }
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;

private:
    bool current_ = false;
};

class inter_setpoint_scan : public setpoint_scan {
public:
    explicit inter_setpoint_scan(pi_list* list);
};

// ---- interleave, lift, outputs, bias, drive ----

// Stored in nm. A value read without "nm" comes from a file that kept Z counts; it is converted
// on first use.
class retrace_height_1_scan : public parm_float {
public:
    explicit retrace_height_1_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;

private:
    bool oldUnits_ = false;
};

class retrace_height_scan : public retrace_height_1_scan {
public:
    explicit retrace_height_scan(pi_list* list);
};

class interleave_mode_scan : public parm_select {
public:
    explicit interleave_mode_scan(pi_list* list);
};

class retrace_mode_scan : public parm_select {
public:
    explicit retrace_mode_scan(pi_list* list);
};

// DAC counts of one analog output: V through the output's volts per count.
class analog_out_base : public parm_float {
public:
    analog_out_base(pi_list* list, std::int32_t limitTag);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;

private:
    std::int32_t limitTag_;
};

class analog_1_scan : public analog_out_base {
public:
    explicit analog_1_scan(pi_list* list);
};

class analog_1_inter_scan : public analog_1_scan {
public:
    explicit analog_1_inter_scan(pi_list* list);
};

class analog_2_scan : public analog_out_base {
public:
    explicit analog_2_scan(pi_list* list);
};

class analog_2_inter_scan : public analog_2_scan {
public:
    explicit analog_2_inter_scan(pi_list* list);
};

// Controller counts through "Bias max".
class bias_scan : public parm_float {
public:
    explicit bias_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class bias_2_scan : public bias_scan {
public:
    explicit bias_2_scan(pi_list* list);
};

// The input offset in controller counts.
class offset_scan : public parm_float {
public:
    explicit offset_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class offset_2_scan : public offset_scan {
public:
    explicit offset_2_scan(pi_list* list);
};

// Stored in Hz.
class drive_frequency_scan : public parm_float {
public:
    explicit drive_frequency_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class interleave_freq_scan : public drive_frequency_scan {
public:
    explicit interleave_freq_scan(pi_list* list);
};

// Stored in degrees, kept within -180 to 180.
class phase_offset_scan : public parm_float {
public:
    explicit phase_offset_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

// DAC counts; the drive output follows a square law (V = u² / 5 with u the count in volts).
class drive_amplitude_scan : public parm_float {
public:
    explicit drive_amplitude_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class interleave_ampl_scan : public drive_amplitude_scan {
public:
    explicit interleave_ampl_scan(pi_list* list);
};

class fm_feedback_scan : public parm_select {
public:
    explicit fm_feedback_scan(pi_list* list);
};

// ---- geometry ----

class afm_mode_scan : public parm_select {
public:
    explicit afm_mode_scan(pi_list* list);
};

class line_direction_scan : public parm_select {
public:
    explicit line_direction_scan(pi_list* list);
};

// ---- the data and scanner lists' classes, least forms ----

// Stored in V/nm.
class detect_sens_scan : public parm_float {
public:
    explicit detect_sens_scan(pi_list* list);
};

// A data-type code (a signal-configuration keyword id; 93 "Off").
class image_data_scan : public parm_long {
public:
    explicit image_data_scan(pi_list* list);
};

// Hidden from construction.
class z_scale_old_scan : public parm_float {
public:
    explicit z_scale_old_scan(pi_list* list);
};

// A filter order 0 to 9 (0 is off).
class filter_order_base : public parm_long {
public:
    filter_order_base(pi_list* list, const char* tag, const char* label);
};

class highpass_scan : public filter_order_base {
public:
    explicit highpass_scan(pi_list* list);
};

class lowpass_scan : public filter_order_base {
public:
    explicit lowpass_scan(pi_list* list);
};
