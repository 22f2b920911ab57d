// The scan parameter list: every setting of the real-time scan as a typed parameter, written into
// parameter files and data-file headers. `dadi_scan_plist` is the current kind ("Dadi scan
// list"); `old_scan_plist` reads the older kinds (oldscan.cpp). `Pscan` is the scan list the
// program works with now (scanstate.h).
//
// Tags: 0x2000-0x20a9 the fixed parameters of the main builder (every scan list of every kind
// holds all 134); 0x2056-0x207a the parameters only old lists carry; 0x10001000 + soft-channel
// id a signal-configuration parameter read back from a file; 0x10002000-0x1000200a the named
// signal-configuration parameters; 0x1000200b upward other dynamic parameters of a file; the
// live list's per-element parameters take anonymous handles (0x0fffffff down).
//
// One accessor per tag, named after the tag text in snake case; an accessor for a tag the list
// lacks ends in the list search error with the list's kind name. This header stays light (the
// parameter classes are only declared) so that the layers below the scan list can hold one.
#pragma once
#include <cstdint>

#include "PC/params/parmlist.h"

class parm;

// The fixed parameters: accessor, tag, class.
#define QUILL_SCAN_FIXED_TAGS(X)                                                               \
    X(parameter_select, 0x2000, parameter_select_scan)                                         \
    X(operating_mode, 0x2001, operating_mode_scan)                                             \
    X(tip_serial_number, 0x2002, tip_serial_number_scan)                                       \
    X(scan_size, 0x2003, scan_size_scan)                                                       \
    X(x_offset, 0x2004, x_offset_scan)                                                         \
    X(y_offset, 0x2005, y_offset_scan)                                                         \
    X(rotate_ang, 0x2007, rotate_ang_scan)                                                     \
    X(samps_line, 0x2008, samps_line_scan)                                                     \
    X(lines, 0x2009, lines_scan)                                                               \
    X(y_disable, 0x200a, y_disable_scan)                                                       \
    X(aspect_ratio, 0x200b, aspect_ratio_scan)                                                 \
    X(bidirectional_scan, 0x200c, bidirectional_scan_scan)                                     \
    X(scan_line_shift, 0x200d, scan_line_shift_scan)                                           \
    X(scan_rate, 0x200e, scan_rate_scan)                                                       \
    X(tip_velocity, 0x200f, tip_velocity_scan)                                                 \
    X(minimum_scan_rate, 0x2010, minimum_scan_rate_scan)                                       \
    X(lift_rate, 0x2011, lift_rate_scan)                                                       \
    X(x_drift, 0x2012, x_drift_scan)                                                           \
    X(y_drift, 0x2013, y_drift_scan)                                                           \
    X(step_xy_size, 0x2014, step_xy_size_scan)                                                 \
    X(cycles, 0x2015, cycles_scan)                                                             \
    X(step_xy_period, 0x2016, step_xy_period_scan)                                             \
    X(step_size, 0x2017, step_size_scan)                                                       \
    X(units, 0x2018, units_scan)                                                               \
    X(color_table, 0x2019, color_table_scan)                                                   \
    X(scope_dualtrace, 0x201a, scope_dualtrace_scan)                                           \
    X(auto_x_sep, 0x201b, auto_x_sep_scan)                                                     \
    X(auto_y_sep, 0x201c, auto_y_sep_scan)                                                     \
    X(auto_pattern, 0x201d, auto_pattern_scan)                                                 \
    X(auto_number, 0x201e, auto_number_scan)                                                   \
    X(capture_direction, 0x201f, capture_direction_scan)                                       \
    X(capture_prelines, 0x2020, capture_prelines_scan)                                         \
    X(engage_setpoint, 0x2021, engage_setpoint_scan)                                           \
    X(min_int_gain, 0x2022, min_int_gain_scan)                                                 \
    X(drive_feedback, 0x2023, drive_feedback_scan)                                             \
    X(drive_time, 0x2024, drive_time_scan)                                                     \
    X(drive_setpoint, 0x2025, drive_setpoint_scan)                                             \
    X(drive_gain, 0x2026, drive_gain_scan)                                                     \
    X(profiler_profiling, 0x2027, profiler_profiling_scan)                                     \
    X(profiler_length_goal, 0x2028, profiler_length_goal_scan)                                 \
    X(profiler_length_actual, 0x2029, profiler_length_actual_scan)                             \
    X(profiler_speed, 0x202a, profiler_speed_scan)                                             \
    X(profiler_scan_time, 0x202b, profiler_scan_time_scan)                                     \
    X(profiler_resolution, 0x202c, profiler_resolution_scan)                                   \
    X(profiler_x_position, 0x202d, profiler_x_position_scan)                                   \
    X(profiler_y_position, 0x202e, profiler_y_position_scan)                                   \
    X(profiler_z_position, 0x202f, profiler_z_position_scan)                                   \
    X(profiler_profiler_position, 0x2030, profiler_profiler_position_scan)                     \
    X(profiler_tilt_angle, 0x2031, profiler_tilt_angle_scan)                                   \
    X(profiler_direction, 0x2032, profiler_direction_scan)                                     \
    X(profiler_axis, 0x2033, profiler_axis_scan)                                               \
    X(profiler_ramp_up_ideal_distance_multiplier, 0x2034,                                      \
      profiler_ramp_up_ideal_distance_multiplier_scan)                                         \
    X(profiler_ramp_up_total_distance_minimum, 0x2035,                                         \
      profiler_ramp_up_total_distance_minimum_scan)                                            \
    X(profiler_ramp_up_total_distance_goal, 0x2036, profiler_ramp_up_total_distance_goal_scan) \
    X(profiler_backlash_removal_distance, 0x2037, profiler_backlash_removal_distance_scan)     \
    X(profiler_backlash_removal_speed, 0x2038, profiler_backlash_removal_speed_scan)           \
    X(profiler_num_profile_axis_display_points_3d, 0x2039,                                     \
      profiler_num_profile_axis_display_points_3d_scan)                                        \
    X(gain_start, 0x203a, gain_start_scan)                                                     \
    X(gain_end, 0x203b, gain_end_scan)                                                         \
    X(gain_incr, 0x203c, gain_incr_scan)                                                       \
    X(pro_gain_factor, 0x203d, pro_gain_factor_scan)                                           \
    X(max_shift, 0x203e, max_shift_scan)                                                       \
    X(lines_gain, 0x203f, lines_gain_scan)                                                     \
    X(gain_offset, 0x2040, gain_offset_scan)                                                   \
    X(auto_gain, 0x2041, auto_gain_scan)                                                       \
    X(start_size, 0x2042, start_size_scan)                                                     \
    X(pass_2_size, 0x2043, pass_2_size_scan)                                                   \
    X(pass_3_size, 0x2044, pass_3_size_scan)                                                   \
    X(pass_4_size, 0x2045, pass_4_size_scan)                                                   \
    X(feature_scan_angle, 0x2046, feature_scan_angle_scan)                                     \
    X(feature_scan_rate, 0x2047, feature_scan_rate_scan)                                       \
    X(feature_step_size, 0x2048, feature_step_size_scan)                                       \
    X(feature_setpoint, 0x2049, feature_setpoint_scan)                                         \
    X(feature_threshold, 0x204a, feature_threshold_scan)                                       \
    X(pass_delay, 0x204b, pass_delay_scan)                                                     \
    X(z_offset, 0x204c, z_offset_scan)                                                         \
    X(z_tolerance, 0x204d, z_tolerance_scan)                                                   \
    X(engage_x_offset, 0x204e, engage_x_offset_scan)                                           \
    X(engage_y_offset, 0x204f, engage_y_offset_scan)                                           \
    X(engage_step_size, 0x2050, engage_step_size_scan)                                         \
    X(engage_z_sens, 0x2051, engage_z_sens_scan)                                               \
    X(engage_z_avg, 0x2052, engage_z_avg_scan)                                                 \
    X(engage_z_delay, 0x2053, engage_z_delay_scan)                                             \
    X(height_engage, 0x2054, height_engage_scan)                                               \
    X(parm_update_retract, 0x2055, parm_update_retract_scan)                                   \
    X(analog2_high_voltage, 0x206d, high_voltage_scan)                                         \
    X(analog22_high_voltage, 0x206e, high_voltage_scan)                                        \
    X(mr_preamp_gain, 0x207b, mr_preamp_gain_scan)                                             \
    X(msm_bias_voltage, 0x207c, msm_bias_voltage_scan)                                         \
    X(msm_resistance, 0x207d, msm_resistance_scan)                                             \
    X(current_sens, 0x207e, current_sens_scan)                                                 \
    X(extended_current_sens, 0x207f, extended_current_sens_scan)                               \
    X(afm_current_sens, 0x2080, afm_current_sens_scan)                                         \
    X(bias_limit, 0x2081, bias_limit_scan)                                                     \
    X(secpm_sens, 0x2082, secpm_sens_scan)                                                     \
    X(corvpot_gain, 0x2083, corvpot_gain_scan)                                                 \
    X(current_range, 0x2084, current_range_scan)                                               \
    X(hf_current, 0x2085, hf_current_scan)                                                     \
    X(hf_freq, 0x2086, hf_freq_scan)                                                           \
    X(hf_start_freq, 0x2087, hf_start_freq_scan)                                               \
    X(hf_end_freq, 0x2088, hf_end_freq_scan)                                                   \
    X(hf_step_freq, 0x2089, hf_step_freq_scan)                                                 \
    X(hf_power, 0x208a, hf_power_scan)                                                         \
    X(hf_start_power, 0x208b, hf_start_power_scan)                                             \
    X(hf_end_power, 0x208c, hf_end_power_scan)                                                 \
    X(hf_step_power, 0x208d, hf_step_power_scan)                                               \
    X(hf_rf, 0x208e, hf_rf_scan)                                                               \
    X(hf_am, 0x208f, hf_am_scan)                                                               \
    X(hf_lower_limit, 0x2090, hf_lower_limit_scan)                                             \
    X(hf_upper_limit, 0x2091, hf_upper_limit_scan)                                             \
    X(hf_int_gain, 0x2092, hf_int_gain_scan)                                                   \
    X(hf_prop_gain, 0x2093, hf_prop_gain_scan)                                                 \
    X(hf_engage, 0x2094, hf_engage_scan)                                                       \
    X(hf_current_capture, 0x2095, hf_current_capture_scan)                                     \
    X(hf_display, 0x2096, hf_display_scan)                                                     \
    X(msm_test_current, 0x2097, msm_test_current_scan)                                         \
    X(msm_max_sensor_resist, 0x2098, msm_max_sensor_resist_scan)                               \
    X(msm_min_sensor_resist, 0x2099, msm_min_sensor_resist_scan)                               \
    X(msm_bias_delay, 0x209a, msm_bias_delay_scan)                                             \
    X(msm_enable, 0x209b, msm_enable_scan)                                                     \
    X(msm_probe_delay, 0x209c, msm_probe_delay_scan)                                           \
    X(engage_mrr, 0x209d, engage_mrr_scan)                                                     \
    X(scan_mrr, 0x209e, scan_mrr_scan)                                                         \
    X(xy_closed_loop, 0x209f, xy_closed_loop_scan)                                             \
    X(fourpt_current, 0x20a0, fourpt_current_scan)                                             \
    X(fourpt_ishunt, 0x20a1, fourpt_ishunt_scan)                                               \
    X(fourpt_gain, 0x20a2, fourpt_gain_scan)                                                   \
    X(fourpt_mplexer, 0x20a3, fourpt_mplexer_scan)                                             \
    X(fourpt_mmode, 0x20a4, fourpt_mmode_scan)                                                 \
    X(fourpt_fdbkgain, 0x20a5, fourpt_fdbkgain_scan)                                           \
    X(fourpt_lasergain, 0x20a6, fourpt_lasergain_scan)                                         \
    X(fourpt_lock_in_freq, 0x20a7, fourpt_lock_in_freq_scan)                                   \
    X(fourpt_integrationtime, 0x20a8, fourpt_integrationtime_scan)                             \
    X(fourpt_sdthreshold, 0x20a9, fourpt_sdthreshold_scan)

