#include "PC/plists/scan/rate.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>

#include "PC/datafiles/diskfreeunits.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "PC/params/forcelist.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scanner.h"
#include "PC/params/listkinds.h"
#include "PC/params/meas.h"
#include "PC/plists/scannerxy.h"
#include "PC/params/scanstate.h"
#include "PC/params/units.h"
#include "PC/plists/scan/listset.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"

using namespace scanparm;

namespace {

const char* const kVoltsMetric[] = {"Volts", "Metric", nullptr};
const char* const kSingleDual[] = {"Single", "Dual", nullptr};
const char* const kAutoPatterns[] = {"Linear", "Square", nullptr};
const char* const kUpDown[] = {"Up", "Down", nullptr};
const char* const kAttenuations[] = {"1x", "8x", nullptr};
const char* const kFeedbackTypes[] = {"Lin", "Log", "Boost", nullptr};
const char* const kScopeSlopes[] = {"Slope", "Average", nullptr};
const char* const kDisableEnable[] = {"Disable", "Enable", nullptr};

// Sibling parameters of the scan list, by tag: lists that reuse these classes (force lists)
// may lack them.
constexpr std::int32_t kTagScanSize = 0x2003;
constexpr std::int32_t kTagXOffset = 0x2004;
constexpr std::int32_t kTagYOffset = 0x2005;
constexpr std::int32_t kTagSampsLine = 0x2008;
constexpr std::int32_t kTagMinimumScanRate = 0x2010;
constexpr std::int32_t kTagUnits = 0x2018;
constexpr std::int32_t kTagAutoXSep = 0x201b;
constexpr std::int32_t kTagAutoYSep = 0x201c;
constexpr std::int32_t kTagAutoPattern = 0x201d;
constexpr std::int32_t kTagAutoNumber = 0x201e;
constexpr std::int32_t kTagZAtten = 0x2056;
constexpr std::int32_t kTagInputAttenuation = 0x2057;
constexpr std::int32_t kTagSamplePeriod = 0x10002000;
constexpr std::int32_t kTagMotorSensitivity = 0x100f;

// "Sample max" spans the controller's 16-bit sample clock.
constexpr double kSampleClockCounts = 65536;
// The Z range stored in counts plus one.
constexpr double kZCounts = 65536;
// Where captures go.
constexpr const char* kCaptureDrive = "!:\\";

parmlist* Owner(parm& p) { return dynamic_cast<parmlist*>(p.OwningList()); }

parm_float* RealParm(parmlist* list, std::int32_t tag) {
    return list != nullptr ? dynamic_cast<parm_float*>(list->search(tag, false)) : nullptr;
}

double ValueOr(parm_float* p, int kind, double fallback) {
    return p != nullptr ? p->get_value(kind) : fallback;
}

// The stored value, or the link's where the list text marked it linked.
double StoredOrLinked(parm_float& p) {
    auto* target = dynamic_cast<parm_float*>(p.LinkTarget());
    return p.IsLinked() && target != nullptr && target != &p ? target->StoredValue()
                                                             : p.StoredValue();
}

// A conversion that divided by zero is unbounded: it takes the limit on its side (never an
// infinite or undefined stored value).
float Bounded(double value, parm_float& p) {
    if (std::isnan(value)) return p.Min();
    if (value > FLT_MAX) return p.Max();
    if (value < -FLT_MAX) return p.Min();
    return static_cast<float>(value);
}

// A length in nm shown in nm, or in um from (1000 - minimum step) nm on; the kind's units
// index follows.
float MetricLength(parm& p, int kind, double nm, float minStep) {
    if (std::fabs(nm) >= 1000 - minStep) {
        p.SetUnitsIndex(uMicron, kind);
        return static_cast<float>(nm / 1000);
    }
    p.SetUnitsIndex(uNm, kind);
    return static_cast<float>(nm);
}

// The scan list "current" conversions read: the one the program works with, else the owner.
parmlist* CurrentOr(parm& p) {
    dadi_scan_plist* current = CurrentScanList();
    return current != nullptr ? current : Owner(p);
}

// Sets "Auto number" again to its own value, so that it obeys a changed maximum.
void RecheckAutoNumber(parmlist* list) {
    auto* number =
        list != nullptr ? dynamic_cast<parm_long*>(list->search(kTagAutoNumber, false)) : nullptr;
    if (number != nullptr) number->set_value(number->get_value(1), 1, 1);
}

}  // namespace

