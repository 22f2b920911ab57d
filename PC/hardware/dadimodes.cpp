// The built-in mode classes. The state modes put their question to the program's state each time
// they are asked, so the configuration follows the instrument whenever the mode update runs.
#include "PC/hardware/dadimodes.h"

#include <cstring>
#include <memory>

#include "PC/accessories/extender.h"
#include "PC/datafiles/captureset.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsp.h"
#include "PC/params/equipplist.h"
#include "PC/params/progversion.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/engagestate.h"
#include "PC/stage/stage.h"
#include "PC/tune/tunestate.h"
#include "System/timer.h"

namespace {

// A value of the real-time scan list while a capture set exists; -1 otherwise.
std::int32_t Realtime(std::int32_t tag) { return ScanListValue(CaptureScanList(), tag); }

bool OperatingModeIs(std::int32_t a, std::int32_t b = -2) {
    if (PFimage == nullptr) return false;
    const std::int32_t m = Realtime(kTagOperatingMode);
    return m >= 0 && (m == a || m == b);
}

bool ParameterSelectIs(std::int32_t v) {
    return PFimage != nullptr && Realtime(kTagParameterSelect) == v;
}

// "Linearization loop" of the current scanner list; -1 without a capture set or scanner list.
std::int32_t LinearizationLoop() {
    if (PFimage == nullptr) return -1;
    return ScannerLinearizationLoop(CurrentScannerList());
}

std::int32_t Controller() { return Pequip != nullptr ? Pequip->GetController() : -1; }
std::int32_t Microscope() { return Pequip != nullptr ? Pequip->GetMicroscope() : -1; }

// Asks the equipment list; false while there is none.
template <class F>
bool Equip(F&& question) {
    return Pequip != nullptr && question(*Pequip);
}

// The switched element a switched-input mode stands for; 0 for none.
int SwitchedElementFor(int soft) {
    switch (soft) {
    case softVDAC2SwitchedMode: return softVDAC2Switched;
    case softInput1SwitchedMode: return softInput1Switched;
    case softInput2SwitchedMode: return softInput2Switched;
    case softInput3SwitchedMode: return softInput3Switched;
    case softXsensSwitchedMode: return softXsensSwitched;
    case softYsensSwitchedMode: return softYsensSwitched;
    default: return 0;
    }
}

bool SelectedIn(DadiGroup* group, int id) {
    if (group == nullptr) return false;
    DadiElt* e = group->Elt(id);
    return e != nullptr && e->IsSelected();
}

bool IsTechnique(int soft) {
    return (soft >= softSTMMode && soft <= softMSMMode) ||
           (soft >= softSSRMMode && soft <= softFourPtProbeMode) || soft == softSECPMMode;
}

}  // namespace

// ---- state modes

DadiStateMode::~DadiStateMode() = default;
DadiElt* DadiStateMode::Clone() { return dadi_mgr.Adopt(std::make_unique<DadiStateMode>(*this)); }

