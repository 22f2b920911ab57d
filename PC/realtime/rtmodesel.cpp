#include "PC/realtime/rtmodesel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "PC/accessories/accessories.h"
#include "PC/accessories/univec.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspfilter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/params/units.h"
#include "PC/plists/ecpotentio.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/sensitivities.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"
#include "tools/Pellix/monitorlink.h"

namespace {

using scanparm::uMilliVolt;
using scanparm::uVolt;

ModeSelectServices services;

// The remembered Analog2 and high voltage of one image group (volts).
struct BiasMemory {
    double analog2 = 0;
    double highVoltage = 0;
};
BiasMemory mainMemory, interMemory;

void Note(const char* key, const char* what) { ServiceNoteOnce(key, "Mode selection: %s\n", what); }

void Reselect(std::initializer_list<int> slots) {
    if (!services.reselectPanel) return;  // no screen selector
    for (int slot : slots) services.reselectPanel(slot);
}

void RebuildInputPanel() {
    if (services.rebuildInputPanel)
        services.rebuildInputPanel();
    else
        Note("ModeSelect.inputPanel", "no input-signal panel to rebuild");
}

void RequestStatusUpdate() {
    if (guiObject != nullptr) guiObject->RequestStatusUpdate();
}

DadiElt* GroupElt(int group, int id) {
    if (!dadi_mgr.IsLoaded() || !DadiDefined(id)) return nullptr;
    DadiGroup* g = DadiRequiredGroup(group);
    return g != nullptr ? g->Elt(id) : nullptr;
}

bool Selected(int id) {
    DadiElt* e = GroupElt(softImageMainGroup, id);
    return e != nullptr && e->IsSelected();
}

// The keyword of the member the group's list selects; 0 without the list or a selection.
int SelectedMember(int group, int list) {
    DadiElt* e = GroupElt(group, list);
    auto* selection = e != nullptr ? dynamic_cast<parm_select*>(e->Parm()) : nullptr;
    return selection != nullptr ? selection->get_value() : 0;
}

bool ListSelected(int group, int list) {
    DadiElt* e = GroupElt(group, list);
    return e != nullptr && e->IsSelected();
}

// One bias output of a group, read and stored in volts through its parameter when it has one.
class BiasOutput {
public:
    BiasOutput(int group, int id) : io_(dynamic_cast<DadiIO*>(GroupElt(group, id))) {}
    explicit operator bool() const { return io_ != nullptr; }
    double Volts() const {
        if (io_ == nullptr) return 0;
        if (ParmValue* p = io_->BoundParm()) return p->Get(Units("V")).Value();
        return io_->GetMeas().ConvertTo(Units("V")).Value();
    }
    void SetVolts(double v) const {
        if (io_ == nullptr) return;
        const Meas value(v, "V");
        if (ParmValue* p = io_->BoundParm()) {
            p->Set(value);
            p->CheckLimits();
        }
        io_->Set(value);
    }

private:
    DadiIO* io_;
};

parm_float* HighVoltageOf(int group) {
    dadi_scan_plist* scan = CurrentScanList();
    if (scan == nullptr) return nullptr;
    return group == softImageInterGroup ? scan->analog22_high_voltage()
                                        : scan->analog2_high_voltage();
}

BiasMemory& MemoryOf(int group) { return group == softImageInterGroup ? interMemory : mainMemory; }

void ShowModeMessage() {
    const int mode = SelectedMember(softImageMainGroup, softMicroscopeList);
    if (mode == 0) return;
    if (!services.modeMessage) {
        Note("ModeSelect.message", "the configuration carries no mode messages");
        return;
    }
    const char* text = services.modeMessage(mode);
    if (text == nullptr || *text == '\0') return;
    DadiElt* e = GroupElt(softImageMainGroup, mode);
    const char* name = e != nullptr && e->DisplayName() != nullptr ? e->DisplayName() : "";
    const std::string title = std::string(name).substr(0, 80) + " Mode";
    SayMessage(title.c_str(), "%s", text);
}

// Step 2: with a potentiostat, a running ramp is stopped first (or the change is refused), and
// the lists follow a change of the AFM/STM kind.
bool PotentiostatStep() {
    if (Pequip == nullptr || !Pequip->HasECPot() || Pequip->GetMicroscope() == 3) return true;
    if (services.potentiostatRunning && services.potentiostatRunning()) {
        if (!AskYesNo("Warning",
                      "Potentio must be stopped before continuing\nDo you want to stop?"))
            return false;
        if (services.stopPotentiostat) services.stopPotentiostat();
    }
    const bool wasAfm = IsAfmModeFlag();
    DadiUpdateModes();
    if (IsAfmModeFlag() != wasAfm) SwitchPotentiostatMode();
    return true;
}

void ReselectAfterModeChange() {
    Reselect({1, 3, 4, 2});
    if (Pequip == nullptr || !Pequip->HasECPot()) return;
    Reselect({3, 6, 7});
    const bool vudizaviv = services.vudizavivPort && services.vudizavivPort();
    if (vudizaviv)
        Reselect({8});
    else if (!Pequip->IsUniversalPotentiostat())
        Reselect({5});
}

// Step 7: withdrawn on a microscope with meters, the meter screen replaces the live screen.
void MeterScreenStep() {
    if (TipIsEngaged() || Pequip == nullptr || Pequip->MicroscopeAtMost5()) return;
    CloseRealtimeScreen(true);
    ShowMeterScreen();
}

void ApplyKOVASetupNow() {
    if (services.applyKOVASetup)
        services.applyKOVASetup();
    else
        ApplyKOVASetup();
}

// Step 8: the settings the new mode needs of the current module and the MSM sensor.
void AccessoryStep() {
    if (Pequip->GetProfiler() != 0) return;
    if ((Pequip->HasKOVA() || Pequip->HasExtKOVA()) &&
        (Selected(softKOVAMode) || Selected(softTRKovaMode)))
        ApplyKOVASetupNow();
    if (Pequip->IsCAFM() && Selected(softCARPMode)) ApplyKOVASetupNow();
    if (Pequip->IsSSRM() && Selected(softSSRMMode)) ApplyKOVASetupNow();
    if (Pequip->HasMSM() && !Selected(softMSMMode) && !Selected(softHFMSMMode)) {
        if (dadi_scan_plist* scan = CurrentScanList()) scan->msm_enable()->set_value(0);
        UserSetMSMProbe(false);
    }
}

}  // namespace

