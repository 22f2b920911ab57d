// The whole physical model in one place, for the simulated controller: a sample, the scanner,
// the lever and its loop, the coarse motor and the fault switches. Engage brings the head down;
// ScanLine runs the loop along one raster line and returns heights or stream counts.
// Not thread-safe apart from the Scenario: one caller at a time (the stream producer's lock).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/model/detector.h"
#include "sim/model/msmhead.h"
#include "sim/model/feedback.h"
#include "sim/model/headmotor.h"
#include "sim/model/piezoscanner.h"
#include "sim/model/positionsensors.h"
#include "sim/model/raster.h"
#include "sim/model/samplesurface.h"
#include "sim/model/scannertrims.h"
#include "sim/model/scenario.h"

namespace sim::model {

struct ScanArea {
    int pixels = 512;
    int lines = 512;
    double size = 50.0;  // µm along X, centred on (centerX, centerY)
    double sizeY = 0.0;  // µm along Y; 0: as along X
    double centerX = 0.0;
    double centerY = 0.0;
    int cycles = 20;  // loop cycles per pixel
    double countsPerNm = 50.0;
};

struct ModelParams {
    SurfaceParams surface{};
    ScannerParams scanner{};
    FeedbackParams feedback{};
    MotorParams motor{};
    double springConstant = 0.2;
    double maxDeflection = 500.0;
    ScanArea area{};
};

class InstrumentModel {
public:
    explicit InstrumentModel(ModelParams params = {});
    InstrumentModel(const InstrumentModel&) = delete;
    InstrumentModel& operator=(const InstrumentModel&) = delete;

    // Coarse approach, then the loop settles at the scan start. False when not engaged.
    ApproachOutcome Engage(int maxSteps = 100000);
    bool Engaged() const { return motor_.Engaged(); }

    // Heights in nm along raster line `line` (wraps at area.lines), left to right: the trace of
    // the upward frame where a set-up is loaded, else a line of the square area.
    std::vector<double> ScanLine(int line);
    // A loaded scan set-up places every line from then on (RasterPoint); the square area serves
    // only until one is loaded.
    void SetRaster(const RasterSetup& setup);
    bool RasterLoaded() const { return rasterLoaded_; }
    const RasterSetup& Raster() const { return raster_; }
    // Heights in nm along one half-line of the loaded raster, in acquisition order (a retrace
    // runs back); frame lines 0 .. 2B-1 run up the frame and down again.
    std::vector<double> ScanHalfLine(int frameLine, int direction);
    std::size_t ScanHalfLineCounts(int frameLine, int direction, std::int16_t* out,
                                   std::size_t capacity);
    // Where the scanner took the last scan of a half-line (none before one was scanned).
    std::optional<LinePlace> Placed(int frameLine, int direction) const;
    // The same line as signed 16-bit stream counts (saturating); returns the pixels written.
    std::size_t ScanLineCounts(int line, std::int16_t* out, std::size_t capacity);
    // Between lines the loop keeps running with the tip where it is, so a changed setpoint or
    // gain shows in the deflection. A lifted tip has nothing to follow: nothing happens. With the
    // trigger armed and the surface beyond the Z travel, the controller holds Z at full
    // extension, reaching for it.
    void Hold(int cycles);
    // The surface lies within the Z travel below the tip at its present place.
    bool SurfaceInReach() const;
    // The lever's deflection in nm, as the deflection input reads it.
    double Deflection() const { return loop_.Deflection(); }

    // ---- what the controller's Z registers show
    // The loop's Z as the Zscan output register holds it (signed 16-bit): -32768 fully extended
    // toward the sample (no contact), the surface's level in contact, the held value while an
    // outside write holds the output.
    std::int16_t ZscanLsb() const;
    // Holds the loop's output at `lsb` (the program ramping the output: a withdraw retracts);
    // the loop stops following until the hold is released.
    void HoldOutput(std::int16_t lsb);
    void ReleaseOutput() { held_ = false; }
    // The controller writing the loop's integrator (register SPMFbAccum, in Zscan LSB): the loop
    // runs again from there.
    void SetAccumulator(std::int16_t lsb);
    bool OutputHeld() const { return held_; }
    // Command 2: level and sign word; a level of -32768 disarms. Arming starts the loop again.
    void SetTrigger(std::int32_t level, std::int32_t sign);
    bool TriggerArmed() const { return triggerArmed_; }
    // Armed and Z has passed the trigger level (the contact an approach waits for).
    bool TriggerTripped() const;
    // The Z-limit range as a fraction of the full Z range (the Zlimit multiplier); the flag is
    // up while |Zscan| has reached it.
    void SetZLimitFraction(double fraction) { zLimitFraction_ = fraction; }
    bool ZLimitFlag() const;

