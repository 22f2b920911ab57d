#include "PC/plists/scan/interleave.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scanner.h"
#include "PC/params/listkinds.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/listset.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/profiler/greycontrols.h"
#include "PC/realtime/rtscreen.h"

using namespace scanparm;

namespace {

// Tags of the scan list's parameters these classes read.
constexpr std::int32_t kTagUnits = 0x2018;
constexpr std::int32_t kTagGainStart = 0x203a;
constexpr std::int32_t kTagGainEnd = 0x203b;
constexpr std::int32_t kTagZAtten = 0x2056;
constexpr std::int32_t kTagInputAttenuation = 0x2057;
constexpr std::int32_t kTagSetpoint = 0x2073;
constexpr std::int32_t kTagInterSetpoint = 0x2074;

constexpr float kCountLimit = 32767;

// ---- the lists of the parameter's header set

parmlist* OwnList(const parm& p) { return dynamic_cast<parmlist*>(p.OwningList()); }

// A real parameter's value in the units; 0 when the list or the parameter is not there.
float RealIn(parmlist* list, std::int32_t tag, int units) {
    auto* p = list != nullptr ? dynamic_cast<parm_float*>(list->search(tag, false)) : nullptr;
    return p != nullptr ? p->get_value(units) : 0;
}

// The scanner list of the set (a header's own; the live list reads the scanner file in use).
float ScannerValue(const parm& p, std::int32_t tag, int units) {
    return RealIn(ListSet(p).Scanner(), tag, units);
}

float ControllerVoltsPerCount(const parm& p, std::int32_t tag) {
    return static_cast<float>(ControllerLimit(p, tag, uVoltPerLsb));
}

float OwnListValue(const parm& p, std::int32_t tag, int units) {
    return RealIn(OwnList(p), tag, units);
}

bool MetricUnits(const parm& p) { return ScanListValue(OwnList(p), kTagUnits) == 1; }

// ---- conversions

// A linked parameter answers with its link's value.
bool FollowsLink(const parm& p) {
    return p.IsLinked() && p.LinkTarget() != nullptr && p.LinkTarget() != &p;
}

// An unbounded reading (a zero factor) reads 0.
float Reading(double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; }

// An unbounded setting stores the limit in its direction; 0 / 0 stores 0.
float Setting(parm_float& p, double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value > 0 ? p.Max() : p.Min();
    return static_cast<float>(value);
}

// The units that a kind stands for: kinds 2 and 3 the index the parameter holds for them.
int UnitsOfKind(parm& p, int kind) {
    return kind == 2 || kind == 3 ? p.parm::UnitsIndex(kind) : kind;
}

void SetDisplayUnits(parm& p, int units) {
    p.SetUnitsIndex(units, 2);
    p.SetUnitsIndex(units, 3);
}

constexpr UnitsLetter kVoltLetters[] = {{'m', uMilliVolt}, {'v', uVolt}};

// Appends at cursor, never reaching end; the text stays terminated. False when cut.
bool Append(char*& cursor, const char* end, const char* text) {
    if (cursor >= end) return false;
    const std::size_t n = std::strlen(text);
    const std::size_t room = static_cast<std::size_t>(end - cursor) - 1;
    const std::size_t take = std::min(n, room);
    std::memcpy(cursor, text, take);
    cursor += take;
    *cursor = '\0';
    return take == n;
}

// Volts with the display units V, or mV below 1 V.
float VoltsOrMillivolts(parm& p, double volts, double millivoltBelow) {
    if (std::fabs(volts) < millivoltBelow) {
        SetDisplayUnits(p, uMilliVolt);
        return Reading(volts * 1000);
    }
    SetDisplayUnits(p, uVolt);
    return Reading(volts);
}

// An output's reading: kinds 1 and 4 the stored counts; V and mV; kinds 2 and 3 in V, or in mV
// below 1 V.
float OutputReading(parm_float& p, int kind, double volts) {
    switch (kind) {
    case 1:
    case 4: return p.StoredValue();
    case uVolt: return Reading(volts);
    case uMilliVolt: return Reading(volts * 1000);
    case 2:
    case 3: return VoltsOrMillivolts(p, volts, 1);
    default: p.UnimplementedUnits(-1);
    }
}

}  // namespace

// ---- operating mode, lift rate, drift, step test

drift_base::drift_base(pi_list* list) : parm_float(list) {
    SetStepDivisor(10);
    SetLimits(-32767, 32767);
    SetSteps(0.1f, 0, 0.11f);
}

