// The piezo scanner: register-style signed 24-bit drive values per axis, mapped to positions
// through a sensitivity and limited to the axis range (the piezo saturates there).
#pragma once
#include <array>
#include <cstdint>

namespace sim::model {

enum class Axis { X = 0, Y = 1, Z = 2 };

inline constexpr std::int32_t kDriveMin = -(1 << 23);
inline constexpr std::int32_t kDriveMax = (1 << 23) - 1;

struct AxisParams {
    double sensitivity;  // position units per drive step (µm for X/Y, nm for Z)
    double range;        // full travel, centred on drive 0
};

struct ScannerParams {
    AxisParams x{1.0e-5, 100.0};  // ±83.9 µm drive span, ±50 µm travel
    AxisParams y{1.0e-5, 100.0};
    AxisParams z{1.0e-3,
                 5000.0};  // ±8389 nm drive span, ±2500 nm travel; + extends toward the sample
};

class PiezoScanner {
public:
    explicit PiezoScanner(ScannerParams params = {});

    // Out-of-range drives clamp to the 24-bit register range.
    void SetDrive(Axis axis, std::int64_t drive);
    std::int32_t Drive(Axis axis) const { return drive_[Index(axis)]; }

    // Position of the axis (µm for X/Y, nm for Z), limited to ±range/2.
    double Position(Axis axis) const;
    double X() const { return Position(Axis::X); }
    double Y() const { return Position(Axis::Y); }
    double Z() const { return Position(Axis::Z); }
    bool Saturated(Axis axis) const;

    // The drive that places the axis nearest `position` (clamped to the register range).
    std::int32_t DriveFor(Axis axis, double position) const;

    double HalfRange(Axis axis) const { return Params(axis).range / 2.0; }
    const AxisParams& Params(Axis axis) const;

    static std::int32_t ClampDrive(std::int64_t drive);

private:
    double LimitDrive(Axis axis) const;
    static std::size_t Index(Axis axis) { return static_cast<std::size_t>(axis); }

    ScannerParams params_;
    std::array<std::int32_t, 3> drive_{};
};

}  // namespace sim::model