y_disable_scan::y_disable_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Y disable", "Slow scan axis", kDisabledEnabled, 1});
}

// ---- scan rate

scan_rate_scan::scan_rate_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Scan rate", nullptr, uHertz, 1, 0, 10000, {.rel = 0.1f}});
}

double scan_rate_scan::Round() {
    scanner_plist* scanner = ListSet(*this).Scanner();
    return scanner != nullptr ? scanner_xy::Value(*scanner, scanner_xy::kXRound) : 0;
}

double scan_rate_scan::TraceTime() {
    parmlist* list = Owner(*this);
    parm_float* period = RealParm(list, kTagSamplePeriod);
    parm* samples = list != nullptr ? list->search(kTagSampsLine, false) : nullptr;
    if (period == nullptr || samples == nullptr) return 0;
    const double t = 2.0 * period->get_value(uMicroSecond) * samples->AsLong() * 1e-6;
    return std::isfinite(t) && t > 0 ? t : 0;
}

float scan_rate_scan::get_value(int kind) {
    if (kind == 1 || kind == 2 || kind == 3 || kind == uHertz) return parm_float::get_value(kind);
    UnimplementedUnits(-1);
}

float scan_rate_scan::Max() {
    const double trace = TraceTime();
    const double most = (1 - Round()) / trace;
    // Without a sample clock the rate has no period to count: the field's own limit.
    return trace > 0 && std::isfinite(most) ? static_cast<float>(most) : max_;
}

void scan_rate_scan::set_value(float value, int kind, int clamp) {
    if (kind != 1 && kind != 2 && kind != uHertz) UnimplementedUnits(-1);
    parmlist* list = Owner(*this);
    parm_float* size = RealParm(list, kTagScanSize);
    const float keptSize = size != nullptr ? size->get_value(1) : 0;
    const double live = 1 - Round();
    const double trace = TraceTime();
    double rate = value;
    if (trace > 0 && value > 0 && live > 0) {
        // A whole number of sample periods per point; none is the fastest rate, one period.
        const double periods = std::floor(live / (value * trace) + 0.5);
        rate = periods >= 1 ? live / (periods * trace) : live / trace;
    }
    if (parm_float* minimum = RealParm(list, kTagMinimumScanRate)) min_ = minimum->get_value(1);
    parm_float::set_value(Bounded(rate, *this), kind, clamp);
    // The scan size re-applies its limits for the new rate.
    if (size != nullptr) size->set_value(keptSize, 1, 1);
}

void scan_rate_scan::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        temp_ = value_;
    }
    if (parm_float* minimum = RealParm(CurrentOr(*this), kTagMinimumScanRate))
        min_ = minimum->get_value(1);
    const double sign = steps >= 0 ? 1 : -1;
    const double n = std::fabs(static_cast<double>(steps));
    const double live = 1 - Round();
    const double trace = TraceTime();
    const double from = live > 0 ? temp_ / live : temp_;
    double step = Increment() * n + (std::pow(1.0 + Rate(), n) - 1) * std::fabs(from);
    if (step < MinStep()) step = MinStep();
    double to = from + sign * step;
    if (trace > 0 && from > 0) {
        // At least as far as the next whole number of periods per point, never below one.
        const double periods = std::floor(std::max(1 / (from * trace) - sign + 0.5, 1.5));
        const double next = 1 / (periods * trace);
        to = sign > 0 ? std::max(to, next) : std::min(to, next);
    }
    const double t = live > 0 ? to * live : to;
    temp_ = std::clamp(Bounded(t, *this), Min(), std::max(Min(), Max()));
}

