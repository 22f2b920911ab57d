// Scan-list parameters of the operating mode, the lift rate, the XY drift correction and step
// test, the engage and drive set-points, the drive feedback and gain, and the automatic gain
// search; and the parameters only old lists carry: interleave and lift, the analog outputs, the
// bias, the input offset, and the cantilever drive (frequency, phase, amplitude, FM feedback).
//
// Units kinds: 1 the stored value, 2 and 3 the display units, 4 the controller's units, 5 and
// above a units index. A kind a class does not list ends in the value type's "Unimplemented"
// error. Conversions read their factors from the lists of the parameter's header set (the
// controller list's volts per count, the scanner list's calibration, the owning scan list's
// "Z atten.", "Units", "Parameter select" and set-points); the live list reads the scanner file
// in use, and a set without a controller list the limits a new one holds. A calibration of 0, or
// one the set lacks, makes a reading that divides by it 0 and such a setting store the limit in
// its direction.
#pragma once
#include <array>
#include <cstdint>

#include "PC/params/parm.h"

class operating_mode_scan : public parm_select {
public:
    explicit operating_mode_scan(pi_list* list);
    static constexpr int kModeCount = 8;

private:
    // The class owns its item table, ended by a null entry.
    std::array<const char*, kModeCount + 1> items_;
};

