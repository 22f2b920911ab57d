#include "PC/plists/scan/oldscan.h"

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/dynparm.h"
#include "PC/params/meas.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/oldscanparm.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/datacontext.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/heap.h"

using namespace scanparm;

namespace {

constexpr std::int32_t kTagParameterSelect = 0x2000;

template <class T>
parm* Make(old_scan_plist* list) {
    return new (Near(list)) T(list);
}

template <parm* (*make)(pi_list*)>
parm* MakeData(old_scan_plist* list) {
    return make(list);
}

struct OldParm {
    std::int32_t tag;
    parm* (*build)(old_scan_plist* list);
    bool hidden;
};

// One row of the old builder: a single parameter, or a pair whose second follows the first.
struct OldRow {
    OldParm first;
    OldParm second;  // build null: no second
};

constexpr OldParm kNone{0, nullptr, false};

// Rows common to both families, up to the setpoint pair; its tags depend on the family.
const OldRow kHead[] = {
    {{0x10002002, &Make<retrace_height_1_scan>, false}, kNone},
    {{0x10002003, &Make<retrace_height_scan>, false}, kNone},
    {{0x10002000, &Make<sample_period_scan>, false}, kNone},
    {{0x2056, &Make<z_atten_scan>, false}, kNone},
    {{0x2057, &Make<input_attenuation_mode_scan>, false}, kNone},
    {{0x2058, &Make<detect_sens_scan>, false}, kNone},
    {{0x2059, &Make<interleave_mode_scan>, false}, kNone},
    {{0x205a, &Make<retrace_mode_scan>, false}, kNone},
    {{0x205b, &MakeData<&MakeOldImageData>, true}, kNone},
    {{0x205c, &MakeData<&MakeOldZScale>, true}, kNone},
    {{0x205e, &Make<feedback_type_scan>, false}, kNone},
};

const OldRow kMiddle[] = {
    {{0x205d, &Make<line_direction_scan>, true}, kNone},
    {{0x205f, &Make<scope_slope_scan>, false}, kNone},
    {{0x2060, &Make<z_modulation_scan>, false}, kNone},
    {{0x2061, &Make<afm_mode_scan>, false}, kNone},
    {{0x2062, &Make<aux_gain_scan>, false}, kNone},
    {{0x2063, &Make<int_gain_scan>, false}, {0x2064, &Make<int_gain_2_scan>, false}},
    {{0x2065, &Make<prop_gain_scan>, false}, {0x2066, &Make<prop_gain_2_scan>, false}},
    {{0x2067, &Make<smart_gain_scan>, false}, {0x2068, &Make<smart_gain_2_scan>, false}},
    {{0x2069, &Make<analog_1_scan>, false}, {0x206a, &Make<analog_1_inter_scan>, false}},
    {{0x206b, &Make<analog_2_scan>, false}, {0x206c, &Make<analog_2_inter_scan>, false}},
};

const OldRow kStmTail[] = {
    {{0x206f, &Make<bias_scan>, false}, {0x2070, &Make<bias_2_scan>, false}},
};

const OldRow kAfmTail[] = {
    {{0x2071, &Make<highpass_scan>, true}, kNone},
    {{0x2072, &Make<lowpass_scan>, true}, kNone},
    {{0x2073, &Make<offset_scan>, false}, {0x2074, &Make<offset_2_scan>, false}},
    {{0x2075, &Make<drive_frequency_scan>, false}, {0x2076, &Make<interleave_freq_scan>, false}},
    {{0x2077, &Make<phase_offset_scan>, false}, kNone},
    {{0x2078, &Make<drive_amplitude_scan>, false}, {0x2079, &Make<interleave_ampl_scan>, false}},
    {{0x207a, &Make<fm_feedback_scan>, false}, kNone},
};

// Inserts a row: a pair is constructed main first and linked, then both go in, main first.
void InsertRow(old_scan_plist& list, const OldRow& row) {
    parm* first = row.first.build(&list);
    parm* second = row.second.build != nullptr ? row.second.build(&list) : nullptr;
    if (second != nullptr) second->SetLinkTarget(first);
    first->SetHidden(row.first.hidden || first->IsHidden());
    if (second != nullptr) second->SetHidden(row.second.hidden);
    try {
        list.pi_insert(row.first.tag, first, false);
    } catch (...) {
        delete first;
        delete second;
        throw;
    }
    if (second == nullptr) return;
    try {
        list.pi_insert(row.second.tag, second, false);
    } catch (...) {
        delete second;
        throw;
    }
}

template <std::size_t N>
void InsertRows(old_scan_plist& list, const OldRow (&rows)[N]) {
    for (const OldRow& row : rows) InsertRow(list, row);
}

// ---- reading the old list ----

float Value(old_scan_plist& list, std::int32_t tag, int units) {
    auto* p = dynamic_cast<parm_float*>(list.search(tag, true));
    return p != nullptr ? p->get_value(units) : 0.0f;
}

std::int32_t Index(old_scan_plist& list, std::int32_t tag) {
    auto* p = dynamic_cast<parm_select*>(list.search(tag, true));
    return p != nullptr ? p->get_value() : 0;
}

// ---- writing the live configuration ----

// The parameter bound to an element, or null.
parm* BoundParm(DadiElt* e) {
    if (e == nullptr) return nullptr;
    if (auto* io = dynamic_cast<DadiIO*>(e); io != nullptr && io->BoundParm() != nullptr)
        return io->BoundParm();
    return e->Parm();
}

DadiElt* GroupItem(int group, int soft) {
    DadiGroup* g = DadiRequiredGroup(group);
    return g != nullptr ? g->Elt(soft) : nullptr;
}

// A value the parameter cannot express (nm on an element without a length scale) is left out:
// the configuration decides which quantities its elements take.
bool Takes(parm& p, const Meas& value) {
    auto* v = dynamic_cast<ParmValue*>(&p);
    if (v == nullptr || v->AnyUnits() || v->ScaleFor(value.GetUnits()) != 5) return true;
    Meas stored;
    v->Get(stored, 1);
    if (stored.IsScalar()) return true;
    return !value.IsScalar() && stored.GetUnits().Compatible(value.GetUnits());
}

void SetMeasured(parm* p, const Meas& value) {
    if (p == nullptr) return;
    if (Takes(*p, value)) {
        p->Set(value);
        return;
    }
    char tag[kParmTextSize];
    p->CopyTag(tag);
    Debug("old_scan_plist: %s takes no %s; left as it was\n", tag,
          value.GetUnits().Print().c_str());
}

void SetBound(DadiElt* e, const Meas& value) { SetMeasured(BoundParm(e), value); }

// Chooses an entry (by its keyword id) in the selection bound to a list element.
void Choose(DadiElt* list, int key) {
    if (auto* select = dynamic_cast<parm_select*>(BoundParm(list))) select->set_value(key);
}

void SetFeedback(int group, double igain, double pgain, double sgain, double setpoint) {
    auto* fb = dynamic_cast<DadiSPMFeedback*>(GroupItem(group, softSPMFb));
    if (fb == nullptr) return;
    SetBound(fb->Igain(), Meas(igain));
    SetBound(fb->Pgain(), Meas(pgain));
    SetBound(fb->Sgain(), Meas(sgain));
    SetBound(fb->Setpoint(), Meas(setpoint, "V"));
}

void SetPair(int soft, double main, double inter, const char* units) {
    SetBound(GroupItem(softImageMainGroup, soft), Meas(main, units));
    SetBound(GroupItem(softImageInterGroup, soft), Meas(inter, units));
}

void SetTarget(dadi_scan_plist& target, std::int32_t tag, double nm) {
    SetMeasured(target.search(tag, false), Meas(nm, "nm"));
}

}  // namespace