    // ---- one line straight across the sample, as a feature engage watches it
    // `pixels` samples from (x0, y0) to (x1, y1) µm with the head where the motor holds it:
    // the Z output in Zscan LSB, and the loop's error, which lags one sample behind the surface
    // (a wall gives a spike). Out of the Z reach the tip hangs free (Z fully extended, no
    // error); pressed beyond the Z retraction both signals rail.
    struct SignalLine {
        std::vector<std::int16_t> height, error;
    };
    SignalLine ScanSignalLine(double x0, double y0, double x1, double y1, int pixels) const;
    // The gain of the error signal: LSB per nm the surface changes between two samples.
    static constexpr double kErrorLsbPerNm = 40.0;

    // ---- intermittent contact before the approach
    // The error the loop's input reads at setpoint `setpointLsb` (signed 16-bit), the lever
    // oscillating freely: proportional to the free amplitude less the setpoint, so that it
    // changes sign inside the setpoint range. Never settling, the lever jumps between free
    // oscillation and striking, and the reading rails (kUnsettledLsb, beyond what a 16-bit
    // input shows) on the side of the free amplitude where the setpoint lies.
    double PreEngageReading(double setpointLsb) const;
    static constexpr double kFreeAmplitudeLsb = 16000.0;
    static constexpr double kPreEngageGain = 0.5;
    static constexpr double kUnsettledLsb = 40000.0;
    // The setpoint the controller holds (register SPMFbSet, signed 16-bit).
    void SetSetpointLsb(double lsb);
    double SetpointLsb() const { return setpointLsb_; }
    // What the lock-in amplitude input reads: the pre-engage reading at the held setpoint, the
    // free amplitude damped by the deflection while the tip is in contact.
    double AmplitudeReading() const;

    // ---- a Z ramp with the loop held (the controller's force-trigger ramp)
    // The readings of input register `input` (the amplitude 260 or the deflection 257, in
    // counts) at `samples` Z positions from `startLsb` to `endLsb` (Zscan LSB); the loop then
    // goes on from where it was.
    std::vector<double> RampReadings(double startLsb, double endLsb, int samples, int input);

    // ---- which signal the loop follows
    // The controller's loop input (register SPMFbChan): the lock-in amplitude input makes the
    // loop hold the oscillation's damping (intermittent contact), any other the deflection.
    void SetLoopInput(int inputRegister);
    bool IntermittentContact() const { return loop_.Tapping(); }
    // nm between the tip's lowest point and the surface under it (0 or less: it strikes).
    double TipClearance() const { return loop_.Clearance(); }
    // The contact loop's deflection setpoint in nm (what register SPMFbSet means to it).
    void SetDeflectionSetpoint(double nm);
    static constexpr int kAmplitudeInput = 260;
    // The amplitude input's scale: 25 nm/V over 10 V at 32768 LSB.
    static constexpr double kAmplitudeNmPerLsb = 25.0 * 10.0 / 32768.0;

    Scenario& GetScenario() { return scenario_; }
    // The photodetector: thread-safe, so a test aligns the laser while the producer samples.
    Detector& GetDetector() { return detector_; }
    // A closed-loop scanner's position sensors and analog trims: thread-safe, like the detector.
    PositionSensors& Sensors() { return sensors_; }
    ScannerTrims& Trims() { return trims_; }
    // One tick of the sensors: they follow the XY offsets the area is centred on.
    void FollowSensors() { sensors_.Follow(params_.area.centerX, params_.area.centerY); }
    // The MSM and HF sensors on the stage controller's analog inputs: thread-safe as well.
    MsmHead& Msm() { return msm_; }
    const SampleSurface& Surface() const { return surface_; }
    PiezoScanner& Scanner() { return scanner_; }
    ZFeedback& Feedback() { return feedback_; }
    HeadMotor& Motor() { return motor_; }
    const ScanArea& Area() const { return params_.area; }
    const ModelParams& Params() const { return params_; }
    void SetArea(const ScanArea& area) { params_.area = area; }

private:
    ModelParams params_;
    Scenario scenario_;
    Detector detector_;
    PositionSensors sensors_;
    ScannerTrims trims_;
    MsmHead msm_;
    SampleSurface surface_;
    PiezoScanner scanner_;
    Cantilever lever_;
    ZFeedback feedback_;
    HeadMotor motor_;
    ContactLoop loop_;
    bool held_ = false;
    std::int16_t heldLsb_ = 0;
    bool triggerArmed_ = false;
    std::int32_t triggerLevel_ = -32768;
    double zLimitFraction_ = 1.0;
    double setpointLsb_ = 0.0;
    double deflectionSetpoint_ = 10.0;
    // The loop's target from the setpoints and the input it follows.
    void ApplyLoopSetpoint();
    bool rasterLoaded_ = false;
    RasterSetup raster_;
    std::vector<std::optional<LinePlace>> placed_;  // by frame line x 2 + direction
};

}  // namespace sim::model
