#include "PC/realtime/sensitivities.h"

#include <cmath>
#include <cstdint>

#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspfilter.h"
#include "PC/params/equipplist.h"
#include "PC/params/dynparm.h"
#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/params/units.h"
#include "PC/plists/datalist.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/monitorwindow.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/rtmodesel.h"
#include "PC/realtime/rtscreen.h"
#include "PC/stage/stage.h"
#include "PC/toolkit/gui.h"
#include "System/debug.h"
#include "System/servicetrace.h"
#include "PC/toolkit/messages.h"

namespace {

using scanparm::uMilliAmp;
using scanparm::uMilliVolt;
using scanparm::uOhm;
using scanparm::uVolt;

constexpr int kProbeChannel = 3;
constexpr int kHfChannel = 4;
constexpr double kVoltsPerStep = 5.0 / 256;
constexpr double kProbeOverRange = 4.9;

// An element of ImageMainGroup (or of the whole configuration without that group); null when the
// configuration does not define it.
DadiElt* Elt(int id) {
    if (!dadi_mgr.IsLoaded() || !DadiDefined(id)) return nullptr;
    if (DadiGroup* main = DadiRequiredGroup(softImageMainGroup))
        if (DadiElt* e = main->Elt(id)) return e;
    return DadiGetElt(id);
}

DadiIO* IO(int id) { return dynamic_cast<DadiIO*>(Elt(id)); }

bool Selected(int id) {
    DadiElt* e = Elt(id);
    return e != nullptr && e->IsSelected();
}

// The parameter the element's list binds to it: a signal's sensitivity parameter, an output's
// value parameter.
parm* ListParm(DadiElt* e) {
    if (auto* io = dynamic_cast<DadiIO*>(e)) {
        if (io->SoftSens() != nullptr && io->SoftSens()->Parm() != nullptr)
            return io->SoftSens()->Parm();
        if (io->BoundParm() != nullptr) return io->BoundParm();
    }
    return e != nullptr ? e->Parm() : nullptr;
}

// Stores a sensitivity into the element's parameter; false when there is none.
bool StoreSensitivity(int id, const Meas& sensitivity) {
    parm* p = ListParm(Elt(id));
    if (p == nullptr) return false;
    // As a measured value in its own units, whatever the parameter held before.
    if (auto* value = dynamic_cast<ParmValue*>(p))
        value->Set(sensitivity, 1);
    else
        p->Set(sensitivity);
    return true;
}

// The sensitivity stored for the element, in the given units; a value without units (the
// configuration's default of 1) as it stands; 0 without a parameter.
double StoredSensitivity(int id, const char* units) {
    parm* p = ListParm(Elt(id));
    auto* value = dynamic_cast<ParmValue*>(p);
    if (value == nullptr) return p != nullptr ? p->Get(Units(units)).Value() : 0.0;
    Meas m;
    value->Get(m, 1);
    const Units wanted(units);
    return m.GetUnits().Compatible(wanted) ? m.ConvertTo(wanted).Value() : m.Value();
}

// The data channel of a live image list: its channel selection's key (the stored data type of a
// list without one).
std::int32_t ChannelKey(data_plist& list) {
    if (auto* select = dynamic_cast<DadiParmSelect*>(list.search(data_plist::kTagImageData, false)))
        return select->SelectedKey();
    return list.data_type()->AsLong();
}

void RequestRedisplay() {
    if (guiObject != nullptr) guiObject->RequestRedisplay();
}

void RequestStatusUpdate() {
    if (guiObject != nullptr) guiObject->RequestStatusUpdate();
}

void RestartScreenData() {
    if (rtScreen* screen = GetRtScreen()) screen->StartData(3);
}

// The 8-bit analog input through the stage's first axis link, in volts; 0 without the link to
// the stage's motion controller.
float StageAnalogVolts(int channel) {
    if (DSIOLink == nullptr || Cstage == nullptr) return 0;
    std::uint8_t reading = 0;
    if (Cstage->GetAxisLink(0)->ReadAnalog(channel, reading) != 0) return 0;
    return static_cast<float>(reading * kVoltsPerStep);
}

float BiasOf(int id, const char* line) {
    DadiIO* io = IO(id);
    if (io == nullptr) return 0;
    const auto v = static_cast<float>(io->GetMeas().Value());
    Debug(line, static_cast<double>(v));
    return v;
}

// The bias source's sensitivity: its sensitivity parameter's number (1 without one).
double SensitivityOf(DadiIO& io) {
    const double s = io.SensParmMeas().Value();
    return s != 0 ? s : 1.0;
}

// Sets a bias element to v over its sensitivity; answers the value read back.
double SetBiasOf(DadiIO& io, float v) {
    io.SetValue(v / SensitivityOf(io));
    io.UpdateParm();
    RequestStatusUpdate();
    return io.GetMeas().Value();
}

}  // namespace