// ---- old_scan_plist ----

old_scan_plist::old_scan_plist(parmlist* parent, std::int32_t kind) : dadi_scan_plist(parent) {
    SetKind(kind);
}

old_scan_plist::~old_scan_plist() = default;

old_scan_plist::Family old_scan_plist::FamilyOf(std::int32_t kind) {
    switch (kind) {
    case 5:
    case 12:
    case 14: return Family::Stm;
    case 13:
    case 15:
    case 16:
    case 17: return Family::Afm;
    default: return Family::None;
    }
}

void old_scan_plist::InitParms() {
    const std::int32_t next = NextDynamicTag();
    parmlist::InitParms();
    SetNextDynamicTag(next);
    BuildMain();
    BuildOld();
    SetAllSet(true);
}

void old_scan_plist::InitParmsRealtime() { InitParms(); }

void old_scan_plist::BuildOld() {
    const Family family = ListFamily();
    InsertRows(*this, kHead);
    // The setpoint pair: where the STM family keeps it, the AFM family keeps its input offset.
    const bool stm = family == Family::Stm;
    InsertRow(*this, {{stm ? 0x2073 : 0x206f, &Make<setpoint_scan>, false},
                      {stm ? 0x2074 : 0x2070, &Make<inter_setpoint_scan>, false}});
    InsertRows(*this, kMiddle);
    if (family == Family::Stm) InsertRows(*this, kStmTail);
    if (family == Family::Afm) InsertRows(*this, kAfmTail);
}

