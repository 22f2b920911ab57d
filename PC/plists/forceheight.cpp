#include "PC/params/listset.h"
#include "PC/plists/forceheight.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PC/accessories/fennix.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/params/dynparm.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/plists/datalist.h"
#include "PC/plists/force.h"
#include "PC/plists/forceterms.h"
#include "PC/plists/scan/listset.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/plists/scanner.h"
#include "System/debug.h"

using namespace forceterms;

namespace {

constexpr std::int32_t kTagPlotStart = 0x1008;
constexpr std::int32_t kTagPlotEnd = 0x1009;
constexpr std::int32_t kTagTriggerMode = 0x1006;
constexpr std::int32_t kTagStartMode = 0x100c;
constexpr std::int32_t kTagIndentSetpoint = 0x1011;
constexpr std::int32_t kTagColumns = 0x1019;
constexpr std::int32_t kTagRows = 0x101a;
constexpr std::int32_t kTagColumnStep = 0x101b;
constexpr std::int32_t kTagRowStep = 0x101c;
constexpr std::int32_t kTagSampsLine = 0x1003;
// The register that scales the Z output (16.16: 65536 the full range of 440 V).
constexpr int kRegZScale = 534;
constexpr double kZSpanVolts = 440;
constexpr double kCounts = 65536;
// Data lists: the channel's data type, the force display mode.
constexpr std::int32_t kTagDataType = 0x100010cd;
constexpr std::int32_t kTagForceDisplayMode = 0x2031;
constexpr std::int32_t kStartContextVolume = 12;
// Files from this version on carry the height sensitivity of their image in its Z scale.
constexpr std::uint32_t kVersionZScaleSensitivity = 0x04300000;

// Height units: nm, or µm from 1000 nm on; the units index goes into the kind.
float MetricHeight(parm& p, int kind, double nm) {
    const bool micro = std::fabs(nm) >= 1000;
    p.SetUnitsIndex(micro ? uMicron : uNm, kind);
    return static_cast<float>(micro ? nm * 0.001 : nm);
}

int HeightLetter(char* text) {
    switch (scanparm::CutAtLetter(text)) {
    case 'n': return uNm;
    case 'u': return uMicron;
    case 'v': return uVolt;
    default: return 0;
    }
}

DadiSPMFeedback* Feedback() {
    return dadi_mgr.IsLoaded() ? dynamic_cast<DadiSPMFeedback*>(DadiGetElt(softSPMFb)) : nullptr;
}

std::int32_t ChoiceValue(parmlist* list, std::int32_t tag) {
    auto* choice = list != nullptr ? dynamic_cast<parm_select*>(list->search(tag, false)) : nullptr;
    return choice != nullptr ? choice->get_value() : -1;
}

// A measured value's reading in a scale and units; false when it cannot be read so.
bool Reading(ParmValue& p, int scale, const Units& units, double& out) {
    Meas m;
    bool ok = false;
    p.TryReadScaled(m, ok, scale);
    if (!ok || !m.GetUnits().Compatible(units)) return false;
    out = m.ValueIn(units);
    return std::isfinite(out);
}

}  // namespace

// ---- "Lift height" and "Drop height" -------------------------------------------------------

double LiftHeightParm::Counts(double volts) {
    const double span = DspRefreshRegister(kRegZScale) / kCounts * kZSpanVolts;
    // No output scale: no count reaches any height.
    return span != 0 ? volts * kCounts / span : 0.0;
}

double HeightOffsetParm::Counts(double volts) {
    const double span = ZSizeVolts();
    return span != 0 ? volts * kCounts / span : 0.0;
}

float LiftHeightParm::get_value(int kind) {
    const double nm = parm_float::get_value(1);
    const double zs = ZSensitivity();
    const double volts = zs != 0 ? nm / zs : 0.0;
    switch (kind) {
    case 1:
    case uNm: return static_cast<float>(nm);
    case uVolt: return static_cast<float>(volts);
    case uCounts: return static_cast<float>(Counts(volts));
    case 2:
    case 3:
        if (kind == 3 || MetricUnits(*this)) return MetricHeight(*this, kind, nm);
        SetUnitsIndex(uVolt, kind);
        return static_cast<float>(volts);
    default: UnimplementedUnits(kind);
    }
}

void LiftHeightParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double nm = value;
    switch (kind) {
    case 1:
    case uNm: break;
    case uMicron: nm = value * 1000.0; break;
    case uVolt: nm = value * ZSensitivity(); break;
    case uCounts: nm = value / kCounts * ZSizeVolts() * ZSensitivity(); break;
    default: UnimplementedUnits(kind);
    }
    parm_float::set_value(ToFloat(nm, min_, max_), kind, clamp);
}

float LiftHeightParm::Max() {
    bool found = false;
    double span = 0;
    if (RampChannel(*this) == kKeyZsweep)
        span = RampSizeIn(*this, uNm, found);
    else
        span = ZSizeNm(found);
    return found ? ToFloat(0.8 * std::fabs(span), 0, max_) : max_;
}

int LiftHeightParm::CutUnits(char* text) {
    if (const int units = HeightLetter(text)) SetUnitsIndex(units, 2);
    return 0;
}

// ---- "Z position" --------------------------------------------------------------------------

bool ZPositionParm::ThroughZScale(double volts, double& nm) {
    dadi_force_plist* list = ListOf(*this);
    ListSet* set = list != nullptr ? list->Set() : nullptr;
    if (set == nullptr) return false;
    // Force-volume files show the second data list.
    auto* context = dynamic_cast<parm_select*>(set->find("Start context", 0));
    const bool volume = context != nullptr && context->get_value() == kStartContextVolume;
    auto* data = dynamic_cast<data_plist*>(set->DataList(volume ? 1 : 0));
    auto* scale = data != nullptr ? dynamic_cast<ParmValue*>(data->ZScaleOrNull()) : nullptr;
    double own = 0, metric = 0;
    static const Units voltsUnits("V"), nmUnits("nm");
    if (scale == nullptr || !Reading(*scale, 1, voltsUnits, own) ||
        !Reading(*scale, 2, nmUnits, metric) || own == 0)
        return false;
    nm = volts * metric / own;
    return std::isfinite(nm);
}

float ZPositionParm::get_value(int kind) {
    const double volts = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case uVolt: return static_cast<float>(volts);
    case uCounts: return static_cast<float>(volts * kCounts / kZSpanVolts);
    case uNm: {
        dadi_force_plist* list = ListOf(*this);
        ListSet* set = list != nullptr ? list->Set() : nullptr;
        double nm = 0;
        if (set != nullptr && set->DynamicChildren() && ThroughZScale(volts, nm))
            return static_cast<float>(nm);
        return static_cast<float>(volts * ZSensitivity());
    }
    case 2:
    case 3:
        if (kind == 3 || MetricUnits(*this)) return MetricHeight(*this, kind, get_value(uNm));
        SetUnitsIndex(uVolt, kind);
        return static_cast<float>(volts);
    default: UnimplementedUnits(kind);
    }
}

void ZPositionParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    const double zs = ZSensitivity();
    double volts = value;
    switch (kind) {
    case 1:
    case uVolt: break;
    case uCounts: volts = value / kCounts * kZSpanVolts; break;
    case uMicron: volts = zs != 0 ? value * 1000.0 / zs : 0.0; break;
    case uNm: volts = zs != 0 ? value / zs : 0.0; break;
    default: UnimplementedUnits(kind);
    }
    parm_float::set_value(ToFloat(volts, min_, max_), kind, clamp);
}

int ZPositionParm::CutUnits(char* text) {
    if (const int units = HeightLetter(text)) SetUnitsIndex(units, 2);
    return 0;
}

// ---- "Volume offset" -----------------------------------------------------------------------