// ---- MSM bias and resistance

float MSMGetBias() { return BiasOf(softMRBias, "MSM:get bias = %f\n"); }

void MSMSetBias(float v) {
    DadiIO* io = IO(softMRBias);
    if (io == nullptr) return;
    Debug("MSM: bias at %f, \n", SetBiasOf(*io, v));
}

float MSMGetDCEBias() { return BiasOf(softDCEBias, "MSM:get dce bias = %f\n"); }

void MSMSetDCEBias(float v) {
    DadiIO* io = IO(softDCEBias);
    if (io == nullptr) return;
    const double back = SetBiasOf(*io, v);
    Debug("MSM: DCE bias at %f, %f\n", back, static_cast<double>(v));
}

bool MSMProbeActive() {
    if (Pequip == nullptr || !Pequip->HasMSM()) return false;
    if (!Selected(softMSMMode) && !Selected(softHFMSMMode)) return false;
    dadi_scan_plist* scan = CurrentScanList();
    return scan != nullptr && scan->msm_enable()->StoredIndex() == 1;
}

float MSMProbeVolts() { return StageAnalogVolts(kProbeChannel); }

float MSMResistanceOf(float probeVolts, float bias) {
    if (probeVolts > kProbeOverRange) return -1.0f;
    const float v = probeVolts / 10.0f;
    const float i = std::fabs(bias);
    if (i < 0.001f) return 0;
    return v / i * 1000.0f;
}

float MSMResistance() {
    DadiIO* io = IO(softMRBias);
    const float bias = io != nullptr ? static_cast<float>(io->GetMeas().Value()) : 0.0f;
    return MSMResistanceOf(MSMProbeVolts(), bias);
}

void ApplyMSMBiasVoltage() {
    DadiIO* io = IO(softMRBias);
    dadi_scan_plist* scan = CurrentScanList();
    if (io == nullptr || scan == nullptr) return;
    msm_bias_voltage_scan* voltage = scan->msm_bias_voltage();
    const double volts = voltage->get_value(uVolt);
    const double sens = SensitivityOf(*io);
    // The limit is the bias source's output in volts; through the sensitivity, a current (mA).
    auto* limit = dynamic_cast<parm_float*>(
        scan->search(dadi_scan_plist::kGroupTagBase + 10, false));  // "MR bias limit"
    const double ohms = scan->msm_resistance()->get_value(uOhm);
    double milliamps = ohms != 0 ? volts / ohms * 1000.0 : 0.0;
    if (limit != nullptr) {
        const double imax = limit->get_value(uVolt) * sens;
        // The limit bounds the magnitude; a negative bias voltage keeps its direction.
        if (std::fabs(milliamps) > std::fabs(imax)) milliamps = std::copysign(imax, milliamps);
    }
    io->SetValue(milliamps / sens);
    io->UpdateParm();
    voltage->set_value(voltage->get_value(uMilliVolt), uMilliVolt, 1);
    if (guiObject != nullptr) guiObject->RequestUpdate();
    const Meas back = io->GetMeas();
    Debug("MSM: bias at %g %s\n", back.Value(), back.GetUnits().Print().c_str());
}

// ---- HF current

