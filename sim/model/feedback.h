// Contact-mode probe: the cantilever bends by how far the surface pushes the tip above its rest
// height, and a PI loop on the deflection error moves the Z piezo so the deflection stays at the
// setpoint. The Z output then follows the surface height (inverted, plus a constant).
#pragma once
#include <algorithm>
#include <deque>
#include <vector>

#include "sim/model/piezoscanner.h"
#include "sim/model/samplesurface.h"

namespace sim::model {

class Cantilever {
public:
    explicit Cantilever(double springConstant = 0.2, double maxDeflection = 500.0)
        : k_(springConstant), maxDeflection_(maxDeflection) {}

    // Deflection in nm of a tip whose free (unbent) height is `restHeight` over a surface at
    // `surface`, both in nm. No contact, no deflection; the bend stops at the lever's limit.
    double Deflection(double restHeight, double surface) const;
    double Force(double deflection) const { return k_ * deflection; }  // nN
    double SpringConstant() const { return k_; }
    double MaxDeflection() const { return maxDeflection_; }

private:
    double k_;              // N/m == nN/nm
    double maxDeflection_;  // nm
};

struct FeedbackParams {
    double setpoint = 10.0;  // nm of deflection
    double kp = 0.3;
    double ki = 0.4;
    double zMin = -2500.0;  // nm, the Z output limits (the piezo's travel)
    double zMax = 2500.0;
    // Loop cycles between the controller's output and the piezo following it (the output
    // filter and the piezo's response). With a delay the loop's gain matters: too low a gain
    // lags behind the surface, too high a gain rings at every edge, and trace and retrace agree
    // best in between.
    int delayCycles = 0;
};

class ZFeedback {
public:
    explicit ZFeedback(FeedbackParams params = {})
        : params_(params), delay_(static_cast<std::size_t>(std::max(params.delayCycles, 0)), 0.0) {}

    // One loop cycle: takes the measured deflection and returns the Z extension in nm the
    // piezo now has (the output of delayCycles cycles ago).
    double Step(double deflection);
    void Reset();
    // Starts the loop from `output` (the controller writing its integrator).
    void Preset(double output);

    double Output() const { return output_; }
    double Applied() const { return delay_.empty() ? output_ : delay_.front(); }
    double Error() const { return error_; }
    bool Clamped() const { return clamped_; }
    const FeedbackParams& Params() const { return params_; }
    void SetGains(double kp, double ki) {
        params_.kp = kp;
        params_.ki = ki;
    }
    void SetSetpoint(double setpoint) { params_.setpoint = setpoint; }

private:
    FeedbackParams params_;
    double integral_ = 0.0;
    double output_ = 0.0;
    double error_ = 0.0;
    bool clamped_ = false;
    std::deque<double> delay_;  // outputs on their way to the piezo, oldest first
};

// Surface, scanner, lever and loop together: moves the tip over the sample and reports the
// height the instrument would see from its Z output. `baseHeight` is the lever base above the
// sample's zero (nm) with Z at rest; the coarse motor sets it.
class ContactLoop {
public:
    ContactLoop(const SampleSurface& surface, PiezoScanner& scanner, const Cantilever& lever,
                ZFeedback& feedback, double baseHeight);

    // Runs `cycles` loop cycles with the tip at (x, y) µm (through the X/Y drives).
    void Dwell(double x, double y, int cycles);
    // Height in nm seen from the Z output once the loop has run `cycles` cycles at (x, y).
    double Measure(double x, double y, int cycles);
    // One line of `pixels` heights from x0 to x1 at y, `cycles` loop cycles per pixel.
    std::vector<double> TraceLine(double y, double x0, double x1, int pixels, int cycles);

    double Deflection() const { return deflection_; }
    double TipHeight() const;  // nm, the tip's actual height
    void SetBaseHeight(double base) { base_ = base; }

    // Intermittent contact: the lever oscillates with `amplitude` nm about its rest height and
    // what the loop holds is how much the surface cuts the swing (the damping, in nm, at most
    // the amplitude) instead of the bend. An air film of `airRange` nm over the sample damps
    // the swing before the tip strikes, up to half of it at the surface (0: no film).
    // Amplitude 0: contact again.
    void SetTapping(double amplitude, double airRange);
    bool Tapping() const { return amplitude_ > 0; }
    double TappingAmplitude() const { return amplitude_; }
    double AirRange() const { return airRange_; }
    // Puts Z at `extension` nm with the loop held: what the lever then shows, no loop cycle.
    void Place(double extension);
    // How far the swing's lowest point (the tip at rest in contact) stays above the surface
    // under it, in nm; 0 or less: the tip strikes.
    double Clearance() const;

private:
    // What the loop's input sees of a tip resting at `rest` over a surface at `surface`.
    double Bend(double rest, double surface) const;

    const SampleSurface& surface_;
    PiezoScanner& scanner_;
    const Cantilever& lever_;
    ZFeedback& feedback_;
    double base_;
    double deflection_ = 0.0;
    double amplitude_ = 0.0;
    double airRange_ = 0.0;
};

}  // namespace sim::model
