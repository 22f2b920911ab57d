#include "PC/plists/forceterms.h"

#include <cfloat>
#include <cmath>

#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/dynparm.h"
#include "PC/params/parm.h"
#include "PC/plists/datalist.h"
#include "PC/plists/force.h"

namespace forceterms {

namespace {

const Units& NmPerVolt() {
    static const Units units("nm/V");
    return units;
}

const Units& Volts() {
    static const Units units("V");
    return units;
}

const Units& Nanometres() {
    static const Units units("nm");
    return units;
}

// A value in the units, when it converts.
bool ValueIn(const Meas& m, const Units& units, double& out) {
    if (!m.GetUnits().Compatible(units)) return false;
    out = m.ValueIn(units);
    return std::isfinite(out);
}

DadiIO* ZElement(int soft) {
    return dadi_mgr.IsLoaded() ? dynamic_cast<DadiIO*>(DadiGetElt(soft)) : nullptr;
}

}  // namespace

dadi_force_plist* ListOf(const parm& p) { return dynamic_cast<dadi_force_plist*>(p.OwningList()); }

parm* Own(const parm& p, std::int32_t tag) {
    dadi_force_plist* list = ListOf(p);
    return list != nullptr ? list->search(tag, false) : nullptr;
}

parm_float* OwnReal(const parm& p, std::int32_t tag) {
    return dynamic_cast<parm_float*>(Own(p, tag));
}

parm_long* OwnInteger(const parm& p, std::int32_t tag) {
    return dynamic_cast<parm_long*>(Own(p, tag));
}

parm_select* OwnChoice(const parm& p, std::int32_t tag) {
    return dynamic_cast<parm_select*>(Own(p, tag));
}

parmlist* ScanList(const parm& p) {
    dadi_force_plist* list = ListOf(p);
    return list != nullptr ? list->SetScanList() : nullptr;
}

parm* ScanEntry(const parm& p, std::int32_t tag) {
    parmlist* scan = ScanList(p);
    return scan != nullptr ? scan->search(tag, false) : nullptr;
}

std::int32_t ScanValue(const parm& p, std::int32_t tag) {
    parm* entry = ScanEntry(p, tag);
    if (entry == nullptr) return -1;
    if (auto* choice = dynamic_cast<parm_select*>(entry)) return choice->get_value();
    return entry->AsLong();
}

bool MetricUnits(const parm& p) { return ScanValue(p, kScanUnits) == 1; }

std::int32_t RampChannel(const parm& p) {
    auto* channel = dynamic_cast<parm_select*>(Own(p, dadi_force_plist::kTagRampChannel));
    return channel != nullptr ? channel->get_value() : 0;
}

bool HasRampChannel(const parm& p) {
    return dynamic_cast<parm_select*>(Own(p, dadi_force_plist::kTagRampChannel)) != nullptr;
}

DadiIO* RampElement(const parm& p) {
    auto* channel = dynamic_cast<ParmSelect*>(Own(p, dadi_force_plist::kTagRampChannel));
    const std::int32_t serial = channel != nullptr ? channel->SelectedSerial() : 0;
    return serial != 0 && dadi_mgr.IsLoaded() ? dynamic_cast<DadiIO*>(DadiGetElt(serial)) : nullptr;
}

double RampSizeIn(const parm& p, int kind, bool& found) {
    double value = 0;
    found = TryValue(OwnReal(p, 0x10005004), kind, value);
    return found ? value : 0.0;
}

double RampSizeVolts(const parm& p) {
    bool found = false;
    const double s = RampSizeIn(p, uVolt, found);
    return std::isfinite(s) ? s : 0.0;
}

double SamplePeriodMicros(const parm& p) {
    double micros = 0;
    return TryValue(OwnReal(p, 0x1000500f), uMicroSecond, micros) && micros > 0 ? micros : 0.0;
}

std::int32_t Samples(const parm& p) {
    parm_long* samples = OwnInteger(p, 0x1003);
    return samples != nullptr ? samples->StoredValue() : 0;
}

double RampTime(const parm& p) { return 2.0 * SamplePeriodMicros(p) * Samples(p) * 1e-6; }

void SetScanRate(const parm& p, double value, int kind) {
    if (parm_float* rate = OwnReal(p, 0x1000))
        rate->set_value(ToFloat(value, rate->Min(), rate->Max()), kind, 1);
}

parm_float* ImageListRampSize(parmlist* list) {
    if (list == nullptr) return nullptr;
    for (std::int32_t tag : {0x10005004, 0x10005001, 0x2011})
        if (auto* size = dynamic_cast<parm_float*>(list->search(tag, false))) return size;
    return nullptr;
}

double ElementNmPerVolt(DadiIO* io) {
    for (int hop = 0; io != nullptr && hop < 4; ++hop) {
        double nmPerVolt = 0;
        if (ParmValue* sens = io->SensParm();
            sens != nullptr && ValueIn(sens->Value(), NmPerVolt(), nmPerVolt))
            return nmPerVolt;
        if (DadiSoftSens* sens = io->SoftSens();
            sens != nullptr && ValueIn(sens->Value(), NmPerVolt(), nmPerVolt))
            return nmPerVolt;
        io = dynamic_cast<DadiIO*>(io->Connection());
    }
    return 0.0;
}

double ZSensitivity() {
    if (DadiIO* size = ZElement(softZsize)) {
        const double s = ElementNmPerVolt(size);
        if (s != 0) return s;
    }
    return ElementNmPerVolt(ZElement(softZscan));
}

double ZSizeVolts() {
    DadiIO* size = ZElement(softZsize);
    double volts = 0;
    return size != nullptr && ValueIn(size->GetMeas(), Volts(), volts) ? std::fabs(volts) : 0.0;
}

double ZSizeNm(bool& found) {
    DadiIO* size = ZElement(softZsize);
    double nm = 0;
    found = size != nullptr && ValueIn(size->GetScaledMeas(), Nanometres(), nm);
    return found ? nm : 0.0;
}

bool TryValue(parm_float* p, int kind, double& out) {
    if (p == nullptr) return false;
    if (auto* measured = dynamic_cast<ParmValue*>(p)) {
        if (kind > 4 && measured->ScaleFor(UnitsOfIndex(kind)) == 5) return false;
        if (kind >= 1 && kind <= 4) {
            Meas m;
            bool ok = false;
            measured->TryReadScaled(m, ok, measured->ScaleOfKind(kind));
            if (!ok) return false;
        }
    }
    out = p->get_value(kind);
    return std::isfinite(out);
}

float ToFloat(double value, float low, float high) {
    if (std::isnan(value)) return low;
    if (value > FLT_MAX) return high;
    if (value < -FLT_MAX) return low;
    return static_cast<float>(value);
}

}  // namespace forceterms