float HFGetVolts() {
    if (Pequip == nullptr) {
        Debug("HFGetVolts ERROR: No valid equipment selection.\n");
        return 0;
    }
    const bool basic = Pequip->GetExtender() == extenderBasic && DSIOLink != nullptr;
    const bool vireo = Pequip->GetMicroscope() == microscopeVireo &&
                       Pequip->GetController() == controllerVARE && Pequip->IsLattixExtender() &&
                       Pequip->IsMSMAndHFMFM();
    if (basic || vireo) return StageAnalogVolts(kHfChannel);
    if (Pequip->IsLattixExtender()) {
        DadiIO* io = IO(softHFCurrent);
        if (io == nullptr) return 0;
        // Read back from the controller; an unselected virtual input cannot be sampled.
        const bool sampleable = io->IsSelected() || !io->HasParm(itemVirtual);
        return static_cast<float>((sampleable ? io->SampleMeas() : io->GetMeas()).Value());
    }
    Debug("HFGetVolts ERROR: No valid equipment selection.\n");
    return 0;
}

float HFCurrentMilliamps() {
    dadi_scan_plist* scan = CurrentScanList();
    if (scan == nullptr) return 0;
    hf_current_scan* hf = scan->hf_current();
    const float before = hf->get_value(uVolt);
    hf->set_value(HFGetVolts(), uVolt, 1);
    const float milliamps = hf->get_value(uMilliAmp);
    hf->set_value(before, uVolt, 0);
    return milliamps;
}

// ---- the current module

namespace {

bool HasCurrentModule() {
    return Pequip != nullptr && (Pequip->HasKOVA() || Pequip->HasExtKOVA() || Pequip->IsCAFM());
}

// A named group parameter of the scan list in its element's register steps (0 without one).
double GroupParmSteps(dadi_scan_plist& scan, int index) {
    auto* p =
        dynamic_cast<DadiParmValue*>(scan.search(dadi_scan_plist::kGroupTagBase + index, false));
    if (p == nullptr || p->Element() == nullptr) return 0;
    Meas m;
    p->Get(m, 1);
    return p->Element()->MeasToLSB(m);
}

double RegisterValue(int id) {
    DadiIO* io = IO(id);
    return io != nullptr ? io->GetLSB() : 0.0;
}

void SetSwitch(int id, double value) {
    if (DadiIO* io = IO(id)) io->SetValue(value);
}

// The (KOVASens, KOVASensFunc) pair of "Extended Current sens".
struct SensSwitches {
    double sens, func;
};
constexpr SensSwitches kExtendedChamber[] = {{10, 10}, {10, 0}, {0, 10}, {0, 0}};
constexpr SensSwitches kExtended[] = {{0, 0}, {5, 0}, {0, 5}, {5, 5}};

void ApplySensSwitches(dadi_scan_plist& scan) {
    if (Pequip->HasExtKOVA()) {
        if (Pequip->IsLattixExtender()) {
            const int i = scan.extended_current_sens()->StoredIndex();
            const auto& table = Pequip->IsClimara() ? kExtendedChamber : kExtended;
            const SensSwitches s = i >= 0 && i < 4 ? table[i] : SensSwitches{0, 0};
            SetSwitch(softKOVASens, s.sens);
            SetSwitch(softKOVASensFunc, s.func);
        } else {
            SetSwitch(softKOVASens, scan.current_sens()->StoredIndex() == 1 ? 5 : 0);
            SetSwitch(softKOVASensFunc, 0);
        }
    } else {
        parm_select* governing = Pequip->HasKOVA()
                                     ? static_cast<parm_select*>(scan.current_sens())
                                     : static_cast<parm_select*>(scan.afm_current_sens());
        SetSwitch(softKOVASens, governing->StoredIndex() == 0 ? 5 : 0);
    }
    if (DadiDefined(softKOVATest)) {
        for (int group : {softImageMainGroup, softImageInterGroup}) {
            DadiGroup* g = DadiRequiredGroup(group);
            if (DadiElt* test = g != nullptr ? g->Elt(softKOVATest) : nullptr)
                test->ApplyIfSelected();
        }
    }
}

// The sensitivities of the current selections, in their index order.
struct SensTable {
    const char* units[4];
    double values[4];
};

}  // namespace

