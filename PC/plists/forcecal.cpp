#include "PC/params/listset.h"
#include "PC/plists/forcecal.h"

#include <cmath>

#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/plists/forceterms.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanparm.h"
#include "System/debug.h"

using forceterms::ToFloat;
using plrows::Knob;
using plrows::Row;
using plrows::Type;

namespace {

constexpr int uMicron = 5;
constexpr int uNm = 6;
constexpr int uVolt = 22;
constexpr int uMicroSecond = 33;
constexpr int uNmPerVolt = 34;
constexpr int uVoltPerLsb = 39;
constexpr std::int32_t kTagScanUnits = 0x2018;
constexpr std::int32_t kTagZSensitivity = 0x6044;

const Row kRampRows[] = {
    {force_cal_plist::kTagScanStart, Type::Real, "Scan Start", "Scan start", uVolt, -32767, 32767,
     0, Knob{.incr = 328, .minStep = 20, .divider = 10}, nullptr, 80, "",
     &plrows::Make<ZScanStartCalParm>},
    {force_cal_plist::kTagScanSize, Type::Real, "Scan Size", "Z scan size", uVolt, 0, 65535, 0,
     Knob{.rate = 0.1f, .minStep = 20, .divider = 10}, nullptr, 80, "",
     &plrows::Make<ZScanSizeCalParm>},
    {force_cal_plist::kTagSamplePeriod, Type::Real, "Sample period", nullptr, uMicroSecond, 10,
     65535, 160, Knob{.rate = 0.1f, .minStep = 1, .divider = 20}, nullptr, 80, "",
     &plrows::Make<sample_period_scan>},
};

ListSet* SetOf(const parm& p) {
    auto* list = dynamic_cast<parmlist*>(p.OwningList());
    return list != nullptr ? dynamic_cast<ListSet*>(list->Parent()) : nullptr;
}

parmlist* SetList(const parm& p, std::int32_t category) {
    ListSet* set = SetOf(p);
    return set != nullptr ? set->ListOfCategory(category) : nullptr;
}

// The hardware entry of the set's list of the category; the list's search failure when the list
// lacks it, 0 (logged) when the set has no such list.
double Hardware(const parm& p, std::int32_t category, std::int32_t tag, int units) {
    parmlist* list = SetList(p, category);
    if (list == nullptr) {
        Debug("%s: the file has no list of category %d to convert the Z ramp with\n",
              p.StoredTagText() != nullptr ? p.StoredTagText() : "Z ramp",
              static_cast<int>(category));
        return 0;
    }
    auto* entry = dynamic_cast<parm_float*>(list->search(tag, true));
    return entry != nullptr ? entry->get_value(units) : 0.0;
}

bool Usable(double factor) { return factor != 0 && std::isfinite(factor); }

}  // namespace

// ---- the list ------------------------------------------------------------------------------

force_cal_plist::force_cal_plist(parmlist* parent) : dadi_force_plist(parent) { SetKind(kKind); }

force_cal_plist::~force_cal_plist() = default;

std::span<const Row> force_cal_plist::RampRows() { return kRampRows; }

void force_cal_plist::InitParms() {
    parmlist::InitParms();
    BuildPlain();
    plrows::BuildRows(*this, kRampRows);
    SetNextDynamicTag(kFirstPlainDynamicTag);
}

// ---- the Z ramp counts ---------------------------------------------------------------------

double ZRampCountsParm::VoltsPerCount() const {
    return Hardware(*this, 3, controller_limits::kZMax, uVoltPerLsb);
}

double ZRampCountsParm::NmPerVolt() const {
    return Hardware(*this, 5, kTagZSensitivity, uNmPerVolt);
}

float ZRampCountsParm::Automatic(int kind, double volts) {
    parmlist* scan = SetList(*this, 6);
    auto* units =
        scan != nullptr ? dynamic_cast<parm_select*>(scan->search(kTagScanUnits, false)) : nullptr;
    if (kind == 3 || (units != nullptr && units->get_value() == 1)) {
        const double nm = volts * NmPerVolt();
        const bool micro = std::fabs(nm) >= 1000;
        SetUnitsIndex(micro ? uMicron : uNm, kind);
        return static_cast<float>(micro ? nm * 0.001 : nm);
    }
    SetUnitsIndex(uVolt, kind);
    return static_cast<float>(volts);
}

