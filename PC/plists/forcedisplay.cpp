#include "PC/params/listset.h"
#include "PC/plists/forcedisplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "PC/params/dynparm.h"
#include "PC/params/forcelist.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listclasses.h"
#include "PC/plists/force.h"
#include "PC/plists/forceimage.h"
#include "PC/plists/forceterms.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/datacontext.h"
#include "System/debug.h"

using forceterms::ToFloat;
using forceterms::TryValue;

namespace {

constexpr int uCounts = 4;
constexpr int uMicron = 5;
constexpr int uNm = 6;
constexpr int uNanoNewton = 9;
constexpr int uVolt = 22;
constexpr int uDegree = 30;
constexpr int uNmPerVolt = 34;
constexpr int uVoltPerLsb = 39;
constexpr int uOne = 46;
constexpr std::int32_t kTagScanUnits = 0x2018;
constexpr std::int32_t kTagAfmMode = 0x2061;
constexpr std::int32_t kTagLineDirection = 0x2013;
constexpr std::int32_t kTagForceSamps = 0x1003;
constexpr std::int32_t kTagZSensitivity = 0x6044;

bool Metric(const parm& p) {
    return forcedisplay::ChoiceIndex(forcedisplay::ScanListOf(p), kTagScanUnits) == 1;
}

// nm, or µm from 1000 nm on, recorded as the kind's units.
float Length(parm& p, int kind, double nm) {
    const bool micro = std::fabs(nm) >= 1000;
    p.SetUnitsIndex(micro ? uMicron : uNm, kind);
    return static_cast<float>(micro ? nm * 0.001 : nm);
}

ListSet* SetOf(const parm& p) {
    dadi_force_image_plist* list = forcedisplay::ImageListOf(p);
    return list != nullptr ? list->Set() : nullptr;
}

}  // namespace

namespace forcedisplay {

dadi_force_image_plist* ImageListOf(const parm& p) {
    return dynamic_cast<dadi_force_image_plist*>(p.OwningList());
}

parmlist* ScanListOf(const parm& p) {
    dadi_force_image_plist* list = ImageListOf(p);
    return list != nullptr ? list->FileScanList() : nullptr;
}

std::int32_t ChoiceIndex(parmlist* list, std::int32_t tag) {
    auto* choice = list != nullptr ? dynamic_cast<parm_select*>(list->search(tag, false)) : nullptr;
    return choice != nullptr ? choice->get_value() : -1;
}

std::int32_t DataTypeCodeOf(const parm& p) {
    dadi_force_image_plist* list = ImageListOf(p);
    const std::int32_t code = ChoiceIndex(list, data_plist::kTagImageData);
    return code >= 0 ? code : datatype::kOff;
}

std::uint32_t FileVersionOf(const parm& p) {
    ListSet* set = SetOf(p);
    return set != nullptr && set->search(ListSet::kTagVersion, false) != nullptr ? set->Version()
                                                                                 : 0;
}

}  // namespace forcedisplay

using namespace forcedisplay;

// ---- "Z magnify force" ---------------------------------------------------------------------

parm_float* ZMagnifyForceParm::Scale() const {
    auto* list = dynamic_cast<data_plist*>(OwningList());
    return list != nullptr ? dynamic_cast<parm_float*>(list->ZScaleOrNull()) : nullptr;
}

float ZMagnifyForceParm::get_value(int kind) {
    const double factor = parm_float::get_value(1);
    if (kind == 1) return static_cast<float>(factor);
    parm_float* z = Scale();
    if (z == nullptr) return 0.0f;
    return static_cast<float>(factor * z->get_value(kind == 2 ? 3 : kind));
}

void ZMagnifyForceParm::set_value(float value, int kind, int clamp) {
    double factor = value;
    if (kind != 1) {
        parm_float* z = Scale();
        const double scale = z != nullptr ? z->get_value(kind == 2 ? 3 : kind) : 0.0;
        if (scale == 0 || !std::isfinite(scale)) {
            Debug("Z magnify force: no Z scale to set a value in units %d by; unchanged\n", kind);
            return;
        }
        factor = value / scale;
    }
    parm_float::set_value(ToFloat(factor, min_, max_), 1, clamp);
}

void ZMagnifyForceParm::UnitsText(char* buffer, int kind) {
    if (parm_float* z = Scale())
        z->UnitsText(buffer, kind == 2 ? 3 : kind);
    else
        parm_float::UnitsText(buffer, kind);
}

