#include "sim/model/instrumentmodel.h"

#include <algorithm>
#include <cmath>

namespace sim::model {

namespace {
double SizeY(const ScanArea& a) { return a.sizeY > 0 ? a.sizeY : a.size; }

std::size_t ToCounts(const std::vector<double>& heights, double countsPerNm, std::int16_t* out,
                     std::size_t capacity) {
    const std::size_t n = std::min(capacity, heights.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double c = std::round(heights[i] * countsPerNm);
        out[i] = static_cast<std::int16_t>(std::clamp(c, -32768.0, 32767.0));
    }
    return n;
}
}  // namespace

InstrumentModel::InstrumentModel(ModelParams params)
    : params_(params),
      surface_(params.surface),
      scanner_(params.scanner),
      lever_(params.springConstant, params.maxDeflection),
      feedback_(params.feedback),
      motor_(scenario_, params.motor),
      loop_(surface_, scanner_, lever_, feedback_, motor_.Gap()) {}

ApproachOutcome InstrumentModel::Engage(int maxSteps) {
    const ApproachOutcome out = motor_.Approach(maxSteps);
    loop_.SetBaseHeight(motor_.Gap());
    if (out.engaged && rasterLoaded_) {
        const RasterDrive d = RasterPoint(raster_, 0, 0, 0);
        loop_.Dwell(d.x * scanner_.Params(Axis::X).sensitivity,
                    d.y * scanner_.Params(Axis::Y).sensitivity, 2000);
    } else if (out.engaged) {
        const ScanArea& a = params_.area;
        loop_.Dwell(a.centerX - a.size / 2, a.centerY - SizeY(a) / 2, 2000);
    }
    return out;
}

std::vector<double> InstrumentModel::ScanLine(int line) {
    if (rasterLoaded_) return ScanHalfLine(line % std::max(raster_.lines, 1), 0);
    const ScanArea& a = params_.area;
    const int lines = std::max(a.lines, 1);
    const int row = ((line % lines) + lines) % lines;
    const double sizeY = SizeY(a);
    const double y = lines > 1 ? a.centerY - sizeY / 2 + sizeY * row / (lines - 1) : a.centerY;
    loop_.SetBaseHeight(motor_.Gap());
    return loop_.TraceLine(y, a.centerX - a.size / 2, a.centerX + a.size / 2, a.pixels, a.cycles);
}

std::size_t InstrumentModel::ScanLineCounts(int line, std::int16_t* out, std::size_t capacity) {
    return ToCounts(ScanLine(line), params_.area.countsPerNm, out, capacity);
}

void InstrumentModel::SetRaster(const RasterSetup& setup) {
    rasterLoaded_ = true;
    raster_ = setup;
    placed_.assign(std::size_t(4 * std::max(setup.lines, 1)), std::nullopt);
}

std::vector<double> InstrumentModel::ScanHalfLine(int frameLine, int direction) {
    const int lines = std::max(raster_.lines, 1);
    const int f = ((frameLine % (2 * lines)) + 2 * lines) % (2 * lines);
    const int points = std::max(raster_.points, 0);
    const double sx = scanner_.Params(Axis::X).sensitivity;
    const double sy = scanner_.Params(Axis::Y).sensitivity;
    loop_.SetBaseHeight(motor_.Gap());
    std::vector<double> heights;
    heights.reserve(std::size_t(points));
    LinePlace place;
    for (int i = 0; i < points; ++i) {
        const RasterDrive d = RasterPoint(raster_, f, direction, i);
        heights.push_back(loop_.Measure(d.x * sx, d.y * sy, params_.area.cycles));
        if (i == 0) place.x0 = scanner_.X(), place.y0 = scanner_.Y();
        place.x1 = scanner_.X(), place.y1 = scanner_.Y();
    }
    const std::size_t slot = std::size_t(2 * f + (direction ? 1 : 0));
    if (points > 0 && slot < placed_.size()) placed_[slot] = place;
    return heights;
}

std::size_t InstrumentModel::ScanHalfLineCounts(int frameLine, int direction, std::int16_t* out,
                                                std::size_t capacity) {
    return ToCounts(ScanHalfLine(frameLine, direction), params_.area.countsPerNm, out, capacity);
}

std::optional<LinePlace> InstrumentModel::Placed(int frameLine, int direction) const {
    const std::size_t slot = std::size_t(2 * frameLine + (direction ? 1 : 0));
    if (frameLine < 0 || slot >= placed_.size()) return std::nullopt;
    return placed_[slot];
}

void InstrumentModel::Hold(int cycles) {
    if (held_) return;
    loop_.SetBaseHeight(motor_.Gap());
    if (triggerArmed_ && !SurfaceInReach()) {
        feedback_.Preset(feedback_.Params().zMax);
        scanner_.SetDrive(Axis::Z, scanner_.DriveFor(Axis::Z, feedback_.Output()));
        return;
    }
    loop_.Dwell(scanner_.X(), scanner_.Y(), cycles);
}

bool InstrumentModel::SurfaceInReach() const {
    double reach = std::min(feedback_.Params().zMax, scanner_.HalfRange(Axis::Z));
    // A swinging tip feels the sample (or the air film over it) from further away.
    if (loop_.Tapping()) reach += loop_.TappingAmplitude() + loop_.AirRange();
    return motor_.Gap() - reach <= surface_.Height(scanner_.X(), scanner_.Y());
}

void InstrumentModel::SetAccumulator(std::int16_t lsb) {
    held_ = false;
    feedback_.Preset(-double(lsb) / 32768.0 * scanner_.HalfRange(Axis::Z));
    scanner_.SetDrive(Axis::Z, scanner_.DriveFor(Axis::Z, feedback_.Output()));
}

std::int16_t InstrumentModel::ZscanLsb() const {
    if (held_) return heldLsb_;
    // + extends toward the sample, which the register shows as negative.
    const double half = scanner_.HalfRange(Axis::Z);
    const double lsb = std::round(-scanner_.Z() / half * 32768.0);
    return static_cast<std::int16_t>(std::clamp(lsb, -32768.0, 32767.0));
}

void InstrumentModel::HoldOutput(std::int16_t lsb) {
    held_ = true;
    heldLsb_ = lsb;
    const double z = -double(lsb) / 32768.0 * scanner_.HalfRange(Axis::Z);
    scanner_.SetDrive(Axis::Z, scanner_.DriveFor(Axis::Z, z));
    feedback_.Reset();
}

void InstrumentModel::SetTrigger(std::int32_t level, std::int32_t sign) {
    triggerLevel_ = sign < 0 ? -level : level;
    triggerArmed_ = level != -32768;
    if (triggerArmed_) held_ = false;
}

bool InstrumentModel::TriggerTripped() const { return triggerArmed_ && ZscanLsb() > triggerLevel_; }

bool InstrumentModel::ZLimitFlag() const {
    const double limit = std::clamp(zLimitFraction_, 0.0, 1.0) * 32767.0;
    return std::abs(double(ZscanLsb())) >= limit;
}

InstrumentModel::SignalLine InstrumentModel::ScanSignalLine(double x0, double y0, double x1,
                                                            double y1, int pixels) const {
    SignalLine line;
    const double half = scanner_.HalfRange(Axis::Z);
    const double gap = motor_.Gap();
    double last = 0.0;
    for (int i = 0; i < pixels; ++i) {
        const double t = pixels > 1 ? double(i) / (pixels - 1) : 0.5;
        const double h = surface_.Height(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        // How far the piezo extends toward the sample to reach the surface here.
        const double extension = gap - h;
        const double z = std::clamp(std::round(-extension / half * 32768.0), -32768.0, 32767.0);
        double error = 0.0;
        if (extension < -half)
            error = -32768.0;
        else if (extension <= half && i > 0)
            error = std::clamp(std::round((h - last) * kErrorLsbPerNm), -32768.0, 32767.0);
        last = h;
        line.height.push_back(static_cast<std::int16_t>(z));
        line.error.push_back(static_cast<std::int16_t>(error));
    }
    return line;
}

double InstrumentModel::PreEngageReading(double setpointLsb) const {
    const double e = kPreEngageGain * (kFreeAmplitudeLsb - setpointLsb);
    if (scenario_.NeverSettles()) return e >= 0 ? kUnsettledLsb : -kUnsettledLsb;
    return e;
}

std::vector<double> InstrumentModel::RampReadings(double startLsb, double endLsb, int samples,
                                                  int input) {
    std::vector<double> out;
    if (samples <= 0) return out;
    const double half = scanner_.HalfRange(Axis::Z);
    const double z0 = scanner_.Z();
    loop_.SetBaseHeight(motor_.Gap());
    out.reserve(std::size_t(samples));
    for (int i = 0; i < samples; ++i) {
        const double lsb =
            samples > 1 ? startLsb + (endLsb - startLsb) * i / (samples - 1) : startLsb;
        loop_.Place(-lsb / 32768.0 * half);  // Zscan counts extension as negative
        out.push_back(input == kAmplitudeInput ? AmplitudeReading() : loop_.Deflection() * 50.0);
    }
    loop_.Place(z0);
    return out;
}

void InstrumentModel::SetSetpointLsb(double lsb) {
    setpointLsb_ = lsb;
    ApplyLoopSetpoint();
}

void InstrumentModel::SetDeflectionSetpoint(double nm) {
    deflectionSetpoint_ = nm;
    ApplyLoopSetpoint();
}

void InstrumentModel::SetLoopInput(int inputRegister) {
    const double amplitude =
        inputRegister == kAmplitudeInput ? kFreeAmplitudeLsb * kAmplitudeNmPerLsb : 0.0;
    loop_.SetTapping(amplitude, scenario_.AirFilm());
    ApplyLoopSetpoint();
}

void InstrumentModel::ApplyLoopSetpoint() {
    if (!loop_.Tapping()) {
        feedback_.SetSetpoint(deflectionSetpoint_);
        return;
    }
    // The loop holds the swing at the setpoint: the damping it wants is what is missing of the
    // free amplitude.
    loop_.SetTapping(loop_.TappingAmplitude(), scenario_.AirFilm());
    const double held = std::max(setpointLsb_, 0.0) * kAmplitudeNmPerLsb;
    feedback_.SetSetpoint(std::max(loop_.TappingAmplitude() - held, 0.0));
}

double InstrumentModel::AmplitudeReading() const {
    const double deflection = loop_.Deflection();
    if (deflection <= 0) return PreEngageReading(setpointLsb_);
    const double full = loop_.Tapping() ? loop_.TappingAmplitude() : params_.maxDeflection;
    const double damping = std::clamp(deflection / full, 0.0, 1.0);
    return kPreEngageGain * (kFreeAmplitudeLsb * (1.0 - damping) - setpointLsb_);
}

}  // namespace sim::model
