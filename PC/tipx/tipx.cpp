#include "PC/tipx/tipx.h"

#include "System/servicetrace.h"

bool TipX::ChangeTip(int /*tip*/) {
    ServiceNoteOnce("TipX::ChangeTip", "tip exchange: no exchanger driver yet; no tip changed");
    return false;
}

void TipX::CaptureEnded() {
    ServiceNoteOnce("TipX::CaptureEnded",
                    "tip exchange: no exchanger driver yet; the capture's end is not told");
}
