#include "PC/stage/steppermotor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "PC/hardware/dspcmd.h"
#include "PC/params/equipplist.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/realtime/engagestate.h"
#include "PC/toolkit/messages.h"
#include "platform/kernel/clock.h"

namespace {

constexpr int kUnitsNm = 6;  // units kind of nanometres

int directionMode = 0;
int phaseIndex = 0;
bool stepping = false;  // a step up or down runs (shared by every stepper)

// "Motor direction" choices.
enum { kNone = 0, kForward = 1, kReverse = 2, kStepDirection = 3 };

// Step/direction driver lines.
constexpr int kPowered = 9;
constexpr int kDirectionLine = 4;
constexpr int kStepLine = 2;

// The pulse timing is the controller's: the wait holds the fiber. In program time, so that a
// scaled clock (the virtual instrument under test) scales the pulses with everything else.
void BusyWaitMicroseconds(int us) {
    if (us <= 0) return;
    const std::uint64_t ticks = std::uint64_t(us) * platform::PerformanceFrequency() / 1000000;
    const std::uint64_t end = platform::PerformanceCounter() + ticks;
    while (platform::PerformanceCounter() < end) {}
}

scanner_plist* ScannerList() { return dynamic_cast<scanner_plist*>(CurrentScannerList()); }

}  // namespace

int StepperMotor::DirectionMode() { return directionMode; }
int StepperMotor::PhaseIndex() { return phaseIndex; }
void StepperMotor::ResetDrive() {
    directionMode = 0;
    phaseIndex = 0;
    stepping = false;
}

StepperMotor::StepperMotor() {
    update();
    travelLimit_ = StepSize(false) * kMaxEngageSteps;
}

void StepperMotor::update() {
    stepDirection_ = false;
    scanner_plist* list = ScannerList();
    if (list == nullptr) return;
    switch (list->motor_direction()->get_value()) {
    case kForward: directionMode = 0; break;
    case kReverse: directionMode = -1; break;
    case kStepDirection: stepDirection_ = true; break;
    case kNone: directionMode = 1; break;
    default: break;
    }
}

double StepperMotor::StepSize(bool) {
    scanner_plist* list = ScannerList();
    if (Pequip == nullptr || list == nullptr) return 0;
    const double nm = Pequip->motor_sensitivity()->get_value(kUnitsNm);
    return nm * list->motor_sensitivity_factor()->get_value(0) / 1000.0;
}

bool StepperMotor::EngageStep() {
    MoveSteps(-1, 1, 0);
    travel_ += StepSize(false);
    return false;
}

void StepperMotor::SetEngageStep(double micrometres) {
    const double step = StepSize(false);
    engageSteps_ = step > 0 ? std::max(1, int(std::lround(micrometres / step))) : 1;
}

bool StepperMotor::StepToward(bool towardSample) {
    if (MoveSteps(towardSample ? -1 : +1, engageSteps_, 0)) return true;
    travel_ += (towardSample ? 1 : -1) * engageSteps_ * StepSize(false);
    return false;
}

void StepperMotor::WriteBits(int bits) {
    DspSetRegisterMasked(kMotorRegister, bits << 11, kMotorMask);
}

bool StepperMotor::MoveSteps(int direction, int count, int delay) {
    if (directionMode == 1) return true;
    if (direction == 0) {
        WriteBits(0);
        return false;
    }
    DspCmd13();
    if (directionMode == -1) direction = -direction;
    if (stepDirection_) {
        int control = kPowered | kStepLine | (direction == 1 ? kDirectionLine : 0);
        WriteBits(control);
        for (int i = 0; i < count; ++i) {
            BusyWaitMicroseconds(delay);
            WriteBits(control & ~kStepLine);
            BusyWaitMicroseconds(kStepLowTime);
            WriteBits(control);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            phaseIndex = (phaseIndex + direction + 8) % 8;
            WriteBits(kPhases[phaseIndex]);
            BusyWaitMicroseconds(delay);
        }
    }
    DspCmd13();
    return false;
}

parm_float* StepperMotor::StepSizeParameter() {
    dadi_scan_plist* scan = CurrentScanList();
    return scan != nullptr ? scan->step_size() : nullptr;
}

bool StepperMotor::StepBy(int direction) {
    if (stepping) return false;
    stepping = true;
    parm_float* p = StepSizeParameter();
    // The parameter in steps (kind 1), truncated.
    const int n = p != nullptr ? int(p->get_value(1)) : 0;
    if (n > 0) {
        Refresh();
        MoveSteps(direction, n, kWithdrawDelay);
        if (TipIsWithdrawn()) MoveSteps(0, 0, 0);
    }
    stepping = false;
    return false;
}

bool StepperMotor::RaiseHead() {
    if (directionMode == 1) {
        AskOk("Withdraw", "Please raise head");
        return false;
    }
    Refresh();
    MoveSteps(+1, kWithdrawSteps, kWithdrawDelay);
    MoveSteps(0, 0, 0);
    while (DspIsBusy() != 0) {}
    return false;
}