void ZMagnifyForceParm::CopyLabel(char* buffer) const {
    if (parm_float* z = Scale())
        z->CopyLabel(buffer);
    else
        parm_float::CopyLabel(buffer);
}

// ---- "Z magnew force" ----------------------------------------------------------------------

parm_float* ZMagnewForceParm::PlotScale() const {
    dadi_force_image_plist* list = ImageListOf(*this);
    return list != nullptr ? dynamic_cast<parm_float*>(list->CurveScaleOrNull()) : nullptr;
}

// ---- "Force display mode" ------------------------------------------------------------------

std::string ForceDisplayModeParm::ViewText(std::int32_t index) {
    const std::int32_t code = DataTypeCodeOf(*this);
    const char* name = DataTypeName(code);
    char text[kParmTextSize];
    switch (index) {
    case kNormal:
    case kVolume: std::snprintf(text, sizeof text, "%3.3s v Z", name != nullptr ? name : ""); break;
    case 1: std::snprintf(text, sizeof text, "%3.3s v Sep", name != nullptr ? name : ""); break;
    case kForceK: return "Frc v Sep";
    case kIndent: return code == datatype::kDeflection ? "Frc v Indent" : "dZ vs. Z";
    case kAmpl: return "dZ vs. Setpoint";
    default: return "";
    }
    return text;
}

void ForceDisplayModeParm::FormatValue(char* buffer, std::int32_t index) {
    std::snprintf(buffer, kParmTextSize, "%s", ViewText(index).c_str());
}

void ForceDisplayModeParm::CurrentText(char* buffer) { FormatValue(buffer, get_value()); }

void ForceDisplayModeParm::TempStep(std::int32_t steps) {
    if (steps == 0) return;
    if (!temporary_) {
        temporary_ = true;
        tempIndex_ = index_;
    }
    std::int32_t t = tempIndex_;
    do {
        t = ((t + (steps > 0 ? 1 : -1)) % 6 + 6) % 6;
    } while (t == kVolume);
    tempIndex_ = t;
}

// ---- "Separation scale" --------------------------------------------------------------------

float SeparationScaleParm::get_value(int kind) {
    const double nm = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case uNm: return static_cast<float>(nm);
    case uMicron: return static_cast<float>(nm / 1000);
    case 2:
    case 3: return Length(*this, kind, nm);
    default: UnimplementedUnits(kind);
    }
}

void SeparationScaleParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double nm = value;
    if (kind == uMicron)
        nm = value * 1000.0;
    else if (kind != 1 && kind != uNm)
        UnimplementedUnits(kind);
    parm_float::set_value(ToFloat(nm, min_, max_), kind, clamp);
}

int SeparationScaleParm::CutUnits(char* text) {
    const char letter = scanparm::CutAtLetter(text);
    if (letter == 'n') SetUnitsIndex(uNm, 2);
    if (letter == 'u') SetUnitsIndex(uMicron, 2);
    return 0;
}

// ---- "Force offset" ------------------------------------------------------------------------

namespace {

// The first of the set's first four data lists that is a force image list (its byte flag
// clear); the owning list without a set.
data_plist* ScalingList(const parm& p) {
    dadi_force_image_plist* own = ImageListOf(p);
    ListSet* set = SetOf(p);
    if (set == nullptr) return own;
    for (int i = 0; i < 4 && i < set->DataListCount(); ++i) {
        auto* data = dynamic_cast<data_plist*>(set->DataList(i));
        if (data != nullptr && data->ByteFlag() == 0) return data;
    }
    return nullptr;
}

bool IsDegrees(const Meas& m) { return m.GetUnits().Compatible(Units("deg")); }

bool Among(int units, std::initializer_list<int> set) {
    for (int u : set)
        if (u == units) return true;
    return false;
}

// A Z scale's reading in the units; false where that scale does not convert into them (a range
// with units of its own, an aux input's range, a signal of another kind).
bool ZReading(parm_float* z, int units, double& out) {
    if (z == nullptr) return false;
    bool converts = true;
    if (auto* own = dynamic_cast<ZScaleParm*>(z)) {
        const int held = own->UnitsIndexA();
        converts = Among(units, {1, 2, 3, 4}) || units == held ||
                   (Among(units, {uMicron, uNm}) && Among(held, {uMicron, uNm}));
    } else if (auto* hw = dynamic_cast<ZScaleHwParm*>(z)) {
        using S = ZScaleHwParm::Signal;
        const bool aux = hw->Kind() >= S::AuxA && hw->Kind() <= S::AuxD;
        converts = Among(units, {1, 2, 3, 4}) ||
                   (!aux && Among(units, {uMicron, uNm, 13, 14, uVolt, uDegree, 42}));
    } else if (auto* measured = dynamic_cast<ParmValue*>(z)) {
        return TryValue(measured, units, out);
    }
    if (!converts) return false;
    out = z->get_value(units);
    return std::isfinite(out);
}

}  // namespace