// The parameters only old lists carry (their classes come with the old-list conversion).
#define QUILL_SCAN_OLD_TAGS(X)        \
    X(z_atten, 0x2056)                \
    X(input_attenuation_mode, 0x2057) \
    X(detect_sens, 0x2058)            \
    X(interleave_mode, 0x2059)        \
    X(retrace_mode, 0x205a)           \
    X(image_data, 0x205b)             \
    X(z_scale_old, 0x205c)            \
    X(line_direction, 0x205d)         \
    X(feedback_type, 0x205e)          \
    X(scope_slope, 0x205f)            \
    X(z_modulation, 0x2060)           \
    X(afm_mode, 0x2061)               \
    X(aux_gain, 0x2062)               \
    X(int_gain, 0x2063)               \
    X(int_gain_2, 0x2064)             \
    X(prop_gain, 0x2065)              \
    X(prop_gain_2, 0x2066)            \
    X(smart_gain, 0x2067)             \
    X(smart_gain_2, 0x2068)           \
    X(analog_1, 0x2069)               \
    X(analog_1_inter, 0x206a)         \
    X(analog_2, 0x206b)               \
    X(analog_2_inter, 0x206c)         \
    X(setpoint, 0x206f)               \
    X(setpoint_2, 0x2070)             \
    X(highpass, 0x2071)               \
    X(lowpass, 0x2072)                \
    X(offset, 0x2073)                 \
    X(offset_2, 0x2074)               \
    X(drive_frequency, 0x2075)        \
    X(interleave_freq, 0x2076)        \
    X(phase_offset, 0x2077)           \
    X(drive_amplitude, 0x2078)        \
    X(interleave_ampl, 0x2079)        \
    X(fm_feedback, 0x207a)

