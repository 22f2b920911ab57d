#include "PC/realtime/engage.h"

#include "PC/realtime/engager.h"
#include "System/servicetrace.h"

EngagerMgr Engager;

namespace {

EngageType workstationEngage;
EngageType* currentEngage = nullptr;

}  // namespace

bool EngageType::TipIsWithdrawn() {
    TraceServiceCall("EngageType::TipIsWithdrawn");
    ServiceNoteOnce("EngageType",
                    "Engage: no microscope yet; the tip counts as withdrawn and a withdraw has "
                    "nothing to do\n");
    return true;
}

void EngageType::Withdraw(int /*mode*/) { TraceServiceCall("EngageType::Withdraw"); }

EngageType* CurrentEngageType() { return currentEngage ? currentEngage : &workstationEngage; }

void SetCurrentEngageType(EngageType* engage) { currentEngage = engage; }
