#include "PC/plists/scan/probe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/equipplist.h"
#include "PC/params/instrhandle.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/meas.h"
#include "PC/params/scanstate.h"
#include "PC/plists/stage.h"
#include "PC/params/units.h"
#include "PC/plists/scan/listset.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/engagestate.h"
#include "PC/stage/headmotor.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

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

// "Units" choice that shows lengths.
constexpr std::int32_t kUnitsMetric = 1;
// The second "nm/V" entry of the units table.
constexpr int uNmPerVoltToo = 36;
// Counts of the 16-bit Z output over the whole Z limit.
constexpr double kZCounts = 65535;

// The scan list of the parameter's list set: its own list, which is one for every class here;
// the current one for a parameter outside any list.
dadi_scan_plist* SetScanList(const parm& p) {
    if (auto* own = dynamic_cast<dadi_scan_plist*>(p.OwningList())) return own;
    return Pscan;
}

// The current scan list; the parameter's own while the program has none.
dadi_scan_plist* CurrentScan(const parm& p) { return Pscan != nullptr ? Pscan : SetScanList(p); }

bool MetricUnits(const parm& p) {
    dadi_scan_plist* list = SetScanList(p);
    return list != nullptr && list->units()->get_value() == kUnitsMetric;
}

// "MR bias limit" of a scan list, in V.
float MrBiasLimitVolts(dadi_scan_plist& list) {
    parm* limit = list.mr_bias_limit();
    auto* value = dynamic_cast<parm_float*>(limit);
    return value != nullptr ? value->get_value(uVolt) : limit->AsFloat();
}

DadiIO* Io(int soft) { return dynamic_cast<DadiIO*>(DadiGetElt(soft)); }

// The number of a measured value in the units; a unitless one is taken as it stands, one that
// cannot be had in them is 0.
double NumberIn(const Meas& m, const Units& units) {
    if (m.IsScalar()) return m.Value();
    const double factor = m.GetUnits().ConvFactor(units);
    return factor != 0 ? m.Value() / factor : 0;
}

// A measured value's reading in a units kind (4: controller counts); false when it has none.
bool TryReading(ParmValue& v, int kind, double& out) {
    const int scale = kind == 4 ? 0 : v.ScaleOfKind(kind);
    if (scale == 5) return false;
    Meas m;
    bool ok = false;
    v.TryReadScaled(m, ok, scale);
    if (!ok) return false;
    out = kind >= 5 ? NumberIn(m, UnitsOfIndex(kind)) : m.Value();
    return true;
}

// Equipment "Motor sensitivity" in nm per step; false without an equipment list.
bool MotorSensitivityNm(float& out) {
    if (Pequip == nullptr) return false;
    out = Pequip->motor_sensitivity()->get_value(uNm);
    return true;
}

// The parameter bound to the Zsize element, in units kind 2 (nm/V); 0 without one.
double ZsizeSensitivity() {
    DadiIO* z = Io(softZsize);
    ParmValue* p = z != nullptr ? z->BoundParm() : nullptr;
    return p != nullptr ? p->get_value(2) : 0;
}

// Volts of the Z output per count, from the present Z limit; 0 without a Zlimit element.
double ZVoltsPerCount() {
    DadiIO* z = Io(softZlimit);
    return z != nullptr ? NumberIn(z->GetCurrent(), Units("V")) / kZCounts : 0;
}

// The kinds a real kept in one units answers: 1, 2, 3 and those units, unconverted; 2 and 3
// show those units. Another kind is the value type's "Unimplemented" error.
float OneUnitsValue(parm_float& p, int selector, int units, int unitsToo = 0) {
    if (selector == 2 || selector == 3) p.SetUnitsIndex(units, selector);
    if (selector >= 1 && selector <= 3) return p.StoredValue();
    if (selector == units || (unitsToo != 0 && selector == unitsToo)) return p.StoredValue();
    p.UnimplementedUnits(-1);
}

// The kinds such a real takes: 1, 2 (by its units index) and those units.
void CheckOneUnitsKind(parm_float& p, int selector, int units, int unitsToo = 0) {
    if (selector == 2) selector = p.UnitsIndexA();
    if (selector == 1 || selector == units || (unitsToo != 0 && selector == unitsToo)) return;
    p.UnimplementedUnits(-1);
}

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

// ---- feature and engage step size ----