double VolumeOffsetParm::Factor(parm** zScale) {
    *zScale = nullptr;
    dadi_force_plist* list = ListOf(*this);
    ListSet* set = list != nullptr ? list->Set() : nullptr;
    if (set == nullptr) return 1.0;
    auto* image = dynamic_cast<data_plist*>(set->DataList(1));
    *zScale = image != nullptr ? image->ZScaleOrNull() : nullptr;
    // Live data, and a set without a version, carry the sensitivity in the Z scale.
    parm* versionParm = set->search(ListSet::kTagVersion, false);
    const std::uint32_t version =
        versionParm != nullptr && versionParm->IsSet() ? set->Version() : kVersionZScaleSensitivity;
    if (version < kVersionZScaleSensitivity) {
        // Older files: the microscope list's input sensitivity.
        parmlist* micro = set->ListOfCategory(5);
        auto* sens =
            micro != nullptr ? dynamic_cast<parm_float*>(micro->search(0x604a, false)) : nullptr;
        const double f = sens != nullptr ? sens->get_value(1) : 0.0;
        return std::isfinite(f) && f != 0 ? f : 1.0;
    }
    auto* scale = dynamic_cast<ParmValue*>(*zScale);
    auto* link = scale != nullptr ? dynamic_cast<ParmValue*>(scale->ScaleLink().Target()) : nullptr;
    const double f = link != nullptr ? std::fabs(link->Number()) : 0.0;
    return std::isfinite(f) && f != 0 ? f : 1.0;
}

float VolumeOffsetParm::get_value(int kind) {
    const double volts = parm_float::get_value(1);
    parm* zScale = nullptr;
    switch (kind) {
    case 1:
    case uVolt:
        SetUnitsIndex(uVolt, 2);
        SetUnitsIndex(uVolt, 3);
        return static_cast<float>(volts);
    case 2:
    case 3: {
        const double f = Factor(&zScale);
        if (zScale != nullptr && (kind == 3 || MetricUnits(*this))) {
            const int units = zScale->UnitsIndex(kind);
            SetUnitsIndex(units > 0 ? units : uNone, kind);
            return static_cast<float>(volts * f);
        }
        SetUnitsIndex(uVolt, 2);
        SetUnitsIndex(uVolt, 3);
        return static_cast<float>(volts);
    }
    case uCounts: return static_cast<float>(volts / Factor(&zScale));
    default: UnimplementedUnits(kind);
    }
}

void VolumeOffsetParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    double volts = value;
    parm* zScale = nullptr;
    switch (kind) {
    case 1:
    case uVolt: break;
    // A height in the image's units: F is height units per volt.
    case uMicron:
    case uNm:
    case uDegree:
    case uHertz: volts = value / Factor(&zScale); break;
    default: UnimplementedUnits(kind);
    }
    parm_float::set_value(ToFloat(volts, min_, max_), kind, clamp);
}

// ---- "Plot start" and "Plot end" -----------------------------------------------------------

bool PlotStartParm::Ramp(int kind, double& ramp) {
    dadi_force_plist* list = ListOf(*this);
    parmlist* image = list != nullptr ? list->SetDataList(0) : nullptr;
    return TryValue(ImageListRampSize(image), kind, ramp) && ramp != 0;
}

float PlotStartParm::get_value(int kind) {
    const double fraction = parm_float::get_value(1);
    switch (kind) {
    case 1:
    case uOne: return static_cast<float>(fraction);
    case 2: {
        // In samples of the set's force list.
        dadi_force_plist* list = ListOf(*this);
        ListSet* set = list != nullptr ? list->Set() : nullptr;
        parmlist* force = set != nullptr ? set->ListOfCategory(7) : nullptr;
        auto* samples = dynamic_cast<parm_long*>(
            (force != nullptr ? force : list)->search(kTagSampsLine, false));
        return samples != nullptr ? static_cast<float>(fraction * samples->StoredValue()) : 0.0f;
    }
    default: {
        double ramp = 0;
        return Ramp(kind, ramp) ? static_cast<float>(fraction * ramp) : 0.0f;
    }
    }
}