// The named signal-configuration parameters the builder can create.
#define QUILL_SCAN_GROUP_TAGS(X)     \
    X(sample_period, 0x10002000)     \
    X(z_center, 0x10002001)          \
    X(lift_start_height, 0x10002002) \
    X(lift_scan_height, 0x10002003)  \
    X(drive_height, 0x10002004)      \
    X(current_setpoint, 0x10002005)  \
    X(feedback_gain, 0x10002008)     \
    X(cap_correction, 0x10002009)    \
    X(mr_bias_limit, 0x1000200a)

#define QUILL_SCAN_DECLARE_CLASS(name, tag, type) class type;
QUILL_SCAN_FIXED_TAGS(QUILL_SCAN_DECLARE_CLASS)
#undef QUILL_SCAN_DECLARE_CLASS

class dadi_scan_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 6;
    static constexpr int kFixedCount = 134;
    // Dynamic tags: a soft channel read back from a file, the named group, the rest of a file's.
    static constexpr std::int32_t kSoftChannelTagBase = 0x10001000;
    static constexpr std::int32_t kGroupTagBase = 0x10002000;
    static constexpr int kGroupCount = 11;
    static constexpr std::int32_t kFirstFileDynamicTag = 0x1000200b;

    explicit dadi_scan_plist(parmlist* parent = nullptr);
    ~dadi_scan_plist() override;

    // The base lookup, then the scanner list of the same header set.
    parm* find(const char* tag, std::int32_t index) override;
    // A soft-channel name: kSoftChannelTagBase + its id; a group name (any case): kGroupTagBase
    // + its index; else 0.
    std::int32_t DynamicTag(const char* tag) override;
    // The file-read form: the main builder; dynamic parameters from kFirstFileDynamicTag on.
    void InitParms() override;
    // The live form: the main builder and the parameters bound to the loaded signal
    // configuration; no dynamic parameters are created when it is read.
    void InitParmsRealtime() override;
    // Old lists move their values into a current one; a current one has nothing to move.
    virtual void TransferOldScanPlist(dadi_scan_plist* target);

    // Of a main and interleave pair, the interleave member when "Parameter select" has a nonzero
    // index, else the main member. Only old lists hold the pairs: on a current list these end in
    // the list search error.
    parm* selected_setpoint();
    parm* selected_offset();
    parm* selected_int_gain();
    parm* selected_prop_gain();
    parm* selected_smart_gain();
    parm* selected_drive_frequency();
    parm* selected_drive_amplitude();
    parm* selected_analog_1();
    parm* selected_analog_2();

    // The group's names in tag order ("Sample period" ... "MR bias limit").
    static const char* GroupName(int index);

