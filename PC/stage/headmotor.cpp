#include "PC/stage/headmotor.h"

MotorMgr* Cmotor = nullptr;

void MotorMgr::Refresh() { settle_ = sewMode_ != 0; }
void MotorMgr::SetSettle(bool on) { settle_ = on; }
bool MotorMgr::EngageStep() { return true; }
double MotorMgr::StepSize(bool) { return 0; }
int MotorMgr::MaxEngageSteps() { return 0; }
double MotorMgr::BackoffDistance() { return StepSize(false); }
bool MotorMgr::MoveSteps(int, int, int) { return true; }
bool MotorMgr::ReleaseHead() { return false; }
bool MotorMgr::PrepareEngage() {
    Refresh();
    return false;
}
bool MotorMgr::AtEngageStart() { return true; }
void MotorMgr::ReleaseMotor() {}
void MotorMgr::SetEngageStep(double) {}
bool MotorMgr::StepToward(bool) { return true; }
void MotorMgr::JogHead(int) {}
parm_float* MotorMgr::StepSizeParameter() { return nullptr; }
bool MotorMgr::StepUp() { return true; }
bool MotorMgr::StepDown() { return true; }
void MotorMgr::StopHeadJog() {}
bool MotorMgr::RaiseHead() { return true; }