void ApplyKOVASetup() {
    dadi_scan_plist* scan = CurrentScanList();
    if (!HasCurrentModule() || !DadiDefined(softKOVABias) || scan == nullptr) return;
    DadiUpdateModes();
    const bool on = Selected(softKOVAOnMode);
    if (on) {
        DspCmd44(1, -GroupParmSteps(*scan, 5), -RegisterValue(softKOVABiasLow),
                 -RegisterValue(softKOVABiasHigh), GroupParmSteps(*scan, 8),
                 GroupParmSteps(*scan, 9));
    } else {
        DspCmd44(0, 0, 0, 0, 0, 0);
    }
    ApplySensSwitches(*scan);
    if (on) return;
    DadiIO* bias = IO(softKOVABias);
    if (bias == nullptr) return;
    bias->ApplyIfSelected();
    // The module takes its bias in the element's register steps, with its polarity.
    DspWriteRegisterWide(538, bias->GetLSB());
    if (TipIsEngaged())
        ServiceNoteOnce("ApplyKOVASetup.interleave",
                        "current module: the interleave change hook is not built; the "
                        "interleave keeps its bias\n");
}

void KOVADevicesChanged() {
    if (const auto& update = GetRealtimeModeServices().updateAllManagers)
        update();
    else
        ServiceNoteOnce("KOVADevicesChanged",
                        "current module: no device managers to update; the set-up is applied\n");
    if (HasCurrentModule()) ApplyKOVASetup();
}

void CurrentSensChanged() {
    dadi_scan_plist* scan = CurrentScanList();
    if (!DadiDefined(softKOVABias) || scan == nullptr || Pequip == nullptr) return;
    const bool module = Pequip->HasKOVA() || Pequip->HasExtKOVA();
    if (!module && !Pequip->IsCAFM()) return;
    int index = 0;
    SensTable table{};
    if (Pequip->HasExtKOVA() && Pequip->IsLattixExtender()) {
        index = scan->extended_current_sens()->StoredIndex();
        table = Pequip->IsClimara() ? SensTable{{"pA/V", "nA/V", "nA/V", "nA/V"}, {100, 1, 10, 100}}
                                    : SensTable{{"pA/V", "pA/V", "nA/V", "nA/V"}, {1, 10, 1, 100}};
    } else if (module) {
        index = scan->current_sens()->StoredIndex();
        table = SensTable{{"pA/V", "pA/V"}, {1, 10}};
    } else {
        index = scan->afm_current_sens()->StoredIndex();
        table = SensTable{{"nA/V", "nA/V"}, {1, 100}};
    }
    if (index < 0 || index > 3 || table.units[index] == nullptr) return;
    const Meas sensitivity(table.values[index], table.units[index]);
    const int signal = module ? softKOVAInOff : softCARPInOff;
    Meas before;
    if (auto* p = dynamic_cast<ParmValue*>(ListParm(Elt(signal)))) p->Get(before, 1);
    Debug(module ? "\nkova parm sens %g %s, " : "\ncarp parm sens %g %s, ", before.Value(),
          before.GetUnits().Print().c_str());
    StoreSensitivity(signal, sensitivity);
    DadiUpdateModes();
    RequestRedisplay();
    ApplyKOVASetup();
    RestartScreenData();
}

// ---- switched sensitivities

void CurrentRangeChanged() {
    dadi_scan_plist* scan = CurrentScanList();
    if (scan == nullptr || !IsStmModeFlag() || TipIsEngaged()) return;
    const bool low = scan->current_range()->StoredIndex() == 1;  // "20 nA"
    if (DadiIO* gain = IO(softSTMGain)) gain->SetValue(low ? 0 : -10);
    StoreSensitivity(softCurrent, Meas(low ? 1.0 : 10.0, "nA/V"));
    DadiUpdateModes();
}

