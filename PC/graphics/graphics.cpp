#include "PC/graphics/graphics.h"

#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"

void GoRealTime() {
    TraceServiceCall("GoRealTime");
    if (Psystem && Psystem->workstation_mode()->AsLong() == system_plist::kModeWorkstation) {
        SayError("Real time not available in workstation mode");
        return;
    }
    ServiceNoteOnce("GoRealTime",
                    "GoRealTime: there is no real-time mode yet; no profile check, no Microscope "
                    "Select, no switch of the data context\n");
}