operating_mode_scan::operating_mode_scan(pi_list* list)
    : parm_select(list), items_{"Idle",  "Image",        "Scope",  "Engage", "Sweep",
                                "Force", "Force Volume", "Meters", nullptr} {
    Configure(*this, Selection{"Operating mode", nullptr, items_.data(), 0});
}

lift_rate_scan::lift_rate_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"Lift rate", nullptr, uNone, 0, 0.00390625f, 4, {.rel = 0.1f, .min = 0.00390625f}});
}

float lift_rate_scan::get_value(int kind) {
    if (kind == 2 || kind == 3) SetUnitsIndex(uNone, kind);
    if (kind < 1 || kind > 4) UnimplementedUnits(-1);
    return parm_float::get_value(kind);
}

void lift_rate_scan::set_value(float value, int kind, int clamp) {
    if (kind < 1 || kind > 4) UnimplementedUnits(-1);
    parm_float::set_value(value, kind, clamp);
}

x_drift_scan::x_drift_scan(pi_list* list) : drift_base(list) { Texts(*this, "X drift", nullptr); }

y_drift_scan::y_drift_scan(pi_list* list) : drift_base(list) { Texts(*this, "Y drift", nullptr); }

step_xy_size_scan::step_xy_size_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Step XY size", nullptr, uVolt, 300, 0, 440, {.rel = 0.1f, .min = 1}});
}

cycles_scan::cycles_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Cycles", nullptr, uNone, 10, 0, 400, {.rel = 0.1f, .min = 1}});
}

step_xy_period_scan::step_xy_period_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Step XY period", nullptr, uSecond, 0.005f, 0.001f, 0.1f, {.rel = 0.1f}});
}

// ---- engage and drive

engage_setpoint_scan::engage_setpoint_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"Engage Setpoint", nullptr, uNone, 1, 0.5f, 2, {.abs = 0.01f, .min = 0.01f}, 16});
}

bool engage_setpoint_scan::HasValue() const { return IsPeckModeFlag(); }

drive_feedback_scan::drive_feedback_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Drive feedback", nullptr, kDisabledEnabled, 0});
}

drive_time_scan::drive_time_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Drive time", nullptr, uMilliSecond, 0, 0, 100, {.rel = 0.1f, .min = 0.001f}});
}

drive_setpoint_scan::drive_setpoint_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Drive setpoint", nullptr, uNone, 1, 0.5f, 2, {.abs = 0.01f, .min = 0.01f}, 16});
}

drive_gain_scan::drive_gain_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Drive gain", nullptr, uNone, 80, 0, 32767, {.rel = 0.1f}});
}

float drive_gain_scan::get_value(int kind) {
    if (kind == 1) return parm_float::get_value(1);
    if (kind == 2 || kind == 3) return parm_float::get_value(1) / 32;
    UnimplementedUnits(-1);
}

void drive_gain_scan::set_value(float value, int kind, int clamp) {
    if (kind == 2)
        value *= 32;
    else if (kind != 1)
        UnimplementedUnits(-1);
    parm_float::set_value(value, kind, clamp);
}

// ---- automatic gain search

gain_start_scan::gain_start_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Gain start", nullptr, uNone, 80, 1, 32767, {.rel = 0.1f}});
}

float gain_start_scan::get_value(int kind) {
    const float stored = parm_float::get_value(1);
    switch (kind) {
    case 1: return stored;
    case 2:
    case 3: return stored / 32;
    case 4: return stored * 256;
    default: UnimplementedUnits(-1);
    }
}

void gain_start_scan::set_value(float value, int kind, int clamp) {
    if (kind == 2)
        value *= 32;
    else if (kind != 1)
        UnimplementedUnits(-1);
    parm_float::set_value(value, kind, clamp);
}

float gain_start_scan::ZRangeFactor() {
    auto* zlimit = dynamic_cast<DadiIO*>(DadiGetElt(softZlimit));
    const double counts = zlimit != nullptr ? zlimit->CurrentValue() : 0;
    // Without a Z limit to scale by, the limit fields hold as they stand.
    if (!(counts > 0) || !std::isfinite(counts)) return 1;
    return static_cast<float>(65536.0 / counts);
}

