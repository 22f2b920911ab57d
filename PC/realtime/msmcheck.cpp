// The MSM head's sensor-circuit test: before the approach reports the surface, the sensor's
// resistance is read under a test current; an open or shorted sensor gets one probe reset and a
// second look, and two failures fail the engage. The saved biases come back once the circuit is
// good and at withdraw.
#include <cstdint>

#include "PC/accessories/accessories.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/equipplist.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/sensitivities.h"
#include "System/debug.h"
#include "System/processman.h"

namespace {

dadi_scan_plist* Scan() { return CurrentScanList(); }

// A scan-list value in the parameter's own units; 0 without a list.
template <typename Get>
double ScanValue(Get get) {
    dadi_scan_plist* scan = Scan();
    return scan != nullptr ? double(get(*scan)->get_value(0)) : 0;
}

bool MsmVoltageMode() {
    if (!dadi_mgr.IsLoaded()) return false;
    DadiElt* e = nullptr;
    if (DadiGroup* group = DadiRequiredGroup(softImageMainGroup))
        e = group->Elt(softMSMVoltageMode);
    if (e == nullptr) e = DadiGetElt(softMSMVoltageMode);
    return e != nullptr && e->IsSelected();
}

bool EquipmentHasMsm() { return Pequip != nullptr && Pequip->HasMSM(); }

}  // namespace

void StmEngager::MsmSaveBias() {
    if (!EquipmentHasMsm()) return;
    msmBias_ = MSMGetBias();
    msmBias2_ = MSMGetDCEBias();
    MSMSetBias(0);
    MSMSetDCEBias(0);
}

void StmEngager::MsmRestoreBias() {
    MSMSetBias(msmBias_);
    MSMSetDCEBias(msmBias2_);
}

void StmEngager::MsmProbeOn() {
    if (MSMProbeActive()) UserSetMSMProbe(true);
}

void StmEngager::MsmProbeOff() {
    if (MSMProbeActive()) UserSetMSMProbe(false);
}

void StmEngager::MsmWaitCurrentDelay() {
    Debug(dtEngage, "MSM: Wait current_delay secs\n");
    WaitSecondsBusy(ScanValue([](auto& s) { return s.msm_bias_delay(); }));
}

int StmEngager::MsmCheckCircuit() {
    MSMSetBias(float(ScanValue([](auto& s) { return s.msm_test_current(); })));
    MsmWaitCurrentDelay();
    const float ohms = MSMResistance();
    Debug(dtEngage, "MSMTestCurrent: checkOhms=%f\n", double(ohms));
    // -1 is what an over-range probe reads: no circuit, whatever the limits say.
    if (ohms == -1.0f || ohms > ScanValue([](auto& s) { return s.msm_max_sensor_resist(); })) {
        Debug(dtEngage, "MSM open circuit detected\n");
        return 1;
    }
    if (ohms < ScanValue([](auto& s) { return s.msm_min_sensor_resist(); })) {
        Debug(dtEngage, "MSM short circuit detected\n");
        return 2;
    }
    Debug(dtEngage, "MSM circuit ok, set to RT menu current\n");
    MsmRestoreBias();
    MsmWaitCurrentDelay();
    if (dadi_scan_plist* scan = Scan()) scan->engage_mrr()->set_value(ohms, 0, 1);
    return 0;
}

bool StmEngager::MsmTestCurrent() {
    int r = MsmCheckCircuit();
    if (r != 0) {
        Debug(dtEngage, "MSM test current failed, retry once more\n");
        MsmResetProbe();
        r = MsmCheckCircuit();
    }
    if (r != 0) {
        Debug(dtEngage, "MSM test current failed twice.\n");
        return false;
    }
    Debug(dtEngage, " MSMSetCurrent, successful current test\n");
    return true;
}

void StmEngager::MsmResetProbe() {
    MsmSaveBias();
    MsmWaitCurrentDelay();
    MsmProbeOff();
    Debug(dtEngage, "MSM: Wait probe_delay secs\n");
    WaitSecondsBusy(ScanValue([](auto& s) { return s.msm_probe_delay(); }));
    MsmProbeOn();
}

void StmEngager::MsmVoltSourceCalibrate() {
    if (dadi_scan_plist* scan = Scan()) {
        const auto whole = std::int32_t(scan->engage_mrr()->get_value(0));
        scan->msm_resistance()->set_value(float(whole), 0, 1);
    }
    ApplyMSMBiasVoltage();
}

bool StmEngager::MsmCheckAfterApproach(bool found) {
    if (!MSMProbeActive()) return found;
    if (!found) {
        MsmProbeOff();
        return false;
    }
    if (!MsmTestCurrent()) {
        MsmProbeOff();
        Debug(dtEngage, "in Motor_engage: failed test current check.\n");
        SetFailure("MSM Current Check Failed");
        RequestEngageAbort();
        SetStatusCode(16);
        return false;
    }
    if (MsmVoltageMode()) MsmVoltSourceCalibrate();
    return true;
}

void StmEngager::MsmWithdraw() {
    if (EquipmentHasMsm()) {
        MsmSaveBias();
        MsmWaitCurrentDelay();
        MsmProbeOff();
    }
}

void StmEngager::MsmAfterWithdraw() {
    if (!MSMProbeActive()) return;
    MsmRestoreBias();
    MsmWaitCurrentDelay();
}
