#include "PC/realtime/xyoffset.h"

#include "PC/realtime/engagestate.h"
#include "System/servicetrace.h"

void SetXYOffsetMode(int mode) {
    if (TipIsEngaged()) return;
    ServiceNoteOnce("SetXYOffsetMode",
                    "real time: the scanner offsets are not built; offset mode %d not applied",
                    mode);
}
