#include "PC/plists/scan/oldscanparm.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/params/listkinds.h"
#include "PC/plists/scan/scanparm.h"

using namespace scanparm;

namespace {

constexpr int uPicoAmp = 13;
constexpr int uNanoAmp = 14;
constexpr int uVoltPerLsb = 39;

constexpr std::int32_t kTagZAtten = 0x2056;
constexpr std::int32_t kTagInputAttenuation = 0x2057;
constexpr std::int32_t kTagUnits = 0x2018;
// Scanner-list parameters (held there once the scanner list builds them).
constexpr std::int32_t kTagZSensitivity = 0x6044;
constexpr std::int32_t kTagInSensitivity = 0x604a;
// Their defaults while the scanner list does not hold them.
constexpr float kDefaultZSensitivity = 2.0f;
constexpr float kDefaultInSensitivity = 1.0f;

const char* const kInputAttenuation[] = {"1x", "8x", nullptr};
const char* const kFeedbackTypes[] = {"Lin", "Log", "Boost", nullptr};
const char* const kScopeSlopes[] = {"Slope", "Average", nullptr};
const char* const kDisableEnable[] = {"Disable", "Enable", nullptr};
const char* const kRetraceModes[] = {"Normal", "Lift", nullptr};
const char* const kAfmModes[] = {"Contact", "Tapping", "Forcemod", nullptr};
const char* const kLineDirections[] = {"Trace", "Retrace", nullptr};

parmlist* OwnerList(const parm& p) { return dynamic_cast<parmlist*>(p.OwningList()); }

// The member of the given kind in the parameter's header set, or null.
parmlist* SetMember(const parm& p, std::int32_t kind) {
    parmlist* owner = OwnerList(p);
    auto* set = owner != nullptr ? dynamic_cast<file_plist*>(owner->Parent()) : nullptr;
    return set != nullptr ? set->ListOfCategory(ListKindCategory(kind)) : nullptr;
}

// The controller limits of the header set, or the controller's defaults.
parmlist& ControllerOf(const parm& p) {
    if (parmlist* list = SetMember(p, controller_plist::kKind)) return *list;
    static const std::unique_ptr<controller_plist> defaults = [] {
        auto list = std::make_unique<controller_plist>();
        list->InitParms();
        return list;
    }();
    return *defaults;
}

// Volts per count of one controller channel.
float VoltsPerCount(const parm& p, std::int32_t limitTag) {
    ControllerLimitParm* limit = controller_limits::Get(ControllerOf(p), limitTag);
    return limit->get_value(uVoltPerLsb);
}

// A scanner-list value (kind 1), or its default while the list does not hold it.
float ScannerValue(const parm& p, std::int32_t tag, float fallback) {
    parmlist* scanner = SetMember(p, scanner_plist::kKind);
    auto* value =
        scanner != nullptr ? dynamic_cast<parm_float*>(scanner->search(tag, false)) : nullptr;
    return value != nullptr ? value->get_value(1) : fallback;
}

// A parameter of the owning list by tag, null without it.
template <class T>
T* Sibling(const parm& p, std::int32_t tag) {
    parmlist* owner = OwnerList(p);
    return owner != nullptr ? dynamic_cast<T*>(owner->search(tag, false)) : nullptr;
}

// The input's volts per count: the scan list's "Input attenuation mode" in V/lsb.
float InputVoltsPerCount(const parm& p) {
    if (auto* atten = Sibling<parm_select>(p, kTagInputAttenuation))
        return atten->IndexAsFloat(uVoltPerLsb);
    return VoltsPerCount(p, controller_limits::kIn1Max);
}

// The scan list's "Units" is "Metric".
bool MetricUnits(const parm& p) {
    auto* units = Sibling<parm_select>(p, kTagUnits);
    return units != nullptr && units->StoredIndex() == 1;
}

// The linked member of a pair answers with its link's value.
parm_float* LinkedTo(parm_float& p) {
    if (!p.IsLinked() || p.LinkTarget() == nullptr || p.LinkTarget() == &p) return nullptr;
    return dynamic_cast<parm_float*>(p.LinkTarget());
}

// Kinds 2 and 3 of a volts value: V, or mV below 1 V; both kinds' units follow.
float VoltsOrMilli(parm& p, float volts, float below) {
    const int units = std::fabs(volts) + below < 1 ? uMilliVolt : uVolt;
    p.SetUnitsIndex(units, 2);
    p.SetUnitsIndex(units, 3);
    return units == uMilliVolt ? volts * 1000 : volts;
}

}  // namespace

