#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// Mean |trace - retrace| in nm of one line scanned forth and back at integral gain ki (the
// proportional gain half of it), with the loop's output reaching the piezo two cycles late.
double TraceRetraceDifference(double ki) {
    const SampleSurface surface{};
    PiezoScanner scanner{};
    const Cantilever lever{};
    FeedbackParams params;
    params.ki = ki;
    params.kp = ki / 2;
    params.delayCycles = 2;
    ZFeedback feedback(params);
    ContactLoop loop(surface, scanner, lever, feedback, 1000.0);
    loop.Dwell(-20.0, 0.0, 2000);
    const int pixels = 128, cycles = 8;
    std::vector<double> trace, retrace;
    for (int pass = 0; pass < 2; ++pass) {
        trace = loop.TraceLine(0.0, -20.0, 20.0, pixels, cycles);
        retrace = loop.TraceLine(0.0, 20.0, -20.0, pixels, cycles);
    }
    double sum = 0;
    for (int i = 0; i < pixels; ++i)
        sum += std::abs(trace[static_cast<std::size_t>(i)] -
                        retrace[static_cast<std::size_t>(pixels - 1 - i)]);
    return sum / pixels;
}

}  // namespace

TEST(LoopDynamics, TraceAndRetraceAgreeBestAtAnIntermediateIntegralGain) {
    const std::vector<double> gains{0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6};
    std::vector<double> d;
    for (const double ki : gains) d.push_back(TraceRetraceDifference(ki));
    const auto best = std::min_element(d.begin(), d.end());
    // Too low lags, too high rings: the best gain lies well inside the range.
    EXPECT_NE(best, d.begin());
    EXPECT_NE(best, d.end() - 1);
    EXPECT_GT(d.front(), 4 * *best);
    EXPECT_GT(d.back(), 4 * *best);
    // Falling to the minimum, rising after it.
    for (auto it = d.begin(); it != best; ++it) EXPECT_GT(*it, *(it + 1));
    for (auto it = best; it + 1 != d.end(); ++it) EXPECT_LT(*it, *(it + 1));
}

TEST(LoopDynamics, WithoutDelayTheLoopFollowsAsBefore) {
    ZFeedback plain;
    FeedbackParams delayed;
    delayed.delayCycles = 2;
    ZFeedback late(delayed);
    std::vector<double> outputs;
    for (int i = 0; i < 5; ++i) outputs.push_back(plain.Step(12.0));
    for (int i = 0; i < 5; ++i) {
        const double applied = late.Step(12.0);
        // The piezo gets the output two cycles late (rest before that).
        EXPECT_DOUBLE_EQ(applied, i < 2 ? 0.0 : outputs[static_cast<std::size_t>(i - 2)]);
        EXPECT_DOUBLE_EQ(late.Output(), outputs[static_cast<std::size_t>(i)]);
    }
}