void SetModeSelectServices(ModeSelectServices s) { services = std::move(s); }

namespace {

constexpr int kOwnUnits = 1;

float Own(parm* p) {
    auto* f = dynamic_cast<parm_float*>(p);
    return f != nullptr ? f->get_value(kOwnUnits) : 0.0f;
}

void SetOwn(parm* p, double v) {
    if (auto* f = dynamic_cast<parm_float*>(p)) f->set_value(static_cast<float>(v), kOwnUnits, 1);
}

void SetOutputLSB(int id, double lsb) {
    if (auto* io = dynamic_cast<DadiIO*>(GroupElt(softImageMainGroup, id))) io->SetLSB(lsb);
}

// The cell potential follows the working potential, in volts.
void CellFollowsWork(ec_potentio_plist& ec) {
    auto* work = dynamic_cast<parm_float*>(ec.work_potential());
    auto* cell = dynamic_cast<parm_float*>(ec.cell_potential());
    if (work != nullptr && cell != nullptr) cell->set_value(work->get_value(uVolt), uVolt, 1);
}

void StmPotentials(ec_potentio_plist& ec) {
    const double tip = Own(ec.tip_potential());
    const double bias = Own(ec.bias_potential());
    SetOwn(ec.work_potential(), tip - bias);
    SetOutputLSB(softEbias, -bias);
    const bool differential = Pequip != nullptr && Pequip->GetECPot() > 1;
    SetOutputLSB(softE, differential ? -(tip - bias) : -tip);
    SetOwn(ec.bias_pot_input(), bias);
    SetOwn(ec.tip_pot_input(), tip);
    CellFollowsWork(ec);
    Note("ModeSelect.ramp",
         "no potential-ramp manager; the potentials and current ranges are not "
         "applied to it");
    SECPMSensChanged();
}

}  // namespace

void SwitchPotentiostatMode() {
    const bool afm = IsAfmModeFlag();
    if (services.recreatePotentiostat)
        services.recreatePotentiostat(afm);
    else
        Note("ModeSelect.potentiostat", "no potentiostat lists to make again for the new kind");
    ec_potentio_plist* ec = CurrentPotentioList();
    if (ec == nullptr) return;
    const bool running = services.potentiostatRunning && services.potentiostatRunning();
    if (!running) ec->ramping()->SetLong(5);
    if (TipIsEngaged()) return;
    ec->cell_mode()->SetLong(0);
    Note("ModeSelect.rampSetup",
         "no potential-ramp manager; its SECPM switch and feedback are "
         "not set");
    if (running) {
        ShowImageScreen();
        return;
    }
    if (IsStmModeFlag()) {
        StmPotentials(*ec);
    } else {
        SetOutputLSB(softE, -Own(ec->work_potential()));
        CellFollowsWork(*ec);
    }
}