bool DadiStateMode::IsSelected() {
    switch (question_) {
    case modShutdown: return dadi_mgr.shuttingDown;
    case softWithdrawnMode: return TipIsWithdrawn();
    case softEngagingMode: return IsFalseEngaged();
    case softEngagedMode: return TipIsEngaged();
    case softImageMode: return OperatingModeIs(opModeImage, opModeScope);
    case softForcePlotMode: return OperatingModeIs(opModeForce, opModeForceVolume);
    case softSweepMode: return OperatingModeIs(opModeSweep);
    case softSelMainMode: return ParameterSelectIs(parmSelectMain);
    case softSelInterMode: return ParameterSelectIs(parmSelectInterleave);
    case softIsBasicPolymount: return Microscope() == microscopePolymount;
    case softHasLinearize:
        return Controller() == controllerDiduzodiv || Controller() == controllerDadiVuvi;
    case softLinearizeOffMode: return LinearizationLoop() == 0;
    case softLinearizeMode: return LinearizationLoop() > 0;
    case softHasCARP: return Equip([](equip_plist& q) { return q.IsCAFM(); });
    case softHasKOVA: return Equip([](equip_plist& q) { return q.HasKOVA() || q.HasExtKOVA(); });
    case softECMode: return Equip([](equip_plist& q) { return q.HasECPot(); });
    case softECSTMMode:
        return Equip(
            [](equip_plist& q) { return q.HasECPot() && q.GetMicroscope() != microscopeAFM; });
    case softECAFMMode:
        return Equip([](equip_plist& q) { return q.HasECPot() && q.IsAfmCapable(); });
    case softDriveFeedback:
        return PFimage != nullptr && ModeHolds() && Realtime(kTagDriveFeedback) > 0;
    case softHasThermal: return Equip([](equip_plist& q) { return q.IsThermalSensor(); });
    case softHasOldThermal: return false;
    case softHasCapacitance: return Equip([](equip_plist& q) { return q.IsSCM(); });
    case softHasOldSCM: return Equip([](equip_plist& q) { return q.IsVintageSCM(); });
    case softHasMSM: return Equip([](equip_plist& q) { return q.HasMSM(); });
    case softHasSSRM: return Equip([](equip_plist& q) { return q.IsSSRM(); });
    case softHasHFMFM: return Equip([](equip_plist& q) { return q.HasHFMFM(); });
    case softHasHFMSM: return Equip([](equip_plist& q) { return q.IsMSMAndHFMFM(); });
    case softHasPiezoResp: return true;
    case softHasCorvPot: return Equip([](equip_plist& q) { return q.IsPotentioSensor(); });
    case softHasTorsion: return Equip([](equip_plist& q) { return q.HasTorsion(); });
    case softHasBasicTorsion: return Equip([](equip_plist& q) { return q.IsTorsion(); });
    case softHasTRKova: return Equip([](equip_plist& q) { return q.IsTorsionKOVA(); });
    case softHasFourPtProbe: return Equip([](equip_plist& q) { return q.IsFourPointProbe(); });
    case softHasUnivPot: return Equip([](equip_plist& q) { return q.IsUniversalPotentiostat(); });
    case softHasClimara: return Equip([](equip_plist& q) { return q.IsClimara(); });
    case softHasAttenSwitch: return Equip([](equip_plist& q) { return q.HasAttenSwitch(); });
    case softCvG1: return Controller() == controllerG1;
    case softHas4xDSP: return std::strcmp(DspModelName(), DspModelNames[3]) == 0;
    case softHasActiveTip: return Equip([](equip_plist& q) { return q.IsControllerGen4(); });
    case softQControl: return TuneState::QControlMode() == 1 || TuneState::QControlMode() == 2;
    case softHasOptoXYFeedback: return Equip([](equip_plist& q) { return q.HasOptoXYScanner(); });
    case softIsOptoXYFeedback:
        return CurrentScannerList() != nullptr && ScannerIsOptoXY(CurrentScannerList());
    case softVersion6: return IsProgramVersion6();
    case softHasSECPM: return Equip([](equip_plist& q) { return q.IsSECPM(); });
    case softTRTappingTune:
        return Equip([](equip_plist& q) { return q.HasTorsion(); }) &&
               TuneState::TorsionTuneKind() == 1;
    case softTRTorsionTune:
        return Equip([](equip_plist& q) { return q.HasTorsion(); }) &&
               TuneState::TorsionTuneKind() == 2;
    case softCelerixSwitchedOff: return TuneState::CelerixSwitchedOff();
    default: return DadiMode::IsSelected();
    }
}

// ---- switched-input modes

DadiSwitchedInputMode::~DadiSwitchedInputMode() = default;
DadiElt* DadiSwitchedInputMode::Clone() {
    return dadi_mgr.Adopt(std::make_unique<DadiSwitchedInputMode>(*this));
}

bool DadiSwitchedInputMode::IsSelected() {
    DadiElt* board = DadiGetElt(softSwitchedAuxBoard);
    if (board == nullptr || !board->IsSelected()) return false;
    const int id = SwitchedElementFor(Soft());
    if (id == 0) return false;
    for (int groupId :
         {softSweepMainGroup, softSweepInterGroup, softForceMainGroup, softForceInterGroup}) {
        DadiGroup* g = DadiRequiredGroup(groupId);
        if (g != nullptr && g->IsSelected() && SelectedIn(g, id)) return true;
    }
    DadiGroup* main = DadiRequiredGroup(softImageMainGroup);
    DadiGroup* inter = DadiRequiredGroup(softImageInterGroup);
    // One selected image group is enough for both groups' elements to count.
    if ((main != nullptr && main->IsSelected()) || (inter != nullptr && inter->IsSelected()))
        return SelectedIn(main, id) || SelectedIn(inter, id);
    return false;
}

// ---- extender-word mode

DadiExtenderWordMode::~DadiExtenderWordMode() = default;
DadiElt* DadiExtenderWordMode::Clone() {
    return dadi_mgr.Adopt(std::make_unique<DadiExtenderWordMode>(*this));
}

