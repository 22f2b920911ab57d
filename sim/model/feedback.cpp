#include "sim/model/feedback.h"

#include <algorithm>

namespace sim::model {

double Cantilever::Deflection(double restHeight, double surface) const {
    return std::clamp(surface - restHeight, 0.0, maxDeflection_);
}

double ZFeedback::Step(double deflection) {
    error_ = deflection - params_.setpoint;
    // Too much deflection means the surface rose: retract (less extension).
    const double integral = integral_ + params_.ki * error_;
    const double raw = -(params_.kp * error_ + integral);
    output_ = std::clamp(raw, params_.zMin, params_.zMax);
    clamped_ = output_ != raw;
    // Hold the integral while pinned at a limit so the loop recovers at once.
    if (!clamped_) integral_ = integral;
    if (params_.delayCycles <= 0) return output_;
    delay_.push_back(output_);
    while (static_cast<int>(delay_.size()) > params_.delayCycles + 1) delay_.pop_front();
    return delay_.front();
}

void ZFeedback::Reset() {
    delay_.assign(static_cast<std::size_t>(std::max(params_.delayCycles, 0)), 0.0);
    integral_ = 0.0;
    output_ = 0.0;
    error_ = 0.0;
    clamped_ = false;
}

void ZFeedback::Preset(double output) {
    output_ = std::clamp(output, params_.zMin, params_.zMax);
    delay_.assign(static_cast<std::size_t>(std::max(params_.delayCycles, 0)), output_);
    integral_ = -output_;
    error_ = 0.0;
    clamped_ = false;
}

ContactLoop::ContactLoop(const SampleSurface& surface, PiezoScanner& scanner,
                         const Cantilever& lever, ZFeedback& feedback, double baseHeight)
    : surface_(surface), scanner_(scanner), lever_(lever), feedback_(feedback), base_(baseHeight) {}

double ContactLoop::TipHeight() const { return base_ - scanner_.Z() + deflection_; }

void ContactLoop::SetTapping(double amplitude, double airRange) {
    amplitude_ = std::max(amplitude, 0.0);
    airRange_ = std::max(airRange, 0.0);
}

double ContactLoop::Bend(double rest, double surface) const {
    if (amplitude_ <= 0) return lever_.Deflection(rest, surface);
    // The swing's lowest point; the surface cuts off what lies below it.
    const double low = rest - amplitude_;
    double damping = std::clamp(surface - low, 0.0, amplitude_);
    const double gap = low - surface;
    if (airRange_ > 0 && gap > 0 && gap < airRange_)
        damping += 0.5 * amplitude_ * (1.0 - gap / airRange_);
    return std::min(damping, amplitude_);
}

void ContactLoop::Place(double extension) {
    scanner_.SetDrive(Axis::Z, scanner_.DriveFor(Axis::Z, extension));
    deflection_ = Bend(base_ - scanner_.Z(), surface_.Height(scanner_.X(), scanner_.Y()));
}

double ContactLoop::Clearance() const {
    const double rest = base_ - scanner_.Z();
    const double low = amplitude_ > 0 ? rest - amplitude_ : rest + deflection_;
    return low - surface_.Height(scanner_.X(), scanner_.Y());
}

void ContactLoop::Dwell(double x, double y, int cycles) {
    scanner_.SetDrive(Axis::X, scanner_.DriveFor(Axis::X, x));
    scanner_.SetDrive(Axis::Y, scanner_.DriveFor(Axis::Y, y));
    const double h = surface_.Height(scanner_.X(), scanner_.Y());
    for (int i = 0; i < cycles; ++i) {
        deflection_ = Bend(base_ - scanner_.Z(), h);
        const double z = feedback_.Step(deflection_);
        scanner_.SetDrive(Axis::Z, scanner_.DriveFor(Axis::Z, z));
    }
    deflection_ = Bend(base_ - scanner_.Z(), h);
}

double ContactLoop::Measure(double x, double y, int cycles) {
    Dwell(x, y, cycles);
    // The instrument knows only its Z output and the setpoint, not the true deflection.
    return base_ - scanner_.Z() + feedback_.Params().setpoint;
}

std::vector<double> ContactLoop::TraceLine(double y, double x0, double x1, int pixels, int cycles) {
    std::vector<double> line;
    line.reserve(static_cast<std::size_t>(std::max(pixels, 0)));
    for (int i = 0; i < pixels; ++i) {
        const double x = pixels > 1 ? x0 + (x1 - x0) * i / (pixels - 1) : x0;
        line.push_back(Measure(x, y, cycles));
    }
    return line;
}

}  // namespace sim::model
