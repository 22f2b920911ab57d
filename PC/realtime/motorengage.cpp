// The motor approach of the engage objects and the pre-engage checks: the controller and scan
// parameters prepared, the type's check, the head stepped towards the sample until the Z window
// sees the surface, the engaged state set or cleared. The intermittent-contact type searches the
// setpoint at which the RMS error changes sign before it approaches.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PC/accessories/fourpoint.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspfilter.h"
#include "PC/hardware/dspstream.h"
#include "PC/params/meas.h"
#include "PC/params/scanstate.h"
#include "PC/params/units.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/plists/stage.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/scansetup.h"
#include "PC/realtime/sensitivities.h"
#include "PC/realtime/xyoffset.h"
#include "PC/stage/headmotor.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/servicetrace.h"

namespace {

auto& State() { return engagestate_detail::Get(); }

constexpr int kRegZscan = 0x200;
constexpr int kUnitsNm = 6;
constexpr int kOperatingModeEngage = 3;
// "Motor direction" of the scanner list: the step/direction driver.
constexpr int kMotorToyo = 3;

DadiElt* Element(int soft) { return DadiMainElt(soft); }
DadiIO* Io(int soft) { return DadiMainIO(soft); }
DadiSPMFeedback* Feedback() { return dynamic_cast<DadiSPMFeedback*>(Element(softSPMFb)); }

dadi_scan_plist* Scan() { return dynamic_cast<dadi_scan_plist*>(CurrentScanList()); }

bool ToyoMotor() {
    auto* s = dynamic_cast<scanner_plist*>(CurrentScannerList());
    return s != nullptr && s->motor_direction()->get_value() == kMotorToyo;
}

std::int16_t Zscan() { return static_cast<std::int16_t>(DspRefreshRegister(kRegZscan)); }

void Command(std::uint32_t number, int zeros, std::uint32_t ack) {
    DspCommand c;
    c.Push(number);
    for (int i = 0; i < zeros; ++i) c.Push(0);
    c.Expect(ack);
}

// Command 27 switches the closed loop; "off" carries no further words (the controller reads
// the seven words and six values only after a non-zero flag).
void ClosedLoopOff() { Command(27, 1, 0x3800); }

void Note(const char* name, const char* text) { ServiceNoteOnce(name, "engage: %s\n", text); }

// The head's travel in the tip-state field of the status bar ('~' draws the micro sign).
void ShowMotorPosition() {
    if (Cmotor == nullptr) return;
    char text[32];
    std::snprintf(text, sizeof text, "Motor %5.1f ~m", Cmotor->GetTravel());
    if (GetEngageServices().statusField) {
        GetEngageServices().statusField(2, text);
        return;
    }
    Note("engage.motorpos", "no status bar for the motor position");
}

// Ramped sewing was set up in this approach (process-wide, cleared at each start).
bool sewingDone = false;

}  // namespace

// ---- the approach

bool StmEngager::SlowPhaseReached() {
    if (!slowPhase_ && Cmotor != nullptr && Cmotor->AtEngageStart()) {
        Cmotor->ResetTravel();
        slowPhase_ = true;
    }
    return slowPhase_;
}

bool StmEngager::PrepareMotor() {
    slowPhase_ = false;
    Debug(dtEngage, "nready to motor pre-engage");
    return Cmotor == nullptr || Cmotor->PrepareEngage();
}

bool StmEngager::PreEngageCheck() {
    dadi_scan_plist* scan = Scan();
    DadiIO* igain = Io(softSPMFbIgain);
    if (scan != nullptr && igain != nullptr) {
        // In the element's own units: its LSB count would never be below a gain.
        const double minimum = scan->min_int_gain()->get_value(0);
        if (igain->GetCurrent().Value() < minimum) {
            igain->SetValue(minimum);
            igain->UpdateParm();
        }
    }
    return false;
}

bool StmEngager::ZWindowDetected() {
    WaitSecondsBusy(0.018);
    if (Zscan() <= nearThreshold_) return false;
    WaitSecondsBusy(0.012);
    return Zscan() > farThreshold_;
}

bool StmEngager::SurfaceDetected() {
    if (!ZWindowDetected()) return false;
    if (ToyoMotor()) Note("engage.toyo8", "TOYO motor: command 8 is the motor's");
    return true;
}

bool StmEngager::AfterApproach() {
    if (ToyoMotor()) Note("engage.toyo8", "TOYO motor: command 8 is the motor's");
    return false;
}