// ---- rate, feedback and gains ----

sample_period_scan::sample_period_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"Sample period", nullptr, uMicroSecond, 160, 10, 65535, {.rel = 0.1f, .min = 1}});
}

float sample_period_scan::get_value(int selector) {
    switch (selector) {
    case 1:
    case 4: return value_;
    case 2:
    case 3:
    case uMicroSecond:
        return value_ * ControllerOf(*this).search(controller_limits::kSampleMax, true)->AsFloat() /
               65536.0f;
    default: UnimplementedUnits(selector);
    }
}

void sample_period_scan::set_value(float value, int selector, int clamp) {
    switch (selector) {
    case 1:
    case 4: break;
    case 2:
    case 3:
    case uMicroSecond: {
        const float perCount =
            ControllerOf(*this).search(controller_limits::kSampleMax, true)->AsFloat() / 65536.0f;
        value /= perCount;
        break;
    }
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

z_atten_scan::z_atten_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Z atten.", "Z limit", uVolt, 65536, 8192, 65536, {.rel = 0.1f, .min = 1}});
}

float z_atten_scan::get_value(int selector) {
    const float z = VoltsPerCount(*this, controller_limits::kZMax);
    switch (selector) {
    case 1:
    case 4: return value_ - 1;
    case 2:
    case 3:
    case uVolt: return value_ * z;
    case uVoltPerLsb: return value_ / 65536.0f * z;
    default: UnimplementedUnits(selector);
    }
}

void z_atten_scan::set_value(float value, int selector, int clamp) {
    switch (selector) {
    case 1: value += 1; break;
    case 2:
    case uVolt: value /= VoltsPerCount(*this, controller_limits::kZMax); break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

input_attenuation_mode_scan::input_attenuation_mode_scan(pi_list* list) : parm_select(list) {
    Configure(*this,
              Selection{"Input attenuation mode", "Input attenuation", kInputAttenuation, 0});
}

float input_attenuation_mode_scan::IndexAsFloat(int selector) {
    if (selector != uVoltPerLsb) UnimplementedUnits(selector);
    return VoltsPerCount(*this, controller_limits::kIn1Max) * (get_value() == 1 ? 8.0f : 1.0f);
}

feedback_type_scan::feedback_type_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Feedback type", nullptr, kFeedbackTypes, 0});
}

scope_slope_scan::scope_slope_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Scope slope", nullptr, kScopeSlopes, 0});
}

z_modulation_scan::z_modulation_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Z modulation", nullptr, kDisableEnable, 0});
}

old_gain_base::old_gain_base(pi_list* list, float displayFactor, float controllerFactor)
    : parm_float(list), display_(displayFactor), controller_(controllerFactor) {}

float old_gain_base::get_value(int selector) {
    if (parm_float* link = LinkedTo(*this)) return link->get_value(selector);
    switch (selector) {
    case 1: return value_;
    case 2:
    case 3: return value_ / display_;
    case 4: return value_ * controller_;
    default: UnimplementedUnits(selector);
    }
}

