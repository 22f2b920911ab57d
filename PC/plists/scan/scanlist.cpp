#include "PC/plists/scan/scanlist.h"

#include <cctype>
#include <cstring>

#include "PC/hardware/dadikeywords.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/plists/scanner.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/rate.h"
#include "System/heap.h"

namespace {

const char* const kGroupNames[dadi_scan_plist::kGroupCount] = {
    "Sample period", "Z center",         "Lift start height", "Lift scan height",
    "Drive height",  "Current setpoint", "Bias lower limit",  "Bias upper limit",
    "Feedback gain", "Cap correction",   "MR bias limit",
};

template <class T>
parm* Build(parmlist* list) {
    return new (Near(list)) T(list);
}

template <int Group>
parm* BuildHighVoltage(parmlist* list) {
    return new (Near(list)) high_voltage_scan(list, Group);
}

struct Fixed {
    std::int32_t tag;
    parm* (*build)(parmlist* list);
};

// The main builder's order: the lines of a written list follow it.
const Fixed kFixed[dadi_scan_plist::kFixedCount] = {
    {0x2000, &Build<parameter_select_scan>},
    {0x2001, &Build<operating_mode_scan>},
    {0x2002, &Build<tip_serial_number_scan>},
    {0x2003, &Build<scan_size_scan>},
    {0x2004, &Build<x_offset_scan>},
    {0x2005, &Build<y_offset_scan>},
    {0x2007, &Build<rotate_ang_scan>},
    {0x2008, &Build<samps_line_scan>},
    {0x2009, &Build<lines_scan>},
    {0x200a, &Build<y_disable_scan>},
    {0x200b, &Build<aspect_ratio_scan>},
    {0x200c, &Build<bidirectional_scan_scan>},
    {0x200d, &Build<scan_line_shift_scan>},
    {0x200e, &Build<scan_rate_scan>},
    {0x200f, &Build<tip_velocity_scan>},
    {0x2010, &Build<minimum_scan_rate_scan>},
    {0x2011, &Build<lift_rate_scan>},
    {0x2012, &Build<x_drift_scan>},
    {0x2013, &Build<y_drift_scan>},
    {0x2014, &Build<step_xy_size_scan>},
    {0x2015, &Build<cycles_scan>},
    {0x2016, &Build<step_xy_period_scan>},
    {0x2017, &Build<step_size_scan>},
    {0x2018, &Build<units_scan>},
    {0x2019, &Build<color_table_scan>},
    {0x201a, &Build<scope_dualtrace_scan>},
    {0x201b, &Build<auto_x_sep_scan>},
    {0x201c, &Build<auto_y_sep_scan>},
    {0x201d, &Build<auto_pattern_scan>},
    {0x201e, &Build<auto_number_scan>},
    {0x201f, &Build<capture_direction_scan>},
    {0x2020, &Build<capture_prelines_scan>},
    {0x2021, &Build<engage_setpoint_scan>},
    {0x2022, &Build<min_int_gain_scan>},
    {0x2055, &Build<parm_update_retract_scan>},
    {0x2023, &Build<drive_feedback_scan>},
    {0x2024, &Build<drive_time_scan>},
    {0x2025, &Build<drive_setpoint_scan>},
    {0x2026, &Build<drive_gain_scan>},
    {0x2027, &Build<profiler_profiling_scan>},
    {0x2028, &Build<profiler_length_goal_scan>},
    {0x2029, &Build<profiler_length_actual_scan>},
    {0x202a, &Build<profiler_speed_scan>},
    {0x202b, &Build<profiler_scan_time_scan>},
    {0x202c, &Build<profiler_resolution_scan>},
    {0x202d, &Build<profiler_x_position_scan>},
    {0x202e, &Build<profiler_y_position_scan>},
    {0x202f, &Build<profiler_z_position_scan>},
    {0x2030, &Build<profiler_profiler_position_scan>},
    {0x2031, &Build<profiler_tilt_angle_scan>},
    {0x2032, &Build<profiler_direction_scan>},
    {0x2033, &Build<profiler_axis_scan>},
    {0x2034, &Build<profiler_ramp_up_ideal_distance_multiplier_scan>},
    {0x2035, &Build<profiler_ramp_up_total_distance_minimum_scan>},
    {0x2036, &Build<profiler_ramp_up_total_distance_goal_scan>},
    {0x2037, &Build<profiler_backlash_removal_distance_scan>},
    {0x2038, &Build<profiler_backlash_removal_speed_scan>},
    {0x2039, &Build<profiler_num_profile_axis_display_points_3d_scan>},
    {0x203a, &Build<gain_start_scan>},
    {0x203b, &Build<gain_end_scan>},
    {0x203c, &Build<gain_incr_scan>},
    {0x203d, &Build<pro_gain_factor_scan>},
    {0x203e, &Build<max_shift_scan>},
    {0x203f, &Build<lines_gain_scan>},
    {0x2040, &Build<gain_offset_scan>},
    {0x2041, &Build<auto_gain_scan>},
    {0x2042, &Build<start_size_scan>},
    {0x2043, &Build<pass_2_size_scan>},
    {0x2044, &Build<pass_3_size_scan>},
    {0x2045, &Build<pass_4_size_scan>},
    {0x2046, &Build<feature_scan_angle_scan>},
    {0x2047, &Build<feature_scan_rate_scan>},
    {0x2048, &Build<feature_step_size_scan>},
    {0x2049, &Build<feature_setpoint_scan>},
    {0x204a, &Build<feature_threshold_scan>},
    {0x204b, &Build<pass_delay_scan>},
    {0x204c, &Build<z_offset_scan>},
    {0x204d, &Build<z_tolerance_scan>},
    {0x204e, &Build<engage_x_offset_scan>},
    {0x204f, &Build<engage_y_offset_scan>},
    {0x2050, &Build<engage_step_size_scan>},
    {0x2051, &Build<engage_z_sens_scan>},
    {0x2052, &Build<engage_z_avg_scan>},
    {0x2053, &Build<engage_z_delay_scan>},
    {0x2054, &Build<height_engage_scan>},
    {0x207e, &Build<current_sens_scan>},
    {0x207f, &Build<extended_current_sens_scan>},
    {0x2081, &Build<bias_limit_scan>},
    {0x2080, &Build<afm_current_sens_scan>},
    {0x2082, &Build<secpm_sens_scan>},
    {0x2083, &Build<corvpot_gain_scan>},
    {0x2084, &Build<current_range_scan>},
    {0x2085, &Build<hf_current_scan>},
    {0x2086, &Build<hf_freq_scan>},
    {0x2087, &Build<hf_start_freq_scan>},
    {0x2088, &Build<hf_end_freq_scan>},
    {0x2089, &Build<hf_step_freq_scan>},
    {0x208a, &Build<hf_power_scan>},
    {0x208b, &Build<hf_start_power_scan>},
    {0x208c, &Build<hf_end_power_scan>},
    {0x208d, &Build<hf_step_power_scan>},
    {0x208e, &Build<hf_rf_scan>},
    {0x208f, &Build<hf_am_scan>},
    {0x2090, &Build<hf_lower_limit_scan>},
    {0x2091, &Build<hf_upper_limit_scan>},
    {0x2092, &Build<hf_int_gain_scan>},
    {0x2093, &Build<hf_prop_gain_scan>},
    {0x2094, &Build<hf_engage_scan>},
    {0x2095, &Build<hf_current_capture_scan>},
    {0x2096, &Build<hf_display_scan>},
    {0x207b, &Build<mr_preamp_gain_scan>},
    {0x207c, &Build<msm_bias_voltage_scan>},
    {0x207d, &Build<msm_resistance_scan>},
    {0x209a, &Build<msm_bias_delay_scan>},
    {0x2097, &Build<msm_test_current_scan>},
    {0x2098, &Build<msm_max_sensor_resist_scan>},
    {0x2099, &Build<msm_min_sensor_resist_scan>},
    {0x209b, &Build<msm_enable_scan>},
    {0x209c, &Build<msm_probe_delay_scan>},
    {0x209d, &Build<engage_mrr_scan>},
    {0x209e, &Build<scan_mrr_scan>},
    {0x209f, &Build<xy_closed_loop_scan>},
    {0x20a0, &Build<fourpt_current_scan>},
    {0x20a1, &Build<fourpt_ishunt_scan>},
    {0x20a2, &Build<fourpt_gain_scan>},
    {0x20a3, &Build<fourpt_mplexer_scan>},
    {0x20a4, &Build<fourpt_mmode_scan>},
    {0x20a5, &Build<fourpt_fdbkgain_scan>},
    {0x20a6, &Build<fourpt_lasergain_scan>},
    {0x20a7, &Build<fourpt_lock_in_freq_scan>},
    {0x20a8, &Build<fourpt_integrationtime_scan>},
    {0x20a9, &Build<fourpt_sdthreshold_scan>},
    {0x206d, &BuildHighVoltage<softImageMainGroup>},
    {0x206e, &BuildHighVoltage<softImageInterGroup>},
};

bool SameTextIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

parmlist* MakeScanList(std::int32_t kind, heap* h, parmlist* parent) {
    if (kind == dadi_scan_plist::kKind)
        return h != nullptr ? new (h) dadi_scan_plist(parent) : new dadi_scan_plist(parent);
    return h != nullptr ? new (h) old_scan_plist(parent, kind) : new old_scan_plist(parent, kind);
}

// Linking the scan lists in is enough for the factory to make them.
[[maybe_unused]] const bool installed = (InstallScanListKinds(), true);

}  // namespace