void old_scan_plist::TransferOldScanPlist(dadi_scan_plist* target) {
    if (DataContext::IsOffline())
        sys_abort("old_scan_plist::TransferOldScanPlist(): can't convert lists in offline");
    if (target == nullptr) return;
    WriteOldScanValues(ReadOldScanValues(*this), ListFamily(), *target);
}

// ---- the transfer ----

OldScanValues ReadOldScanValues(old_scan_plist& list) {
    OldScanValues v;
    v.family = list.ListFamily();
    v.liftStartNm = Value(list, 0x10002002, uNm);
    v.liftScanNm = Value(list, 0x10002003, uNm);
    if (Index(list, 0x2059) == 0)
        v.interleaveMode = softInterleaveOffMode;
    else
        v.interleaveMode = Index(list, 0x205a) != 0 ? softHoverMode : softInterleaveMode;
    v.analog1 = Value(list, 0x2069, uVolt);
    v.analog1Inter = Value(list, 0x206a, uVolt);
    v.analog2 = Value(list, 0x206b, uVolt);
    v.analog2Inter = Value(list, 0x206c, uVolt);
    if (v.family == old_scan_plist::Family::Stm) {
        v.bias = Value(list, 0x206f, uVolt);
        v.bias2 = Value(list, 0x2070, uVolt);
        auto* type = dynamic_cast<parm_select*>(list.search(0x205e, true));
        v.feedbackType = type != nullptr ? type->ItemText(type->get_value()) : "";
    }
    if (v.family == old_scan_plist::Family::Afm) {
        v.driveFrequencyKHz = Value(list, 0x2075, uKiloHertz);
        v.interleaveFrequencyKHz = Value(list, 0x2076, uKiloHertz);
        v.driveAmplitude = Value(list, 0x2078, uVolt);
        v.interleaveAmplitude = Value(list, 0x2079, uVolt);
        v.phaseDegrees = Value(list, 0x2077, uDegree);
        v.setpointVolts = Value(list, 0x206f, uVolt);
        v.setpoint2Volts = Value(list, 0x2070, uVolt);
    }
    v.zLimitVolts = static_cast<double>(Value(list, 0x2056, uVoltPerLsb)) * 65536.0;
    auto* atten = dynamic_cast<parm_select*>(list.search(0x2057, true));
    v.inputAttenuationVolts =
        atten != nullptr ? static_cast<double>(atten->IndexAsFloat(uVoltPerLsb)) * 65536.0 : 0;
    v.intGain = Value(list, 0x2063, 2);
    v.intGain2 = Value(list, 0x2064, 2);
    v.propGain = Value(list, 0x2065, 2);
    v.propGain2 = Value(list, 0x2066, 2);
    v.smartGain = Value(list, 0x2067, 2);
    v.smartGain2 = Value(list, 0x2068, 2);
    switch (Index(list, 0x2061)) {
    case 1:
        v.microscopeMode = softTMMode;
        v.feedbackSignal = softAmplitude;
        break;
    case 2:
        v.microscopeMode = softTMMode;
        v.feedbackSignal = softDeflection;
        break;
    default:
        v.microscopeMode = softAFMMode;
        v.feedbackSignal = softDeflection;
        break;
    }
    v.zModulation = Index(list, 0x2060) != 0;
    return v;
}

