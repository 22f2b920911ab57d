#include "PC/plists/scan/probe.h"

#include <numbers>

#include "PC/plists/scan/scanparm.h"

using namespace scanparm;

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

const char* const kPreampGains[] = {"1000", "5000", "10,000", "25,000", "100,000", nullptr};
const char* const kCurrentSens[] = {"High 1 pA/V", "Low 10 pA/V", nullptr};
// The blanks align the numbers in the panel's list.
const char* const kExtendedCurrentSens[] = {"High 1 pA/V  ", "        10 pA/V", "         1 nA/V",
                                            "Low  100 nA/V", nullptr};
const char* const kAfmCurrentSens[] = {"High 1 nA/V", "Low 100 nA/V", nullptr};
const char* const kBiasLimits[] = {"12 V", "48 V", nullptr};
const char* const kSecpmSens[] = {"1000 mV/V", "100 mV/V", "20 mV/V", "10 mV/V", nullptr};
const char* const kCorvpotGains[] = {"1x", "10x", nullptr};
const char* const kCurrentRanges[] = {"200 nA", "20 nA", nullptr};
const char* const kHfEngage[] = {"Disabled", "On", "Set current", nullptr};
const char* const kHfDisplay[] = {"Current", "Volt", nullptr};

// The factor of a selection's chosen item; 0 outside the table.
template <std::size_t N>
float ItemFactor(const float (&factors)[N], std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? factors[index] : 0.0f;
}

}  // namespace

// 1000000 / gain, read as uV/V by the MSM sensitivity.
const float mr_preamp_gain_scan::kFactors[5] = {1000, 200, 100, 40, 10};
float mr_preamp_gain_scan::Factor() const { return ItemFactor(kFactors, index_); }

// V/V.
const float corvpot_gain_scan::kFactors[2] = {1, 10};
float corvpot_gain_scan::Factor() const { return ItemFactor(kFactors, index_); }

// nA/V.
const float current_range_scan::kFactors[2] = {10, 1};
float current_range_scan::Factor() const { return ItemFactor(kFactors, index_); }

const char* const hf_current_scan::kCoefficientKeys[kCoefficientCount] = {"hfSlope", "hfInter",
                                                                          "freqSlope", "freqInter"};

min_int_gain_scan::min_int_gain_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Min int. gain", "Min. engage gain", uNone, 3, 0, 1024, {.rel = 0.1f}});
}

start_size_scan::start_size_scan(pi_list* list) : scan_size_scan(list) {
    Configure(*this, Real{"Start size", nullptr, uNm, 20000, 0, 1000000, {.rel = 0.1f, .min = 2}});
}

pass_2_size_scan::pass_2_size_scan(pi_list* list) : scan_size_scan(list) {
    Configure(*this, Real{"Pass 2 size", nullptr, uNm, 10000, 0, 1000000, {.rel = 0.1f, .min = 2}});
}

pass_3_size_scan::pass_3_size_scan(pi_list* list) : scan_size_scan(list) {
    Configure(*this, Real{"Pass 3 size", nullptr, uNm, 5000, 0, 1000000, {.rel = 0.1f, .min = 2}});
}

pass_4_size_scan::pass_4_size_scan(pi_list* list) : scan_size_scan(list) {
    Configure(*this, Real{"Pass 4 size", nullptr, uNm, 2000, 0, 1000000, {.rel = 0.1f, .min = 2}});
}

feature_scan_angle_scan::feature_scan_angle_scan(pi_list* list) : rotate_ang_scan(list) {
    Configure(
        *this,
        Real{"Feature scan angle", "Scan angle", uDegree, 0, 0, kTwoPi, {.abs = kTwoPi / 72}, 10});
}

feature_scan_rate_scan::feature_scan_rate_scan(pi_list* list) : scan_rate_scan(list) {
    Configure(*this, Real{"Feature Scan rate", "Scan rate", uHertz, 1, 0, 10000, {.rel = 0.1f}});
}

feature_step_size_scan::feature_step_size_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Feature step size", "Step size", uMicron, 0.026f, 0.01f, 2});
}

feature_setpoint_scan::feature_setpoint_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Feature setpoint", nullptr, uNone, 0.8f, 0.1f, 2, {.rel = 0.1f, .min = 0.1f}});
}

