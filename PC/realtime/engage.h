// The engage object as the layers below real time see it: withdraws the tip, tells whether it is
// withdrawn, runs an engage and answers its status. The engage family (engagers.h) derives from
// it; the real-time start-up makes the object of the current engage type current.
//
// Until an engage object is made, the current one is the workstation's: there is no microscope,
// so the tip counts as withdrawn, a withdraw has nothing to do and an engage does not start.
#pragma once
#include "PC/core/devicemgr.h"

class EngageType : public DeviceMgr {
public:
    ~EngageType() override = default;
    // True when the tip is withdrawn.
    virtual bool TipIsWithdrawn();
    // Withdraws the tip and returns when done (1: interactive, as the shutdown's withdraw).
    virtual void Withdraw(int interactive);
    // Engages; the status word says how it ended.
    virtual void Engage(bool interactive);
    // The withdraw of real time: withdraw, the meter screen, "Tip: Secured".
    virtual void WithdrawRealtime(bool interactive);
    virtual void SetHeightEngage(bool on);
    // Engager::Status: the status word (0 engaged, 5 declined or aborted, ...).
    virtual int Status();
};

// The current engage-type object (never null: the workstation's when no other is set).
EngageType* CurrentEngageType();
// Makes another engage-type object current (not owned); null restores the workstation's.
void SetCurrentEngageType(EngageType* engage);

// What the static engage manager's startup and update run: the engage-type choice, installed by
// the engage family. Unset: nothing to choose.
void SetEngageTypeSelector(void (*select)());
// The engage manager's shutdown: deletes the current engage object (installed likewise).
void SetEngageObjectDeleter(void (*remove)());