namespace {

// The head motor's own step-size parameter, null without a head motor.
parm_float* MotorStepParm() { return Cmotor != nullptr ? Cmotor->StepSizeParameter() : nullptr; }

// Kinds 1 to 3 mean micrometres.
int StepKind(int selector) { return selector >= 1 && selector <= 3 ? uMicron : selector; }

}  // namespace

float feature_step_size_scan::get_value(int selector) {
    parm_float* motor = MotorStepParm();
    if (motor == nullptr) {
        if (selector >= 1 && selector <= 3) return value_;
        if (selector == uMicron) return value_;
        UnimplementedUnits(-1);
    }
    // The motor's parameter limits and rounds the value by its own rules; it keeps its own.
    const float kept = motor->get_value(uMicron);
    motor->set_value(value_, uMicron, 1);
    value_ = motor->get_value(uMicron);
    const float result = motor->get_value(StepKind(selector));
    motor->set_value(kept, uMicron, 1);
    return result;
}

void feature_step_size_scan::set_value(float value, int selector, int clamp) {
    parm_float* motor = MotorStepParm();
    if (motor == nullptr) return;  // no motor to take the step length
    const float kept = motor->get_value(uMicron);
    motor->set_value(value, StepKind(selector), clamp);
    const float taken = motor->get_value(uMicron);
    motor->set_value(kept, uMicron, 1);
    parm_float::set_value(taken, 1, 0);
}

float feature_step_size_scan::Min() {
    if (Pstage != nullptr) return Pstage->spm_engage_step_um()->Min();
    float nm = 0;
    if (MotorSensitivityNm(nm)) return nm / 1000;
    return 0.01f;
}

float feature_step_size_scan::Max() {
    if (Pstage != nullptr) return Pstage->spm_engage_step_um()->Max();
    dadi_scan_plist* list = SetScanList(*this);
    float nm = 0;
    if (Cmotor != nullptr && list != nullptr && MotorSensitivityNm(nm))
        return list->step_size()->Max() * nm / 1000;
    return 2;
}

// ---- feature setpoint ----

namespace {

// The feedback's setpoint element and the value of its parameter (own units); false when the
// configuration has neither or the value is 0 (no ratio to take).
bool FeedbackSetpoint(DadiIO*& element, double& value) {
    auto* feedback = dynamic_cast<DadiSPMFeedback*>(DadiGetElt(softSPMFb));
    element = feedback != nullptr ? dynamic_cast<DadiIO*>(feedback->Setpoint()) : nullptr;
    ParmValue* p = element != nullptr ? element->BoundParm() : nullptr;
    if (p == nullptr) return false;
    value = p->get_value(1);
    return value != 0;
}

}  // namespace

float feature_setpoint_scan::Min() {
    DadiIO* setpoint = nullptr;
    double p = 0;
    if (!FeedbackSetpoint(setpoint, p)) return 0.1f;
    return std::max(static_cast<float>(setpoint->MinValue() / p), 0.1f);
}

float feature_setpoint_scan::Max() {
    DadiIO* setpoint = nullptr;
    double p = 0;
    if (!FeedbackSetpoint(setpoint, p)) return 2;
    return std::min(static_cast<float>(setpoint->HalfRange() / p), 2.0f);
}

// ---- Z offset and tolerance ----

z_offset_scan::Scales z_offset_scan::LiveScales() {
    Scales scales;
    scales.voltsPerCount = ZVoltsPerCount();
    dadi_scan_plist* current = CurrentScan(*this);
    if (Pequip != nullptr && Pequip->GetController() == controllerDiduzodiv && current != nullptr)
        scales.nmPerVolt = current->engage_z_sens()->get_value(uNmPerVolt);
    else
        scales.nmPerVolt = ZsizeSensitivity();
    return scales;
}

namespace {

// The Z scale of a data list: its measured value "Z scale"; null when it has none.
ParmValue* ZScaleOf(parmlist& data) {
    for (pi_list::Iter it(data); it.Parm() != nullptr; it.Next()) {
        auto* v = dynamic_cast<ParmValue*>(it.Parm());
        if (v != nullptr && v->Tag() != nullptr && std::strcmp(v->Tag(), "Z scale") == 0) return v;
    }
    return nullptr;
}

// An image list whose data type ("Image Data") reads "Height".
bool IsHeightImage(parmlist& data) {
    // The image lists by kind: current 35, 36, 56; older 34, 38-42, 55, 57-59 (37 is the line
    // list). The classes live a layer above this one.
    const std::int32_t kind = data.Kind();
    const bool image =
        (kind >= 34 && kind <= 36) || (kind >= 38 && kind <= 42) || (kind >= 55 && kind <= 59);
    if (!image) return false;
    for (pi_list::Iter it(data); it.Parm() != nullptr; it.Next()) {
        auto* type = dynamic_cast<parm_select*>(it.Parm());
        if (type == nullptr || type->Tag() == nullptr ||
            std::strcmp(type->Tag(), "Image Data") != 0)
            continue;
        char text[kParmTextSize];
        type->CurrentText(text);
        return std::strcmp(text, "Height") == 0;
    }
    return false;
}

}  // namespace