std::int32_t scan_rate_scan::PeriodsPerPoint() {
    parmlist* list = Owner(*this);
    const double period = ValueOr(RealParm(list, kTagSamplePeriod), uMicroSecond, 0);
    parm* samples = list != nullptr ? list->search(kTagSampsLine, false) : nullptr;
    std::int32_t length = samples != nullptr ? samples->AsLong() : 0;
    if (ScanListValue(CurrentOr(*this), kTagOperatingMode) == opModeForceVolume) {
        const std::int32_t force = CurrentForceSamplesPerLine();
        if (force > 0) length = force;
    }
    double rate = get_value(uHertz);
    // A zero rate stands for the slowest one the list allows.
    if (!(rate > 0)) rate = ValueOr(RealParm(list, kTagMinimumScanRate), 1, 0);
    if (!(period > 0) || length <= 0 || !(rate > 0)) return 1;
    const double periods = std::floor((1 - Round()) * (1e6 / rate) / period * 0.5 / length + 0.5);
    if (!(periods >= 1)) return 1;
    return periods < INT32_MAX ? static_cast<std::int32_t>(periods) : INT32_MAX;
}

tip_velocity_scan::tip_velocity_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Tip velocity", nullptr, uMicronPerSecond, 1, 0, 1000000000.0f, {.rel = 0.1f}});
}

minimum_scan_rate_scan::minimum_scan_rate_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Minimum scan rate", nullptr, uHertz, 0.1f, 0.001f, 10, {.rel = 0.1f}, 1});
}

// ---- motor step size

step_size_scan::step_size_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Step size", nullptr, uNm, 1, 1, 40, {.abs = 1, .min = 1, .quantum = 1}, 50});
}

double step_size_scan::NmPerStep() {
    const ListSet set(*this);
    const double sensitivity = ValueOr(RealParm(set.Equipment(), kTagMotorSensitivity), 1, 1);
    scanner_plist* scanner = set.Scanner();
    const double factor =
        scanner != nullptr ? scanner->motor_sensitivity_factor()->get_value(1) : 1;
    return sensitivity * factor;
}

float step_size_scan::get_value(int kind) {
    // Without the equipment the motor's step is unknown.
    if (ListSet(*this).Equipment() == nullptr) return 0;
    const double steps = StoredOrLinked(*this);
    switch (kind) {
    case 1:
    case 4: return static_cast<float>(steps);
    case uNm: return static_cast<float>(steps * NmPerStep());
    case uMicron: return static_cast<float>(steps * NmPerStep() * 0.001);
    case 2:
    case 3: return MetricLength(*this, kind, steps * NmPerStep(), MinStep());
    default: UnimplementedUnits(-1);
    }
}

void step_size_scan::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double steps = 0;
    switch (kind) {
    case 1: steps = value; break;
    case uNm: steps = value / NmPerStep(); break;
    case uMicron: steps = value * 1000.0 / NmPerStep(); break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Bounded(steps, *this), kind, clamp);
}

int step_size_scan::CutUnits(char* text) {
    static constexpr UnitsLetter kLetters[] = {{'n', uNm}, {'u', uMicron}};
    return CutAtUnitsLetter(text, kLetters);
}

// ---- display

units_scan::units_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Units", nullptr, kVoltsMetric, 0});
}

void units_scan::Accept(const char* text) {
    parm_select::Accept(text);
    RedisplayValueFields();
}

color_table_scan::color_table_scan(pi_list* list) : parm_long(list) {
    Configure(*this,
              Integer{"Color table", nullptr, uNone, 2, 0, 21, {.abs = 1, .min = 1, .quantum = 1}});
}

std::int32_t color_table_scan::get_value(int kind) {
    if (kind >= 1 && kind <= 4) return parm_long::get_value(kind);
    UnimplementedUnits(-1);
}

void color_table_scan::set_value(std::int32_t value, int kind, int clamp) {
    if (kind != 1 && kind != 2) UnimplementedUnits(-1);
    parm_long::set_value(value, kind, clamp);
}

scope_dualtrace_scan::scope_dualtrace_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Scope dualtrace", nullptr, kSingleDual, 0});
}

// ---- automatic capture separations

auto_sep_base::auto_sep_base(pi_list* list, Axis axis) : parm_float(list), axis_(axis) {}

parm_float* auto_sep_base::Offset() {
    return RealParm(Owner(*this), axis_ == Axis::X ? kTagXOffset : kTagYOffset);
}

