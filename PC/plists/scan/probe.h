// Scan-list parameters of the feature scan (shrinking search passes), the motorised engage, the
// magnetic-sensor (MSM) and high-frequency (HF) probe electronics, the current-sensing, SECPM and
// potentiostat amplifiers and the closed XY loop; and the two classes the signal-configuration
// builder makes for the sample period and the MR bias.
#pragma once
#include <array>
#include <cstdint>

#include "PC/hardware/dadiparm.h"
#include "PC/params/dynparm.h"
#include "PC/params/parm.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/rate.h"
#include "System/filename.h"

class min_int_gain_scan : public parm_float {
public:
    explicit min_int_gain_scan(pi_list* list);
};

class start_size_scan : public scan_size_scan {
public:
    explicit start_size_scan(pi_list* list);
};

class pass_2_size_scan : public scan_size_scan {
public:
    explicit pass_2_size_scan(pi_list* list);
};

class pass_3_size_scan : public scan_size_scan {
public:
    explicit pass_3_size_scan(pi_list* list);
};

class pass_4_size_scan : public scan_size_scan {
public:
    explicit pass_4_size_scan(pi_list* list);
};

class feature_scan_angle_scan : public rotate_ang_scan {
public:
    explicit feature_scan_angle_scan(pi_list* list);
};

class feature_scan_rate_scan : public scan_rate_scan {
public:
    explicit feature_scan_rate_scan(pi_list* list);
};

// A motor step length in micrometres. With a head motor the value goes through the motor's own
// step-size parameter, which limits and rounds it; without one it cannot be set.
class feature_step_size_scan : public parm_float {
public:
    explicit feature_step_size_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    float Min() override;
    float Max() override;
    // Stepping moves by at least the motor's smallest step.
    float MinStep() override { return Min(); }
};

// A factor of the feedback setpoint, kept inside the setpoint element's range.
class feature_setpoint_scan : public parm_float {
public:
    explicit feature_setpoint_scan(pi_list* list);
    float Min() override;
    float Max() override;
};

class feature_threshold_scan : public parm_float {
public:
    explicit feature_threshold_scan(pi_list* list);
};

class pass_delay_scan : public parm_float {
public:
    explicit pass_delay_scan(pi_list* list);
};

// Stored in counts of the controller's 16-bit Z output; shown in V, nm or um. A list read from a
// data-file header converts through the Z scale of its "Height" image list, the live list
// through the signal configuration's Z limit and the Z sensitivity.
class z_offset_scan : public parm_float {
public:
    explicit z_offset_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    // A typed letter picks the display units: n nm, u um, v V.
    int CutUnits(char* text) override;

protected:
    // Volts per count and nm per volt; 0 where the source is missing.
    struct Scales {
        double voltsPerCount = 0;
        double nmPerVolt = 0;
    };
    Scales LiveScales();
    // From the header's image lists: the first "Height" one (reading) or the first (writing);
    // false when there is none to take.
    bool HeaderScales(bool reading, Scales& out);
};

// One engage motor step, in Z counts, is the least tolerance.
class z_tolerance_scan : public z_offset_scan {
public:
    explicit z_tolerance_scan(pi_list* list);
    float Min() override;
};

class engage_x_offset_scan : public x_offset_scan {
public:
    explicit engage_x_offset_scan(pi_list* list);
};

class engage_y_offset_scan : public y_offset_scan {
public:
    explicit engage_y_offset_scan(pi_list* list);
};

class engage_step_size_scan : public feature_step_size_scan {
public:
    explicit engage_step_size_scan(pi_list* list);
};