void PlotStartParm::set_value(float value, int kind, int clamp) {
    double fraction = value;
    if (kind != 1 && kind != 2 && kind != uOne) {
        double ramp = 0;
        if (!Ramp(kind, ramp)) {
            Debug("%s: no ramp to take a plot position in units %d from; unchanged\n",
                  Tag() != nullptr ? Tag() : "", kind);
            return;
        }
        fraction = value / ramp;
    }
    parm_float::set_value(ToFloat(fraction, min_, max_), kind, clamp);
}

float PlotStartParm::Max() {
    parm_float* end = OwnReal(*this, kTagPlotEnd);
    return end != nullptr && end != this ? end->StoredValue() : max_;
}

float PlotEndParm::Min() {
    parm_float* start = OwnReal(*this, kTagPlotStart);
    return start != nullptr && start != this ? start->StoredValue() : min_;
}

// ---- "Indent setpoint" ---------------------------------------------------------------------

bool IndentSetpointParm::SetpointRange(double& low, double& high) {
    DadiSPMFeedback* feedback = Feedback();
    auto* setpoint = feedback != nullptr ? dynamic_cast<DadiIO*>(feedback->Setpoint()) : nullptr;
    if (setpoint == nullptr) return false;
    double sens = std::fabs(setpoint->SensParmMeas().Value());
    if (!(sens > 0) || !std::isfinite(sens)) sens = 1;
    low = setpoint->MinValue() / sens;
    high = setpoint->HalfRange() / sens;
    return std::isfinite(low) && std::isfinite(high);
}

float IndentSetpointParm::Min() {
    double low = 0, high = 0;
    if ((value_ >= 0 || initialised_) && SetpointRange(low, high)) {
        initialised_ = true;
        return static_cast<float>(std::max(static_cast<double>(min_), low));
    }
    return min_;
}

float IndentSetpointParm::Max() {
    double low = 0, high = 0;
    if ((value_ >= 0 || initialised_) && SetpointRange(low, high)) {
        initialised_ = true;
        return static_cast<float>(std::min(static_cast<double>(max_), high));
    }
    return max_;
}

void IndentSetpointParm::AfterLoad() {
    // -1 stands for "not set" and stays.
    if (value_ < 0 && !initialised_) return;
    if (value_ < min_) {
        value_ = min_;
        MarkChanged();
    } else if (value_ > max_) {
        value_ = max_;
        MarkChanged();
    }
}

void IndentSetpointParm::CheckLimits() {
    if (value_ < 0 && !initialised_) return;
    parm_float::CheckLimits();
}

bool IndentSetpointParm::HasValue() const {
    parm_select* start = OwnChoice(*this, kTagStartMode);
    const std::int32_t mode = start != nullptr ? start->get_value() : 0;
    return mode == StartModeParm::kIndent || mode == StartModeParm::kScratch;
}

// ---- "Start mode" --------------------------------------------------------------------------

bool StartModeParm::Allowed(std::int32_t index) {
    if (index == kIndent || index == kScratch) {
        DadiSPMFeedback* feedback = Feedback();
        DadiElt* input = feedback != nullptr ? feedback->Input() : nullptr;
        parm_float* setpoint = OwnReal(*this, kTagIndentSetpoint);
        return IsAfmModeFlag() && input != nullptr && input->Soft() == softAmplitude &&
               setpoint != nullptr && setpoint->StoredValue() > 0;
    }
    if (index == kTmSts) {
        const bool sensor =
            Pequip != nullptr && (Pequip->IsCAFM() || Pequip->HasKOVA() || Pequip->HasExtKOVA());
        return (sensor || (dadi_mgr.IsLoaded() && DadiDefined(softTMSTS))) && IsPeckModeFlag();
    }
    return true;
}

void StartModeParm::TempStep(std::int32_t steps) {
    if (!temporary_) {
        temporary_ = true;
        tempIndex_ = index_;
    }
    const std::int32_t count = Count();
    if (steps == 0 || count <= 0) return;
    const std::int32_t d = steps > 0 ? 1 : -1;
    std::int32_t index = std::clamp(tempIndex_, 0, count - 1);
    for (std::int32_t tried = 0; tried < count; ++tried) {
        index = (index + d + count) % count;
        if (Allowed(index)) {
            tempIndex_ = index;
            return;
        }
    }
}