namespace {

constexpr int kUnitsCounts = 4;
constexpr int kUnitsUm = 5;
constexpr int kUnitsVolt = 22;

// "Z tolerance" (held in Zscan LSB) as whole steps of the smallest motor step, at least one: a
// band narrower than a step may hold no head position at all. In Zscan LSB.
double HeightTolerance(dadi_scan_plist& scan, double zRangeUm) {
    const double counts = std::fabs(scan.z_tolerance()->get_value(kUnitsCounts));
    const double step = scan.feature_step_size()->Min();
    if (zRangeUm <= 0 || step <= 0) return counts;
    const double umPerLsb = zRangeUm / 65536.0;
    const double steps = std::max(1.0, std::round(counts * umPerLsb / step));
    return steps * step / umPerLsb;
}

double MeanZscan(int samples) {
    double sum = 0;
    const int n = std::max(samples, 1);
    for (int k = 0; k < n; ++k) sum += Zscan();
    return sum / n;
}

}  // namespace

bool StmEngager::HeightSearch() {
    dadi_scan_plist* scan = Scan();
    if (scan == nullptr || Cmotor == nullptr) {
        SetFailure("No height search without a scan list and a head motor");
        return false;
    }
    const double target = scan->z_offset()->get_value(kUnitsCounts);
    Cmotor->SetEngageStep(scan->engage_step_size()->get_value(kUnitsUm));
    int tries = 150;
    const double delay = scan->engage_z_delay()->get_value(0);
    const int samples = scan->engage_z_avg()->get_value(0);
    const double tolerance = HeightTolerance(*scan, ZRangeMicrometres());
    double z = Zscan();
    SetZTrigger(false);
    // Going up takes more tries: the loop follows a retreating surface more slowly.
    if (target < z) tries += 50;
    heightSearch_ = true;
    bool success = false;
    while (tries > 0 && !State().abortRequest) {
        Debug(dtEngage, "\ntry %d, z pos %f, thresh %f, tol %f, ", tries, z, target, tolerance);
        // The reading of where the head is now decides; one taken before the last step would
        // leave the head a step past the position it accepted.
        z = MeanZscan(samples);
        if (std::fabs(z - target) < tolerance) {
            success = true;
            break;
        }
        // Z below the target: the loop reaches further down than wanted, so the head goes down.
        if (Cmotor->StepToward(z < target)) {
            SetFailure("Motor step failed");
            break;
        }
        if (Cmotor->TravelExceeded()) {
            SetFailure("Motor travel has exceeded normal detection range");
            SetStatusCode(6);
            break;
        }
        WaitSecondsBusy(delay);
        --tries;
    }
    if (!success && State().abortRequest) {
        // As an abort in the approach: the box names it, the status says it.
        SetFailure("Aborted by user");
        SetStatusCode(5);
    } else if (!success && tries == 0) {
        SetFailure("Height search did not reach the Z offset");
    }
    heightSearch_ = false;
    return success;
}

