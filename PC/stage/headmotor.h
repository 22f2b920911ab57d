// The head motor: the Z motor of the probe head, which brings the head down to the sample,
// steps it during an engage approach and raises it again. One manager object hides which motor
// it is; the real-time start-up makes it and keeps it in `Cmotor`.
//
// What the engage code asks of a head motor, in these operations' terms: the allowed step count
// is MaxEngageSteps; "slow phase started" is AtEngageStart (a stepper has no fast approach:
// every step is a slow step); "prepare for pre-engage" is PrepareEngage; "reset counts" is
// ResetTravel; one slow step is EngageStep; "travel out of range" is TravelExceeded; the
// trigger distance is BackoffDistance (one engage step); "stop the fast approach" has nothing
// to stop; the engaged operation releases the windings and the withdraw raises the head. The
// height search sets its own step length (SetEngageStep) and moves by StepToward.
#pragma once
#include "PC/core/devicemgr.h"

class parm_float;

class MotorMgr : public DeviceMgr {
public:
    MotorMgr() = default;

    virtual void Refresh();
    virtual void SetSettle(bool on);
    // One engage step toward the sample; true when it failed.
    virtual bool EngageStep();
    // The step length in micrometres.
    virtual double StepSize(bool minimum);
    virtual int MaxEngageSteps();
    virtual double BackoffDistance();
    // direction -1 toward the sample, +1 away, 0 releases; true when it failed.
    virtual bool MoveSteps(int direction, int count, int delayMicroseconds);
    virtual bool ReleaseHead();
    // False to go on with the engage.
    virtual bool PrepareEngage();
    virtual bool AtEngageStart();
    virtual void ReleaseMotor();
    virtual void SetEngageStep(double micrometres);
    // One step of the engage step length toward the sample (true) or away; true when it failed.
    // The travel counts it, toward the sample as more.
    virtual bool StepToward(bool towardSample);
    virtual void JogHead(int direction);
    // The parameter that holds the operator's step: the scan list's "Step size" for the
    // stepper heads (null while no list has one to give).
    virtual parm_float* StepSizeParameter();
    virtual bool StepUp();
    virtual bool StepDown();
    virtual void StopHeadJog();
    // Raises the head after a withdraw; true when it failed.
    virtual bool RaiseHead();

    // Sewing mode: set by the engage code from its list and the configuration's flags.
    int SewMode() const { return sewMode_; }
    void SetSewMode(int mode) { sewMode_ = mode; }
    bool IsSewTriggered() const { return sewMode_ >= 2; }
    bool IsSewMode3() const { return sewMode_ == 3; }
    bool IsSettleOn() const { return settle_; }
    // Ramped sewing triggers on the force channel once the motor has set this.
    bool TriggerFlag() const { return triggerFlag_; }
    void SetTriggerFlag(bool on) { triggerFlag_ = on; }
    bool TravelExceeded() const { return travel_ >= travelLimit_; }
    double GetTravel() const { return travel_; }
    void ResetTravel() { travel_ = requestedTravel_ = 0; }
    void SetTravelLimit(double micrometres) { travelLimit_ = micrometres; }
    double TravelLimit() const { return travelLimit_; }

protected:
    double travelLimit_ = 0;
    double travel_ = 0;
    double requestedTravel_ = 0;
    bool settle_ = false;
    int sewMode_ = 0;
    bool triggerFlag_ = false;
};

// The head motor object (not owned); null without a motorised head.
extern MotorMgr* Cmotor;