ForceOffsetParm::Measures ForceOffsetParm::MeasureNew(double counts) {
    Measures m;
    data_plist* list = ScalingList(*this);
    auto* z = list != nullptr ? dynamic_cast<ParmValue*>(list->ZScaleOrNull()) : nullptr;
    if (z == nullptr || !z->HasHardScale()) {
        Debug("Force offset: the file has no Z scale with a hardware scale to convert by\n");
        return m;
    }
    Meas volts;
    z->GetAs(volts, Meas(counts, "LSB"), 0, 1);
    const bool voltsAreVolts = volts.GetUnits().Compatible(Units("V"));
    m.volts = voltsAreVolts;
    m.voltsValue = voltsAreVolts ? volts.ValueIn(Units("V")) : volts.Value();
    auto* link = dynamic_cast<ParmValue*>(z->ScaleLink().Target());
    if (link != nullptr && !link->Value().IsScalar()) {
        Meas soft;
        z->GetAs(soft, volts, 1, 2);
        const Units nm("nm");
        m.physical = true;
        m.physicalValue = soft.GetUnits().Compatible(nm) ? soft.ValueIn(nm) : soft.Value();
        m.degrees = IsDegrees(soft);
    }
    if (!m.physical && IsDegrees(volts)) {
        m.physical = true;
        m.physicalValue = volts.ValueIn(Units("deg"));
        m.degrees = true;
    }
    return m;
}

ForceOffsetParm::Measures ForceOffsetParm::MeasureOld(double counts) {
    Measures m;
    dadi_force_image_plist* list = ImageListOf(*this);
    auto* z = list != nullptr ? dynamic_cast<parm_float*>(list->ZScaleOrNull()) : nullptr;
    double perCounts = 0, scale = 0;
    if (!ZReading(z, uCounts, perCounts) || perCounts == 0) {
        Debug("Force offset: the list has no Z scale in counts to convert by\n");
        return m;
    }
    m.volts = ZReading(z, uVolt, scale);
    m.voltsValue = m.volts ? scale * counts / perCounts : 0.0;
    m.degrees = DataTypeCodeOf(*this) == datatype::kPhase;
    m.physical = ZReading(z, m.degrees ? uDegree : uNm, scale);
    m.physicalValue = m.physical ? scale * counts / perCounts : 0.0;
    return m;
}

ForceOffsetParm::Measures ForceOffsetParm::Measure(double counts) {
    return FileVersionOf(*this) >= kVersionZScaleScaling ? MeasureNew(counts) : MeasureOld(counts);
}

float ForceOffsetParm::get_value(int kind) {
    const double counts = parm_float::get_value(1);
    if (kind == 1 || kind == uCounts) return static_cast<float>(counts);
    const Measures m = Measure(counts);
    switch (kind) {
    case uVolt: return static_cast<float>(m.voltsValue);
    case uNm:
    case uDegree: return static_cast<float>(m.physicalValue);
    case uMicron: return static_cast<float>(m.physicalValue / 1000);
    case 2:
    case 3:
        if ((kind == 3 || Metric(*this)) && m.physical) {
            if (m.degrees) {
                SetUnitsIndex(uDegree, kind);
                return static_cast<float>(m.physicalValue);
            }
            return Length(*this, kind, m.physicalValue);
        }
        SetUnitsIndex(m.degrees ? uDegree : uVolt, kind);
        return static_cast<float>(m.degrees ? m.physicalValue : m.voltsValue);
    default: UnimplementedUnits(kind);
    }
}

