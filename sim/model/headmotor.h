// The coarse approach motor: moves the head, and with it the lever base, in fixed steps. The
// tip counts as engaged once the gap is within what the Z piezo can reach.
#pragma once

#include "sim/model/scenario.h"

namespace sim::model {

struct MotorParams {
    double initialGap = 100000.0;     // nm, lever base above the sample's zero with Z at rest
    double stepSize = 1000.0;         // nm per step
    double travel = 200000.0;         // nm the motor can move toward the sample
    double engageReach = 2500.0;      // nm, the Z piezo's extension toward the sample
    double unreachableDepth = 1.0e6;  // nm the sample sits lower when it is out of reach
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
};

}  // namespace sim::model
