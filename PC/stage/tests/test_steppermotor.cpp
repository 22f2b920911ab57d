// The stepper head motor against the virtual instrument: the half-step patterns it writes to
// the motor bits move the simulated head, the withdraw raises it 200 steps and releases the
// windings.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/stage/steppermotor.h"
#include "platform/dsp/dspdriver.h"
#include "sim/controller/siminstrument.h"

namespace {

class StepperMotorTest : public ::testing::Test {
protected:
    void SetUp() override {
        StepperMotor::ResetDrive();
        DspLoSetDriver(inst.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        inst.Controller()->ClearRecords();
    }
    void TearDown() override { DspLoClose(); }

    // The motor bits of every write to register 0x204, in order.
    std::vector<int> MotorBits() const {
        std::vector<int> bits;
        for (const auto& c : inst.Controller()->Commands())
            if (c.number == 35 && c.words.size() >= 4 && c.words[1] == 0x204)
                bits.push_back(int((c.words[2] >> 19) & 0xF));
        return bits;
    }
    void Apply() { inst.Link().Apply(*inst.Model(), source); }

    sim::SimInstrument inst;
    sim::SimStreamSource source;
};

TEST_F(StepperMotorTest, EngageStepsWalkTheHalfStepTableBackwardAndMoveTheHeadDown) {
    StepperMotor motor;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(motor.EngageStep());
    EXPECT_EQ(MotorBits(), (std::vector<int>{9, 8, 12, 4, 6}));
    Apply();
    // The first pattern locks the rotor; each further one is a step toward the sample.
    EXPECT_EQ(inst.Model()->Motor().Position(), 4);
    EXPECT_FALSE(inst.Model()->Motor().Released());
}

TEST_F(StepperMotorTest, RaiseHeadTakesTwoHundredStepsUpAndReleasesTheWindings) {
    StepperMotor motor;
    for (int i = 0; i < 11; ++i) motor.EngageStep();
    Apply();
    ASSERT_EQ(inst.Model()->Motor().Position(), 10);
    inst.Controller()->ClearRecords();
    EXPECT_FALSE(motor.RaiseHead());
    const std::vector<int> bits = MotorBits();
    ASSERT_EQ(bits.size(), 201u);
    EXPECT_EQ(bits.back(), 0);
    Apply();
    // Up to where the travel ends: the head stops at its top.
    EXPECT_EQ(inst.Model()->Motor().Position(), 0);
    EXPECT_TRUE(inst.Model()->Motor().Released());
}

TEST_F(StepperMotorTest, RefusedStepsLeaveTheHeadWhereItIs) {
    inst.Model()->GetScenario().SetStepFailure(true);
    StepperMotor motor;
    for (int i = 0; i < 6; ++i) motor.EngageStep();
    Apply();
    EXPECT_EQ(inst.Model()->Motor().Position(), 0);
    EXPECT_EQ(inst.Model()->Motor().StepsCommanded(), 5);
}

// A step up or down moves the head by the scan list's "Step size"; without a scan list there is
// no step count and nothing moves.
TEST_F(StepperMotorTest, StepsUpAndDownMoveTheScanListsStepCount) {
    StepperMotor motor;
    SetCurrentScanList(nullptr);
    EXPECT_EQ(motor.StepSizeParameter(), nullptr);
    motor.StepDown();
    EXPECT_TRUE(MotorBits().empty());

    equip_plist equip;
    equip.InitParms();
    equip_plist* const savedEquip = Pequip;
    Pequip = &equip;
    dadi_scan_plist scan;  // the live list: no header set
    scan.InitParms();
    SetCurrentScanList(&scan);
    ASSERT_EQ(motor.StepSizeParameter(), scan.step_size());
    scan.step_size()->set_value(4, 1, 1);
    const int count = int(scan.step_size()->get_value(1));
    EXPECT_EQ(count, 4);
    ASSERT_GT(count, 0);
    for (int i = 0; i < 3; ++i) motor.EngageStep();  // lock the rotor, then two steps down
    Apply();
    const int before = inst.Model()->Motor().Position();
    motor.StepDown();
    Apply();
    EXPECT_EQ(inst.Model()->Motor().Position(), before + count);
    motor.StepUp();
    Apply();
    EXPECT_EQ(inst.Model()->Motor().Position(), before);
    SetCurrentScanList(nullptr);
    Pequip = savedEquip;
}

TEST_F(StepperMotorTest, BaseOperationsRefuse) {
    MotorMgr base;
    EXPECT_TRUE(base.EngageStep());
    EXPECT_TRUE(base.MoveSteps(-1, 1, 0));
    EXPECT_EQ(base.MaxEngageSteps(), 0);
    EXPECT_TRUE(base.AtEngageStart());
    base.SetTravelLimit(2.0);
    EXPECT_FALSE(base.TravelExceeded());
    EXPECT_TRUE(MotorMgr().RaiseHead());
    EXPECT_EQ(StepperMotor().MaxEngageSteps(), 5000);
}

}  // namespace
