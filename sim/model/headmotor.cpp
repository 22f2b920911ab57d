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

namespace {
constexpr int kPhases[8] = {1, 3, 2, 6, 4, 12, 8, 9};
int PhaseIndex(int pattern) {
    for (int i = 0; i < 8; ++i)
        if (kPhases[i] == pattern) return i;
    return -1;
}
constexpr int kToyoStep = 2;
constexpr int kToyoDirection = 4;
}  // namespace

StepResult HeadMotor::ApplyOutputBits(int bits) {
    bits &= 0xF;
    if (params_.toyo) {
        // Powering up with the step line high is no edge.
        const bool powered = (bits & 9) == 9;
        const bool rising = (bits & kToyoStep) && !(lines_ & kToyoStep) && (lines_ & 9) == 9;
        lines_ = bits;
        released_ = !powered;
        if (!rising || !powered) return StepResult::Moved;
        ++commanded_;
        return Step((bits & kToyoDirection) ? +1 : -1);
    }
    if (bits == 0) {
        released_ = true;
        return StepResult::Moved;
    }
    const int index = PhaseIndex(bits);
    released_ = false;
    if (index < 0) return StepResult::Moved;  // not a half-step pattern: the rotor does not turn
    const int last = phase_;
    phase_ = index;
    if (last < 0 || last == index) return StepResult::Moved;
    int along = 0;
    if ((last + 1) % 8 == index)
        along = +1;
    else if ((last + 7) % 8 == index)
        along = -1;
    if (along == 0) return StepResult::Moved;  // two patterns apart: the rotor stalls
    ++commanded_;
    // A refused step: the rotor turns, the head stays (the drive slips).
    return Step(along * params_.phaseForward);
}

int HeadMotor::ExpectedEngageSteps() const {
    const double distance = params_.initialGap - params_.engageReach;
    return distance <= 0.0 ? 0 : static_cast<int>(std::ceil(distance / params_.stepSize));
}

}  // namespace sim::model
