#include <gtest/gtest.h>

#include "sim/model/piezoscanner.h"

using sim::model::Axis;
using sim::model::kDriveMax;
using sim::model::kDriveMin;
using sim::model::PiezoScanner;

TEST(PiezoScanner, MapsDriveThroughSensitivity) {
    PiezoScanner s;
    s.SetDrive(Axis::X, 1000000);
    s.SetDrive(Axis::Y, -2500000);
    s.SetDrive(Axis::Z, 1500000);
    EXPECT_DOUBLE_EQ(s.X(), 10.0);
    EXPECT_DOUBLE_EQ(s.Y(), -25.0);
    EXPECT_DOUBLE_EQ(s.Z(), 1500.0);
    EXPECT_FALSE(s.Saturated(Axis::X));
    EXPECT_EQ(s.DriveFor(Axis::Y, -25.0), -2500000);
    EXPECT_EQ(s.DriveFor(Axis::Z, 0.0015), 2);
}

TEST(PiezoScanner, SaturatesAtTheRange) {
    struct Case {
        Axis axis;
        std::int64_t drive;
        double position;
        bool saturated;
    };
    const Case cases[] = {
        {Axis::X, 5000000, 50.0, false},  {Axis::X, 5000001, 50.0, true},
        {Axis::X, -8000000, -50.0, true}, {Axis::Z, 2500000, 2500.0, false},
        {Axis::Z, 3000000, 2500.0, true}, {Axis::Z, -kDriveMax, -2500.0, true},
    };
    for (const Case& c : cases) {
        PiezoScanner s;
        s.SetDrive(c.axis, c.drive);
        EXPECT_DOUBLE_EQ(s.Position(c.axis), c.position) << c.drive;
        EXPECT_EQ(s.Saturated(c.axis), c.saturated) << c.drive;
    }
}

TEST(PiezoScanner, DriveClampsToTwentyFourBits) {
    PiezoScanner s;
    s.SetDrive(Axis::X, std::int64_t{1} << 30);
    EXPECT_EQ(s.Drive(Axis::X), kDriveMax);
    EXPECT_EQ(kDriveMax, 8388607);
    s.SetDrive(Axis::X, -(std::int64_t{1} << 40));
    EXPECT_EQ(s.Drive(Axis::X), kDriveMin);
    EXPECT_EQ(kDriveMin, -8388608);
    EXPECT_EQ(s.DriveFor(Axis::Z, 1.0e9), kDriveMax);
    EXPECT_EQ(s.DriveFor(Axis::Z, -1.0e9), kDriveMin);
}