int ZRampCountsParm::CutUnits(char* text) {
    switch (scanparm::CutAtLetter(text)) {
    case 'n': SetUnitsIndex(uNm, 2); break;
    case 'u': SetUnitsIndex(uMicron, 2); break;
    case 'v': SetUnitsIndex(uVolt, 2); break;
    default: break;
    }
    return 0;
}

std::optional<double> ZRampCountsParm::CountsFrom(float value, int kind, double sign,
                                                  const char* what) {
    double volts = value;
    switch (kind) {
    case 1:
    case 4: return value;
    case uMicron:
    case uNm: {
        const double nm = kind == uMicron ? value * 1000.0 : value;
        const double sens = NmPerVolt();
        if (!Usable(sens)) {
            Debug("%s: no Z sensitivity to set a value in nm by; unchanged\n", what);
            return std::nullopt;
        }
        volts = nm / sens;
        [[fallthrough]];
    }
    case uVolt: {
        const double perCount = VoltsPerCount();
        if (!Usable(perCount)) {
            Debug("%s: no \"Z max\" to set a value in V by; unchanged\n", what);
            return std::nullopt;
        }
        return sign * volts / perCount;
    }
    default: UnimplementedUnits(kind);
    }
}

// ---- "Scan Start" --------------------------------------------------------------------------

float ZScanStartCalParm::get_value(int kind) {
    const double raw = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case 4: return static_cast<float>(raw);
    case uVolt: return static_cast<float>(-raw * VoltsPerCount());
    case uNm: return static_cast<float>(-raw * VoltsPerCount() * NmPerVolt());
    case 2:
    case 3: return Automatic(kind, -raw * VoltsPerCount());
    default: UnimplementedUnits(kind);
    }
}

void ZScanStartCalParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    const std::optional<double> raw = CountsFrom(value, kind, -1, "Scan start");
    if (raw) parm_float::set_value(ToFloat(*raw, min_, Max()), kind, clamp);
}

float ZScanStartCalParm::Max() {
    ListSet* set = SetOf(*this);
    parmlist* first = set != nullptr && set->DataListCount() > 0 ? set->DataList(0) : nullptr;
    parm_float* ramp = forceterms::ImageListRampSize(first);
    return ramp != nullptr ? ToFloat(32767.0 - ramp->get_value(1), -65535, 65535) : max_;
}

bool ZScanStartCalParm::WriteValue(char*& cursor, const char* end) {
    // The file holds the position's negative ("0 -" keeps a zero from printing as "-0").
    const float held = value_;
    value_ = 0.0f - held;
    const bool written = parm_float::WriteValue(cursor, end);
    value_ = held;
    return written;
}

void ZScanStartCalParm::ReadValue(const char*& cursor) {
    parm_float::ReadValue(cursor);
    value_ = 0.0f - value_;
}

// ---- "Scan Size" ---------------------------------------------------------------------------

float ZScanSizeCalParm::get_value(int kind) {
    const double raw = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case 4: return static_cast<float>(raw);
    case uVolt: return static_cast<float>(raw * VoltsPerCount());
    case uNm: return static_cast<float>(raw * NmPerVolt() * VoltsPerCount());
    case uMicron: return static_cast<float>(raw / 1000 * NmPerVolt() * VoltsPerCount());
    case 2:
    case 3: return Automatic(kind, raw * VoltsPerCount());
    default: UnimplementedUnits(kind);
    }
}

void ZScanSizeCalParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    const std::optional<double> raw = CountsFrom(value, kind, 1, "Z scan size");
    if (raw) parm_float::set_value(ToFloat(*raw, min_, Max()), kind, clamp);
}

float ZScanSizeCalParm::Max() {
    auto* list = dynamic_cast<parmlist*>(OwningList());
    auto* start =
        list != nullptr
            ? dynamic_cast<parm_float*>(list->search(force_cal_plist::kTagScanStart, false))
            : nullptr;
    return max_ / 2 - (start != nullptr ? start->get_value(1) : 0.0f);
}