#define QUILL_SCAN_ACCESSOR(name, tag, type) type* name();
    QUILL_SCAN_FIXED_TAGS(QUILL_SCAN_ACCESSOR)
#undef QUILL_SCAN_ACCESSOR
#define QUILL_SCAN_ACCESSOR(name, tag) parm* name();
    QUILL_SCAN_OLD_TAGS(QUILL_SCAN_ACCESSOR)
    QUILL_SCAN_GROUP_TAGS(QUILL_SCAN_ACCESSOR)
#undef QUILL_SCAN_ACCESSOR

protected:
    // The 134 fixed parameters, in the builder's order.
    void BuildMain();
    // The parameters bound to the loaded signal configuration (scanlive.cpp).
    void BuildSignalBound();
};

// A list of an older kind (5, 12 to 17), read from older files: the 134 parameters of the
// current list, then the old parameters (oldscanparm.h), which differ by family (STM: kinds 5,
// 12, 14; AFM: 13, 15, 16, 17). Built in oldscan.cpp.
class old_scan_plist : public dadi_scan_plist {
public:
    enum class Family { None, Stm, Afm };

    old_scan_plist(parmlist* parent, std::int32_t kind);
    ~old_scan_plist() override;

    static Family FamilyOf(std::int32_t kind);
    Family ListFamily() const { return FamilyOf(Kind()); }

    // The main builder, then the old parameters; the next dynamic tag stays as the constructor
    // set it.
    void InitParms() override;
    // An old list never binds to the signal configuration.
    void InitParmsRealtime() override;
    // Carries the old values into the loaded signal configuration and the target (live) list.
    // Fatal in the off-line data context.
    void TransferOldScanPlist(dadi_scan_plist* target) override;

private:
    void BuildOld();
};

// Lets the list factory make the scan lists of kinds 5, 6 and 12 to 17. Start-up calls it; it
// also runs when the scan-list code is linked in.
void InstallScanListKinds();