double auto_sep_base::SizeVolts(bool fromElement) {
    if (!fromElement && ListSet(*this).DynamicChildren())
        return ValueOr(RealParm(Owner(*this), kTagScanSize), uVolt, 0);
    if (!dadi_mgr.IsLoaded()) return 0;
    auto* io = dynamic_cast<DadiIO*>(DadiGetElt(axis_ == Axis::X ? softXsize : softYsize));
    if (io == nullptr) return 0;
    const Units volts("V");
    const Meas size = io->GetMeas();
    return size.GetUnits().Compatible(volts) ? size.ValueIn(volts) : 0;
}

double auto_sep_base::NmPerVolt(bool fromElement) {
    scanner_plist* scanner = ListSet(*this).Scanner();
    if (scanner == nullptr) return 0;
    const auto axis = axis_ == Axis::X ? scanner_xy::Axis::X : scanner_xy::Axis::Y;
    return scanner_xy::SlowDerate(*scanner, axis) * SizeVolts(fromElement) +
           scanner_xy::OffsetSensitivity(*scanner, axis);
}

double auto_sep_base::VoltsPerCount() {
    auto* io = dadi_mgr.IsLoaded()
                   ? dynamic_cast<DadiIO*>(DadiGetElt(axis_ == Axis::X ? softXsize : softYsize))
                   : nullptr;
    if (io == nullptr) UnimplementedUnits(-1);  // no controller scale to count in
    return io->LSBSize();
}

float auto_sep_base::Metric(int kind) {
    const double nm = StoredOrLinked(*this);
    switch (kind) {
    case 1:
    case uNm: return static_cast<float>(nm);
    case uMicron: return static_cast<float>(nm / 1000);
    case 2:
    case 3: return MetricLength(*this, kind, nm, MinStep());
    default: UnimplementedUnits(-1);
    }
}

float auto_sep_base::get_value(int kind) {
    const double nm = StoredOrLinked(*this);
    const bool metric = ScanListValue(Owner(*this), kTagUnits) != 0;  // "Metric" or no choice
    if (kind == uVolt || (kind == 2 && !metric)) {
        if (kind == 2) SetUnitsIndex(uVolt, 2);
        return static_cast<float>(nm / NmPerVolt(false));
    }
    if (kind == 4) {
        const double counts = nm / NmPerVolt(false) / VoltsPerCount();
        return std::isnan(counts) ? 0.0f
                                  : static_cast<float>(std::clamp(counts, -32768.0, 32767.0));
    }
    return Metric(kind);
}

void auto_sep_base::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double nm = 0;
    switch (kind) {
    case 1:
    case uNm: nm = value; break;
    case uMicron: nm = value * 1000.0; break;
    case uVolt: nm = value * NmPerVolt(true); break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Bounded(nm, *this), kind, clamp);
    RecheckAutoNumber(Owner(*this));
    RedisplayValueFields();
}

float auto_sep_base::Max() {
    parm_float* offset = Offset();
    parmlist* list = Owner(*this);
    parm* number = list != nullptr ? list->search(kTagAutoNumber, false) : nullptr;
    if (offset == nullptr || number == nullptr) return max_;
    // The captures fit in the offset range on both sides of the present offset.
    const double gaps = number->AsLong() - 1;
    const double most = 2 * (offset->Max() - std::fabs(offset->get_value(uNm))) / gaps;
    return gaps > 0 && std::isfinite(most) ? static_cast<float>(most) : max_;
}

float auto_sep_base::Increment() {
    parm_float* size = RealParm(Owner(*this), kTagScanSize);
    return size != nullptr ? size->get_value(uNm) / 10 : increment_;
}

int auto_sep_base::CutUnits(char* text) { return CutAtUnitsLetter(text, kLengthLetters); }

auto_x_sep_scan::auto_x_sep_scan(pi_list* list) : auto_sep_base(list, Axis::X) {
    Configure(
        *this,
        Real{"Auto X Sep", "X separation", uVolt, 0, 0, 1000000, {.min = 1}, kNumberCounts, 4});
}

auto_y_sep_scan::auto_y_sep_scan(pi_list* list) : auto_sep_base(list, Axis::Y) {
    Configure(
        *this,
        Real{"Auto Y Sep", "Y separation", uVolt, 0, 0, 1000000, {.min = 1}, kNumberCounts, 4});
}

// ---- automatic capture pattern and number