void WriteOldScanValues(const OldScanValues& v, old_scan_plist::Family family,
                        dadi_scan_plist& target) {
    Choose(DadiGetElt(softMicroscopeList), v.microscopeMode);
    DadiUpdateModes();
    SetTarget(target, 0x10002002, v.liftStartNm);
    SetTarget(target, 0x10002003, v.liftScanNm);
    Choose(DadiGetElt(softInterleaveList), v.interleaveMode);
    DadiUpdateModes();
    Choose(GroupItem(softImageMainGroup, softSPMFeedbackList), v.feedbackSignal);
    Choose(GroupItem(softImageInterGroup, softSPMFeedbackList), v.feedbackSignal);
    DadiUpdateModes();
    SetPair(softAnalog1, v.analog1, v.analog1Inter, "V");
    SetPair(softAnalog2, v.analog2, v.analog2Inter, "V");
    DadiUpdateModes();
    if (family == old_scan_plist::Family::Stm) {
        SetPair(softBias, v.bias.value_or(0), v.bias2.value_or(0), "V");
        // The old feedback type has no counterpart among the current feedback elements: the
        // loaded configuration's own choice stays.
        DadiUpdateModes();
    }
    if (family == old_scan_plist::Family::Afm) {
        SetPair(softCantFrequency, v.driveFrequencyKHz.value_or(0),
                v.interleaveFrequencyKHz.value_or(0), "kHz");
        SetPair(softCantDrive, v.driveAmplitude.value_or(0), v.interleaveAmplitude.value_or(0),
                "V");
        // The degree unit has no units-table conversion: the phase is written as a bare number.
        SetBound(DadiGetElt(softCantPhase), Meas(v.phaseDegrees.value_or(0)));
        DadiUpdateModes();
    }
    SetBound(DadiGetElt(softZlimit), Meas(v.zLimitVolts, "V"));
    // The inputs of this configuration language name no output element of their own, so the
    // input attenuation has nowhere to go.
    DadiUpdateModes();
    SetFeedback(softImageMainGroup, v.intGain, v.propGain, v.smartGain, v.setpointVolts);
    SetFeedback(softImageInterGroup, v.intGain2, v.propGain2, v.smartGain2, v.setpoint2Volts);
    DadiUpdateModes();
    if (DadiElt* zmod = DadiGetElt(softZmod)) SetBound(zmod, Meas(v.zModulation ? 1.0 : 0.0));
}

// ---- selectors ----

using namespace scanparm;

namespace {

parm* Selected(dadi_scan_plist& list, std::int32_t mainTag, std::int32_t interTag) {
    auto* select = dynamic_cast<parm_select*>(list.search(kTagParameterSelect, true));
    const bool inter = select != nullptr && select->get_value() != 0;
    return list.search(inter ? interTag : mainTag, true);
}

}  // namespace

parm* dadi_scan_plist::selected_setpoint() { return Selected(*this, 0x206f, 0x2070); }
parm* dadi_scan_plist::selected_offset() { return Selected(*this, 0x2073, 0x2074); }
parm* dadi_scan_plist::selected_int_gain() { return Selected(*this, 0x2063, 0x2064); }
parm* dadi_scan_plist::selected_prop_gain() { return Selected(*this, 0x2065, 0x2066); }
parm* dadi_scan_plist::selected_smart_gain() { return Selected(*this, 0x2067, 0x2068); }
parm* dadi_scan_plist::selected_drive_frequency() { return Selected(*this, 0x2075, 0x2076); }
parm* dadi_scan_plist::selected_drive_amplitude() { return Selected(*this, 0x2078, 0x2079); }
parm* dadi_scan_plist::selected_analog_1() { return Selected(*this, 0x2069, 0x206a); }
parm* dadi_scan_plist::selected_analog_2() { return Selected(*this, 0x206b, 0x206c); }
