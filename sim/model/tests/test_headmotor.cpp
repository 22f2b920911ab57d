#include <gtest/gtest.h>

#include "sim/model/headmotor.h"

using namespace sim::model;

TEST(HeadMotor, EngagesAtTheExpectedStep) {
    Scenario scenario;
    HeadMotor motor(scenario);
    EXPECT_EQ(motor.ExpectedEngageSteps(), 98);  // (100000 - 2500) / 1000, rounded up
    EXPECT_FALSE(motor.Engaged());
    const ApproachOutcome out = motor.Approach(1000);
    EXPECT_TRUE(out.engaged);
    EXPECT_EQ(out.steps, 98);
    EXPECT_EQ(motor.Position(), 98);
    EXPECT_DOUBLE_EQ(motor.Gap(), 2000.0);
    // Already engaged: no more steps.
    EXPECT_EQ(motor.Approach(1000).steps, 0);
}

TEST(HeadMotor, ApproachStopsAfterMaxSteps) {
    Scenario scenario;
    HeadMotor motor(scenario);
    const ApproachOutcome out = motor.Approach(40);
    EXPECT_FALSE(out.engaged);
    EXPECT_EQ(out.steps, 40);
    EXPECT_TRUE(motor.Approach(100).engaged);
    EXPECT_EQ(motor.Position(), 98);
}

TEST(HeadMotor, UnreachableSurfaceNeverEngages) {
    Scenario scenario;
    scenario.SetSurfaceUnreachable(true);
    HeadMotor motor(scenario);
    const ApproachOutcome out = motor.Approach(100000);
    EXPECT_FALSE(out.engaged);
    EXPECT_EQ(out.last, StepResult::Limit);
    EXPECT_EQ(out.steps, 200);  // the whole travel
    EXPECT_FALSE(motor.Engaged());
}

TEST(HeadMotor, StepFailureRefusesEveryStep) {
    Scenario scenario;
    scenario.SetStepFailure(true);
    HeadMotor motor(scenario);
    EXPECT_EQ(motor.Step(-1), StepResult::Refused);
    EXPECT_EQ(motor.Step(+1), StepResult::Refused);
    const ApproachOutcome out = motor.Approach(1000);
    EXPECT_FALSE(out.engaged);
    EXPECT_EQ(out.last, StepResult::Refused);
    EXPECT_EQ(out.steps, 0);
    EXPECT_EQ(motor.Position(), 0);
    // Cleared, the motor moves again.
    scenario.SetStepFailure(false);
    EXPECT_TRUE(motor.Approach(1000).engaged);
}

TEST(HeadMotor, StopsAtTheEndsOfItsTravel) {
    Scenario scenario;
    HeadMotor motor(scenario);
    EXPECT_EQ(motor.Step(+1), StepResult::Limit);
    EXPECT_EQ(motor.Step(-1), StepResult::Moved);
    EXPECT_EQ(motor.Step(+1), StepResult::Moved);
    EXPECT_EQ(motor.Position(), 0);
}

TEST(Scenario, SwitchesAreIndependent) {
    Scenario s;
    EXPECT_FALSE(s.Overflow() || s.StepFailure() || s.SurfaceUnreachable());
    s.SetOverflow(true);
    EXPECT_TRUE(s.Overflow());
    EXPECT_FALSE(s.StepFailure() || s.SurfaceUnreachable());
}