auto_pattern_scan::auto_pattern_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Auto pattern", "Pattern", kAutoPatterns, 0});
}

void auto_pattern_scan::set_value(std::int32_t index) {
    parm_select::set_value(index);
    RecheckAutoNumber(Owner(*this));
}

auto_number_scan::auto_number_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Auto number",
                             "Capture number",
                             uNone,
                             2,
                             2,
                             1024,
                             {.abs = 1, .min = 1, .quantum = 1},
                             100});
}

std::int32_t auto_number_scan::get_value(int kind) {
    if (kind >= 1 && kind <= 4) return parm_long::get_value(kind);
    UnimplementedUnits(-1);
}

void auto_number_scan::set_value(std::int32_t value, int kind, int clamp) {
    if (kind != 1 && kind != 2) UnimplementedUnits(-1);
    const std::int32_t most = Max();
    parm_long::set_value(value > most ? most : value, kind, clamp);
}

namespace {

// Captures along one axis that fit in the offset range at the separation; a separation of 0
// sets no limit.
double CapturesAcross(parmlist* list, std::int32_t offsetTag, std::int32_t sepTag) {
    parm_float* offset = RealParm(list, offsetTag);
    const double sep = ValueOr(RealParm(list, sepTag), uNm, 0);
    if (offset == nullptr || !(sep > 0)) return HUGE_VAL;
    return 2 * (offset->Max() - std::fabs(offset->get_value(uNm))) / sep + 1;
}

}  // namespace

std::int32_t auto_number_scan::Max() {
    parmlist* list = Owner(*this);
    double n = std::min(CapturesAcross(list, kTagXOffset, kTagAutoXSep),
                        CapturesAcross(list, kTagYOffset, kTagAutoYSep));
    const std::int32_t side = std::max(ScanListValue(list, kTagSampsLine), 0);
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(side) * side * 2;
    const double room = static_cast<double>(DiskFreeUnits(kCaptureDrive, imageBytes));
    if (ScanListValue(list, kTagAutoPattern) == 1) {  // "Square"
        if (room < n * n) n = std::sqrt(room);
    } else if (room < n) {
        n = room;
    }
    if (!(n > 0)) return 0;
    return n < INT32_MAX ? static_cast<std::int32_t>(n) : INT32_MAX;
}

capture_direction_scan::capture_direction_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Capture direction", nullptr, kUpDown, 0});
}

capture_prelines_scan::capture_prelines_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Capture prelines: ",
                          "Capture pre-lines",
                          uPercent,
                          50,
                          0,
                          100,
                          {.abs = 0.1f, .min = 1, .quantum = 1},
                          100});
}

// ---- old lists: sample period, Z range, input attenuation, feedback switches

sample_period_scan::sample_period_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"Sample period", nullptr, uMicroSecond, 160, 10, 65535, {.rel = 0.1f, .min = 1}});
}

double sample_period_scan::MicrosecondsPerCount() {
    return ControllerLimit(*this, controller_limits::kSampleMax, uMicroSecond) / kSampleClockCounts;
}

float sample_period_scan::get_value(int kind) {
    const double counts = StoredOrLinked(*this);
    if (kind == 1 || kind == 4) return static_cast<float>(counts);
    if (kind == 2 || kind == 3 || kind == uMicroSecond)
        return static_cast<float>(counts * MicrosecondsPerCount());
    UnimplementedUnits(-1);
}

void sample_period_scan::set_value(float value, int kind, int clamp) {
    double counts = value;
    if (kind == 2 || kind == 3 || kind == uMicroSecond)
        counts = value / MicrosecondsPerCount();
    else if (kind != 1 && kind != 4)
        UnimplementedUnits(-1);
    parm_float::set_value(Bounded(counts, *this), kind, clamp);
}

z_atten_scan::z_atten_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Z atten.", "Z limit", uVolt, 65536, 8192, 65536, {.rel = 0.1f, .min = 1}});
}

double z_atten_scan::VoltsPerCount() {
    return ControllerLimit(*this, controller_limits::kZMax, uVoltPerLsb);
}

