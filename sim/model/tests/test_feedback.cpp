#include <gtest/gtest.h>

#include <cmath>

#include "sim/model/feedback.h"

using namespace sim::model;

TEST(Cantilever, BendsOnlyInContactUpToItsLimit) {
    const Cantilever lever(0.2, 500.0);
    EXPECT_EQ(lever.Deflection(10.0, 5.0), 0.0);
    EXPECT_DOUBLE_EQ(lever.Deflection(10.0, 25.0), 15.0);
    EXPECT_DOUBLE_EQ(lever.Deflection(0.0, 900.0), 500.0);
    EXPECT_DOUBLE_EQ(lever.Force(15.0), 3.0);
}

class ContactLoopTest : public ::testing::Test {
protected:
    SampleSurface surface{};
    PiezoScanner scanner{};
    Cantilever lever{};
    ZFeedback feedback{};
};

TEST_F(ContactLoopTest, TracksAGratingLineWithSmallError) {
    ContactLoop loop(surface, scanner, lever, feedback, 1000.0);
    loop.Dwell(-40.0, 0.0, 2000);  // extend from rest into contact
    ASSERT_NEAR(loop.Deflection(), feedback.Params().setpoint, 0.01);

    const int pixels = 256;
    const double x0 = -40.0, x1 = 10.0, y = 0.0;
    const auto line = loop.TraceLine(y, x0, x1, pixels, 20);
    ASSERT_EQ(line.size(), static_cast<std::size_t>(pixels));
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < pixels; ++i) {
        const double x = x0 + (x1 - x0) * i / (pixels - 1);
        const double truth =
            surface.Height(scanner.Params(Axis::X).sensitivity * scanner.DriveFor(Axis::X, x), y);
        EXPECT_NEAR(line[static_cast<std::size_t>(i)], truth, 0.5) << "pixel " << i;
        lo = std::min(lo, line[static_cast<std::size_t>(i)]);
        hi = std::max(hi, line[static_cast<std::size_t>(i)]);
    }
    // The line really crossed the grating, not a flat stretch.
    EXPECT_GT(hi - lo, 60.0);
    EXPECT_LT(std::abs(feedback.Error()), 0.5);
}

TEST_F(ContactLoopTest, FollowsTheStepEdge) {
    ContactLoop loop(surface, scanner, lever, feedback, 1000.0);
    loop.Dwell(19.0, 0.0, 2000);
    const double before = loop.Measure(19.9, 0.0, 50);
    const double after = loop.Measure(20.1, 0.0, 50);
    const double expected = surface.Height(20.1, 0.0) - surface.Height(19.9, 0.0);
    EXPECT_NEAR(after - before, expected, 0.5);
    EXPECT_GT(after - before, 20.0);
}

TEST_F(ContactLoopTest, OutOfReachPinsZWithoutContact) {
    ContactLoop loop(surface, scanner, lever, feedback, 5000.0);
    loop.Dwell(0.0, 0.0, 3000);
    EXPECT_EQ(loop.Deflection(), 0.0);
    EXPECT_TRUE(feedback.Clamped());
    EXPECT_DOUBLE_EQ(scanner.Z(), 2500.0);
    // Once the head comes down the loop recovers at once (no wound-up integral).
    loop.SetBaseHeight(1000.0);
    loop.Dwell(0.0, 0.0, 200);
    EXPECT_NEAR(loop.Deflection(), feedback.Params().setpoint, 0.01);
}