bool StmEngager::Approach() {
    auto& s = State();
    dadi_scan_plist* scan = Scan();
    const int savedMode = scan != nullptr ? scan->operating_mode()->get_value() : 0;
    ShowMeterScreen();
    DspHaltScan();
    DspSync();
    if (scan != nullptr) scan->operating_mode()->set_value(kOperatingModeEngage);

    s.surfaceOverride = s.simulateRequest;
    s.simulateRequest = s.abortRequest = s.skipFastRequest = false;
    sewingDone = false;
    if (FourPointProbeMgr* probe = GetFourPointProbeMgr()) probe->StartMotorEngage();
    OpenStatusBox();
    SetStatus("Pre-engage check");
    SetStatusCode(2);
    OpenHotKeys();

    if (!s.engaged) {
        if (scan != nullptr) scan->parameter_select()->set_value(0);
        ApplyInterleaveSetup();
        Command(24, 5, 0x3700);
        ClosedLoopOff();
        if (GetEngageServices().resetDevices) GetEngageServices().resetDevices();
        Note("engage.torsion", "no torsion or KOVA bias to reapply");
        YieldBusy();
    }
    double savedX = 0, savedY = 0;
    const bool height = heightEngage_ && scan != nullptr;
    if (height) {
        savedX = scan->x_offset()->get_value(kUnitsNm);
        savedY = scan->y_offset()->get_value(kUnitsNm);
        scan->x_offset()->set_value(scan->engage_x_offset()->get_value(kUnitsNm), kUnitsNm, 1);
        scan->y_offset()->set_value(scan->engage_y_offset()->get_value(kUnitsNm), kUnitsNm, 1);
    }
    SetXYOffsetMode(2);
    bool found = false;
    auto end = [&] {
        ApproachEnd(found, savedMode, height, savedX, savedY);
        return found;
    };
    if (!s.engaged) Note("engage.fastscan", "no fast-scan module; its checks pass");
    if (PreEngageCheck()) return end();

    SetZTrigger(true);
    if (DadiSPMFeedback* fb = Feedback()) {
        auto* out = dynamic_cast<DadiIO*>(fb->Output());
        if (out != nullptr && out->GetLSB() <= 0) {
            out->RampLSB(0, kOffsetRampRate);
            fb->SetOutputLSBint(0);  // the loop starts again from there
            DspCmd13();
        }
    }
    DspHaltScan();
    WaitSecondsBusy(1.0);
    DspCmd13();
    SetStatus("Pre-engage");
    SetStatusCode(3);
    Note("engage.hf", "no HF option; the RF stays as it is");
    const bool msm = MSMProbeActive();
    if (msm) MsmSaveBias();
    if (PrepareMotor() || MeasureAmplitudeOffset()) return end();

    ComputeZWindow();
    stepLimit_ = Cmotor != nullptr ? Cmotor->MaxEngageSteps() : 0;
    bool travelCheck = true;
    if (ToyoMotor()) {
        travelCheck = false;
        stepLimit_ *= 5;
    }
    SetStatus("Approaching surface");
    SetStatusCode(4);
    int i = 0;
    bool probeOn = false;
    for (; i < stepLimit_; ++i) {
        while (s.paused) YieldBusy();
        if (s.abortRequest) {
            found = false;
            ClosedLoopOff();
            SetFailure("Aborted by user");
            SetStatusCode(5);
            break;
        }
        if (s.surfaceOverride) {
            found = true;
            break;
        }
        if (!slowPhase_ && s.skipFastRequest) {
            if (Cmotor != nullptr) Cmotor->ResetTravel();
            slowPhase_ = true;
        }
        if (SurfaceDetected()) {
            found = true;
            break;
        }
        ShowTipState();
        if (SlowPhaseReached()) {
            ShowMotorPosition();
            if (msm && !probeOn) {
                MsmProbeOn();
                probeOn = true;
            }
            if (travelCheck && Cmotor != nullptr && Cmotor->TravelExceeded()) {
                SetFailure("Motor travel has exceeded normal detection range");
                SetStatusCode(6);
                break;
            }
            if (!EngageAborted()) {
                s.withdrawn = false;
                if (MotorStep()) {
                    Debug(dtEngage, "Engage step failed\n");
                    found = false;
                    break;
                }
            }
        } else {
            i = 0;
        }
        YieldBusy();
    }
    if (!found && i == stepLimit_) {
        SetFailure("Motor has taken too many steps");
        SetStatusCode(6);
    }
    if (height && found) found = HeightSearch();
    AfterApproach();
    if (found && !MsmCheckAfterApproach(found)) {
        found = false;
        return end();
    }
    if (!found) MsmCheckAfterApproach(found);
    SetEngaged(found);
    return end();
}

void StmEngager::ApproachEnd(bool found, int savedMode, bool height, double savedX, double savedY) {
    auto& s = State();
    (void)found;
    dadi_scan_plist* scan = Scan();
    if (height && scan != nullptr) {
        scan->x_offset()->set_value(static_cast<float>(savedX), kUnitsNm, 1);
        scan->y_offset()->set_value(static_cast<float>(savedY), kUnitsNm, 1);
    }
    SetZTrigger(false);
    if (!s.engaged && scan != nullptr) scan->operating_mode()->set_value(savedMode);
    if (!s.engaged) Note("engage.stage", "no stage engage state to leave");
    s.engaging = false;
    if (FourPointProbeMgr* probe = GetFourPointProbeMgr()) probe->EndMotorEngage();
    DadiUpdateModes();
    ApplyInterleaveSetup();
    Note("engage.drivefb", "no drive feedback to apply; no detector-busy flag to clear");
    CloseStatusBox();
    CloseHotKeys();
    s.busy = false;
}

// ---- intermittent contact