float z_atten_scan::get_value(int kind) {
    const double stored = StoredOrLinked(*this);
    switch (kind) {
    case 1:
    case 4: return static_cast<float>(stored - 1);
    case 2:
    case 3:
    case uVolt: return static_cast<float>(stored * VoltsPerCount());
    case uVoltPerLsb: return static_cast<float>(stored / kZCounts * VoltsPerCount());
    default: UnimplementedUnits(-1);
    }
}

void z_atten_scan::set_value(float value, int kind, int clamp) {
    double stored = 0;
    if (kind == 1)
        stored = static_cast<double>(value) + 1;
    else if (kind == 2 || kind == uVolt)
        stored = value / VoltsPerCount();
    else
        UnimplementedUnits(-1);
    parm_float::set_value(Bounded(stored, *this), kind, clamp);
}

input_attenuation_mode_scan::input_attenuation_mode_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Input attenuation mode", "Input attenuation", kAttenuations, 0});
}

float input_attenuation_mode_scan::IndexAsFloat(int units) {
    if (units != uVoltPerLsb) UnimplementedUnits(-1);
    const double in1 = ControllerLimit(*this, controller_limits::kIn1Max, uVoltPerLsb);
    return static_cast<float>(in1 * (get_value() == 1 ? 8 : 1));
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

// ---- old lists: gains

gain_base::gain_base(pi_list* list, float displayScale, float controllerScale)
    : parm_float(list), displayScale_(displayScale), controllerScale_(controllerScale) {}

float gain_base::get_value(int kind) {
    const double stored = StoredOrLinked(*this);
    switch (kind) {
    case 1: return static_cast<float>(stored);
    case 2:
    case 3: return static_cast<float>(stored / displayScale_);
    case 4: return static_cast<float>(stored * controllerScale_);
    default: UnimplementedUnits(-1);
    }
}

void gain_base::set_value(float value, int kind, int clamp) {
    if (kind == 2)
        value *= displayScale_;
    else if (kind != 1)
        UnimplementedUnits(-1);
    parm_float::set_value(value, kind, clamp);
}

aux_gain_scan::aux_gain_scan(pi_list* list) : gain_base(list, 1, 8388608) {
    Configure(*this, Real{"Aux. gain", "Aux gain", uNone, 0, -1, 1, {.abs = 0.05f, .min = 0.05f}});
}

z_range_gain_base::z_range_gain_base(pi_list* list) : gain_base(list, 32, 256) {}

float z_range_gain_base::Max() {
    const double range = ValueOr(RealParm(Owner(*this), kTagZAtten), 1, 0);
    if (!(range > 0)) return max_;
    return static_cast<float>(max_ * kZCounts / range);
}

int_gain_scan::int_gain_scan(pi_list* list) : z_range_gain_base(list) {
    Configure(*this, Real{"Int. gain", "Integral gain", uNone, 80, 1, 32767, {.rel = 0.1f}});
}

void int_gain_scan::Accept(const char* text) {
    if (text == nullptr) {
        parm_float::Accept(nullptr);
        return;
    }
    const float kept = min_;
    min_ = 0;
    try {
        parm_float::Accept(text);
    } catch (...) {
        min_ = kept;
        throw;
    }
    min_ = kept;
}

int_gain_2_scan::int_gain_2_scan(pi_list* list) : int_gain_scan(list) { SetTagText("Int. gain 2"); }

bool int_gain_2_scan::HasValue() const { return !DadiModeSelected(softHoverMode); }

prop_gain_scan::prop_gain_scan(pi_list* list) : z_range_gain_base(list) {
    Configure(
        *this,
        Real{"Prop. gain", "Proportional gain", uNone, 120, 0, 32767, {.rel = 0.1f, .min = 0.05f}});
}

prop_gain_2_scan::prop_gain_2_scan(pi_list* list) : prop_gain_scan(list) {
    SetTagText("Prop. gain 2");
}

bool prop_gain_2_scan::HasValue() const { return !DadiModeSelected(softHoverMode); }

smart_gain_scan::smart_gain_scan(pi_list* list) : gain_base(list, 2048, 256) {
    Configure(
        *this,
        Real{"Smart gain", "Look ahead gain", uNone, 0, 0, 32767, {.rel = 0.1f, .min = 10.24f}});
}

smart_gain_2_scan::smart_gain_2_scan(pi_list* list) : smart_gain_scan(list) {
    SetTagText("Smart gain 2");
}

bool smart_gain_2_scan::HasValue() const { return !DadiModeSelected(softHoverMode); }

// ---- old lists: setpoints

namespace {

bool CurrentSetpointList(pi_list* list) {
    auto* owner = dynamic_cast<parmlist*>(list);
    const std::int32_t kind = owner != nullptr ? owner->Kind() : 0;
    return kind == 12 || kind == 14;  // "Stm list", "EC Stm list"
}

}  // namespace

setpoint_scan::setpoint_scan(pi_list* list)
    : parm_float(list), current_(CurrentSetpointList(list)) {
    if (current_) {
        Configure(*this,
                  Real{"Setpoint", nullptr, uNanoAmp, 327.68f, 10, 32767, {.rel = 0.1f, .min = 1}});
    } else {
        Configure(*this,
                  Real{"Setpoint", nullptr, uVolt, 0, -32767, 32767, {.abs = 81.92f, .min = 10}});
    }
}

double setpoint_scan::InputVoltsPerCount() {
    auto* attenuation = dynamic_cast<parm_select*>(
        Owner(*this) != nullptr ? Owner(*this)->search(kTagInputAttenuation, false) : nullptr);
    if (attenuation != nullptr) return attenuation->IndexAsFloat(uVoltPerLsb);
    return ControllerLimit(*this, controller_limits::kIn1Max, uVoltPerLsb);
}

double setpoint_scan::NanoampsPerVolt() {
    scanner_plist* scanner = ListSet(*this).Scanner();
    return ValueOr(RealParm(scanner, microscope_tag::kInSensitivity), 1, 10);
}

double setpoint_scan::BiasVoltsPerCount() {
    return ControllerLimit(*this, controller_limits::kBiasMax, uVoltPerLsb);
}

float setpoint_scan::get_value(int kind) {
    const double counts = StoredOrLinked(*this);
    const auto nanoamps = [&] { return counts * InputVoltsPerCount() * NanoampsPerVolt(); };
    switch (kind) {
    case 1:
    case 4: return static_cast<float>(counts);
    case uNanoAmp: return static_cast<float>(nanoamps());
    case uPicoAmp: return static_cast<float>(nanoamps() * 1000);
    case uVolt: return static_cast<float>(counts * BiasVoltsPerCount());
    case 2:
    case 3: {
        if (!current_) {
            SetUnitsIndex(uVolt, 2);
            SetUnitsIndex(uVolt, 3);
            return static_cast<float>(counts * BiasVoltsPerCount());
        }
        const double nA = nanoamps();
        const bool small = std::fabs(nA) + 0.0005 < 1;
        SetUnitsIndex(small ? uPicoAmp : uNanoAmp, 2);
        SetUnitsIndex(small ? uPicoAmp : uNanoAmp, 3);
        return static_cast<float>(small ? nA * 1000 : nA);
    }
    default: UnimplementedUnits(-1);
    }
}

void setpoint_scan::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    if (kind == 3) kind = UnitsIndexB();
    double counts = 0;
    switch (kind) {
    case 1:
    case 4: counts = value; break;
    case uNanoAmp: counts = value / InputVoltsPerCount() / NanoampsPerVolt(); break;
    case uPicoAmp: counts = value / InputVoltsPerCount() / NanoampsPerVolt() * 0.001; break;
    case uVolt: counts = value / BiasVoltsPerCount(); break;
    case uMilliVolt: counts = value / 1000.0 / BiasVoltsPerCount(); break;
    default: UnimplementedUnits(-1);
    }
    parm_float::set_value(Bounded(counts, *this), kind, clamp);
}

int setpoint_scan::CutUnits(char* text) {
    const char letter = CutAtLetter(text);
    int units = 0;
    if (current_ && letter == 'n') units = uNanoAmp;
    if (current_ && letter == 'p') units = uPicoAmp;
    if (!current_ && letter == 'm') units = uMilliVolt;
    if (!current_ && letter == 'v') units = uVolt;
    if (units != 0) SetUnitsIndex(units, 2);
    return units;
}

inter_setpoint_scan::inter_setpoint_scan(pi_list* list) : setpoint_scan(list) {
    SetTagText(IsCurrent() ? "Inter setpoint" : "Setpoint 2");
}