void ResetModeSelectMemory() { mainMemory = interMemory = {}; }

void SyncHighVoltageBias(int group, double& lastAnalog2, double& lastHighVoltage) {
    if (Pequip == nullptr || !Pequip->IsLattixExtender()) return;
    const BiasOutput bias(group, softBias), analog2(group, softAnalog2);
    parm_float* hv = HighVoltageOf(group);
    const auto setHv = [hv](double v) {
        if (hv != nullptr) hv->set_value(static_cast<float>(v), uVolt, 1);
    };
    const double b = bias.Volts();
    const double a2 = analog2.Volts();
    double h = hv != nullptr ? hv->get_value(uVolt) : 0.0;
    constexpr double k = kHighVoltageRatio;
    if (SelectedMember(group, softPiezoACBiasCtrlList) == softPiezoACBiasToTip) {
        if (SelectedMember(group, softSampleBiasCtrlList) == softSampleBiasGrounded) {
            bias.SetVolts(0);
            analog2.SetVolts(0);
            setHv(0);
        } else if (h != lastHighVoltage) {
            // The operator changed the high voltage: the low-voltage outputs follow it.
            if (std::fabs(h) > 10 * k) {
                h = std::copysign(10 * k, h);
                setHv(h);
            }
            analog2.SetVolts(h / k);
            bias.SetVolts(h / k);
        } else {
            analog2.SetVolts(b);
            setHv(b * k);
        }
    } else {
        if (SelectedMember(group, softTipBiasCtrlList) == softTipBiasGrounded) {
            if (ListSelected(group, softTipBiasCtrlList)) {
                analog2.SetVolts(0);
                setHv(0);
            }
        } else if (a2 != lastAnalog2) {
            setHv(a2 * k);
        } else if (h != lastHighVoltage) {
            analog2.SetVolts(h / k);
        }
        if (ListSelected(group, softSampleBiasCtrlList) &&
            SelectedMember(group, softSampleBiasCtrlList) == softSampleBiasGrounded)
            bias.SetVolts(0);
    }
    lastAnalog2 = analog2.Volts();
    lastHighVoltage = hv != nullptr ? hv->get_value(uVolt) : 0.0;
}

void RealtimeModeRefresh() {
    for (int group : {softImageMainGroup, softImageInterGroup}) {
        BiasMemory& m = MemoryOf(group);
        SyncHighVoltageBias(group, m.analog2, m.highVoltage);
    }
    if (Pequip != nullptr && Pequip->IsSECPM() && DadiDefined(softSECPMMode))
        Note("ModeSelect.secpm", "no potential-ramp manager; the SECPM switch is not set");
    if (services.devicesChanged)
        services.devicesChanged();
    else
        Note("ModeSelect.devices", "no devices' change hook is built");
    if (DadiDefined(softSECPMMode) && Pequip != nullptr && Pequip->HasECPot()) ECScreenRestart();
}

void mode_select_update() {
    Debug("\n\nmode_select_update()\n\n");
    if (!PotentiostatStep()) return;
    RealtimeModeRefresh();
    RebuildInputPanel();
    if (MonitorLink* m = TheMonitor(); m != nullptr && m->IsOpen()) CloseMonitor();
    RequestStatusUpdate();
    ReselectAfterModeChange();
    ShowModeMessage();
    MeterScreenStep();
    if (Pequip != nullptr) AccessoryStep();
    if (CUnivECMgr != nullptr) CUnivECMgr->SetAFMSTM(IsAfmModeFlag());
}

namespace {

// The drive feedback's setpoint term: s x L, L being m x 8 / k in the feedback input's register
// steps (m the setpoint element's value, k the input's present soft sensitivity over its fixed
// one).
double DriveSetpointTerm(double s) {
    auto* fb = dynamic_cast<DadiSPMFeedback*>(GroupElt(softImageMainGroup, softSPMFb));
    auto* input = fb != nullptr ? dynamic_cast<DadiIO*>(fb->Input()) : nullptr;
    auto* setpoint = fb != nullptr ? dynamic_cast<DadiIO*>(fb->Setpoint()) : nullptr;
    if (input == nullptr || setpoint == nullptr) return 0;
    double k = 1;
    DadiSoftSens* soft = input->SoftSens();
    if (soft != nullptr && (soft->ModeExp() == nullptr || soft->ModeHolds())) {
        const double fixed = input->GetSens().Value();
        const double ratio = fixed != 0 ? std::fabs(soft->Value().Value() / fixed) : 0.0;
        if (ratio != 0 && std::isfinite(ratio)) k = ratio;
    }
    const Meas m = setpoint->GetMeas();
    return s * input->MeasToLSB(Meas(m.Value() * 8 / k, m.GetUnits()));
}

}  // namespace