namespace {

// Process-wide: what the amplitude measurements found.
double amplitudeOffset = 0;

DadiIO* SetpointOutput() {
    DadiSPMFeedback* fb = Feedback();
    return fb != nullptr ? dynamic_cast<DadiIO*>(fb->Setpoint()) : nullptr;
}

// The sewing mode: "Sew tip" where the configuration pecks or tunnels, else none.
int SewMode() {
    if (Pengage == nullptr || !(IsPeckModeFlag() || IsStmModeFlag())) return 0;
    return Pengage->sew_tip()->get_value();
}
bool RampedSewing() { return Cmotor != nullptr ? Cmotor->IsSewMode3() : SewMode() == 3; }

void RequestWindowUpdate() {
    if (GetEngageServices().requestWindowUpdate) {
        GetEngageServices().requestWindowUpdate();
        return;
    }
    Note("engage.windows", "no value windows to update");
}

double AmplitudeMean(int readings) {
    DadiIO* amplitude = Io(softAmplitude);
    if (amplitude == nullptr) return 0;
    double sum = 0;
    for (int k = 0; k < readings; ++k) sum += amplitude->SampleLSB();
    return sum / readings;
}

// The amplitude with the tip far off: its offset, which ramped sewing works around.
void MeasureAmplitude() {
    Note("engage.rampio", "ramped sewing: no amplitude input and output to set");
    WaitSecondsBusy(0.1);
    amplitudeOffset = std::fabs(AmplitudeMean(100));
}

// The force list's trigger channel as ramped sewing needs it (0: none set).
int TriggerChannel() {
    Note("engage.trigchannel", "no force list trigger channel for ramped sewing");
    return 0;
}

// Volts of the Zlimit element's full range (65536 Zscan LSB).
double ZRangeVolts() {
    DadiIO* z = Io(softZlimit);
    if (z == nullptr) return 0;
    const Meas range = z->GetCurrent();
    return range.GetUnits().Compatible(Units("V")) ? range.ValueIn(Units("V")) : 0;
}

// A present reading in volts (0 when the element is not in volts).
double Volts(DadiIO& input) {
    const Meas m = input.SampleMeas();
    return m.GetUnits().Compatible(Units("V")) ? m.ValueIn(Units("V")) : 0;
}

}  // namespace

bool TappingEngager::MeterBelowMinimum() {
    DadiIO* meter = Io(softMeterAmpl);
    if (meter == nullptr || Pengage == nullptr) return false;
    // The meter read now, in volts as "Min RMS" is.
    if (Pengage->min_rms()->get_value(kUnitsVolt) > std::fabs(Volts(*meter))) {
        SetFailure("RMS voltage is below the minimum allowed");
        SetStatusCode(7);
        return true;
    }
    Debug(dtEngage, "\nrms voltage ok");
    return false;
}

void TappingEngager::SetEngaged(bool engaged) {
    if (engaged && !State().engaged) {
        DadiIO* sp = SetpointOutput();
        dadi_scan_plist* scan = Scan();
        if (sp != nullptr && scan != nullptr) {
            // In LSB (kind 4) throughout: the value in volts would be taken for an LSB count.
            const double lsb = sp->CurrentValue() * scan->engage_setpoint()->get_value(0);
            const double half = std::ldexp(1.0, sp->Bits() - 1);
            sp->SetLSBint(std::int32_t(std::lround(std::clamp(lsb, -half, half - 1))));
            sp->UpdateParm();
        }
    }
    StmEngager::SetEngaged(engaged);
}

bool TappingEngager::PrepareMotor() {
    Debug(dtEngage, "\npre_engage");
    testThreshold_ = Pengage != nullptr ? Pengage->engage_test_threshold()->get_value(0) : 100;
    if (Cmotor != nullptr) Cmotor->SetSewMode(SewMode());
    if (RampedSewing() && Pstage == nullptr && Pengage != nullptr) {
        Pengage->ramp_step()->set_value(0.026f, kUnitsUm, 1);
        RequestWindowUpdate();
    }
    Debug(dtEngage, "\nchecking sample stage");
    triggerSafety_ = 100000.0f;
    if (Pstage != nullptr) {
        Debug(dtEngage, "\nsample stage");
        const double safety = Pengage != nullptr ? Pengage->trigger_safety()->get_value(0) : 0;
        if (safety != 0) {
            triggerSafety_ = float(Pstage->tip_z_safety_um()->get_value(0) - safety);
            Debug(dtEngage, "\ntrigger safety = %.1f", double(triggerSafety_));
        }
    }
    Debug(dtEngage, "\nready to base class pre_engage");
    return StmEngager::PrepareMotor();
}

