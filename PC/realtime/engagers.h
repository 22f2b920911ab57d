// The engage objects: one object at a time brings the tip onto the sample ("engage") and takes it
// off again ("withdraw"), chosen by the engage type that the signal configuration gives the
// current operating mode. The base runs the outer sequence (operator questions, accessory steps,
// status box, failure text); the motor types run the approach of motorengage.cpp in its middle.
//
// Class tree: AbortableEngager <- StmEngager <- AfmEngager <- TappingEngager <- ManualEngager
// (ManualAfmEngager, ManualTappingEngager); StmEngager <- EcStmEngager <- EcAfmEngager;
// AfmEngager <- FourPointEngager.
//
// The accessories around an engage (loader door, air table, fans, controller extender, HF
// generator, MSM probe, fast-scan module, four-point probe) and the screens are reached through
// EngageServices; an unset service takes the minimal configuration's behaviour (the accessory is
// absent) and notes once in the debug log what it skipped.
//
// Everything runs on the core thread's fibers; the status box's button, the hot keys and the
// abort manager only set flags that the approach polls between steps.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "PC/realtime/engage.h"
#include "System/abort.h"

class engage_plist;

struct EngageServices {
    std::function<bool()> macroRunning;               // an automation program runs
    std::function<bool()> extenderStart;              // false: the program did not start
    std::function<bool()> loaderDoorOpen;             // a loader with a door, not closed
    std::function<bool()> closeLoaderDoor;            // false: it did not close
    std::function<int()> airTable;                    // 0 none, 1 at its point, 2 not yet
    std::function<bool()> waitAirTable;               // false: not reached
    std::function<void()> holdAirTable, runAirTable;  // hold / activate it
    std::function<void(bool slow)> fans;              // mini- and micro-environment fans
    std::function<void()> showImageScreen;            // after an engage
    std::function<void(int field, const char* text)> statusField;  // the status bar
    std::function<void()> tipEngageCount;                          // one engage on the mounted tip
    std::function<void()> capturedPlaneInvalid;                    // the captured plane is stale
    std::function<void()> resetDevices;                            // every device manager's reset
    std::function<void()> requestWindowUpdate;                     // status and value windows
};
void SetEngageServices(EngageServices services);
const EngageServices& GetEngageServices();

// The status box ("Engage Status", a 35-character line and "&Abort"). The default puts up a wait
// box while the window toolkit runs; a test installs its own.
class EngageStatusBox {
public:
    virtual ~EngageStatusBox() = default;
    virtual void Open() = 0;
    virtual void SetText(const char* text) = 0;
    virtual void Close() = 0;
};
using EngageStatusBoxFactory = std::function<std::unique_ptr<EngageStatusBox>()>;
void SetEngageStatusBoxFactory(EngageStatusBoxFactory factory);

class AbortableEngager : public EngageType, public AbortSyst {
public:
    AbortableEngager();
    ~AbortableEngager() override;

    // EngageType
    bool TipIsWithdrawn() override;
    void Withdraw(int interactive) override { WithdrawTip(interactive != 0); }
    int Status() override { return status_; }

    // AbortSyst: pause holds the approach; execute requests the abort and waits for the end.
    void Pause() override;
    bool Execute(int type) override;

    // The operations of the engage objects, in their order.
    virtual void SetEngaged(bool engaged);
    virtual bool SlowPhaseReached() { return true; }
    void ComputeZWindow();
    void Engage(bool interactive) override;
    virtual bool Approach() { return false; }
    void WithdrawRealtime(bool) override {}
    virtual void WithdrawTip(bool) {}
    void SetHeightEngage(bool on) override { heightEngage_ = on; }
    int TriggerLsb();
    // The Zlimit range as a length (0 without the element or a sensitivity): 65536 Zscan LSB.
    double ZRangeMicrometres();

