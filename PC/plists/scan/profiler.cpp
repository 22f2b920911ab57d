#include "PC/plists/scan/profiler.h"

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/toolkit/gui.h"

using namespace scanparm;

namespace {

const char* const kStageDirections[] = {"Reverse", "Forward", nullptr};
const char* const kProfilerAxes[] = {"X", "Y", "n.a.", "n.a.", "Aux", nullptr};
const char* const kFourPtCurrents[] = {
    "1 mA cal", "500 uA cal", "250 uA cal", "100 uA cal", "50 uA cal",  "25 uA cal",  "10 uA cal",
    "5 uA cal", "2.5 uA cal", "1 uA cal",   "500 nA cal", "250 nA cal", "100 nA cal", "50 nA",
    "25 nA",    "10 nA",      "5 nA",       "2.5 nA",     nullptr};
const char* const kFourPtShunts[] = {"On (1 Mohm)", "Off", nullptr};
const char* const kFourPtGains[] = {"1 mV/unit", "100 uV/unit", "10 uV/unit",
                                    "1 uV/unit", "0.1 uV/unit", nullptr};
// The roles of the four probe contacts.
const char* const kFourPtMultiplexer[] = {"No connection",  "(I, V, V, I)",   "(V, I, I, V)",
                                          "(I, V, I, V)",   "(V, I, V, I)",   "(V, V, I, I)",
                                          "(I, I, V, V)",   "(IV, *, *, IV)", "(*, IV, IV, *)",
                                          "(*, IV, *, IV)", "(IV, *, IV, *)", nullptr};
const char* const kFourPtModes[] = {"Surface detect", "Normal", nullptr};
const char* const kFourPtFeedbackGains[] = {"0.1x", "1x", nullptr};
const char* const kFourPtSpacings[] = {"30 micron", "15 micron", "10 micron", "5 micron", nullptr};
const char* const kFourPtLockInFreqs[] = {"651 Hz", "326 Hz", "163 Hz", "81 Hz", "41 Hz", nullptr};
const char* const kShortLong[] = {"Short", "Long", nullptr};

// Whether the group's item is in force in the present mode; an absent one is not.
bool ItemHolds(DadiGroup* group, int item) {
    DadiElt* e = group != nullptr ? group->Elt(item) : nullptr;
    return e != nullptr && e->ModeHolds();
}

// The keyword of the member that the group's list selects; 0 without the list or a selection.
int SelectedMember(DadiGroup* group, int list) {
    DadiElt* e = group != nullptr ? group->Elt(list) : nullptr;
    auto* selection = e != nullptr ? dynamic_cast<parm_select*>(e->Parm()) : nullptr;
    return selection != nullptr ? selection->get_value() : 0;
}

}  // namespace

void RedisplayValueFields() {
    if (guiObject != nullptr) guiObject->RequestUpdate();
}

profiler_profiling_scan::profiler_profiling_scan(pi_list* list) : profiler_base<parm_select>(list) {
    Configure(*this, Selection{"Profiler profiling", "Profiling", kDisabledEnabled, 0});
}

profiler_length_goal_scan::profiler_length_goal_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler length goal", "Length", uMicron, 500, 0, 65536, {.abs = 1}});
}

profiler_length_actual_scan::profiler_length_actual_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this,
              Real{"Profiler length actual", "Length actual", uMicron, 0, 0, 65536, {.abs = 1}});
}

profiler_speed_scan::profiler_speed_scan(pi_list* list) : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler speed", "Speed", uMicronPerSecond, 0, 0, 65536, {.abs = 1}});
}

profiler_scan_time_scan::profiler_scan_time_scan(pi_list* list) : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler scan time", "Scan time", uSecond, 0, 0, 65536, {.abs = 1}});
}

profiler_resolution_scan::profiler_resolution_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler resolution", "Resolution", uNm, 0, 0, 65536, {.abs = 1}});
}

profiler_x_position_scan::profiler_x_position_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler x position", "X position", uMicron, 0, 0, 65536, {.abs = 1}});
}

profiler_y_position_scan::profiler_y_position_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler y position", "Y position", uMicron, 0, 0, 65536, {.abs = 1}});
}

profiler_z_position_scan::profiler_z_position_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler z position", "Z position", uMicron, 0, 0, 65536, {.abs = 1}});
}

profiler_profiler_position_scan::profiler_profiler_position_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(
        *this,
        Real{"Profiler profiler position", "Profiler position", uMicron, 0, 0, 65536, {.abs = 1}});
}

profiler_tilt_angle_scan::profiler_tilt_angle_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler tilt angle",
                          "Tilt angle",
                          uDegree,
                          0,
                          -90,
                          90,
                          {.abs = 0.1f, .quantum = 0.0001f}});
}

