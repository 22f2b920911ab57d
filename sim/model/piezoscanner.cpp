#include "sim/model/piezoscanner.h"

#include <algorithm>
#include <cmath>

namespace sim::model {

PiezoScanner::PiezoScanner(ScannerParams params) : params_(params) {}

std::int32_t PiezoScanner::ClampDrive(std::int64_t drive) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(drive, kDriveMin, kDriveMax));
}

const AxisParams& PiezoScanner::Params(Axis axis) const {
    switch (axis) {
    case Axis::X: return params_.x;
    case Axis::Y: return params_.y;
    case Axis::Z: break;
    }
    return params_.z;
}

void PiezoScanner::SetDrive(Axis axis, std::int64_t drive) {
    drive_[Index(axis)] = ClampDrive(drive);
}

// The last drive inside the travel, decided in steps so rounding cannot saturate the edge.
double PiezoScanner::LimitDrive(Axis axis) const {
    const AxisParams& p = Params(axis);
    if (p.sensitivity <= 0.0) return kDriveMax;  // a dead axis never moves, so never saturates
    return std::floor(p.range / 2.0 / p.sensitivity + 1e-6);
}

double PiezoScanner::Position(Axis axis) const {
    const double drive = drive_[Index(axis)];
    if (!Saturated(axis)) return drive * Params(axis).sensitivity;
    return drive < 0 ? -HalfRange(axis) : HalfRange(axis);
}

bool PiezoScanner::Saturated(Axis axis) const {
    return std::abs(double(drive_[Index(axis)])) > LimitDrive(axis);
}

std::int32_t PiezoScanner::DriveFor(Axis axis, double position) const {
    const AxisParams& p = Params(axis);
    if (p.sensitivity == 0.0) return 0;
    const double steps = std::round(position / p.sensitivity);
    if (steps <= kDriveMin) return kDriveMin;
    if (steps >= kDriveMax) return kDriveMax;
    return static_cast<std::int32_t>(steps);
}

}  // namespace sim::model