feature_threshold_scan::feature_threshold_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Feature threshold", nullptr, uNone, 2000, 100, 32767});
}

pass_delay_scan::pass_delay_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Pass delay", nullptr, uSecond, 5, 1, 100});
}

z_offset_scan::z_offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Z offset", nullptr, uCounts, 0, -32767, 32767, {.rel = 0.1f, .min = 0.1f}});
}

z_tolerance_scan::z_tolerance_scan(pi_list* list) : z_offset_scan(list) {
    Configure(
        *this,
        Real{"Z tolerance", nullptr, uCounts, 100, -32767, 32767, {.rel = 0.1f, .min = 0.1f}});
}

engage_x_offset_scan::engage_x_offset_scan(pi_list* list) : x_offset_scan(list) {
    Configure(*this, Real{"Engage X offset", nullptr, uNm, 0, -1000000, 1000000, {.min = 1}});
}

engage_y_offset_scan::engage_y_offset_scan(pi_list* list) : y_offset_scan(list) {
    Configure(*this, Real{"Engage Y offset", nullptr, uNm, 0, -1000000, 1000000, {.min = 1}});
}

engage_step_size_scan::engage_step_size_scan(pi_list* list) : feature_step_size_scan(list) {
    Configure(*this, Real{"Engage step size", "Motor Step size", uMicron, 0.026f, 0.01f, 2});
}

engage_z_sens_scan::engage_z_sens_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Engage Z sens.", nullptr, uNmPerVolt, 12.5f, 0.1f, 1000, {}, 1});
}

engage_z_avg_scan::engage_z_avg_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Engage Z avg.", nullptr, uNone, 10, 1, 100});
}

engage_z_delay_scan::engage_z_delay_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Engage Z delay", nullptr, uSecond, 0.5f, 0.2f, 10});
}

height_engage_scan::height_engage_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Height engage", nullptr, kDisabledEnabled, 0});
}

parm_update_retract_scan::parm_update_retract_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Parm update retract", nullptr, kDisabledEnabled, 0});
}

mr_preamp_gain_scan::mr_preamp_gain_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"MR preamp gain", nullptr, kPreampGains, 0});
}

msm_bias_voltage_scan::msm_bias_voltage_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"MSM bias voltage", nullptr, uMilliVolt, 0, -5000, 5000, {.rel = 0.1f}});
}

msm_resistance_scan::msm_resistance_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"MSM resistance", nullptr, uOhm, 150, 0.1f, 150, {.rel = 0.1f}});
}

current_sens_scan::current_sens_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Current sens.", nullptr, kCurrentSens, 0});
}

extended_current_sens_scan::extended_current_sens_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Extended Current sens", "Current sens", kExtendedCurrentSens, 0});
}

afm_current_sens_scan::afm_current_sens_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"AFM Current Sens.", "Current Sens.", kAfmCurrentSens, 0});
}

bias_limit_scan::bias_limit_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Bias limit", nullptr, kBiasLimits, 0});
}

secpm_sens_scan::secpm_sens_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"SECPM sens", nullptr, kSecpmSens, 1});
}

corvpot_gain_scan::corvpot_gain_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Corvpot gain", "Gain", kCorvpotGains, 0});
}

current_range_scan::current_range_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Current range", "Current Range", kCurrentRanges, 0});
}

hf_current_scan::hf_current_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"HF current", "Setpoint current", uVolt, 1, 0, 5, {.rel = 0.1f}, 50});
}

hf_freq_scan::hf_freq_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"HF freq.", nullptr, uMegaHertz, 100, 0, 1000, {.rel = 0.1f}, 50});
}

hf_start_freq_scan::hf_start_freq_scan(pi_list* list) : hf_freq_scan(list) {
    Configure(*this, Real{"HF Start freq.", nullptr, uMegaHertz, 100, 0, 1000, {.rel = 0.1f}, 50});
}

hf_end_freq_scan::hf_end_freq_scan(pi_list* list) : hf_freq_scan(list) {
    Configure(*this, Real{"HF End freq.", nullptr, uMegaHertz, 100, 0, 1000, {.rel = 0.1f}, 50});
}