float gain_start_scan::Max() {
    const float maximum = max_ * ZRangeFactor();
    auto* end = OwnList(*this) != nullptr
                    ? dynamic_cast<parm_float*>(OwnList(*this)->search(kTagGainEnd, false))
                    : nullptr;
    return end != nullptr && end != this ? std::min(maximum, end->get_value(1)) : maximum;
}

gain_end_scan::gain_end_scan(pi_list* list) : gain_start_scan(list) {
    Configure(*this, Real{"Gain end", nullptr, uNone, 160, 1, 32767, {.rel = 0.1f}});
}

float gain_end_scan::Max() { return max_ * ZRangeFactor(); }

float gain_end_scan::Min() {
    const float minimum = min_ * ZRangeFactor();
    auto* start = OwnList(*this) != nullptr
                      ? dynamic_cast<parm_float*>(OwnList(*this)->search(kTagGainStart, false))
                      : nullptr;
    return start != nullptr ? std::max(minimum, start->get_value(1)) : minimum;
}

gain_incr_scan::gain_incr_scan(pi_list* list) : gain_start_scan(list) {
    Configure(*this, Real{"Gain incr", nullptr, uNone, 1, 0, 1024, {.rel = 0.1f}});
}

pro_gain_factor_scan::pro_gain_factor_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Pro. Gain factor", nullptr, uNone, 1.5f, 0, 10, {.rel = 0.1f}});
}

max_shift_scan::max_shift_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Max shift", nullptr, uNone, 0.02f, 0, 0.2f, {.rel = 0.1f}});
}

lines_gain_scan::lines_gain_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Lines/gain", nullptr, uNone, 8, 1, 20, {.rel = 0.1f}});
}

gain_offset_scan::gain_offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Gain offset", nullptr, uNone, 0.95f, 0, 2, {.rel = 0.1f}});
}

auto_gain_scan::auto_gain_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Auto Gain", nullptr, kDisabledEnabled, 0});
}

// ---- interleave and lift

namespace {
const char* const kRetraceModes[] = {"Normal", "Lift", nullptr};
}  // namespace

interleave_mode_scan::interleave_mode_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Interleave mode", nullptr, kDisabledEnabled, 0});
}

bool interleave_mode_scan::HasValue() const {
    // The force-volume screens have no interleaved pass.
    const int screen = CurrentScreenKind();
    return screen != 8 && screen != 9 && !ProfilerGreyControlsAndMenus();
}

std::int32_t interleave_mode_scan::get_value() { return HasValue() ? parm_select::get_value() : 0; }

retrace_mode_scan::retrace_mode_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Retrace mode", "Interleave scan", kRetraceModes, 0});
}

retrace_height_1_scan::retrace_height_1_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{
            "Retrace height 1", "Lift start height", uNm, 0, -3000, 3000, {.rel = 0.1f, .min = 1}});
}

bool retrace_height_1_scan::HasValue() const { return DadiModeSelected(softHoverMode); }

void retrace_height_1_scan::ConvertOldUnits() {
    if (!oldUnits_) return;
    // Z counts times V per count times nm per V.
    const double factor =
        static_cast<double>(ScannerValue(*this, microscope_tag::kZSensitivity, uNmPerVolt)) *
        OwnListValue(*this, kTagZAtten, uVoltPerLsb);
    if (!(factor > 0) || !std::isfinite(factor)) return;  // kept in counts until both are known
    value_ = static_cast<float>(value_ * factor);
    oldUnits_ = false;
}

float retrace_height_1_scan::get_value(int kind) {
    if (FollowsLink(*this)) return parm_float::get_value(kind);
    ConvertOldUnits();
    const double nm = value_;
    const double sensitivity = ScannerValue(*this, microscope_tag::kZSensitivity, uNmPerVolt);
    const double volts = nm / sensitivity;
    switch (kind) {
    case 1:
    case uNm: return value_;
    case uMicron: return Reading(nm * 0.001);
    case uVolt: return Reading(volts);
    case 4: return Reading(volts / OwnListValue(*this, kTagZAtten, uVoltPerLsb));
    case 2:
    case 3:
        if (kind == 3 || MetricUnits(*this)) {
            if (std::fabs(nm) >= 1000 - MinStep()) {
                SetUnitsIndex(uMicron, kind);
                return Reading(nm * 0.001);
            }
            SetUnitsIndex(uNm, kind);
            return value_;
        }
        SetUnitsIndex(uVolt, kind);
        return Reading(volts);
    default: UnimplementedUnits(-1);
    }
}