bool ForceOffsetParm::CountsOf(double value, int kind, double& counts) {
    if (FileVersionOf(*this) >= kVersionZScaleScaling) {
        data_plist* list = ScalingList(*this);
        auto* z = list != nullptr ? dynamic_cast<ParmValue*>(list->ZScaleOrNull()) : nullptr;
        if (z == nullptr || !z->HasHardScale()) return false;
        Meas hard(value, kind == uDegree ? "deg" : "V");
        if (kind == uNm) z->GetAs(hard, Meas(value, "nm"), 2, 1);
        Meas data;
        z->GetAs(data, hard, 1, 0);
        counts = data.Value();
        return std::isfinite(counts);
    }
    dadi_force_image_plist* list = ImageListOf(*this);
    auto* z = list != nullptr ? dynamic_cast<parm_float*>(list->ZScaleOrNull()) : nullptr;
    double perCounts = 0, volts = 0, nm = 0, per = 0;
    if (!ZReading(z, uCounts, perCounts) || !ZReading(z, uVolt, volts)) return false;
    if (kind == uNm) {
        if (!ZReading(z, uNm, nm) || nm == 0) return false;
        value = value * volts / nm;
        kind = uVolt;
    }
    per = volts;
    if (kind == uDegree && !ZReading(z, uDegree, per)) return false;
    if (per == 0) return false;
    counts = value * perCounts / per;
    return std::isfinite(counts);
}

void ForceOffsetParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double counts = value;
    switch (kind) {
    case 1:
    case uCounts: break;
    case uMicron:
    case uNm:
    case uVolt:
    case uDegree:
        if (!CountsOf(kind == uMicron ? value * 1000.0 : value, kind == uMicron ? uNm : kind,
                      counts)) {
            Debug("Force offset: no Z scale to set a value in units %d by; unchanged\n", kind);
            return;
        }
        break;
    default: UnimplementedUnits(kind);
    }
    parm_float::set_value(ToFloat(counts, min_, max_), kind, clamp);
}

int ForceOffsetParm::CutUnits(char* text) {
    switch (scanparm::CutAtLetter(text)) {
    case 'd': SetUnitsIndex(uDegree, 2); break;
    case 'n': SetUnitsIndex(uNm, 2); break;
    case 'u': SetUnitsIndex(uMicron, 2); break;
    case 'v': SetUnitsIndex(uVolt, 2); break;
    default: break;
    }
    return 0;
}

// ---- "Z display" of older files ------------------------------------------------------------

namespace {

// The force list the marker answers to: the current one, else the file's.
parmlist* ForceListFor(const parm& p) {
    if (Pforce != nullptr) return CurrentForceParmList();
    dadi_force_image_plist* list = ImageListOf(p);
    return list != nullptr ? list->SetForceList() : nullptr;
}

}  // namespace

bool ZDisplayMarkParm::Factors(double& volts, double& nm) {
    dadi_force_image_plist* list = ImageListOf(*this);
    const bool newStyle =
        DataContext::IsRealtime() || FileVersionOf(*this) >= kVersionZScaleScaling;
    if (newStyle) {
        ListSet* set = list != nullptr ? list->Set() : nullptr;
        auto* second = set != nullptr && set->DataListCount() > 1
                           ? dynamic_cast<data_plist*>(set->DataList(1))
                           : nullptr;
        auto* z = second != nullptr ? dynamic_cast<ParmValue*>(second->ZScaleOrNull()) : nullptr;
        if (z == nullptr || !z->HasHardScale()) {
            volts = nm = 1;
            return true;
        }
        Meas data;
        z->GetAs(data, Meas(1.0, "V"), 1, 0);
        if (data.Value() == 0) return false;
        volts = 1 / data.Value();
        auto* link = dynamic_cast<ParmValue*>(z->ScaleLink().Target());
        nm = link != nullptr ? volts * std::fabs(link->Number()) : 1;
        return true;
    }
    parmlist* controller = list != nullptr ? list->FileControllerList() : nullptr;
    parmlist* micro = list != nullptr ? list->FileMicroscopeList() : nullptr;
    auto* zMax =
        controller != nullptr
            ? dynamic_cast<parm_float*>(controller->search(controller_limits::kZMax, false))
            : nullptr;
    auto* zSens = micro != nullptr
                      ? dynamic_cast<parm_float*>(micro->search(kTagZSensitivity, false))
                      : nullptr;
    if (zMax == nullptr || zSens == nullptr) {
        Debug("Z display: the file has no \"Z max\" or \"Z sensitivity\" to convert by\n");
        return false;
    }
    volts = zMax->get_value(uVoltPerLsb);
    nm = zSens->get_value(uNmPerVolt) * volts;
    return true;
}

