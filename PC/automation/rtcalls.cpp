#include "PC/automation/rtcalls.h"

#include "PC/loader/robot.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/engage.h"
#include "PC/realtime/engagestate.h"
#include "System/servicetrace.h"

bool Engage() {
    TraceServiceCall("Engage");
    ServiceNoteOnce("Engage", "automation: the real-time engage is not built; no engage\n");
    return false;
}

void Withdraw() {
    TraceServiceCall("Withdraw");
    CurrentEngageType()->Withdraw(0);
}

bool IsEngaged() { return TipIsEngaged(); }

bool Capture(int /*mode*/, int /*wait*/) {
    TraceServiceCall("Capture");
    ServiceNoteOnce("Capture",
                    "automation: the real-time capture is not built; nothing captured\n");
    return false;
}

namespace {
void (*offLineSwitch)() = nullptr;
}  // namespace

void SetOffLineSwitch(void (*goOffline)()) { offLineSwitch = goOffline; }

void OffLine() {
    TraceServiceCall("OffLine");
    // The menus' own command: it leaves real time and starts the file manager, whose context
    // (no file open) the main loop makes current.
    if (offLineSwitch)
        offLineSwitch();
    else
        ServiceNoteOnce("OffLine",
                        "OffLine: no mode switch is bound; the program stays where it is\n");
}

bool AutoCantileverTune() {
    TraceServiceCall("AutoCantileverTune");
    ServiceNoteOnce("AutoCantileverTune",
                    "automation: the cantilever tune is not built; nothing tuned\n");
    return false;
}

bool LoaderExists() { return Crobot != nullptr && Crobot->Present(); }

bool IsMetrologyOrTubeLoop() { return ScannerLinearizationLoop(CurrentScannerList()) == 1; }
