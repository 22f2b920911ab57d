// The four-point-probe sample's engage: the motor approach finds the surface by the Z window, then
// the head steps closer, 50 nm of X offset at a time, until the probe's reading has dropped by
// more than the threshold since the start (the probe's contacts touch). Ten steps without the
// drop fail the engage and withdraw.
#include <cstdio>

#include "PC/accessories/fourpoint.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/xyoffset.h"
#include "PC/stage/headmotor.h"
#include "System/debug.h"
#include "System/processman.h"

namespace {

constexpr int kUnitsNm = 6;
constexpr int kUnitsVolt = 22;
constexpr int kSearchSteps = 10;
constexpr double kStepNm = 50;

// The probe's set-up for the search: current, frequency, range, the multiplexer and the voltage
// reading.
constexpr const char* kSetUp = "IA24\r\nFQ3\r\nIRS1\r\nMUXA1\r\nMUXB2\r\nMUXC3\r\nMUXD4\r\nVS\r\n";

dadi_scan_plist* Scan() { return CurrentScanList(); }

parm_float* DeflectionSetpoint() {
    if (!dadi_mgr.IsLoaded()) return nullptr;
    DadiElt* e = nullptr;
    if (DadiGroup* group = DadiRequiredGroup(softImageMainGroup))
        e = group->Elt(softDeflectionSetpoint);
    if (e == nullptr) e = DadiGetElt(softDeflectionSetpoint);
    return e != nullptr ? dynamic_cast<parm_float*>(e->Parm()) : nullptr;
}

}  // namespace

bool FourPointEngager::PreEngageCheck() {
    Debug(dtEngage, "Entering FourPtProbe Pre-Engage Check\n");
    return StmEngager::PreEngageCheck();
}

bool FourPointEngager::Approach() {
    Debug(dtEngage, "\n\n======== Entering FourPtProbe Motor Engage ========\n");
    FourPointProbeMgr* probe = GetFourPointProbeMgr();
    if (probe == nullptr) {
        // Nothing could tell where the contacts touch: no engage rather than a guess.
        SetFailure("No four point probe to detect the surface resistance");
        auto& state = engagestate_detail::Get();
        state.engaging = state.busy = false;
        SetStatusCode(6);
        return false;
    }
    SetStatus("Configuring four point probe");
    probe->Send(kSetUp);
    startReading_ = probe->FreshReading();
    if (dadi_scan_plist* scan = Scan()) {
        scan->scan_size()->set_value(0, kUnitsNm, 1);
        scan->x_offset()->set_value(0, kUnitsNm, 1);
    }
    if (!StmEngager::Approach()) return false;
    probe->StartMotorEngage();
    probe->Send(kSetUp);
    OpenStatusBox();
    SetStatus("Surface located, detecting resistance.");
    if (TipIsEngaged()) {
        if (parm_float* setpoint = DeflectionSetpoint())
            savedSetpoint_ = setpoint->get_value(kUnitsVolt);
        if (DetectSurfaceResistance()) return true;
    }
    SetStatus("Unable to detect surface resistance");
    probe->EndMotorEngage();
    probe->Release();
    CloseStatusBox();
    SetFailure("Unable to detect surface resistance");
    RequestEngageAbort();
    engagestate_detail::Get().engaged = false;
    SetStatusCode(6);
    return false;
}

bool FourPointEngager::DetectSurfaceResistance() {
    FourPointProbeMgr* probe = GetFourPointProbeMgr();
    dadi_scan_plist* scan = Scan();
    if (probe == nullptr) return false;
    const double threshold = scan != nullptr ? scan->fourpt_sdthreshold()->get_value(0) : 0;
    for (int i = 0; i < kSearchSteps; ++i) {
        Debug(dtEngage, "\n\n4 Pt Surface Detection interation %d\n", i);
        if (engagestate_detail::Get().abortRequest) {
            CloseStatusBox();
            return false;
        }
        WaitSecondsBusy(1.0);
        const double reading = probe->FreshReading();
        // A start reading of 0 has nothing to drop from.
        const double change = startReading_ != 0 ? 1 - reading / startReading_ : 0;
        Debug(dtEngage, "Start = %fv, new Read = %fv.  We'ved changed by %f percent\n",
              startReading_, reading, change * 100);
        if (change > threshold / 100) {
            Debug(dtEngage, "Got the %2.0f percent we were looking for.\n", threshold);
            SetStatus("Surface resistance detected.");
            probe->EndMotorEngage();
            probe->Release();
            CloseStatusBox();
            return true;
        }
        if (scan != nullptr) {
            auto* offset = scan->x_offset();
            offset->set_value(float(offset->get_value(kUnitsNm) - kStepNm), kUnitsNm, 1);
            Debug(dtEngage, "X offset now %f nm\n", double(offset->get_value(kUnitsNm)));
        }
        char text[64];
        std::snprintf(text, sizeof text, "Stepping closer [%d], detecting resistance.", i + 1);
        SetStatus(text);
        if (Cmotor != nullptr) Cmotor->StepToward(true);
        SetXYOffsetMode(2);
    }
    return false;
}

void FourPointEngager::WithdrawTip(bool interactive) {
    if (parm_float* setpoint = DeflectionSetpoint())
        setpoint->set_value(float(savedSetpoint_), kUnitsVolt, 1);
    StmEngager::WithdrawTip(interactive);
}