void InstallScanListKinds() { SetScanListMaker(&MakeScanList); }

// ---- dadi_scan_plist ----

dadi_scan_plist::dadi_scan_plist(parmlist* parent) : parmlist(parent) { SetKind(kKind); }

dadi_scan_plist::~dadi_scan_plist() = default;

const char* dadi_scan_plist::GroupName(int index) {
    return index >= 0 && index < kGroupCount ? kGroupNames[index] : nullptr;
}

parm* dadi_scan_plist::find(const char* tag, std::int32_t index) {
    if (parm* p = parmlist::find(tag, index)) return p;
    // A name the scanner list of the same header set holds resolves there.
    auto* set = dynamic_cast<ListSet*>(Parent());
    if (set == nullptr) return nullptr;
    auto* scanner =
        dynamic_cast<scanner_plist*>(set->ListOfCategory(ListKindCategory(scanner_plist::kKind)));
    return scanner != nullptr ? scanner->find(tag, index) : nullptr;
}

std::int32_t dadi_scan_plist::DynamicTag(const char* tag) {
    if (tag == nullptr) return 0;
    if (const int soft = DadiSoftId(tag); soft != 0) return kSoftChannelTagBase + soft;
    for (int i = 0; i < kGroupCount; ++i) {
        if (SameTextIgnoringCase(tag, kGroupNames[i])) return kGroupTagBase + i;
    }
    return 0;
}