void MRPreampGainChanged() {
    dadi_scan_plist* scan = CurrentScanList();
    if (scan == nullptr) return;
    mr_preamp_gain_scan* gain = scan->mr_preamp_gain();
    const int i = gain->StoredIndex();
    double f = 1.0;
    if (Pequip != nullptr && Pequip->IsLattixExtender() &&
        (Selected(softMSMMode) || Selected(softHFMSMMode))) {
        if (DadiIO* cx = IO(softCXGain)) {
            const Meas c = cx->GetCurrent();
            if (DadiIO* cy = IO(softCYGain); cy != nullptr && cy->BoundParm() != nullptr)
                cy->BoundParm()->Set(c, 1);
            f = c.Value() / 4096.0;
        }
    }
    const char* units = "uV/V";
    const double old = StoredSensitivity(softMRSens, units);
    if (DadiIO* sw = IO(softMRGain)) {
        sw->SetValue(2 * i + 1);
        sw->UpdateParm();
    }
    const double now = gain->Factor() * f;
    const double ratio = now != 0 ? old / now : 1.0;
    StoreSensitivity(softMRSens, Meas(now, units));
    // The live channels of the MR signal keep the span they showed.
    DadiElt* mr = Elt(softMRSens);
    for (int channel = 0; channel < 3 && mr != nullptr && ratio != 0 && std::isfinite(ratio);
         ++channel) {
        auto* list = dynamic_cast<data_plist*>(CaptureDataList(channel));
        if (list == nullptr || !list->HasZScale() || ChannelKey(*list) != mr->Key()) continue;
        // The range in the element's own units (volts), before the sensitivity.
        auto* range = dynamic_cast<ParmValue*>(list->z_scale());
        if (range == nullptr) continue;
        Meas span;
        range->Get(span, 1);
        range->Set(Meas(span.Value() * ratio, span.GetUnits()), 1);
    }
    DadiUpdateModes();
    RequestRedisplay();
    RestartScreenData();
}

void CorvPotGainChanged() {
    dadi_scan_plist* scan = CurrentScanList();
    if (scan == nullptr) return;
    const int g = scan->corvpot_gain()->StoredIndex();
    Debug("\nPotential sens %g V/V", StoredSensitivity(softCorvPotPot, "V/V"));
    if (DadiIO* sw = IO(softCorvPotSens)) {
        sw->SetValue(g);
        sw->UpdateParm();
    }
    StoreSensitivity(softCorvPotPot, Meas(g == 1 ? 0.1 : 1.0, "V/V"));
    DadiUpdateModes();
    RequestRedisplay();
    RestartScreenData();
}

void SECPMSensChanged() {
    double s = 1.0;
    dadi_scan_plist* scan = CurrentScanList();
    if (Selected(softSECPMMode) && scan != nullptr) {
        static constexpr double kSens[] = {1000, 100, 20, 10};
        const int i = scan->secpm_sens()->StoredIndex();
        if (i >= 0 && i < 4) s = kSens[i];
    }
    StoreSensitivity(softSECPMPotential, Meas(s, "mV/V"));
    ECDisplayChanged();
}

void SECPMSensitivityTest() {
    if (!Selected(softSECPMMode)) {
        SayMessage("SECPM Test", "You must be in SECPM mode to perform this test");
        return;
    }
    dadi_scan_plist* scan = CurrentScanList();
    auto* sens =
        scan != nullptr ? dynamic_cast<parm_select*>(scan->search(0x2082, false)) : nullptr;
    if (sens == nullptr) {
        SayMessage("SECPM Test", "Did not find SECPM Sens parm in realtime parmlist");
        return;
    }
    static constexpr double kExpected[] = {1000, 100, 20, 10};
    for (int i = 0; i < 4; ++i) {
        sens->set_value(i);
        SECPMSensChanged();
        if (std::fabs(StoredSensitivity(softSECPMPotential, "mV/V") - kExpected[i]) > 1e-9) {
            SayMessage("SECPM Test", "Failed SECPM Sensitivity update for %f", kExpected[i]);
            return;
        }
        SayMessage("SECPM Test", "Passed SECPM sensitivity test");
    }
}

void InstallSensorMonitorReadings() {
    MonitorReadings r;
    r.msmResistance = [] { return static_cast<double>(MSMResistance()); };
    r.hfMilliamps = [] { return static_cast<double>(HFCurrentMilliamps()); };
    r.hfVolts = [] { return static_cast<double>(HFGetVolts()); };
    r.hfShowsVolts = [] {
        dadi_scan_plist* scan = CurrentScanList();
        return scan != nullptr && scan->hf_display()->StoredIndex() == 1;
    };
    SetMonitorReadings(std::move(r));
}
