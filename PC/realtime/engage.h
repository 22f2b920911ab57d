// The engage-type object: withdraws the tip and tells whether it is withdrawn.
//
// Until real-time imaging exists, the current engage-type object is the workstation's: there is
// no microscope, so the tip counts as withdrawn and a withdraw has nothing to do.
#pragma once

class EngageType {
public:
    virtual ~EngageType() = default;
    // True when the tip is withdrawn.
    virtual bool TipIsWithdrawn();
    // Withdraws the tip and returns when done (mode 1: the shutdown's withdraw).
    virtual void Withdraw(int mode);
};

// The current engage-type object (never null: the workstation's when no other is set).
EngageType* CurrentEngageType();
// Makes another engage-type object current (not owned); null restores the workstation's.
void SetCurrentEngageType(EngageType* engage);