void retrace_height_1_scan::set_value(float value, int kind, int clamp) {
    oldUnits_ = false;
    double nm = value;
    switch (UnitsOfKind(*this, kind)) {
    case 1:
    case uNm: break;
    case uMicron: nm = value * 1000.0; break;
    case uVolt:
        nm = value *
             static_cast<double>(ScannerValue(*this, microscope_tag::kZSensitivity, uNmPerVolt));
        break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Setting(*this, nm), kind, clamp);
}

bool retrace_height_1_scan::WriteValue(char*& cursor, const char* end) {
    ConvertOldUnits();
    // Counts that could not be converted yet are written as they were read.
    if (oldUnits_) return parm_float::WriteValue(cursor, end);
    char text[64];
    std::snprintf(text, sizeof text, "%g nm", static_cast<double>(value_));
    return Append(cursor, end, text);
}

void retrace_height_1_scan::ReadValue(const char*& cursor) {
    // The scan covers one value and its word: a bounded copy keeps it off the rest of the text.
    char copy[64];
    std::size_t n = 0;
    while (n + 1 < sizeof copy && cursor[n] != '\0' && cursor[n] != '\r' && cursor[n] != '\n') {
        copy[n] = cursor[n];
        ++n;
    }
    copy[n] = '\0';
    float number = 0;
    char word[3] = {};
    int used = 0;
    if (std::sscanf(copy, "%f %2s%n", &number, word, &used) == 2 && std::strcmp(word, "nm") == 0) {
        value_ = number;
        cursor += used;
        refresh_ = false;
        linked_ = false;
        set_ = true;
        oldUnits_ = false;
        return;
    }
    parm_float::ReadValue(cursor);
    oldUnits_ = true;
}

int retrace_height_1_scan::CutUnits(char* text) { return CutAtUnitsLetter(text, kLengthLetters); }

retrace_height_scan::retrace_height_scan(pi_list* list) : retrace_height_1_scan(list) {
    Texts(*this, "Retrace height", "Lift scan height");
}

// ---- analog outputs

analog_1_scan::analog_1_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Analog 1", nullptr, uVolt, 0, -32767, 32767, {.rel = 0.1f, .min = 0.11f}, 10});
}

float analog_1_scan::VoltsPerCount() {
    return ControllerVoltsPerCount(*this, controller_limits::kAna1Max);
}

float analog_1_scan::get_value(int kind) {
    if (FollowsLink(*this)) return parm_float::get_value(kind);
    return OutputReading(*this, kind, static_cast<double>(value_) * VoltsPerCount());
}

void analog_1_scan::set_value(float value, int kind, int clamp) {
    double counts = value;
    switch (kind == 2 ? UnitsOfKind(*this, 2) : kind) {
    case 1: break;
    case uVolt: counts = value / static_cast<double>(VoltsPerCount()); break;
    case uMilliVolt: counts = value / static_cast<double>(VoltsPerCount()) * 0.001; break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Setting(*this, counts), kind, clamp);
}

int analog_1_scan::CutUnits(char* text) { return CutAtUnitsLetter(text, kVoltLetters); }

analog_1_inter_scan::analog_1_inter_scan(pi_list* list) : analog_1_scan(list) {
    Texts(*this, "Analog 1 inter", "Analog 1");
}

analog_2_scan::analog_2_scan(pi_list* list) : analog_1_scan(list) {
    Texts(*this, "Analog 2", nullptr);
}

float analog_2_scan::VoltsPerCount() {
    return ControllerVoltsPerCount(*this, controller_limits::kAna2lvMax);
}

analog_2_inter_scan::analog_2_inter_scan(pi_list* list) : analog_2_scan(list) {
    Texts(*this, "Analog 2 inter", "Analog 2");
}

// ---- bias

bias_scan::bias_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Bias", nullptr, uMilliVolt, 327.68f, -32767, 32767, {.rel = 0.1f, .min = 10}});
}

float bias_scan::get_value(int kind) {
    if (FollowsLink(*this)) return parm_float::get_value(kind);
    const double volts =
        static_cast<double>(value_) * ControllerVoltsPerCount(*this, controller_limits::kBiasMax);
    switch (kind) {
    case 1: return std::clamp(value_, -kCountLimit, kCountLimit);
    case 4: return ControllerValue();
    case uVolt: return Reading(volts);
    case uMilliVolt: return Reading(volts * 1000);
    case 2:
    case 3: return VoltsOrMillivolts(*this, volts, 1 - 0.0005);
    default: UnimplementedUnits(-1);
    }
}

