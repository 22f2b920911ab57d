#include "PC/automation/rtcalls.h"

#include "PC/loader/robot.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/engage.h"
#include "PC/realtime/engagestate.h"
#include "System/debug.h"
#include "System/servicetrace.h"

bool Engage() {
    TraceServiceCall("Engage");
    ServiceNoteOnce("Engage", "automation: the real-time engage is not built; no engage");
    return false;
}

void Withdraw() {
    TraceServiceCall("Withdraw");
    CurrentEngageType()->Withdraw(0);
}

bool IsEngaged() { return TipIsEngaged(); }

bool Capture(int /*mode*/, int /*wait*/) {
    TraceServiceCall("Capture");
    ServiceNoteOnce("Capture", "automation: the real-time capture is not built; nothing captured");
    return false;
}

void OffLine() {
    TraceServiceCall("OffLine");
    if (ContextSwitcher* switcher = GetContextSwitcher())
        switcher->Request(DataContext::OL);
    else
        Debug("OffLine: no context switcher\n");
}

bool AutoCantileverTune() {
    TraceServiceCall("AutoCantileverTune");
    ServiceNoteOnce("AutoCantileverTune",
                    "automation: the cantilever tune is not built; nothing tuned");
    return false;
}

bool LoaderExists() { return Crobot != nullptr && Crobot->Present(); }