bool DadiExtenderWordMode::IsSelected() {
    return Cextender != nullptr && Cextender->Word(index_) != 0;
}

// ---- technique modes

std::int32_t DadiTechniqueStageMode(int soft, std::int32_t current) {
    auto hasExtender = [] { return Pequip != nullptr && Pequip->HasExtender(); };
    switch (soft) {
    case softSTMMode:
    case softSECPMMode: return 1;
    case softAFMMode:
    case softSSRMMode:
    case softCARPMode:
    case softKOVAMode:
    case softFourPtProbeMode: return 0;
    case softTMMode:
        if (Pequip != nullptr && Pequip->IsTorsionKOVA()) return 2;
        return hasExtender() ? 0 : 2;
    case softSCMMode:
    case softMSMMode:
    case softHFMFMMode:
    case softHFMSMMode: return hasExtender() ? 0 : 2;
    case softTappingTRMode:
    case softTRPeckMode:
    case softDynamicFrictionMode:
    case softTRKovaMode: return 2;
    default: return current;  // TRTRMode, ThermalMode, PiezoRespMode, CorvPotMode
    }
}

DadiTechniqueMode::~DadiTechniqueMode() = default;
DadiElt* DadiTechniqueMode::Clone() {
    return dadi_mgr.Adopt(std::make_unique<DadiTechniqueMode>(*this));
}

void DadiTechniqueMode::Select(bool on) {
    if (on) {
        DadiMode::Select(true);
        if (SelectCount() == 1 && NotShadowed() && Cstage != nullptr) {
            saved_ = StageModeNumber();
            const std::int32_t mode = DadiTechniqueStageMode(Soft(), saved_);
            SetStageModeNumber(mode);
            Cstage->Command(mode);
            SleepMs(2);
        }
        return;
    }
    if (SelectCount() == 1 && NotShadowed() && Cstage != nullptr) {
        SetStageModeNumber(saved_);
        Cstage->Command(saved_);
        SleepMs(2);
    }
    DadiMode::Select(false);
}

// ---- the class table

DadiMode* DadiNewBuiltinMode(int soft) {
    switch (soft) {
    case modShutdown:
    case softWithdrawnMode:
    case softEngagingMode:
    case softEngagedMode:
    case softImageMode:
    case softForcePlotMode:
    case softSweepMode:
    case softSelMainMode:
    case softSelInterMode:
    case softIsBasicPolymount:
    case softHasLinearize:
    case softLinearizeOffMode:
    case softLinearizeMode:
    case softHasCARP:
    case softHasKOVA:
    case softECMode:
    case softECSTMMode:
    case softECAFMMode:
    case softDriveFeedback:
    case softHasThermal:
    case softHasOldThermal:
    case softHasCapacitance:
    case softHasOldSCM:
    case softHasMSM:
    case softHasSSRM:
    case softHasHFMFM:
    case softHasHFMSM:
    case softHasPiezoResp:
    case softHasCorvPot:
    case softHasTorsion:
    case softHasBasicTorsion:
    case softHasTRKova:
    case softHasFourPtProbe:
    case softHasUnivPot:
    case softHasClimara:
    case softHasAttenSwitch:
    case softCvG1:
    case softHas4xDSP:
    case softHasActiveTip:
    case softQControl:
    case softHasOptoXYFeedback:
    case softIsOptoXYFeedback:
    case softVersion6:
    case softHasSECPM:
    case softTRTappingTune:
    case softTRTorsionTune:
    case softCelerixSwitchedOff: return dadi_mgr.Adopt(std::make_unique<DadiStateMode>(soft));
    case softHasTndmodXY: return dadi_mgr.Adopt(std::make_unique<DadiExtenderWordMode>(0));
    case softCellCurrent:
    case softCellPotential:
        if (Pequip == nullptr || !Pequip->IsControllerGen4()) return nullptr;
        [[fallthrough]];
    case softVDAC2SwitchedMode:
    case softInput1SwitchedMode:
    case softInput2SwitchedMode:
    case softInput3SwitchedMode:
    case softXsensSwitchedMode:
    case softYsensSwitchedMode: return dadi_mgr.Adopt(std::make_unique<DadiSwitchedInputMode>());
    default:
        if (IsTechnique(soft)) return dadi_mgr.Adopt(std::make_unique<DadiTechniqueMode>());
        return nullptr;
    }
}