float bias_scan::ControllerValue() {
    // The set-point current of the displayed pass flows through the derate resistance.
    parmlist* own = OwnList(*this);
    const std::int32_t setpoint =
        ScanListValue(own, kTagParameterSelect) > 0 ? kTagInterSetpoint : kTagSetpoint;
    const double nanoAmps = RealIn(own, setpoint, uNanoAmp);
    const double derate = ScannerValue(*this, scanner_plist::kTagBiasDerate, uMilliVoltPerNanoAmp);
    const double drop = nanoAmps * derate * 0.001;
    const double perCount = ControllerVoltsPerCount(*this, controller_limits::kBiasMax);
    const double counts = drop == 0 ? 0 : std::fabs(drop / perCount);
    const double stored = value_;
    const double corrected = stored < 0 ? stored - counts : stored + counts;
    return static_cast<float>(std::clamp(corrected, -32767.0, 32767.0));
}

void bias_scan::set_value(float value, int kind, int clamp) {
    const double perCount = ControllerVoltsPerCount(*this, controller_limits::kBiasMax);
    double counts = value;
    switch (kind == 2 ? UnitsOfKind(*this, 2) : kind) {
    case 1: break;
    case uVolt: counts = value / perCount; break;
    case uMilliVolt: counts = value / 1000.0 / perCount; break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Setting(*this, counts), kind, clamp);
}

int bias_scan::CutUnits(char* text) { return CutAtUnitsLetter(text, kVoltLetters); }

bias_2_scan::bias_2_scan(pi_list* list) : bias_scan(list) { Texts(*this, "Bias 2", "Bias"); }

// ---- input offset

offset_scan::offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Offset", nullptr, uVolt, 0, -32767, 32767, {.abs = 81.92f, .min = 1}});
}

float offset_scan::VoltsPerCount() {
    // The input's volts per count through the attenuation the list selects, times the input's
    // sensitivity.
    parm* attenuation =
        OwnList(*this) != nullptr ? OwnList(*this)->search(kTagInputAttenuation, false) : nullptr;
    double input = 0;
    if (auto* select = dynamic_cast<parm_select*>(attenuation))
        input = select->IndexAsFloat(uVoltPerLsb);
    else if (auto* real = dynamic_cast<parm_float*>(attenuation))
        input = real->get_value(uVoltPerLsb);
    return static_cast<float>(input *
                              ScannerValue(*this, microscope_tag::kInSensitivity, uVoltPerVolt));
}

float offset_scan::get_value(int kind) {
    if (FollowsLink(*this)) return parm_float::get_value(kind);
    switch (kind) {
    case 1:
    case 4: return value_;
    case 2:
    case 3:
    case uVolt: return Reading(static_cast<double>(value_) * VoltsPerCount());
    default: UnimplementedUnits(-1);
    }
}

void offset_scan::set_value(float value, int kind, int clamp) {
    double counts = value;
    switch (kind) {
    case 1:
    case 4: break;
    case 2:
    case uVolt: counts = value / static_cast<double>(VoltsPerCount()); break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Setting(*this, counts), kind, clamp);
}

offset_2_scan::offset_2_scan(pi_list* list) : offset_scan(list) {
    Texts(*this, "Offset 2", "Offset");
}

// ---- drive frequency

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

int drive_frequency_scan::Bits() {
    if (bits_ == 0) bits_ = Pequip != nullptr && Pequip->HasExtender() ? 32 : 24;
    return bits_;
}

double drive_frequency_scan::CountsPerHertz() {
    const double clock = ScannerValue(*this, microscope_tag::kSynthesizerClock, uMegaHertz) * 1e6;
    return std::ldexp(1.0, Bits()) / clock;
}

float drive_frequency_scan::get_value(int kind) {
    if (FollowsLink(*this)) return parm_float::get_value(kind);
    const double hertz = value_;
    const double perHertz = CountsPerHertz();
    switch (kind) {
    case 1:
    case uHertz: return value_;
    case uMegaHertz: return Reading(hertz / 1e6);
    case uKiloHertz: return Reading(hertz / 1000);
    case 4: return Reading(hertz * perHertz);
    case 2:
    case 3:
        if (hertz / 1000 >= 1000) {
            SetUnitsIndex(uMegaHertz, kind);
            return Reading(hertz / 1e6);
        }
        SetUnitsIndex(uKiloHertz, kind);
        return Reading(hertz / 1000);
    default: UnimplementedUnits(-1);
    }
}

