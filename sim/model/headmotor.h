// The coarse approach motor: moves the head, and with it the lever base, in fixed steps. The
// tip counts as engaged once the gap is within what the Z piezo can reach.
//
// The program drives it only through the controller's motor output bits (bits 11-14 of
// register 0x204): either the half-step phase patterns of a four-phase stepper (1, 3, 2, 6, 4,
// 12, 8, 9; 0 releases the windings), one pattern on from the last moving the head one step, or
// the step and direction lines of a TOYO driver (value 9 always set, 4 the direction line, 2
// the step line; each rising edge of the step line is one step).
#pragma once

#include "sim/model/scenario.h"

namespace sim::model {

struct MotorParams {
    double initialGap = 100000.0;     // nm, lever base above the sample's zero with Z at rest
    double stepSize = 1000.0;         // nm per step
    double travel = 200000.0;         // nm the motor can move toward the sample
    double engageReach = 2500.0;      // nm, the Z piezo's extension toward the sample
    double unreachableDepth = 1.0e6;  // nm the sample sits lower when it is out of reach
    bool toyo = false;                // the head has a TOYO step/direction driver
    // Which way a phase pattern one further along the table moves the head: -1 toward the
    // sample (how the head is wired for "Forward"), +1 away.
    int phaseForward = +1;
};

enum class StepResult { Moved, Refused, Limit };

struct ApproachOutcome {
    bool engaged = false;
    int steps = 0;                        // steps taken in this approach
    StepResult last = StepResult::Moved;  // why it stopped when not engaged
};

class HeadMotor {
public:
    explicit HeadMotor(const Scenario& scenario, MotorParams params = {});

    // One step: direction < 0 toward the sample, > 0 away. Refused under step failure (nothing
    // moves); Limit at either end of the travel.
    StepResult Step(int direction);
    // Steps toward the sample until engaged, refused, at the limit, or after maxSteps.
    ApproachOutcome Approach(int maxSteps);

    // The motor output bits as the controller drives them (bits 11-14 of register 0x204 shifted
    // down: 0..15). A phase pattern adjacent in the table to the last one steps the head; the
    // first pattern after power-up only locks the rotor; 0 releases. TOYO: a rising step line
    // steps in the direction the direction line gives. Returns what the step did (Moved when
    // the bits asked for no step).
    StepResult ApplyOutputBits(int bits);
    bool Released() const { return released_; }
    // Steps the output bits asked for, refused or not, since construction.
    int StepsCommanded() const { return commanded_; }

    double Gap() const;  // nm, lever base above the sample's zero
    bool Engaged() const { return Gap() <= params_.engageReach; }
    int Position() const { return position_; }  // steps taken toward the sample
    // Steps from the start position to engage with the sample in reach.
    int ExpectedEngageSteps() const;
    const MotorParams& Params() const { return params_; }

private:
    const Scenario& scenario_;
    MotorParams params_;
    int position_ = 0;
    int phase_ = -1;  // index of the last pattern in the table, -1 before the first
    int lines_ = 0;   // last TOYO lines
    bool released_ = true;
    int commanded_ = 0;
};

}  // namespace sim::model