bool TappingEngager::MeasureAmplitudeOffset() {
    if (RampedSewing()) MeasureAmplitude();
    return false;
}

bool TappingEngager::PreEngageCheck() {
    DadiElt* activeTip = Element(softActiveTipMode);
    if (ControllerClass() == 4 && activeTip != nullptr && activeTip->IsSelected())
        return ActiveTipCheck();
    return RmsCheck();
}

double TappingEngager::ErrorAt(std::int32_t lsb) {
    DadiSPMFeedback* fb = Feedback();
    auto* sp = fb != nullptr ? dynamic_cast<DadiIO*>(fb->Setpoint()) : nullptr;
    auto* in = fb != nullptr ? dynamic_cast<DadiIO*>(fb->Input()) : nullptr;
    if (sp == nullptr || in == nullptr) return 0;
    sp->SetLSBint(lsb);
    WaitSecondsBusy(0.1);
    double sum = 0;
    for (int k = 0; k < 5; ++k) {
        if (k > 0) WaitSecondsBusy(0.02);
        sum += in->SampleLSB();
    }
    return sum / 5;
}

bool TappingEngager::RmsCheck() {
    auto& s = State();
    Debug(dtEngage, "\npre_engage check");
    if (s.surfaceOverride) return false;
    Note("engage.busy", "no detector-busy flag on the live screen to mark");
    const bool ramped = RampedSewing();
    sewingDone = false;
    Debug(dtEngage, "\ncheck meter channels");
    if (MeterBelowMinimum()) return true;
    Debug(dtEngage, "\nready to get full amp");
    if (ramped) {
        MeasureAmplitude();
        Debug(dtEngage, "test ampl %f, ", amplitudeOffset);
    }
    if (DadiIO* igain = Io(softSPMFbIgain); igain != nullptr && Pengage != nullptr)
        igain->SetValue(Pengage->tm_engage_gain()->get_value(0));
    checkEnabled_ = Pengage != nullptr && Pengage->DeltaSetpointOn();
    if (!checkEnabled_ || s.engaged) return false;

    if (DadiElt* f = Element(softCantFrequency)) f->ApplyIfSelected();
    std::int32_t lo = 0, hi = 32767;
    double eLo = ErrorAt(lo);
    if (s.surfaceOverride) return false;
    if (eLo == 0) {
        SetFailure("RMS amplitude is 0");
        SetStatusCode(8);
        return true;
    }
    double eHi = ErrorAt(hi);
    if (eLo * eHi > 0) {
        hi = -32768;
        eHi = ErrorAt(hi);
    }
    if (s.surfaceOverride) return false;
    if (eLo * eHi > 0) {
        SetFailure("Bad RMS amplitude");
        SetStatusCode(9);
        return true;
    }
    // Orient the search so that the hi end holds the positive error; comparing the swapped
    // errors with the direction again would leave every midpoint outside the bracket.
    if (eHi < eLo) {
        std::swap(lo, hi);
        std::swap(eLo, eHi);
    }
    if (ramped) {
        hi = std::int32_t(std::lround(amplitudeOffset + 100));
        lo = std::int32_t(std::lround(amplitudeOffset - 100));
    }
    std::int32_t mid = 0;
    for (int step = 0;; ++step) {
        if (step == 301) {
            if (std::FILE* log = std::fopen("engage.log", "a")) {
                std::fputs("Engage failed: RMS unstable\n", log);
                std::fclose(log);
            }
            SetFailure("RMS unstable");
            SetStatusCode(10);
            return true;
        }
        if (s.abortRequest) return true;
        if (s.surfaceOverride) return false;
        mid = (hi + lo) / 2;
        const double eMid = ErrorAt(mid);
        if (std::fabs(eMid) < 328) break;
        const double d = eMid;
        if (d > 0 && d <= eHi) {
            hi = mid;
            eHi = eMid;
        } else if (d < 0 && eLo <= d) {
            lo = mid;
            eLo = eMid;
        } else {
            break;
        }
    }
    found_ = mid;
    if (std::abs(mid) < 33) {
        SetFailure("RMS amplitude too low");
        SetStatusCode(7);
        return true;
    }
    SetStartSetpoints(mid);
    if (ramped) Note("engage.rampio", "ramped sewing: no amplitude input and output to restore");
    RequestWindowUpdate();
    return false;
}