bool z_offset_scan::HeaderScales(bool reading, Scales& out) {
    auto* list = dynamic_cast<parmlist*>(OwningList());
    auto* set = dynamic_cast<::ListSet*>(list != nullptr ? list->Parent() : nullptr);
    if (set == nullptr) return false;
    const int children = std::min(set->DataListCount(), 3);
    for (int i = 0; i < children; ++i) {
        parmlist* data = set->DataList(i);
        if (data == nullptr || (reading && !IsHeightImage(*data))) continue;
        ParmValue* q = ZScaleOf(*data);
        double volts = 0;
        double counts = 0;
        double nm = 0;
        if (q == nullptr || !TryReading(*q, uVolt, volts) || !TryReading(*q, 4, counts) ||
            !TryReading(*q, uNm, nm))
            return false;
        out.voltsPerCount = counts != 0 ? volts / counts : 0;
        out.nmPerVolt = volts != 0 ? nm / volts : 0;
        return true;
    }
    return false;
}

float z_offset_scan::get_value(int selector) {
    Scales scales;
    if (scanparm::ListSet(*this).InHeader()) {
        if (!HeaderScales(true, scales)) return 0;  // no "Height" image to read it through
    } else {
        scales = LiveScales();
    }
    const double counts = value_;
    const double volts = counts * scales.voltsPerCount;
    const double nm = volts * scales.nmPerVolt;
    switch (selector) {
    case 1:
    case uCounts: return value_;
    case uVolt: return static_cast<float>(volts);
    case uNm: return static_cast<float>(nm);
    case uMicron: return static_cast<float>(nm / 1000);
    case 2:
    case 3: {
        int units = uVolt;
        if (MetricUnits(*this)) units = std::fabs(nm) >= 1000 ? uMicron : uNm;
        SetUnitsIndex(units, selector);
        return get_value(units);
    }
    default: UnimplementedUnits(-1);
    }
}

void z_offset_scan::set_value(float value, int selector, int clamp) {
    if (selector == 2) selector = unitsA_;
    if (selector != 1 && selector != uCounts && selector != uVolt && selector != uNm &&
        selector != uMicron)
        UnimplementedUnits(-1);
    double x = value;
    if (selector == uMicron || selector == uNm || selector == uVolt) {
        Scales scales;
        if (scanparm::ListSet(*this).InHeader()) {
            if (!HeaderScales(false, scales)) scales = Scales{};
        } else {
            scales = LiveScales();
        }
        if (selector == uMicron) x *= 1000;
        if (selector != uVolt) x = scales.nmPerVolt != 0 ? x / scales.nmPerVolt : NAN;
        x = scales.voltsPerCount != 0 ? x / scales.voltsPerCount : NAN;
        if (!std::isfinite(x)) {
            // Without a Z range or sensitivity there are no counts to store; keep the old value.
            Debug("%s: no Z scale to convert %g %s into counts\n", Tag(),
                  static_cast<double>(value), UnitsName(selector));
            return;
        }
    }
    parm_float::set_value(static_cast<float>(x), selector, clamp);
}

int z_offset_scan::CutUnits(char* text) {
    const int units = CutAtUnitsLetter(text, kLengthLetters);
    if (units != 0) SetUnitsIndex(units, 2);
    return units;
}

float z_tolerance_scan::Min() {
    const double nmPerCount = ZsizeSensitivity() * ZVoltsPerCount();
    float step = 0;
    if (Pstage != nullptr)
        step = Pstage->spm_engage_step_um()->Min() * 1000;
    else if (!MotorSensitivityNm(step))
        return min_;
    if (nmPerCount == 0) return min_;  // no Z range to count the step in
    return static_cast<float>(step / nmPerCount);
}

// ---- engage Z sensitivity, MSM ----