profiler_direction_scan::profiler_direction_scan(pi_list* list) : profiler_base<parm_select>(list) {
    Configure(*this, Selection{"Profiler direction", "Stage direction", kStageDirections, 1});
}

profiler_axis_scan::profiler_axis_scan(pi_list* list) : profiler_base<parm_select>(list) {
    Configure(*this, Selection{"Profiler axis", "Axis", kProfilerAxes, 4});
}

profiler_ramp_up_ideal_distance_multiplier_scan::profiler_ramp_up_ideal_distance_multiplier_scan(
    pi_list* list)
    : profiler_base<parm_long>(list) {
    Configure(*this, Integer{"Profiler ramp-up ideal-distance multiplier",
                             "Ramp-up ideal-distance multiplier",
                             uNone,
                             25,
                             0,
                             1000,
                             {.abs = 1}});
}

profiler_ramp_up_total_distance_minimum_scan::profiler_ramp_up_total_distance_minimum_scan(
    pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler ramp-up total-distance minimum",
                          "Ramp-up total-distance minimum",
                          uMicron,
                          2,
                          0,
                          65536,
                          {.abs = 1}});
}

profiler_ramp_up_total_distance_goal_scan::profiler_ramp_up_total_distance_goal_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler ramp-up total-distance goal",
                          "Ramp-up total-distance goal",
                          uMicron,
                          10,
                          0,
                          65536,
                          {.abs = 1}});
}

profiler_backlash_removal_distance_scan::profiler_backlash_removal_distance_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler backlash-removal distance",
                          "Backlash-removal distance",
                          uMicron,
                          10,
                          0,
                          65536,
                          {.abs = 1}});
}

profiler_backlash_removal_speed_scan::profiler_backlash_removal_speed_scan(pi_list* list)
    : profiler_base<parm_float>(list) {
    Configure(*this, Real{"Profiler backlash-removal speed",
                          "Backlash-removal speed",
                          uMicronPerSecond,
                          33,
                          0,
                          65536,
                          {.abs = 1}});
}

profiler_num_profile_axis_display_points_3d_scan::profiler_num_profile_axis_display_points_3d_scan(
    pi_list* list)
    : profiler_base<parm_long>(list) {
    Configure(*this, Integer{"Profiler num profile axis display points 3D",
                             "Profile axis display points",
                             uNone,
                             512,
                             128,
                             512,
                             {.abs = 1}});
}

high_voltage_scan::high_voltage_scan(pi_list* list, int group) : parm_float(list), group_(group) {
    // The interleave group's output is keyed apart from the main one's.
    const char* tag =
        group == softImageInterGroup ? "Analog22 High Voltage" : "Analog2 High Voltage";
    Configure(*this,
              Real{tag, "High Voltage", uVolt, 0, -220, 220, {.abs = 0.5f}, kNumberCounts, 5});
}

bool high_voltage_scan::HasValue() const {
    if (Pequip == nullptr || !Pequip->IsLattixExtender()) return true;
    DadiGroup* group = DadiRequiredGroup(group_);
    DadiElt* piezoResponse = DadiGetElt(softPiezoRespMode);
    if (piezoResponse != nullptr && piezoResponse->IsSelected() &&
        SelectedMember(group, softPiezoACBiasCtrlList) == softPiezoACBiasToTip)
        return ItemHolds(group, softBias);
    return ItemHolds(group, softAnalog2);
}

fourpt_current_scan::fourpt_current_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt Current", "Current", kFourPtCurrents, 0});
}

fourpt_ishunt_scan::fourpt_ishunt_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt IShunt", "I Shunt", kFourPtShunts, 0});
}

fourpt_gain_scan::fourpt_gain_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt Gain", "Gain", kFourPtGains, 0});
}

fourpt_mplexer_scan::fourpt_mplexer_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt Mplexer", "Multiplexer", kFourPtMultiplexer, 3});
}

fourpt_mmode_scan::fourpt_mmode_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt MMode", "Meas. Mode", kFourPtModes, 0});
}

fourpt_fdbkgain_scan::fourpt_fdbkgain_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt FdbkGain", "Feedback Gain", kFourPtFeedbackGains, 0});
}

fourpt_lasergain_scan::fourpt_lasergain_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt LaserGain", "Probe spacing", kFourPtSpacings, 0});
}

fourpt_lock_in_freq_scan::fourpt_lock_in_freq_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt Lock-in Freq", "Lock-in Freq", kFourPtLockInFreqs, 0});
}

fourpt_integrationtime_scan::fourpt_integrationtime_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FourPt IntegrationTime", "Integration Time", kShortLong, 0});
}

fourpt_sdthreshold_scan::fourpt_sdthreshold_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"FourPt SDThreshold",
                          "Surface detect delta",
                          uPercent,
                          10,
                          0,
                          100,
                          {.rel = 0.1f, .min = 0.1f}});
}