void ApplyDriveFeedback() {
    dadi_scan_plist* scan = CurrentScanList();
    if (!Selected(softDriveFeedback) || scan == nullptr) {
        DspCmd42(0, 0, 0, 0, 0);
        return;
    }
    double z = 0;
    auto* height = dynamic_cast<DadiParmValue*>(
        scan->search(dadi_scan_plist::kGroupTagBase + 4, false));  // the drive height
    auto* zscan = dynamic_cast<DadiIO*>(GroupElt(softImageMainGroup, softZscan));
    if (height != nullptr && zscan != nullptr) {
        Meas m;
        height->Get(m, 1);
        z = zscan->MeasToLSB(m) * zscan->LSBFactor();
    }
    const double t = scan->drive_time()->get_value(1) * 0.001;
    const double sp = scan->drive_setpoint()->get_value(1);
    const double s = sp != 0 ? 1 - 1 / sp : 0.0;
    DspCmd42(1, z, t, DriveSetpointTerm(s), scan->drive_gain()->get_value(1));
}

void DriveFeedbackChanged() {
    dadi_scan_plist* scan = CurrentScanList();
    if (scan != nullptr && scan->drive_feedback()->StoredIndex() != 0) {
        mode_select_update();
        ApplyDriveFeedback();
    } else {
        ApplyDriveFeedback();
        mode_select_update();
    }
}

void TorsionKOVAChanged() {
    if (Pequip == nullptr || !Pequip->IsTorsionKOVA() || !services.reselectPanel) return;
    DadiUpdateModes();
    Reselect({1, 2});
}

void ECScreenRestart() {
    if (rtScreen* screen = GetRtScreen()) screen->StartData(16);
}

void VelocityLinksChanged() {
    if (Pequip == nullptr || !Pequip->IsLattixExtender()) return;
    for (int group : {softImageMainGroup, softImageInterGroup}) {
        auto* cx = dynamic_cast<DadiIO*>(GroupElt(group, softCXGain));
        auto* cy = dynamic_cast<DadiIO*>(GroupElt(group, softCYGain));
        if (cx != nullptr && cy != nullptr) {
            cy->SetValue(cx->GetCurrent().Value());
            if (ParmValue* p = cy->BoundParm()) {
                p->Set(cx->GetCurrent(), 1);
                p->CheckLimits();
            }
        }
        auto* offset = dynamic_cast<DadiIO*>(GroupElt(group, softTndFbOffset));
        auto* limit = dynamic_cast<DadiIO*>(GroupElt(group, softTndFbLimit));
        for (DadiUserIOIter it(group); it; it.Next()) {
            DadiIO* io = it.CurrentIO();
            if (io == nullptr) continue;
            if (offset != nullptr && io->HasFlag(flagLinkToTndFbOffset))
                io->Set(offset->GetCurrent());
            if (limit != nullptr && io->HasFlag(flagLinkToTndFbLimit)) io->Set(limit->GetCurrent());
        }
    }
}

void ModeRefreshAndPanels() {
    RealtimeModeRefresh();
    RebuildInputPanel();
    RequestStatusUpdate();
    if (MonitorLink* m = TheMonitor(); m != nullptr && m->IsOpen()) CloseMonitor();
    Reselect({1, 3, 4, 2});
}

void ModeRefreshLight() {
    RealtimeModeRefresh();
    RebuildInputPanel();
    Reselect({1, 3});
}

void ECDisplayChanged() {
    ECScreenRestart();
    Reselect({6, 7});
}

void MSMBiasModeChanged() {
    if (Selected(softMSMVoltageMode)) {
        if (dadi_scan_plist* scan = CurrentScanList()) {
            msm_bias_voltage_scan* v = scan->msm_bias_voltage();
            v->set_value(v->get_value(uMilliVolt), uMilliVolt, 1);
        }
    }
    RealtimeModeRefresh();
}

void KOVAPanelsChanged() {
    KOVADevicesChanged();
    Reselect({1, 2});
}