float engage_z_sens_scan::get_value(int selector) {
    return OneUnitsValue(*this, selector, uNmPerVolt, uNmPerVoltToo);
}

void engage_z_sens_scan::set_value(float value, int selector, int clamp) {
    if (selector == 3) UnimplementedUnits(-1);
    CheckOneUnitsKind(*this, selector, uNmPerVolt, uNmPerVoltToo);
    parm_float::set_value(value, selector, clamp);
}

float msm_bias_voltage_scan::get_value(int selector) {
    if ((selector >= 1 && selector <= 3) || selector == uMilliVolt) return value_;
    if (selector == uVolt) return value_ / 1000;
    UnimplementedUnits(-1);
}

void msm_bias_voltage_scan::set_value(float value, int selector, int clamp) {
    if (selector == 2) selector = unitsA_;
    if (selector == uVolt)
        value *= 1000;
    else if (selector != 1 && selector != uMilliVolt)
        UnimplementedUnits(-1);
    parm_float::set_value(value, selector, clamp);
}

namespace {

// The bias voltage (mV) the MR bias limit drives through the sensor resistance; false without
// an MSM sensor.
bool MsmBiasLimit(const parm& p, float& out) {
    if (Pequip == nullptr || !Pequip->HasMSM()) return false;
    dadi_scan_plist* current = CurrentScan(p);
    if (current == nullptr) return false;
    DadiGroup* group = DadiRequiredGroup(softImageMainGroup);
    auto* bias = group != nullptr ? dynamic_cast<DadiIO*>(group->Elt(softMRBias)) : nullptr;
    const double c = bias != nullptr ? NumberIn(bias->SensParmMeas(), Units("V")) : 1;
    const double i = MrBiasLimitVolts(*current) * c / 1000;
    const double r = current->msm_resistance()->get_value(uOhm);
    out = static_cast<float>(std::fabs(i * r * 1000));
    return true;
}

}  // namespace

float msm_bias_voltage_scan::Max() {
    float limit = 0;
    return MsmBiasLimit(*this, limit) ? limit : 5000;
}

float msm_bias_voltage_scan::Min() {
    float limit = 0;
    return MsmBiasLimit(*this, limit) ? -limit : -5000;
}

float msm_resistance_scan::get_value(int selector) { return OneUnitsValue(*this, selector, uOhm); }

void msm_resistance_scan::set_value(float value, int selector, int clamp) {
    if (selector == 3) UnimplementedUnits(-1);
    CheckOneUnitsKind(*this, selector, uOhm);
    parm_float::set_value(value, selector, clamp);
}

float msm_max_sensor_resist_scan::Min() {
    dadi_scan_plist* current = CurrentScan(*this);
    return current != nullptr ? current->msm_min_sensor_resist()->get_value(uOhm) + 1 : min_;
}

float msm_min_sensor_resist_scan::Max() {
    dadi_scan_plist* current = CurrentScan(*this);
    return current != nullptr ? current->msm_max_sensor_resist()->get_value(uOhm) - 1 : max_;
}

// ---- current range, HF ----

bool current_range_scan::HasValue() const { return TipIsWithdrawn(); }

namespace {

// The calibration line from volts to mA at the list's "HF freq.".
struct HfLine {
    double slope;
    double intercept;
};

HfLine LineOf(const hf_current_scan& p) {
    dadi_scan_plist* list = SetScanList(p);
    const double f = list != nullptr ? list->hf_freq()->get_value(uMegaHertz) : 0;
    return {f * p.CoefficientValue(hf_current_scan::freqSlope) +
                p.CoefficientValue(hf_current_scan::hfSlope),
            f * p.CoefficientValue(hf_current_scan::freqInter) +
                p.CoefficientValue(hf_current_scan::hfInter)};
}

// A mA reading below this is no current.
constexpr double kLeastHfCurrent = 10;

}  // namespace

float hf_current_scan::get_value(int selector) {
    switch (selector) {
    case 1:
    case uVolt: return value_;
    case uMilliAmp: {
        const HfLine line = LineOf(*this);
        const double ma = line.slope * value_ + line.intercept;
        return ma < kLeastHfCurrent ? 0 : static_cast<float>(ma);
    }
    case 2:
    case 3: {
        const int units = MetricUnits(*this) ? uMilliAmp : uVolt;
        SetUnitsIndex(units, selector);
        return get_value(units);
    }
    default: UnimplementedUnits(-1);
    }
}