void TappingEngager::SetStartSetpoints(std::int32_t found) {
    const auto percent = [found](std::int32_t p) { return found * p / 100; };
    minSetpoint_ = Pengage != nullptr ? percent(Pengage->engage_min_setpt()->get_value(0)) : 0;
    Debug(dtEngage, "\nmin setpt = %d", minSetpoint_);
    startSetpoint_ =
        Pengage != nullptr ? percent(Pengage->pre_engage_setpoint()->get_value(0)) : found;
    Debug(dtEngage, "\nstart setpt = %d", startSetpoint_);
    sewSetpoint_ =
        SewMode() >= 2 && Pengage != nullptr ? percent(Pengage->sewing_trigger()->get_value(0)) : 0;
    Debug(dtEngage, "\nsewing setpt = %d", sewSetpoint_);
    if (DadiIO* sp = SetpointOutput()) {
        sp->SetLSBint(startSetpoint_);
        sp->UpdateParm();
    }
}

// ---- the active tip: its amplitude is read with the drive on, no setpoint search

bool TappingEngager::ActiveTipCheck() {
    auto& s = State();
    if (s.surfaceOverride) return false;
    Note("engage.busy", "no detector-busy flag on the live screen to mark");
    if (RampedSewing()) {
        SayError("Ramped Sewing mode not supported in the new pre_engage_check method");
        SetStatusCode(17);
        return true;
    }
    sewingDone = false;
    if (MeterBelowMinimum()) return true;
    if (DadiIO* igain = Io(softSPMFbIgain); igain != nullptr && Pengage != nullptr)
        igain->SetValue(Pengage->tm_engage_gain()->get_value(0));
    checkEnabled_ = Pengage != nullptr && Pengage->DeltaSetpointOn();
    if (!checkEnabled_ || s.engaged) return false;
    Note("engage.channel", "no display channel to switch to Amplitude during the check");
    if (DadiElt* drive = Element(softCantDrive)) drive->ApplyIfSelected();
    WaitSecondsBusy(0.1);
    if (DadiElt* f = Element(softCantFrequency)) f->ApplyIfSelected();
    WaitSecondsBusy(0.1);
    DadiIO* amplitude = Io(softAmplitude);
    DadiIO* sp = SetpointOutput();
    if (amplitude == nullptr || sp == nullptr) {
        SetFailure("No amplitude input or setpoint to check the active tip with");
        SetStatusCode(7);
        return true;
    }
    double sum = 0;
    constexpr int kReadings = 10;
    for (int k = 0; k < kReadings; ++k) {
        if (k > 0) WaitSecondsBusy(0.02);
        sum += Volts(*amplitude);
    }
    const double rms = sum / kReadings;
    // The free amplitude is the setpoint the swing holds before the tip strikes.
    sp->SetValue(rms);
    sp->UpdateParm();
    if (rms < 0.1) {
        SetFailure("RMS amplitude too low");
        SetStatusCode(7);
        return true;
    }
    found_ = sp->GetLSBint();
    Debug(dtEngage, "\ntest bias = %d for rms = %f", found_, rms);
    SetStartSetpoints(found_);
    RequestWindowUpdate();
    return false;
}

// ---- the sewing test

double TappingEngager::Slope(double dzVolts, double stepLsb, double foundLsb) {
    const double percent = foundLsb != 0 ? std::fabs(stepLsb / foundLsb) * 100 : 0;
    return percent > 0 ? dzVolts * 1000 / percent : 0;
}

bool TappingEngager::SettledZscan(double& z) {
    auto& s = State();
    z = Zscan();
    for (;;) {
        WaitSecondsBusy(0.1);
        if (s.abortRequest || s.surfaceOverride) return false;
        const double next = Zscan();
        if (next >= z) return true;
        z = next;
    }
}