// No physical speed is defined for the lift rate: the display kinds show and take the stored
// value without units, where they would otherwise read and store 0.
class lift_rate_scan : public parm_float {
public:
    explicit lift_rate_scan(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
};

// What the X and Y drift have in common; no tag text of its own.
class drift_base : public parm_float {
public:
    explicit drift_base(pi_list* list);
};

class x_drift_scan : public drift_base {
public:
    explicit x_drift_scan(pi_list* list);
};

class y_drift_scan : public drift_base {
public:
    explicit y_drift_scan(pi_list* list);
};

class step_xy_size_scan : public parm_float {
public:
    explicit step_xy_size_scan(pi_list* list);
};

class cycles_scan : public parm_long {
public:
    explicit cycles_scan(pi_list* list);
};

class step_xy_period_scan : public parm_float {
public:
    explicit step_xy_period_scan(pi_list* list);
};

// In use only while the signal configuration is in a tapping-type mode.
class engage_setpoint_scan : public parm_float {
public:
    explicit engage_setpoint_scan(pi_list* list);
    bool HasValue() const override;
};

class drive_feedback_scan : public parm_select {
public:
    explicit drive_feedback_scan(pi_list* list);
};

class drive_time_scan : public parm_float {
public:
    explicit drive_time_scan(pi_list* list);
};

class drive_setpoint_scan : public parm_float {
public:
    explicit drive_setpoint_scan(pi_list* list);
};

// The controller's gain number; shown divided by 32.
class drive_gain_scan : public parm_float {
public:
    explicit drive_gain_scan(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
};

// The automatic gain search's bounds: controller gain numbers, shown divided by 32. A smaller Z
// range allows larger gains; the start and the increment never exceed the end.
class gain_start_scan : public parm_float {
public:
    explicit gain_start_scan(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    float Max() override;

protected:
    // 65536 over the present Z limit in counts; 1 while there is no Z limit to scale by.
    static float ZRangeFactor();
};

class gain_end_scan : public gain_start_scan {
public:
    explicit gain_end_scan(pi_list* list);
    float Max() override;
    float Min() override;
};

class gain_incr_scan : public gain_start_scan {
public:
    explicit gain_incr_scan(pi_list* list);
};

class pro_gain_factor_scan : public parm_float {
public:
    explicit pro_gain_factor_scan(pi_list* list);
};

class max_shift_scan : public parm_float {
public:
    explicit max_shift_scan(pi_list* list);
};

class lines_gain_scan : public parm_long {
public:
    explicit lines_gain_scan(pi_list* list);
};

class gain_offset_scan : public parm_float {
public:
    explicit gain_offset_scan(pi_list* list);
};

class auto_gain_scan : public parm_select {
public:
    explicit auto_gain_scan(pi_list* list);
};

// ---- the parameters only old lists carry

// Off on the force-volume screens (kinds 8 and 9) and while the profiler greys the real-time
// controls; the stored choice is kept and written all the same.
class interleave_mode_scan : public parm_select {
public:
    explicit interleave_mode_scan(pi_list* list);
    bool HasValue() const override;
    // 0 ("Disabled") while not in use.
    std::int32_t get_value() override;
};

class retrace_mode_scan : public parm_select {
public:
    explicit retrace_mode_scan(pi_list* list);
};

// A lift height, stored in nm. Older files stored it in Z counts without a units word; such a
// value is converted on first use (through the scanner's Z sensitivity and the list's "Z atten.")
// and written back in nm. In use while the lift mode is selected.
class retrace_height_1_scan : public parm_float {
public:
    explicit retrace_height_1_scan(pi_list* list);
    bool HasValue() const override;
    bool WriteValue(char*& cursor, const char* end) override;
    void ReadValue(const char*& cursor) override;
    // "N" nm, "U" µm, "V" V (either case); the text is cut at its first letter.
    int CutUnits(char* text) override;
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    // Read from a text without "nm" and not converted yet.
    bool HasOldUnits() const { return oldUnits_; }

private:
    // Converts a value in Z counts into nm once both factors are known.
    void ConvertOldUnits();
    bool oldUnits_ = false;
};

class retrace_height_scan : public retrace_height_1_scan {
public:
    explicit retrace_height_scan(pi_list* list);
};

// An analog output in DAC counts, shown in V or, below 1 V, in mV.
class analog_1_scan : public parm_float {
public:
    explicit analog_1_scan(pi_list* list);
    int CutUnits(char* text) override;
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;

protected:
    // The output's volts per count ("Ana1 max" of the controller list).
    virtual float VoltsPerCount();
};

class analog_1_inter_scan : public analog_1_scan {
public:
    explicit analog_1_inter_scan(pi_list* list);
};

class analog_2_scan : public analog_1_scan {
public:
    explicit analog_2_scan(pi_list* list);

protected:
    // "Ana2lv max" of the controller list.
    float VoltsPerCount() override;
};

class analog_2_inter_scan : public analog_2_scan {
public:
    explicit analog_2_inter_scan(pi_list* list);
};

// The tip bias in controller counts. Kind 4 is what the controller receives: the bias raised
// by the drop across the bias derate at the set-point current of the displayed pass.
class bias_scan : public parm_float {
public:
    explicit bias_scan(pi_list* list);
    int CutUnits(char* text) override;
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;

private:
    float ControllerValue();
};

class bias_2_scan : public bias_scan {
public:
    explicit bias_2_scan(pi_list* list);
};

// The input offset in controller counts; its volts through the input attenuation and the
// scanner list's input sensitivity.
class offset_scan : public parm_float {
public:
    explicit offset_scan(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;

private:
    float VoltsPerCount();
};

class offset_2_scan : public offset_scan {
public:
    explicit offset_2_scan(pi_list* list);
};

// The cantilever drive frequency in Hz; kind 4 is the synthesizer's frequency word, 32 bits wide
// with a controller extender and 24 bits without.
class drive_frequency_scan : public parm_float {
public:
    explicit drive_frequency_scan(pi_list* list);
    int CutUnits(char* text) override;
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    // About six significant digits.
    void FormatValue(char* buffer, float value) override;
    // 0 until the first conversion.
    int WordBits() const { return bits_; }

private:
    int Bits();
    double CountsPerHertz();
    int bits_ = 0;
};

class interleave_freq_scan : public drive_frequency_scan {
public:
    explicit interleave_freq_scan(pi_list* list);
};

// The drive phase in degrees, kept within [-180, 180]; kind 4 is the 16-bit phase word.
// Stepping past one end continues next to the other.
class phase_offset_scan : public parm_float {
public:
    explicit phase_offset_scan(pi_list* list);
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
    void TempStep(std::int32_t steps) override;
    static constexpr int kWordBits = 16;
};

// The drive amplitude in DAC counts; the drive's power follows the square of the output
// voltage, so the volts shown are u² / 5 with u the output's voltage.
class drive_amplitude_scan : public parm_float {
public:
    explicit drive_amplitude_scan(pi_list* list);
    int CutUnits(char* text) override;
    float get_value(int kind) override;
    void set_value(float value, int kind, int clamp) override;
};

class interleave_ampl_scan : public drive_amplitude_scan {
public:
    explicit interleave_ampl_scan(pi_list* list);
};

class fm_feedback_scan : public parm_select {
public:
    explicit fm_feedback_scan(pi_list* list);
};