hf_step_freq_scan::hf_step_freq_scan(pi_list* list) : hf_freq_scan(list) {
    Configure(*this, Real{"HF Step freq.", nullptr, uMegaHertz, 100, 0, 1000, {.rel = 0.1f}, 50});
}

hf_power_scan::hf_power_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"HF power", nullptr, uDecibel, -30, -140, 10, {.abs = 0.5f}, 50});
}

hf_start_power_scan::hf_start_power_scan(pi_list* list) : hf_power_scan(list) {
    Configure(*this, Real{"HF Start power", nullptr, uDecibel, -30, -140, 10, {.abs = 0.5f}, 50});
}

hf_end_power_scan::hf_end_power_scan(pi_list* list) : hf_power_scan(list) {
    Configure(*this, Real{"HF End power", nullptr, uDecibel, -30, -140, 10, {.abs = 0.5f}, 50});
}

hf_step_power_scan::hf_step_power_scan(pi_list* list) : hf_power_scan(list) {
    Configure(*this, Real{"HF Step power", nullptr, uDecibel, 0, 0, 150, {.abs = 0.5f}, 50});
}

hf_rf_scan::hf_rf_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"HF RF", nullptr, kOffOn, 0});
}

hf_am_scan::hf_am_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"HF AM", nullptr, kOffOn, 0});
}

hf_lower_limit_scan::hf_lower_limit_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"HF lower limit", nullptr, uDecibel, -20, -200, 20, {.rel = 0.1f, .min = 0.1f}, 50});
}

hf_upper_limit_scan::hf_upper_limit_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"HF upper limit", nullptr, uDecibel, 0, -200, 20, {.rel = 0.1f, .min = 0.1f}, 50});
}

hf_int_gain_scan::hf_int_gain_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"HF int. gain", nullptr, uNone, 5, 0, 200, {.rel = 0.1f}, 50});
}

hf_prop_gain_scan::hf_prop_gain_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"HF prop. gain", nullptr, uNone, 5, 0, 200, {.rel = 0.1f}, 50});
}

hf_engage_scan::hf_engage_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"HF engage", nullptr, kHfEngage, 0});
}

hf_current_capture_scan::hf_current_capture_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"HF current capture", nullptr, uMilliAmp, -1, 0, 100, {.rel = 0.1f}, 50});
}

hf_display_scan::hf_display_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"HF display", nullptr, kHfDisplay, 0});
}

msm_test_current_scan::msm_test_current_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"MSM test current", "Test Current", uMilliAmp, 3, 1, 6, {.rel = 0.1f}});
}

msm_max_sensor_resist_scan::msm_max_sensor_resist_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"MSM max sensor resist",
                          "Maximum sensor resistance",
                          uOhm,
                          200,
                          0,
                          500,
                          {.rel = 0.1f}});
}

msm_min_sensor_resist_scan::msm_min_sensor_resist_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"MSM min sensor resist",
                          "Minimum sensor resistance",
                          uOhm,
                          10,
                          1,
                          65536,
                          {.rel = 0.1f}});
}

msm_bias_delay_scan::msm_bias_delay_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"MSM bias delay", "Bias Current Delay", uSecond, 0, 1, 5, {.rel = 0.1f}});
}

msm_enable_scan::msm_enable_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"MSM enable", "MSM Probe", kDisabledEnabled, 1});
}

msm_probe_delay_scan::msm_probe_delay_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"MSM Probe Delay", "Probe Delay", uSecond, 2, 1, 6, {.rel = 0.1f}});
}

engage_mrr_scan::engage_mrr_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Engage MRR", nullptr, uOhm, -1, -1, 1000, {.rel = 0.1f}, 50});
}

scan_mrr_scan::scan_mrr_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Scan MRR", nullptr, uOhm, -1, -1, 1000, {.rel = 0.1f}, 50});
}

xy_closed_loop_scan::xy_closed_loop_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"XY Closed Loop", nullptr, kOffOn, 0});
}

sample_period_dadi_scan::sample_period_dadi_scan(pi_list* list, const char* tag)
    : ParmValue(tag, nullptr, list) {
    // Never a value of its own: always the sample clock's reading through its scale.
    SetUnbound(false);
}

mr_bias_dadi_scan::mr_bias_dadi_scan(DadiIO* io, parm* linkTarget)
    : DadiParmValue(io, linkTarget) {}