void old_gain_base::set_value(float value, int selector, int clamp) {
    switch (selector) {
    case 1: break;
    case 2: value *= display_; break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

aux_gain_scan::aux_gain_scan(pi_list* list) : old_gain_base(list, 1, 8388608.0f) {
    Configure(*this, Real{"Aux. gain", "Aux gain", uNone, 0, -1, 1, {.abs = 0.05f, .min = 0.05f}});
}

namespace {

// The maximum field scaled by the Z range: 65536 / "Z atten." (kind 1) of the owning list.
float ZRangeScaled(const parm& p, float maximum) {
    auto* z = Sibling<parm_float>(p, kTagZAtten);
    const float atten = z != nullptr ? z->get_value(1) : 65535.0f;
    return atten > 0 ? maximum * 65536.0f / atten : maximum;
}

}  // namespace

int_gain_scan::int_gain_scan(pi_list* list) : old_gain_base(list, 32, 256) {
    Configure(*this, Real{"Int. gain", "Integral gain", uNone, 80, 1, 32767, {.rel = 0.1f}});
}

float int_gain_scan::Max() { return ZRangeScaled(*this, max_); }

int_gain_2_scan::int_gain_2_scan(pi_list* list) : int_gain_scan(list) {
    Texts(*this, "Int. gain 2", "Integral gain");
}

prop_gain_scan::prop_gain_scan(pi_list* list) : old_gain_base(list, 32, 256) {
    Configure(
        *this,
        Real{"Prop. gain", "Proportional gain", uNone, 120, 0, 32767, {.rel = 0.1f, .min = 0.05f}});
}

float prop_gain_scan::Max() { return ZRangeScaled(*this, max_); }

prop_gain_2_scan::prop_gain_2_scan(pi_list* list) : prop_gain_scan(list) {
    Texts(*this, "Prop. gain 2", "Proportional gain");
}

smart_gain_scan::smart_gain_scan(pi_list* list) : old_gain_base(list, 2048, 256) {
    Configure(
        *this,
        Real{"Smart gain", "Look ahead gain", uNone, 0, 0, 32767, {.rel = 0.1f, .min = 10.24f}});
}

smart_gain_2_scan::smart_gain_2_scan(pi_list* list) : smart_gain_scan(list) {
    Texts(*this, "Smart gain 2", "Look ahead gain");
}

setpoint_scan::setpoint_scan(pi_list* list) : parm_float(list) {
    auto* owner = dynamic_cast<parmlist*>(list);
    const std::int32_t kind = owner != nullptr ? owner->Kind() : 0;
    current_ = kind == 12 || kind == 14;
    if (current_) {
        Configure(*this,
                  Real{"Setpoint", nullptr, uNanoAmp, 327.68f, 10, 32767, {.rel = 0.1f, .min = 1}});
    } else {
        Configure(*this,
                  Real{"Setpoint", nullptr, uVolt, 0, -32767, 32767, {.abs = 81.92f, .min = 10}});
    }
}

float setpoint_scan::get_value(int selector) {
    if (parm_float* link = LinkedTo(*this)) return link->get_value(selector);
    const auto nanoAmps = [this] {
        return value_ * InputVoltsPerCount(*this) *
               ScannerValue(*this, kTagInSensitivity, kDefaultInSensitivity);
    };
    switch (selector) {
    case 1:
    case 4: return value_;
    case uNanoAmp: return nanoAmps();
    case uPicoAmp: return nanoAmps() * 1000;
    case uVolt: return value_ * VoltsPerCount(*this, controller_limits::kBiasMax);
    case 2:
    case 3:
        if (!current_) {
            SetUnitsIndex(uVolt, 2);
            SetUnitsIndex(uVolt, 3);
            return get_value(uVolt);
        } else {
            const float nA = nanoAmps();
            const int units = std::fabs(nA) + 0.0005f < 1 ? uPicoAmp : uNanoAmp;
            SetUnitsIndex(units, 2);
            SetUnitsIndex(units, 3);
            return units == uPicoAmp ? nA * 1000 : nA;
        }
    default: UnimplementedUnits(selector);
    }
}

void setpoint_scan::set_value(float value, int selector, int clamp) {
    if (selector == 2 || selector == 3) selector = parm::UnitsIndex(selector);
    const auto perNanoAmp = [this] {
        return InputVoltsPerCount(*this) *
               ScannerValue(*this, kTagInSensitivity, kDefaultInSensitivity);
    };
    switch (selector) {
    case 1:
    case 4: break;
    case uNanoAmp: value /= perNanoAmp(); break;
    case uPicoAmp: value = value / perNanoAmp() * 0.001f; break;
    case uVolt: value /= VoltsPerCount(*this, controller_limits::kBiasMax); break;
    case uMilliVolt:
        value = value / 1000 / VoltsPerCount(*this, controller_limits::kBiasMax);
        break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

inter_setpoint_scan::inter_setpoint_scan(pi_list* list) : setpoint_scan(list) {
    Texts(*this, IsCurrent() ? "Inter setpoint" : "Setpoint 2", "Setpoint");
}

// ---- interleave, lift, outputs, bias, drive ----

retrace_height_1_scan::retrace_height_1_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{
            "Retrace height 1", "Lift start height", uNm, 0, -3000, 3000, {.rel = 0.1f, .min = 1}});
}

float retrace_height_1_scan::get_value(int selector) {
    const float s = ScannerValue(*this, kTagZSensitivity, kDefaultZSensitivity);
    auto* z = Sibling<parm_float>(*this, kTagZAtten);
    const float zPerCount = z != nullptr ? z->get_value(uVoltPerLsb) : 1.0f;
    if (oldUnits_) {
        value_ = value_ * s * zPerCount;
        oldUnits_ = false;
    }
    switch (selector) {
    case 1:
    case uNm: return value_;
    case uMicron: return value_ * 0.001f;
    case uVolt: return value_ / s;
    case 4: return value_ / s / zPerCount;
    case 2:
        if (!MetricUnits(*this)) {
            SetUnitsIndex(uVolt, 2);
            return value_ / s;
        }
        [[fallthrough]];
    case 3: {
        const int units = std::fabs(value_) >= 1000 - minStep_ ? uMicron : uNm;
        SetUnitsIndex(units, selector);
        return units == uMicron ? value_ / 1000 : value_;
    }
    default: UnimplementedUnits(selector);
    }
}

void retrace_height_1_scan::set_value(float value, int selector, int clamp) {
    oldUnits_ = false;
    if (selector == 2 || selector == 3) selector = parm::UnitsIndex(selector);
    switch (selector) {
    case 1:
    case uNm: break;
    case uMicron: value *= 1000; break;
    case uVolt: value *= ScannerValue(*this, kTagZSensitivity, kDefaultZSensitivity); break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

bool retrace_height_1_scan::WriteValue(char*& cursor, const char* end) {
    if (oldUnits_) (void)get_value(1);
    char text[64];
    std::snprintf(text, sizeof text, "%g nm", static_cast<double>(value_));
    const std::size_t n = std::strlen(text);
    if (cursor >= end) return false;
    const std::size_t room = static_cast<std::size_t>(end - cursor) - 1;
    const std::size_t take = n < room ? n : room;
    std::memcpy(cursor, text, take);
    cursor += take;
    *cursor = '\0';
    return take == n;
}

void retrace_height_1_scan::ReadValue(const char*& cursor) {
    char copy[100];
    std::snprintf(copy, sizeof copy, "%s", cursor);
    float number = 0;
    char word[3] = {};
    int used = 0;
    if (std::sscanf(copy, "%f %2s%n", &number, word, &used) == 2 && std::strcmp(word, "nm") == 0) {
        value_ = number;
        oldUnits_ = false;
        linked_ = false;
        refresh_ = false;
        set_ = true;
        cursor += used;
        return;
    }
    parm_float::ReadValue(cursor);
    oldUnits_ = true;
}

retrace_height_scan::retrace_height_scan(pi_list* list) : retrace_height_1_scan(list) {
    Texts(*this, "Retrace height", "Lift scan height");
}

interleave_mode_scan::interleave_mode_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Interleave mode", nullptr, kDisabledEnabled, 0});
}

retrace_mode_scan::retrace_mode_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Retrace mode", "Interleave scan", kRetraceModes, 0});
}

analog_out_base::analog_out_base(pi_list* list, std::int32_t limitTag)
    : parm_float(list), limitTag_(limitTag) {}

float analog_out_base::get_value(int selector) {
    if (parm_float* link = LinkedTo(*this)) return link->get_value(selector);
    const float volts = value_ * VoltsPerCount(*this, limitTag_);
    switch (selector) {
    case 1:
    case 4: return value_;
    case uVolt: return volts;
    case uMilliVolt: return volts * 1000;
    case 2:
    case 3: return VoltsOrMilli(*this, volts, 0);
    default: UnimplementedUnits(selector);
    }
}

void analog_out_base::set_value(float value, int selector, int clamp) {
    if (selector == 2) selector = parm::UnitsIndex(2);
    switch (selector) {
    case 1: break;
    case uVolt: value /= VoltsPerCount(*this, limitTag_); break;
    case uMilliVolt: value = value / VoltsPerCount(*this, limitTag_) * 0.001f; break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

analog_1_scan::analog_1_scan(pi_list* list) : analog_out_base(list, controller_limits::kAna1Max) {
    Configure(*this,
              Real{"Analog 1", nullptr, uVolt, 0, -32767, 32767, {.rel = 0.1f, .min = 0.11f}, 10});
}

analog_1_inter_scan::analog_1_inter_scan(pi_list* list) : analog_1_scan(list) {
    Texts(*this, "Analog 1 inter", "Analog 1");
}

analog_2_scan::analog_2_scan(pi_list* list) : analog_out_base(list, controller_limits::kAna2lvMax) {
    Configure(*this,
              Real{"Analog 2", nullptr, uVolt, 0, -32767, 32767, {.rel = 0.1f, .min = 0.11f}, 10});
}

analog_2_inter_scan::analog_2_inter_scan(pi_list* list) : analog_2_scan(list) {
    Texts(*this, "Analog 2 inter", "Analog 2");
}

bias_scan::bias_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Bias", nullptr, uMilliVolt, 327.68f, -32767, 32767, {.rel = 0.1f, .min = 10}});
}

float bias_scan::get_value(int selector) {
    if (parm_float* link = LinkedTo(*this)) return link->get_value(selector);
    const float volts = value_ * VoltsPerCount(*this, controller_limits::kBiasMax);
    switch (selector) {
    case 1: return std::fmax(-32767.0f, std::fmin(32767.0f, value_));
    case uVolt: return volts;
    case uMilliVolt: return volts * 1000;
    case 2:
    case 3: return VoltsOrMilli(*this, volts, 0.0005f);
    default: UnimplementedUnits(selector);
    }
}

void bias_scan::set_value(float value, int selector, int clamp) {
    if (selector == 2) selector = parm::UnitsIndex(2);
    const float b = VoltsPerCount(*this, controller_limits::kBiasMax);
    switch (selector) {
    case 1: break;
    case uVolt: value /= b; break;
    case uMilliVolt: value = value / 1000 / b; break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

bias_2_scan::bias_2_scan(pi_list* list) : bias_scan(list) { Texts(*this, "Bias 2", "Bias"); }

offset_scan::offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Offset", nullptr, uVolt, 0, -32767, 32767, {.abs = 81.92f, .min = 1}});
}

float offset_scan::get_value(int selector) {
    if (parm_float* link = LinkedTo(*this)) return link->get_value(selector);
    switch (selector) {
    case 1:
    case 4: return value_;
    case 2:
    case 3:
    case uVolt:
        return value_ * InputVoltsPerCount(*this) *
               ScannerValue(*this, kTagInSensitivity, kDefaultInSensitivity);
    default: UnimplementedUnits(selector);
    }
}

void offset_scan::set_value(float value, int selector, int clamp) {
    switch (selector) {
    case 1:
    case 4: break;
    case 2:
    case uVolt:
        value = value / InputVoltsPerCount(*this) /
                ScannerValue(*this, kTagInSensitivity, kDefaultInSensitivity);
        break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

offset_2_scan::offset_2_scan(pi_list* list) : offset_scan(list) {
    Texts(*this, "Offset 2", "Offset");
}

drive_frequency_scan::drive_frequency_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Drive frequency",
                          nullptr,
                          uMegaHertz,
                          100000,
                          0,
                          5000000,
                          {.rel = 0.0001f, .min = 1},
                          1});
}

float drive_frequency_scan::get_value(int selector) {
    if (parm_float* link = LinkedTo(*this)) return link->get_value(selector);
    switch (selector) {
    case 1:
    case uHertz: return value_;
    case uMegaHertz: return value_ / 1e6f;
    case uKiloHertz: return value_ / 1000;
    case 2:
    case 3: {
        const int units = value_ / 1000 >= 1000 ? uMegaHertz : uKiloHertz;
        SetUnitsIndex(units, selector);
        return units == uMegaHertz ? value_ / 1e6f : value_ / 1000;
    }
    default: UnimplementedUnits(selector);
    }
}

void drive_frequency_scan::set_value(float value, int selector, int clamp) {
    if (selector == 2) selector = parm::UnitsIndex(2);
    switch (selector) {
    case 1:
    case uHertz: break;
    case uMegaHertz: value *= 1e6f; break;
    case uKiloHertz: value *= 1000; break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

interleave_freq_scan::interleave_freq_scan(pi_list* list) : drive_frequency_scan(list) {
    Texts(*this, "Interleave freq", "Drive frequency");
}

phase_offset_scan::phase_offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Phase offset", nullptr, uDegree, 0, -180, 180, {.abs = 1, .min = 1}});
}

float phase_offset_scan::get_value(int selector) {
    switch (selector) {
    case 1:
    case 2:
    case 3:
    case uDegree: return value_;
    case 4: return value_ / 360 * 65536.0f;
    default: UnimplementedUnits(selector);
    }
}

void phase_offset_scan::set_value(float value, int selector, int clamp) {
    if (selector == 2) selector = parm::UnitsIndex(2);
    switch (selector) {
    case 1:
    case 3:
    case uDegree:
        if (std::isfinite(value)) {
            while (value > 180) value -= 360;
            while (value < -180) value += 360;
        }
        break;
    case 4: value = value * 360 / 65536.0f; break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

drive_amplitude_scan::drive_amplitude_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Drive amplitude", nullptr, uVolt, 0, 0, 32767, {.rel = 0.1f, .min = 1}});
}

float drive_amplitude_scan::get_value(int selector) {
    if (parm_float* link = LinkedTo(*this)) return link->get_value(selector);
    const float u = value_ * VoltsPerCount(*this, controller_limits::kAna1Max);
    const float volts = u * u / 5;
    switch (selector) {
    case 1:
    case 4: return value_;
    case uVolt: return volts;
    case uMilliVolt: return volts * 1000;
    case 2:
    case 3: return VoltsOrMilli(*this, volts, 0);
    default: UnimplementedUnits(selector);
    }
}

void drive_amplitude_scan::set_value(float value, int selector, int clamp) {
    value = std::fabs(value);
    if (selector == 2) selector = parm::UnitsIndex(2);
    const float a1 = VoltsPerCount(*this, controller_limits::kAna1Max);
    switch (selector) {
    case 1:
    case 4: break;
    case uVolt: value = std::sqrt(5 * value) / a1; break;
    case uMilliVolt: value = std::sqrt(5 * value / 1000) / a1; break;
    default: UnimplementedUnits(selector);
    }
    parm_float::set_value(value, selector, clamp);
}

interleave_ampl_scan::interleave_ampl_scan(pi_list* list) : drive_amplitude_scan(list) {
    Texts(*this, "Interleave ampl", "Drive amplitude");
}

fm_feedback_scan::fm_feedback_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FM feedback", nullptr, kDisabledEnabled, 0});
}

// ---- geometry ----

afm_mode_scan::afm_mode_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"AFM mode", nullptr, kAfmModes, 0});
}

line_direction_scan::line_direction_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Line direction", nullptr, kLineDirections, 0});
}

// ---- the data and scanner lists' classes ----

detect_sens_scan::detect_sens_scan(pi_list* list) : parm_float(list) {
    // The default lies below the minimum, as the scanner list has it.
    Configure(*this, Real{"Detect sens.", "Sensitivity", uNone, 0.0001f, 0.001f, 100, {}, 10});
}

image_data_scan::image_data_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Image data", "Data type", uNone, 93, 0, 0x7fffffff});
}

z_scale_old_scan::z_scale_old_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Z scale old", "Range", uNone, 0, -1e9f, 1e9f});
    SetHidden(true);
}

filter_order_base::filter_order_base(pi_list* list, const char* tag, const char* label)
    : parm_long(list) {
    Configure(*this, Integer{tag, label, uNone, 0, 0, 9, {.abs = 1, .min = 1, .quantum = 1}, 100});
}

highpass_scan::highpass_scan(pi_list* list)
    : filter_order_base(list, "Highpass", "Highpass filter") {}

lowpass_scan::lowpass_scan(pi_list* list) : filter_order_base(list, "Lowpass", "Lowpass filter") {}