void drive_frequency_scan::set_value(float value, int kind, int clamp) {
    const double perHertz = CountsPerHertz();
    double hertz = value;
    switch (kind == 2 ? UnitsOfKind(*this, 2) : kind) {
    case 1:
    case uHertz: break;
    case uMegaHertz: hertz = value * 1e6; break;
    case uKiloHertz: hertz = value * 1000.0; break;
    case 4: hertz = value / perHertz; break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Setting(*this, hertz), kind, clamp);
}

void drive_frequency_scan::FormatValue(char* buffer, float value) {
    if (Formatter() != nullptr || buffer == nullptr) {
        parm_float::FormatValue(buffer, value);
        return;
    }
    const double v = value;
    const double whole = v == 0 ? 0 : std::trunc(std::log10(std::fabs(v))) + 1;
    const int digits = std::isfinite(whole) ? static_cast<int>(std::clamp(whole, 0.0, 6.0)) : 0;
    std::snprintf(buffer, kParmTextSize, "%.*f", 6 - digits, v);
}

int drive_frequency_scan::CutUnits(char* text) {
    static constexpr UnitsLetter kLetters[] = {{'k', uKiloHertz}, {'m', uMegaHertz}};
    return CutAtUnitsLetter(text, kLetters);
}

interleave_freq_scan::interleave_freq_scan(pi_list* list) : drive_frequency_scan(list) {
    Texts(*this, "Interleave freq", "Drive frequency");
}

// ---- phase offset

phase_offset_scan::phase_offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Phase offset", nullptr, uDegree, 0, -180, 180, {.abs = 1, .min = 1}});
}

float phase_offset_scan::get_value(int kind) {
    const float degrees = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case uDegree: return degrees;
    case 4: return static_cast<float>(degrees / 360.0 * std::ldexp(1.0, kWordBits));
    default: UnimplementedUnits(-1);
    }
}

void phase_offset_scan::set_value(float value, int kind, int clamp) {
    double degrees = value;
    switch (kind == 2 ? UnitsOfKind(*this, 2) : kind) {
    case 1:
    case 3:
    case uDegree:
        // Into [-180, 180]: -200 is 160, 190 is -170.
        if (std::isfinite(degrees)) degrees = std::remainder(degrees, 360.0);
        break;
    case 4: degrees = value * 360.0 * std::ldexp(1.0, -kWordBits); break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Setting(*this, degrees), kind, clamp);
}

void phase_offset_scan::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        temp_ = value_;
    }
    const float step = Increment();
    float t = temp_ + step * static_cast<float>(steps);
    // Past one end the phase continues next to the other.
    if (t < Min())
        t = Max() - step;
    else if (t > Max())
        t = Min() + step;
    if (std::fabs(t) < 0.01f) t = 0;
    temp_ = t;
}

// ---- drive amplitude

drive_amplitude_scan::drive_amplitude_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Drive amplitude", nullptr, uVolt, 0, 0, 32767, {.rel = 0.1f, .min = 1}});
}

float drive_amplitude_scan::get_value(int kind) {
    if (FollowsLink(*this)) return parm_float::get_value(kind);
    const double output =
        static_cast<double>(value_) * ControllerVoltsPerCount(*this, controller_limits::kAna1Max);
    return OutputReading(*this, kind, output * output / 5);
}

void drive_amplitude_scan::set_value(float value, int kind, int clamp) {
    const double x = std::fabs(static_cast<double>(value));
    const double perCount = ControllerVoltsPerCount(*this, controller_limits::kAna1Max);
    double counts = x;
    switch (kind == 2 ? UnitsOfKind(*this, 2) : kind) {
    case 1:
    case 4: break;
    case uVolt: counts = std::sqrt(5 * x) / perCount; break;
    case uMilliVolt: counts = std::sqrt(5 * x / 1000) / perCount; break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Setting(*this, counts), kind, clamp);
}

int drive_amplitude_scan::CutUnits(char* text) { return CutAtUnitsLetter(text, kVoltLetters); }

interleave_ampl_scan::interleave_ampl_scan(pi_list* list) : drive_amplitude_scan(list) {
    Texts(*this, "Interleave ampl", "Drive amplitude");
}

fm_feedback_scan::fm_feedback_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"FM feedback", nullptr, kDisabledEnabled, 0});
}