    // Status box, failure text and hot keys.
    void OpenStatusBox();
    void SetStatus(const char* text);
    void SetFailure(const char* text);
    void CloseStatusBox();
    void OpenHotKeys();
    void CloseHotKeys();
    const std::string& FailureText() const { return failure_; }
    void SetStatusCode(int status);

    // The Z window of the approach (LSB of Zscan).
    std::int16_t ZLimitPosition() const { return zLimitPos_; }
    std::int16_t NearThreshold() const { return nearThreshold_; }
    std::int16_t FarThreshold() const { return farThreshold_; }
    std::int16_t ZWindow() const { return zWindow_; }

protected:
    void RunEngage();
    void EndEngage(int status);

    int status_ = 0;
    std::unique_ptr<EngageStatusBox> box_;
    int hotKeys_ = 0;
    std::string failure_;
    bool interactive_ = true;
    bool heightEngage_ = false;
    bool heightSearch_ = false;
    std::int16_t zWindow_ = 300;
    std::int16_t nearThreshold_ = 0, farThreshold_ = 0, zLimitPos_ = 0;
    std::int32_t passCount_ = 0;
    std::int32_t stepLimit_ = 0;
    bool slowPhase_ = false;
    float msmBias_ = 0, msmBias2_ = 0;
};

class StmEngager : public AbortableEngager {
public:
    void SetEngaged(bool engaged) override;
    bool SlowPhaseReached() override;
    void Engage(bool interactive) override;
    bool Approach() override;
    void WithdrawRealtime(bool interactive) override;
    void WithdrawTip(bool interactive) override;
    virtual void ApplyEngagedModes();
    virtual void ShowTipState() {}
    virtual bool MotorStep();
    virtual void SetZTrigger(bool armed);
    virtual void MotorEngaged();
    virtual bool AfterApproach();
    virtual bool PrepareMotor();
    virtual bool PreEngageCheck();
    virtual bool MeasureAmplitudeOffset() { return false; }
    virtual bool SurfaceDetected();
    virtual bool HeightSearch();

    // The MSM sensor-circuit test (msmcheck.cpp). MsmCheckCircuit answers 0 for a good circuit,
    // 1 for an open one, 2 for a short.
    void MsmSaveBias();
    void MsmRestoreBias();
    void MsmProbeOn();
    void MsmProbeOff();
    void MsmWaitCurrentDelay();
    int MsmCheckCircuit();
    bool MsmTestCurrent();
    void MsmResetProbe();
    void MsmVoltSourceCalibrate();
    // After the approach: the circuit test of a found surface (false: the engage failed and an
    // abort was requested), or the probe switched off when none was found.
    bool MsmCheckAfterApproach(bool found);
    // The withdraw's MSM steps: biases saved to 0 and the probe off, then the biases back.
    void MsmWithdraw();
    void MsmAfterWithdraw();

protected:
    bool ZWindowDetected();
    void ApproachEnd(bool found, int savedMode, bool heightSaved, double savedX, double savedY);
};

class AfmEngager : public StmEngager {};

class TappingEngager : public AfmEngager {
public:
    void SetEngaged(bool engaged) override;
    bool PrepareMotor() override;
    bool PreEngageCheck() override;
    bool MeasureAmplitudeOffset() override;
    // The sewing test: the Z window, then the setpoint stepped towards the sewing setpoint
    // while Z is watched; a surface the tip really strikes barely lets Z follow.
    bool SurfaceDetected() override;