void hf_current_scan::set_value(float value, int selector, int clamp) {
    if (selector == 2) selector = unitsA_;
    if (selector == uMilliAmp) {
        const HfLine line = LineOf(*this);
        if (line.slope == 0) {
            // A calibration without slope gives no voltage for a current; keep the old one.
            Debug("%s: calibration slope 0, %g mA not converted\n", Tag(),
                  static_cast<double>(value));
            return;
        }
        value = static_cast<float>((value - line.intercept) / line.slope);
    } else if (selector != 1 && selector != uVolt) {
        UnimplementedUnits(-1);
    }
    parm_float::set_value(value, selector, clamp);
}

namespace {

// Every record of a section and of the sections within it.
template <class Visit>
void WalkRecords(InstrSection& section, const Visit& visit) {
    for (DLlistElt* e = section.Head(); e != nullptr; e = e->Next()) {
        InstrRecord* item = InstrRecord::FromElt(e);
        if (item == nullptr) continue;
        if (item->IsSection())
            WalkRecords(static_cast<InstrSection&>(*item), visit);
        else
            visit(*item);
    }
}

}  // namespace

void hf_current_scan::LoadSensorFile(FileName file) {
    InstrHandle handle(file);
    if (!handle.Read(IHReadMustExist) || handle.Root() == nullptr) {
        const char* why = handle.ErrorText();
        SayWarning("Sensor file %s not found, error %s", file.FullPath(),
                   why != nullptr ? why : "");
        return;
    }
    // Read into a copy so that a bad number leaves the coefficient it was meant for alone.
    std::array<float, kCoefficientCount> read = coefficients_;
    WalkRecords(*handle.Root(), [&read](InstrRecord& record) {
        for (int i = 0; i < kCoefficientCount; ++i) {
            if (std::strcmp(record.Key(), kCoefficientKeys[i]) != 0) continue;
            float number = 0;
            if (std::sscanf(record.Value(), "%g", &number) == 1) read[i] = number;
        }
    });
    coefficients_ = read;
}

float hf_freq_scan::get_value(int selector) {
    if (selector == 2 || selector == 3) SetUnitsIndex(uMegaHertz, selector);
    if (selector == 1 || selector == 2 || selector == 3 || selector == uMegaHertz) return value_;
    UnimplementedUnits(-1);
}

void hf_freq_scan::set_value(float value, int selector, int clamp) {
    if (selector == 3) UnimplementedUnits(-1);
    CheckOneUnitsKind(*this, selector, uMegaHertz);
    parm_float::set_value(value, selector, clamp);
}

float hf_power_scan::get_value(int selector) {
    if (selector == 2 || selector == 3) SetUnitsIndex(uDecibel, selector);
    if (selector == 1 || selector == 2 || selector == 3 || selector == uDecibel) return value_;
    UnimplementedUnits(-1);
}

void hf_power_scan::set_value(float value, int selector, int clamp) {
    if (selector == 3) UnimplementedUnits(-1);
    CheckOneUnitsKind(*this, selector, uDecibel);
    parm_float::set_value(value, selector, clamp);
}

// ---- Dadi-bound ----

void sample_period_dadi_scan::ReadClock() {
    DadiIO* clock = Io(softClock);
    if (clock == nullptr) return;
    // The clock's own reading when this parameter is the one bound to it.
    value_ = clock->BoundParm() == this ? clock->GetMeas() : clock->GetCurrent();
    if (!hard_) hard_ = std::make_unique<Meas>(clock->LSBSens());
}

// A reading of the value passes value_ itself as `in`, so it sees the clock just read.
void sample_period_dadi_scan::TryConvHardMeasTo(Meas& out, const Meas& in, int scale, bool& ok) {
    ReadClock();
    ParmValue::TryConvHardMeasTo(out, in, scale, ok);
}

void sample_period_dadi_scan::ConvHardMeasTo(Meas& out, const Meas& in, int scale) {
    ReadClock();
    ParmValue::ConvHardMeasTo(out, in, scale);
}

float mr_bias_dadi_scan::MinValue() {
    if (Pscan == nullptr) return DadiParmValue::MinValue();
    return -std::fabs(MrBiasLimitVolts(*Pscan));
}

float mr_bias_dadi_scan::MaxValue() {
    if (Pscan == nullptr) return DadiParmValue::MaxValue();
    return std::fabs(MrBiasLimitVolts(*Pscan));
}
