#include "PC/realtime/engage.h"

#include "PC/realtime/engagestate.h"
#include "PC/realtime/engager.h"
#include "System/servicetrace.h"

EngagerMgr Engager;

namespace {

EngageType workstationEngage;
EngageType* currentEngage = nullptr;
void (*selector)() = nullptr;
void (*deleter)() = nullptr;

}  // namespace

bool EngageType::TipIsWithdrawn() {
    TraceServiceCall("EngageType::TipIsWithdrawn");
    ServiceNoteOnce("EngageType",
                    "Engage: no engage object yet; the tip counts as withdrawn and a withdraw has "
                    "nothing to do\n");
    return ::TipIsWithdrawn();
}

void EngageType::Withdraw(int /*interactive*/) { TraceServiceCall("EngageType::Withdraw"); }

void EngageType::Engage(bool /*interactive*/) {
    TraceServiceCall("EngageType::Engage");
    ServiceNoteOnce("EngageType::Engage", "Engage: no engage object; no engage\n");
}

void EngageType::WithdrawRealtime(bool interactive) { Withdraw(interactive ? 1 : 0); }

void EngageType::SetHeightEngage(bool) {}

int EngageType::Status() { return EngagerStatus(); }

EngageType* CurrentEngageType() { return currentEngage ? currentEngage : &workstationEngage; }

void SetCurrentEngageType(EngageType* engage) { currentEngage = engage; }

void SetEngageTypeSelector(void (*select)()) { selector = select; }
void SetEngageObjectDeleter(void (*remove)()) { deleter = remove; }

void EngagerMgr::startup() {
    if (guiObject) guiObject->BeginBusy();
    if (selector) selector();
    if (guiObject) guiObject->EndBusy(false);
}

void EngagerMgr::shutdown() {
    if (deleter) deleter();
}

void EngagerMgr::update() {
    if (selector) selector();
}