void dadi_scan_plist::BuildMain() {
    Appender appender(*this);
    for (const Fixed& f : kFixed) {
        parm* p = f.build(this);
        try {
            appender.Insert(f.tag, p, false);
        } catch (...) {
            delete p;
            throw;
        }
    }
    // A list built here is written whole by its next save, read or not.
    SetAllSet(true);
}

void dadi_scan_plist::InitParms() {
    parmlist::InitParms();
    BuildMain();
    SetNextDynamicTag(kFirstFileDynamicTag);
}

void dadi_scan_plist::InitParmsRealtime() {
    // The next dynamic tag keeps the constructor's value, which creates no dynamic parameter.
    const std::int32_t next = NextDynamicTag();
    parmlist::InitParms();
    SetNextDynamicTag(next);
    BuildMain();
    BuildSignalBound();
}

void dadi_scan_plist::TransferOldScanPlist(dadi_scan_plist*) {}

// ---- accessors ----

#define QUILL_SCAN_ACCESSOR(name, tag, type) \
    type* dadi_scan_plist::name() { return static_cast<type*>(search(tag, true)); }
QUILL_SCAN_FIXED_TAGS(QUILL_SCAN_ACCESSOR)
#undef QUILL_SCAN_ACCESSOR
#define QUILL_SCAN_ACCESSOR(name, tag) \
    parm* dadi_scan_plist::name() { return search(tag, true); }
QUILL_SCAN_OLD_TAGS(QUILL_SCAN_ACCESSOR)
QUILL_SCAN_GROUP_TAGS(QUILL_SCAN_ACCESSOR)
#undef QUILL_SCAN_ACCESSOR
