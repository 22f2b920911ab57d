#include "sim/model/headmotor.h"

#include <cmath>

namespace sim::model {

HeadMotor::HeadMotor(const Scenario& scenario, MotorParams params)
    : scenario_(scenario), params_(params) {}

double HeadMotor::Gap() const {
    double gap = params_.initialGap - position_ * params_.stepSize;
    if (scenario_.SurfaceUnreachable()) gap += params_.unreachableDepth;
    return gap;
}

StepResult HeadMotor::Step(int direction) {
    if (direction == 0) return StepResult::Moved;
    if (scenario_.StepFailure()) return StepResult::Refused;
    const int next = position_ + (direction < 0 ? 1 : -1);
    if (next < 0 || next * params_.stepSize > params_.travel) return StepResult::Limit;
    position_ = next;
    return StepResult::Moved;
}

ApproachOutcome HeadMotor::Approach(int maxSteps) {
    ApproachOutcome out;
    while (!Engaged() && out.steps < maxSteps) {
        out.last = Step(-1);
        if (out.last != StepResult::Moved) return out;
        ++out.steps;
    }
    out.engaged = Engaged();
    return out;
}

int HeadMotor::ExpectedEngageSteps() const {
    const double distance = params_.initialGap - params_.engageReach;
    return distance <= 0.0 ? 0 : static_cast<int>(std::ceil(distance / params_.stepSize));
}

}  // namespace sim::model