void TappingEngager::SetUpRampedSewing() {
    Note("engage.rampio", "ramped sewing: no amplitude input and output to set");
    if (Cmotor == nullptr || !Cmotor->TriggerFlag()) {
        const double a = AmplitudeMean(100);
        Debug(dtEngage, "\nampl %f, ", a);
        if (a <= sewSetpoint_) {
            sewSetpoint_ = 0;
            triggerSafety_ = 100000.0f;
            Debug(dtEngage, "\nSewing activated! (ramp)");
            if (a < minSetpoint_) {
                SetFailure("amplitude is below minimum setpoint");
                SetStatusCode(8);
            }
        }
        return;
    }
    const double zmax = ZRangeMicrometres();
    const double step =
        std::max(Pengage != nullptr ? double(Pengage->ramp_step()->get_value(kUnitsUm)) : 0, 0.1);
    if (Cmotor != nullptr) Cmotor->SetEngageStep(step);
    const int trigger = zmax > 0 ? int(step / zmax * 65536) : 0;
    const int channel = TriggerChannel();
    if (channel == 0) {
        RequestEngageAbort();
        SetFailure("Force trigger parameters not set");
        return;
    }
    DadiIO* amplitude = Io(softAmplitude);
    if (amplitude != nullptr && std::fabs(amplitude->SampleLSB()) > minSetpoint_) {
        const int z = ForceTriggerRamp(trigger, channel, minSetpoint_);
        if (z < 0) return;
        Debug(dtEngage, "\nz trig %d, ", z);
    }
    sewingDone = true;
}

bool TappingEngager::SurfaceDetected() {
    const double position = Cmotor != nullptr ? Cmotor->GetTravel() : 0;
    if (RampedSewing() && !sewingDone) {
        SetUpRampedSewing();
        if (!sewingDone) return false;
    }
    if (position >= triggerSafety_) {
        triggerSafety_ = 100000.0f;
        sewSetpoint_ = 0;
        Debug(dtEngage, "\nSewing activated (safety)!");
    }
    WaitSecondsBusy(0.018);
    if (Zscan() <= nearThreshold_) return false;
    Debug(dtEngage, "\n> detect0");
    WaitSecondsBusy(0.012);
    if (Zscan() <= farThreshold_) return false;
    Debug(dtEngage, "\n> detect1");
    double z = 0;
    if (!SettledZscan(z) || z <= farThreshold_) return false;
    if (DadiElt* igain = Element(softSPMFbIgain)) igain->ApplyIfSelected();
    Debug(dtEngage, "\nstill > detect1");
    // Without the setpoint check (delta setpoint 0) the Z window's surface stands; refusing it
    // would step the head on through the sample.
    if (!checkEnabled_) return true;
    return StepSetpoint();
}

bool TappingEngager::StepSetpoint() {
    auto& s = State();
    DadiIO* sp = SetpointOutput();
    if (sp == nullptr) return false;
    const double voltsPerLsb = ZRangeVolts() / 65536.0;
    const double delta = Pengage != nullptr ? Pengage->engage_delta_setpoint()->get_value(0) : 0;
    const double finalDelta =
        Pengage != nullptr ? Pengage->engage_final_delta_setpoint()->get_value(0) : 0;
    // One step is the delta's share of the free amplitude the search found.
    const std::int32_t step =
        std::max<std::int32_t>(1, std::int32_t(std::lround(std::fabs(delta * found_))));
    std::int32_t current = sp->GetLSBint();
    const int direction = sewSetpoint_ < current ? -1 : 1;
    std::int32_t tested = current;  // the setpoint of the last test
    double zTested = Zscan();
    bool atSewing = false;  // the sewing setpoint was reached: no step beyond it
    for (int test = 1;; ++test) {
        if (s.abortRequest || s.surfaceOverride || atSewing) return false;
        const std::int32_t previous = current;
        std::int32_t next = current + direction * step;
        if (direction < 0 && next < minSetpoint_) {
            Debug(dtEngage, "\nSetpt too low!");
            sp->SetLSBint(minSetpoint_);
            sp->UpdateParm();
            return false;
        }
        if ((direction < 0 && next <= sewSetpoint_) || (direction > 0 && next >= sewSetpoint_)) {
            next = sewSetpoint_;
            sewSetpoint_ = 0;
            triggerSafety_ = 100000.0f;
            atSewing = true;
            Debug(dtEngage, "\nSewing activated! (trigger)");
        }
        current = next;
        Debug(dtEngage, "\ntrying setpt = %d", current);
        sp->SetLSBint(current);
        double z = 0;
        if (!SettledZscan(z)) return false;
        if (z >= 32752) continue;  // railed: Z tells nothing yet
        if (z <= farThreshold_) {
            sp->UpdateParm();
            Debug(dtEngage, "\n!: Z <= D1, just update setpt");
            if (DadiIO* igain = Io(softSPMFbIgain); igain != nullptr && Pengage != nullptr)
                igain->SetValue(Pengage->tm_engage_gain()->get_value(0));
            sewingDone = false;
            return false;
        }
        // Lowering the setpoint lets the loop reach further down: Z falls.
        const double dz = (zTested - z) * voltsPerLsb;
        const double slope = Slope(dz, current - tested, found_);
        Debug(dtEngage, "\nTest %d: dZ = %.3f, slope = %.3f", test, dz, slope);
        if (std::abs(current - tested) <= std::fabs(finalDelta * found_) && current != tested)
            continue;
        if (dz <= 0 || slope < testThreshold_) {
            if (dz <= 0)
                Debug(dtEngage, "\ndZ Volts (%.3f) <= 0, restore previous setpt", dz);
            else
                Debug(dtEngage, "\nslope (%.3f) < threshold (%.3f), restore previous setpt", slope,
                      double(testThreshold_));
            sp->SetLSBint(previous);
            sp->UpdateParm();
            return true;
        }
        Debug(dtEngage, "\n!: dZ = %.3f, slope = %.3f", dz, slope);
        return false;
    }
}