    // The setpoint the RMS search found and the start, minimum and sewing setpoints (LSB).
    std::int32_t FoundSetpoint() const { return found_; }
    std::int32_t StartSetpoint() const { return startSetpoint_; }
    std::int32_t MinSetpoint() const { return minSetpoint_; }
    std::int32_t SewSetpoint() const { return sewSetpoint_; }
    // The sewing test's Z change per setpoint step in mV per percent of the found setpoint.
    static double Slope(double dzVolts, double stepLsb, double foundLsb);

protected:
    bool RmsCheck();
    bool ActiveTipCheck();
    // "Min RMS" above the amplitude meter: the failure set, true.
    bool MeterBelowMinimum();
    // Sets the setpoint to `lsb`, waits 0.1 s and averages 5 readings 20 ms apart.
    double ErrorAt(std::int32_t lsb);
    // The minimum, start and sewing setpoints from the found one; sets the start setpoint.
    void SetStartSetpoints(std::int32_t found);
    // Ramped sewing's one-time set-up in the sewing test; false: no test this step.
    void SetUpRampedSewing();
    // Triggered sewing's setpoint steps (step 5 of the test); true: surface found.
    bool StepSetpoint();
    // Zscan once it has stopped falling, read every 0.1 s; false when an abort or the
    // surface override ended the wait.
    bool SettledZscan(double& z);

    float testThreshold_ = 0;
    float triggerSafety_ = 100000.0f;
    float sewStep_ = 0;
    std::int32_t startSetpoint_ = 0, minSetpoint_ = 0, sewSetpoint_ = 0, found_ = 0;
    bool checkEnabled_ = false;
};

// The force-trigger ramp of ramped sewing: Z ramped `extentLsb` Zscan LSB toward the sample
// with the loop held while the controller captures input `channel` (a soft id); returns how far
// (LSB from the start) the channel crossed `thresholdLsb`, negative when it did not. The scan's
// sample period is 35 us meanwhile.
int ForceTriggerRamp(int extentLsb, int channel, double thresholdLsb);

class EcStmEngager : public StmEngager {
public:
    void Engage(bool interactive) override;
    void WithdrawRealtime(bool interactive) override;
};

class EcAfmEngager : public EcStmEngager {
public:
    void ShowTipState() override;
};

// The four-point-probe sample: after the motor approach the head steps closer until the probe's
// reading drops by the threshold (fourpointengage.cpp).
class FourPointEngager : public AfmEngager {
public:
    bool Approach() override;
    void WithdrawTip(bool interactive) override;
    bool PreEngageCheck() override;
    // The resistance search once the approach found the surface; false when it found none.
    bool DetectSurfaceResistance();
    double StartReading() const { return startReading_; }

private:
    double startReading_ = 0;
    double savedSetpoint_ = 0;
};

// The manual types: the operator chooses automatic or manual engage, and may lower the head by
// hand first (manualengage.cpp).
class ManualEngager : public TappingEngager {
public:
    explicit ManualEngager(bool tapping) : tapping_(tapping) {}
    void Engage(bool interactive) override;
    bool PrepareMotor() override;
    bool PreEngageCheck() override;
    bool AfterApproach() override;
    bool SurfaceDetected() override;
    bool Tapping() const { return tapping_; }

private:
    bool tapping_;
};

class ManualAfmEngager : public ManualEngager {
public:
    ManualAfmEngager() : ManualEngager(false) {}
};

class ManualTappingEngager : public ManualEngager {
public:
    ManualTappingEngager() : ManualEngager(true) {}
};

// The current engage object (null before one was chosen) and its type.
AbortableEngager* GetEngager();
int CurrentEngageKind();
// Chooses the object of the engage type of the current operating mode (kept while the tip is not
// withdrawn); installs itself as the engage manager's choice.
void SelectEngageType();
void DeleteEngager();
// Installs SelectEngageType and DeleteEngager in the engage manager.
void InstallEngagers();

// What the mode switches' entry points (rtmodes.h) do with the engage object: one engage (-1
// when there is no object or one runs; else its status), the real-time withdraw, and whether
// the scan list asks for a height engage.
int EngageWithObject(bool heightEngage, bool falseEngage);
void WithdrawWithObject();
bool HeightEngageChosen();
void EngageError(const char* text);
void RequestSurfaceOverride();
void RequestSkipFast();

// The engage list ("Engage list", kind 75): null before the real-time start-up makes it.
extern engage_plist* Pengage;