float ZDisplayMarkParm::get_value(int kind) {
    const double counts = parm_float::get_value(1);
    if (kind == 1 || kind == uCounts) return static_cast<float>(counts);
    if (kind == uOne) {
        dadi_force_image_plist* list = ImageListOf(*this);
        ListSet* set = list != nullptr ? list->Set() : nullptr;
        parmlist* first = set != nullptr && set->DataListCount() > 0 ? set->DataList(0) : list;
        parm_float* ramp = forceterms::ImageListRampSize(first);
        parmlist* force = ForceListFor(*this);
        auto* samples = force != nullptr
                            ? dynamic_cast<parm_long*>(force->search(kTagForceSamps, false))
                            : nullptr;
        double r = 0;
        const double n = samples != nullptr ? samples->StoredValue() : 0;
        if (!TryValue(ramp, 1, r) || n <= 0 || r == 0) return 0.0f;
        const double step = r / n;
        auto* second = set != nullptr && set->DataListCount() > 1 ? set->DataList(1) : nullptr;
        const bool trace = ChoiceIndex(second, kTagLineDirection) == 0;
        return static_cast<float>(trace ? n + counts / step : counts / step);
    }
    double volts = 0, nm = 0;
    const bool scaled = Factors(volts, nm);
    switch (kind) {
    case uVolt: return scaled ? static_cast<float>(counts * volts) : 0.0f;
    case uNm: return scaled ? static_cast<float>(counts * nm) : 0.0f;
    case uMicron: return scaled ? static_cast<float>(counts * nm / 1000) : 0.0f;
    case 2:
    case 3:
        if (kind == 3 || Metric(*this)) return Length(*this, kind, scaled ? counts * nm : 0.0);
        SetUnitsIndex(uVolt, kind);
        return scaled ? static_cast<float>(counts * volts) : 0.0f;
    default: UnimplementedUnits(kind);
    }
}

void ZDisplayMarkParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double counts = value;
    if (kind != 1 && kind != uCounts) {
        double volts = 0, nm = 0;
        if (kind != uVolt && kind != uNm && kind != uMicron) UnimplementedUnits(kind);
        const double per = !Factors(volts, nm) ? 0.0 : kind == uVolt ? volts : nm;
        if (per == 0) {
            Debug("Z display: no Z scaling to set a value in units %d by; unchanged\n", kind);
            return;
        }
        counts = (kind == uMicron ? value * 1000.0 : value) / per;
    }
    parm_float::set_value(ToFloat(counts, min_, max_), kind, clamp);
}

float ZDisplayMarkParm::Max() {
    parmlist* force = ForceListFor(*this);
    auto* channel = force != nullptr ? dynamic_cast<parm_select*>(force->search(
                                           dadi_force_image_plist::kTagRampChannel, false))
                                     : nullptr;
    auto* ramp =
        force != nullptr
            ? dynamic_cast<parm_float*>(force->search(dadi_force_image_plist::kTagRampSize, false))
            : nullptr;
    if (channel != nullptr && channel->get_value() != 0 && ramp != nullptr)
        return ramp->get_value(1);
    return max_;
}

// ---- the deflection Z scale with force -----------------------------------------------------

bool DeflScaleForceParm::ForceView() {
    auto* list = dynamic_cast<data_plist*>(OwningList());
    parmlist* scan = list != nullptr ? list->FileScanList() : nullptr;
    return ChoiceIndex(scan, kTagAfmMode) > 0 && ChoiceIndex(scan, kTagScanUnits) == 1 &&
           ChoiceIndex(list, dadi_force_image_plist::kTagDisplayMode) ==
               ForceDisplayModeParm::kForceK;
}

float DeflScaleForceParm::get_value(int kind) {
    const auto newtons = [this] {
        auto* list = dynamic_cast<parmlist*>(OwningList());
        auto* k = list != nullptr ? dynamic_cast<parm_float*>(list->search(
                                        dadi_force_image_plist::kTagSpringConstant, false))
                                  : nullptr;
        const double perNm = k != nullptr ? k->get_value(1) : 0.0;
        return static_cast<float>(ZScaleHwParm::get_value(uNm) * perNm);
    };
    if (kind == uNanoNewton) return newtons();
    if ((kind == 2 || kind == 3) && ForceView()) {
        SetUnitsIndex(uNanoNewton, kind);
        return newtons();
    }
    return ZScaleHwParm::get_value(kind);
}

int DeflScaleForceParm::UnitsIndex(int kind) {
    if (kind == uNanoNewton) return uNanoNewton;
    return ZScaleHwParm::UnitsIndex(kind);
}

parm* MakeVolumeScale(pi_list* list) {
    return new (Near(list)) ZScaleHwParm(list, ZScaleHwParm::Signal::Defl);
}