// A Z sensitivity in nm/V, kept as it is given.
class engage_z_sens_scan : public parm_float {
public:
    explicit engage_z_sens_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class engage_z_avg_scan : public parm_long {
public:
    explicit engage_z_avg_scan(pi_list* list);
};

class engage_z_delay_scan : public parm_float {
public:
    explicit engage_z_delay_scan(pi_list* list);
};

class height_engage_scan : public parm_select {
public:
    explicit height_engage_scan(pi_list* list);
};

class parm_update_retract_scan : public parm_select {
public:
    explicit parm_update_retract_scan(pi_list* list);
};

class mr_preamp_gain_scan : public parm_select {
public:
    explicit mr_preamp_gain_scan(pi_list* list);
    // The factor of the selected item.
    float Factor() const;

private:
    static const float kFactors[5];
};

// Stored in mV; with an MSM sensor limited to what the MR bias limit drives through the sensor.
class msm_bias_voltage_scan : public parm_float {
public:
    explicit msm_bias_voltage_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    float Max() override;
    float Min() override;
};

class msm_resistance_scan : public parm_float {
public:
    explicit msm_resistance_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class current_sens_scan : public parm_select {
public:
    explicit current_sens_scan(pi_list* list);
};

// Its item texts carry blanks that align the numbers in the panel's list.
class extended_current_sens_scan : public parm_select {
public:
    explicit extended_current_sens_scan(pi_list* list);
};

class afm_current_sens_scan : public parm_select {
public:
    explicit afm_current_sens_scan(pi_list* list);
};

class bias_limit_scan : public parm_select {
public:
    explicit bias_limit_scan(pi_list* list);
};

class secpm_sens_scan : public parm_select {
public:
    explicit secpm_sens_scan(pi_list* list);
};

class corvpot_gain_scan : public parm_select {
public:
    explicit corvpot_gain_scan(pi_list* list);
    // The factor of the selected item.
    float Factor() const;

private:
    static const float kFactors[2];
};

class current_range_scan : public parm_select {
public:
    explicit current_range_scan(pi_list* list);
    // Only while the tip is withdrawn.
    bool IsActive() override;
    // The factor of the selected item.
    float Factor() const;

private:
    static const float kFactors[2];
};

// The HF setpoint as a voltage; in mA through the sensor's calibration at the list's "HF freq.".
class hf_current_scan : public parm_float {
public:
    explicit hf_current_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
    // Reads the sensor calibration file ("sensor.ins") into the coefficients; a file that cannot
    // be read is said in a warning and leaves them as they were.
    void LoadSensorFile(FileName file);
    // The calibration coefficients of the sensor file, by their key texts.
    static constexpr int kCoefficientCount = 4;
    static const char* const kCoefficientKeys[kCoefficientCount];
    enum Coefficient { hfSlope, hfInter, freqSlope, freqInter };
    float CoefficientValue(Coefficient which) const { return coefficients_[which]; }

protected:
    std::array<float, kCoefficientCount> coefficients_{1.0f, 0.0f, 1.0f, 0.0f};
};

// Only MHz.
class hf_freq_scan : public parm_float {
public:
    explicit hf_freq_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class hf_start_freq_scan : public hf_freq_scan {
public:
    explicit hf_start_freq_scan(pi_list* list);
};

class hf_end_freq_scan : public hf_freq_scan {
public:
    explicit hf_end_freq_scan(pi_list* list);
};

class hf_step_freq_scan : public hf_freq_scan {
public:
    explicit hf_step_freq_scan(pi_list* list);
};

// Only dB.
class hf_power_scan : public parm_float {
public:
    explicit hf_power_scan(pi_list* list);
    float get_value(int selector) override;
    void set_value(float value, int selector, int clamp) override;
};

class hf_start_power_scan : public hf_power_scan {
public:
    explicit hf_start_power_scan(pi_list* list);
};

class hf_end_power_scan : public hf_power_scan {
public:
    explicit hf_end_power_scan(pi_list* list);
};

class hf_step_power_scan : public hf_power_scan {
public:
    explicit hf_step_power_scan(pi_list* list);
};

class hf_rf_scan : public parm_select {
public:
    explicit hf_rf_scan(pi_list* list);
};

class hf_am_scan : public parm_select {
public:
    explicit hf_am_scan(pi_list* list);
};

class hf_lower_limit_scan : public parm_float {
public:
    explicit hf_lower_limit_scan(pi_list* list);
};

class hf_upper_limit_scan : public parm_float {
public:
    explicit hf_upper_limit_scan(pi_list* list);
};

class hf_int_gain_scan : public parm_float {
public:
    explicit hf_int_gain_scan(pi_list* list);
};

class hf_prop_gain_scan : public parm_float {
public:
    explicit hf_prop_gain_scan(pi_list* list);
};

class hf_engage_scan : public parm_select {
public:
    explicit hf_engage_scan(pi_list* list);
};

class hf_current_capture_scan : public parm_float {
public:
    explicit hf_current_capture_scan(pi_list* list);
};

class hf_display_scan : public parm_select {
public:
    explicit hf_display_scan(pi_list* list);
};

class msm_test_current_scan : public parm_float {
public:
    explicit msm_test_current_scan(pi_list* list);
};

// The two sensor resistance limits keep at least 1 Ohm apart.
class msm_max_sensor_resist_scan : public parm_float {
public:
    explicit msm_max_sensor_resist_scan(pi_list* list);
    float Min() override;
};

class msm_min_sensor_resist_scan : public parm_float {
public:
    explicit msm_min_sensor_resist_scan(pi_list* list);
    float Max() override;
};

class msm_bias_delay_scan : public parm_float {
public:
    explicit msm_bias_delay_scan(pi_list* list);
};

class msm_enable_scan : public parm_select {
public:
    explicit msm_enable_scan(pi_list* list);
};

class msm_probe_delay_scan : public parm_float {
public:
    explicit msm_probe_delay_scan(pi_list* list);
};

class engage_mrr_scan : public parm_float {
public:
    explicit engage_mrr_scan(pi_list* list);
};

class scan_mrr_scan : public parm_float {
public:
    explicit scan_mrr_scan(pi_list* list);
};

class xy_closed_loop_scan : public parm_select {
public:
    explicit xy_closed_loop_scan(pi_list* list);
};

// "Sample period" of the live list: a measured value always derived from the hardware reading of
// the sample clock (the force list builds one too).
class sample_period_dadi_scan : public ParmValue {
public:
    sample_period_dadi_scan(pi_list* list, const char* tag);
    // Both read the clock first.
    void TryConvHardMeasTo(Meas& out, const Meas& in, int scale, bool& ok) override;
    void ConvHardMeasTo(Meas& out, const Meas& in, int scale) override;

private:
    // The clock's present value as the reading; its scale as the hard scale, made once.
    void ReadClock();
};

// The MR bias of a paired output on the magnetic-sensor setup; its bounds follow the scan list's
// "MR bias limit" in place of the element's.
class mr_bias_dadi_scan : public DadiParmValue {
public:
    mr_bias_dadi_scan(DadiIO* io, parm* linkTarget);
    // -|limit| and +|limit| in V; the element's own bounds while there is no current scan list.
    float MinValue() override;
    float MaxValue() override;
};
