// The head motor: the Z stepper of the probe head, present when the microscope has a motorised
// head. Only what the scan list reads is here: the parameter that holds the motor's step length.
//
// Nothing creates a head motor yet (the hardware factory that picks the head type comes with
// real-time imaging); `Cmotor` stays null unless something (tests) installs one, and the scan
// list then takes the "no head motor" paths.
#pragma once

class parm_float;

class HeadMotor {
public:
    virtual ~HeadMotor() = default;
    // The parameter that holds the motor's step length in micrometres: the scan list's "Step
    // size" for one kind of head motor, the stage list's "SPM step size" for the other.
    virtual parm_float* StepSize() = 0;
};

// The head motor object (not owned); null without a motorised head.
extern HeadMotor* Cmotor;