// ---- applicability of the trigger settings -------------------------------------------------

bool TriggerModeParm::HasValue() const {
    if (ScanValue(*this, kScanOperatingMode) != kModeForce) return true;
    dadi_force_plist* list = ListOf(*this);
    if (list == nullptr) return true;
    for (int i = 0; i < 2; ++i)
        if (ChoiceValue(list->SetDataList(i), kTagDataType) != softImageOff) return true;
    return false;
}

bool AutoOffsetParm::HasValue() const {
    parm_select* trigger = OwnChoice(*this, kTagTriggerMode);
    return trigger != nullptr && trigger->get_value() != 0;
}

// ---- the indentation grid ------------------------------------------------------------------

std::int32_t GridCountParm::Max() {
    parm_float* step = OwnReal(*this, rows_ ? kTagRowStep : kTagColumnStep);
    auto* offset = dynamic_cast<parm_float*>(ScanEntry(*this, rows_ ? kScanYOffset : kScanXOffset));
    const double nm = step != nullptr ? step->StoredValue() : 0.0;
    if (nm == 0 || offset == nullptr) return max_;
    const double room = offset->Max() - std::fabs(offset->get_value(uNm));
    const double most = std::floor(room / nm - 1);
    if (!std::isfinite(most)) return max_;
    return static_cast<std::int32_t>(
        std::clamp(most, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

namespace {

// The step's largest value: the count's steps fit the room on both sides of the offset.
float GridStepMax(parm_float& step, std::int32_t offsetTag, std::int32_t countTag, float max) {
    auto* offset = dynamic_cast<parm_float*>(ScanEntry(step, offsetTag));
    parm_long* count = OwnInteger(step, countTag);
    if (offset == nullptr || count == nullptr || count->StoredValue() <= 0) return max;
    const double room = offset->Max() - std::fabs(offset->get_value(uNm));
    return ToFloat(2 * room / count->StoredValue(), 0, max);
}

// A step in nm from the kind; the scanner list's sensitivity of the axis converts volts.
double GridStepNm(parm& step, float value, int kind, bool yAxis) {
    switch (kind) {
    case 1:
    case uNm: return value;
    case uMicron: return value * 1000.0;
    case uVolt: {
        scanner_plist* scanner = scanparm::ListSet(step).Scanner();
        parm_float* sens = nullptr;
        if (scanner != nullptr)
            sens = yAxis ? static_cast<parm_float*>(scanner->y_sensitivity())
                         : static_cast<parm_float*>(scanner->x_sensitivity());
        return sens != nullptr ? value * sens->get_value(uNmPerVolt) : value;
    }
    default: step.UnimplementedUnits(kind);
    }
}

void RecheckCount(parm& step, std::int32_t countTag) {
    if (parm_long* count = OwnInteger(step, countTag)) count->set_value(count->get_value(1), 1, 1);
    scanparm::RedisplayValueFields();
}

}  // namespace

float ColumnStepParm::Max() { return GridStepMax(*this, kScanXOffset, kTagColumns, max_); }

void ColumnStepParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    parm_float::set_value(ToFloat(GridStepNm(*this, value, kind, false), min_, max_), kind, clamp);
    RecheckCount(*this, kTagColumns);
}

float RowStepParm::Max() { return GridStepMax(*this, kScanYOffset, kTagRows, max_); }

void RowStepParm::set_value(float value, int kind, int clamp) {
    if (kind == 2) kind = UnitsIndexA();
    parm_float::set_value(ToFloat(GridStepNm(*this, value, kind, true), min_, max_), kind, clamp);
    RecheckCount(*this, kTagRows);
}

// ---- the force accessory's loop ------------------------------------------------------------

void FennixGainParm::set_value(float value, int kind, int clamp) {
    // The accessory gets what the list keeps: the value as limited.
    parm_float::set_value(value, kind, clamp);
    const auto whole = static_cast<std::int32_t>(
        std::clamp(static_cast<double>(value_), -2147483648.0, 2147483647.0));
    if (time_)
        Fennix232::Instance().SetITime(whole);
    else
        Fennix232::Instance().SetPGain(whole);
}

void FennixSwitchParm::set_value(std::int32_t index) {
    const bool on = index != 0;
    if (loop_)
        Fennix232::Instance().SetClosedLoop(on);
    else
        Fennix232::Instance().SetLinearization(on);
    parm_select::set_value(on ? 1 : 0);
}

// ---- the force plot's magnification --------------------------------------------------------

ForcePlotMagnifyParm::ForcePlotMagnifyParm(pi_list* list) : parm_float(list) {
    SetLabelText("Z magnify force");
    SetTagText("Z magnify force");
    SetValueRaw(1.0f);
    SetLimits(0.0009765625f, 65535.0f);
    SetSteps(0.01f, 0, 0);
}

parm_float* ForcePlotMagnifyParm::PlotScale() const {
    auto* list = dynamic_cast<data_plist*>(OwningList());
    return list != nullptr ? dynamic_cast<parm_float*>(list->ZScaleOrNull()) : nullptr;
}

bool ForcePlotMagnifyParm::RampMode() const {
    auto* list = dynamic_cast<parmlist*>(OwningList());
    const std::int32_t mode = ChoiceValue(list, kTagForceDisplayMode);
    return mode == 4 || (mode == 3 && ChoiceValue(list, kTagDataType) == softAmplitude);
}

bool ForcePlotMagnifyParm::Base(int kind, double& base) {
    auto* list = dynamic_cast<parmlist*>(OwningList());
    if (!RampMode()) return TryValue(PlotScale(), kind, base);
    switch (kind) {
    case 3:
    case uNm: return TryValue(ImageListRampSize(list), uNm, base);
    case uCounts: {
        auto* set = list != nullptr ? dynamic_cast<ListSet*>(list->Parent()) : nullptr;
        parmlist* force = set != nullptr ? set->ListOfCategory(7) : nullptr;
        auto* samples = force != nullptr
                            ? dynamic_cast<parm_long*>(force->search(kTagSampsLine, false))
                            : nullptr;
        if (samples == nullptr) return false;
        base = samples->StoredValue();
        return true;
    }
    default: return false;
    }
}

float ForcePlotMagnifyParm::get_value(int kind) {
    const double factor = parm_float::get_value(1);
    if (kind == 1) return static_cast<float>(factor);
    if (kind == 2) kind = 3;
    if (RampMode()) {
        SetUnitsIndex(uNm, 2);
        SetUnitsIndex(uNm, 3);
    }
    double base = 0;
    return Base(kind, base) ? static_cast<float>(factor * base) : 0.0f;
}

void ForcePlotMagnifyParm::set_value(float value, int kind, int clamp) {
    double factor = value;
    if (kind == 2) kind = 3;
    if (kind != 1 && !(RampMode() && kind == uMicron)) {
        double base = 0;
        if (!Base(kind, base) || base == 0) {
            Debug("Z magnify force: nothing to scale a value in units %d by; unchanged\n", kind);
            return;
        }
        factor = value / base;
    }
    parm_float::set_value(ToFloat(factor, min_, max_), 1, clamp);
}

void ForcePlotMagnifyParm::UnitsText(char* buffer, int kind) {
    parm_float* scale = RampMode() ? nullptr : PlotScale();
    if (scale != nullptr)
        scale->UnitsText(buffer, kind);
    else
        parm::UnitsText(buffer, kind == 2 ? 3 : kind);
}

void ForcePlotMagnifyParm::CopyLabel(char* buffer) const {
    if (parm_float* scale = PlotScale())
        scale->CopyLabel(buffer);
    else
        parm_float::CopyLabel(buffer);
}
