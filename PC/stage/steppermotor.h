// The stepper head motor: a four-phase stepper wired to the controller's motor output bits
// (bits 11-14 of register 0x204), driven in half steps, or a step/direction driver on the same
// bits. The scanner list's "Motor direction" says which way the windings turn the head, or that
// there is no motor, or that the driver takes step and direction lines.
#pragma once
#include <cstdint>

#include "PC/stage/headmotor.h"

class StepperMotor : public MotorMgr {
public:
    StepperMotor();

    // Direction mode and driver kind from the scanner list.
    void update() override;

    bool EngageStep() override;
    // The engage step length in whole motor steps (at least one).
    void SetEngageStep(double micrometres) override;
    bool StepToward(bool towardSample) override;
    int EngageStepCount() const { return engageSteps_; }
    double StepSize(bool minimum) override;
    int MaxEngageSteps() override { return kMaxEngageSteps; }
    bool MoveSteps(int direction, int count, int delayMicroseconds) override;
    void ReleaseMotor() override { MoveSteps(0, 0, 0); }
    // The scan list's "Step size": the step count of one step up or down.
    parm_float* StepSizeParameter() override;
    bool StepUp() override { return StepBy(+1); }
    bool StepDown() override { return StepBy(-1); }
    bool RaiseHead() override;

    bool StepDirectionDriver() const { return stepDirection_; }

    static constexpr int kMaxEngageSteps = 5000;
    static constexpr int kWithdrawSteps = 200;
    static constexpr int kWithdrawDelay = 4000;  // µs
    static constexpr int kStepLowTime = 1250;    // µs of a step/direction driver's pulse
    static constexpr int kMotorRegister = 0x204;
    static constexpr std::int32_t kMotorMask = 0x7800;
    // Half steps of the four-phase motor.
    static constexpr int kPhases[8] = {1, 3, 2, 6, 4, 12, 8, 9};

    // The stepper drive's state, one copy in the program: direction mode (0 forward, -1
    // reverse, 1 no motor) and the phase index.
    static int DirectionMode();
    static int PhaseIndex();
    static void ResetDrive();

private:
    bool StepBy(int direction);
    static void WriteBits(int bits);

    bool stepDirection_ = false;
    int engageSteps_ = 1;
};
