#include "PC/tipx/tipx.h"

#include "System/servicetrace.h"

bool TipX::ChangeTip(int /*tip*/) {
    ServiceNoteOnce("TipX::ChangeTip", "tip exchange: no exchanger driver yet; no tip changed");
    return false;
}