namespace {

constexpr int kRegSamplePeriod = 0x206;  // the sample period in 0.1 us, less one
constexpr int kUnitsMicroseconds = 33;
constexpr int kRampSamples = 512;
constexpr std::size_t kRampStatusDirection = kDspRawMarkOffset + 8 + 6;  // status word 3
constexpr std::int16_t kRampDirection = 2;  // status word 3 of a ramp's capture

// The raw capture of the ramp, filled on the I/O thread: where the channel first crossed the
// threshold from the side it started on.
struct TriggerCapture {
    double threshold = 0;
    std::atomic<int> state{1};  // 1 running, 2 done
    std::atomic<int> index{-1};

    static void OnBlock(void* object, const void* data) {
        auto* self = static_cast<TriggerCapture*>(object);
        const auto* block = static_cast<const std::uint8_t*>(data);
        if (self == nullptr || block == nullptr || self->state.load() == 2) return;
        if (Sample(block, kRampStatusDirection) != kRampDirection) return;  // a scan line
        const bool above = Sample(block, 0) > self->threshold;
        for (int i = 1; i < kRampSamples; ++i) {
            if ((Sample(block, std::size_t(2 * i)) > self->threshold) != above) {
                self->index.store(i);
                break;
            }
        }
        self->state.store(2);
    }
    static std::int16_t Sample(const std::uint8_t* block, std::size_t at) {
        return std::int16_t(std::uint16_t(block[at] | block[at + 1] << 8));
    }
};

}  // namespace

int ForceTriggerRamp(int extentLsb, int channel, double thresholdLsb) {
    DadiIO* input = Io(channel);
    if (input == nullptr || extentLsb <= 0) return -1;
    // A fast sample period for the ramp; the scan's own comes back after it.
    dadi_scan_plist* scan = Scan();
    auto* period = scan != nullptr ? dynamic_cast<parm_float*>(scan->sample_period()) : nullptr;
    const double saved = period != nullptr ? period->get_value(kUnitsMicroseconds) : 0;
    if (period != nullptr) period->set_value(35, kUnitsMicroseconds, 1);
    DspSetRegister(kRegSamplePeriod, 350);
    const int start = Zscan();
    const int end = std::max(-32768, start - extentLsb);  // toward the sample
    TriggerCapture capture;
    capture.threshold = thresholdLsb;
    DspLoSetRawHandler(&capture, &TriggerCapture::OnBlock);
    DspRampSetup setup{};
    setup.rampStart = start;
    setup.rampEnd = end;
    setup.rampReg = kRegZscan;
    setup.rampCount = 1;
    setup.dataPixels = kRampSamples;
    setup.dataInterpsFor = 1;
    setup.trigReg = input->Register();
    setup.trigThreshFor1 = std::int32_t(std::lround(thresholdLsb));
    DspCmd11Setup(setup);
    DspCmd12();
    // A capture that never comes ends the wait after 5 s: no trigger.
    for (int k = 0; capture.state.load() != 2 && k < 50 && !State().abortRequest; ++k)
        WaitSecondsBusy(0.1);
    DspLoStopData();
    if (period != nullptr) period->set_value(float(saved), kUnitsMicroseconds, 1);
    if (saved > 0) DspSetRegister(kRegSamplePeriod, std::int32_t(std::lround(saved * 10 - 1)));
    const int i = capture.state.load() == 2 ? capture.index.load() : -1;
    if (i < 0) return -1;
    return int(std::lround(double(start - end) * i / (kRampSamples - 1)));
}
