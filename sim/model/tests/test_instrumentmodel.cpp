#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/model/instrumentmodel.h"

using namespace sim::model;

namespace {

ModelParams Small() {
    ModelParams p;
    p.area.pixels = 64;
    p.area.lines = 16;
    return p;
}

}  // namespace

TEST(InstrumentModel, EngagesThenScansTheSurface) {
    InstrumentModel model(Small());
    const ApproachOutcome out = model.Engage();
    ASSERT_TRUE(out.engaged);
    EXPECT_EQ(out.steps, model.Motor().ExpectedEngageSteps());
    const auto line = model.ScanLine(3);
    ASSERT_EQ(line.size(), 64u);
    const ScanArea& a = model.Area();
    const double y = -a.size / 2 + a.size * 3 / (a.lines - 1);
    const double x = a.size / 2;  // the last pixel
    EXPECT_NEAR(line.back(), model.Surface().Height(x, y), 1.0);
}

TEST(InstrumentModel, CountsAreDeterministicAndWrap) {
    InstrumentModel a(Small());
    InstrumentModel b(Small());
    a.Engage();
    b.Engage();
    std::int16_t la[64], lb[64], lc[64];
    ASSERT_EQ(a.ScanLineCounts(5, la, 64), 64u);
    ASSERT_EQ(b.ScanLineCounts(5, lb, 64), 64u);
    ASSERT_EQ(b.ScanLineCounts(5 + 16, lc, 64), 64u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(la[i], lb[i]) << i;
        EXPECT_NEAR(lb[i], lc[i], 50) << i;  // same place; the loop may land a hair differently
    }
    EXPECT_EQ(a.ScanLineCounts(0, la, 10), 10u);
}

TEST(InstrumentModel, UnreachableSurfaceLeavesItUnengaged) {
    InstrumentModel model(Small());
    model.GetScenario().SetSurfaceUnreachable(true);
    EXPECT_FALSE(model.Engage().engaged);
    EXPECT_FALSE(model.Engaged());
    model.ScanLine(0);
    EXPECT_TRUE(model.Feedback().Clamped());  // Z pinned at full extension, nothing touched
}

// Intermittent contact before the approach: the reading changes sign across the setpoint range,
// so a search over the setpoint can find where it crosses; never settling, it stays railed on
// either side of the crossing, never within the search's tolerance (328).
TEST(InstrumentModel, PreEngageReadingCrossesZeroInsideTheSetpointRange) {
    InstrumentModel model(Small());
    const double low = model.PreEngageReading(0);
    const double high = model.PreEngageReading(32767);
    EXPECT_NE(low, 0.0);
    EXPECT_LT(low * high, 0.0);
    EXPECT_NEAR(model.PreEngageReading(InstrumentModel::kFreeAmplitudeLsb), 0.0, 1e-9);

    model.GetScenario().SetNeverSettles(true);
    const double free = InstrumentModel::kFreeAmplitudeLsb;
    for (double setpoint : {0.0, free - 1, free, free + 1, 32767.0}) {
        const double r = model.PreEngageReading(setpoint);
        EXPECT_GE(std::abs(r), 32768.0) << setpoint;
        EXPECT_EQ(r > 0, setpoint <= free) << setpoint;
    }
}

// The amplitude input reads the pre-engage reading at the held setpoint while the lever is free.
TEST(InstrumentModel, AmplitudeReadsTheErrorAtTheHeldSetpoint) {
    InstrumentModel model(Small());
    model.SetSetpointLsb(12000);
    EXPECT_DOUBLE_EQ(model.AmplitudeReading(), model.PreEngageReading(12000));
}

// Armed, the controller holds Z at full extension while the surface is beyond its travel, and
// the loop follows the surface once it is in reach.
TEST(InstrumentModel, ArmedTriggerReachesForTheSurface) {
    InstrumentModel model(Small());
    model.SetTrigger(0, 0);
    model.Hold(20);
    ASSERT_FALSE(model.SurfaceInReach());
    EXPECT_EQ(model.ZscanLsb(), -32768);
    while (!model.SurfaceInReach()) ASSERT_EQ(model.Motor().Step(-1), StepResult::Moved);
    for (int i = 0; i < 200; ++i) model.Hold(20);
    EXPECT_GT(model.ZscanLsb(), -32768);
    EXPECT_GT(model.Deflection(), 0.0);
}

TEST(InstrumentModel, ZLimitFlagAtTheZlimitRange) {
    InstrumentModel model(Small());
    struct Case {
        double fraction;
        std::int16_t held;
        bool flag;
    };
    const Case cases[] = {{1.0, 32767, true},  {1.0, 30000, false}, {0.5, 16384, true},
                          {0.5, -16384, true}, {0.5, 16000, false}, {0.5, 0, false}};
    for (const Case& c : cases) {
        model.SetZLimitFraction(c.fraction);
        model.HoldOutput(c.held);
        EXPECT_EQ(model.ZscanLsb(), c.held);
        EXPECT_EQ(model.ZLimitFlag(), c.flag) << c.fraction << " " << c.held;
    }
}

// Following the amplitude input, the loop holds how much the surface cuts the swing. Lowering
// the setpoint on the sample lets Z reach down by just the swing taken off; over an air film,
// whose damping grows slowly with depth, Z runs on much further. This is what the engage's
// sewing test tells the two apart by.
TEST(InstrumentModel, IntermittentContactHoldsTheSwingsDamping) {
    const double amplitude =
        InstrumentModel::kFreeAmplitudeLsb * InstrumentModel::kAmplitudeNmPerLsb;
    const double setpoint = 14744, step = 328;
    const double onSample = step * InstrumentModel::kAmplitudeNmPerLsb;
    struct Case {
        const char* name;
        double film;
        double reach;  // nm Z extends for the setpoint step
    };
    const Case cases[] = {
        {"sample", 0, onSample},
        {"air film", 2000, onSample * 2000 / (0.5 * amplitude)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentModel model(Small());
        model.GetScenario().SetAirFilm(c.film);
        model.SetLoopInput(InstrumentModel::kAmplitudeInput);
        ASSERT_TRUE(model.IntermittentContact());
        model.SetSetpointLsb(setpoint);
        model.SetTrigger(0, 0);
        while (!model.SurfaceInReach()) ASSERT_EQ(model.Motor().Step(-1), StepResult::Moved);
        for (int i = 0; i < 500; ++i) model.Hold(20);
        EXPECT_EQ(model.TipClearance() > 0, c.film > 0) << model.TipClearance();
        const double z = model.Scanner().Z();
        model.SetSetpointLsb(setpoint - step);
        for (int i = 0; i < 500; ++i) model.Hold(20);
        EXPECT_NEAR(model.Scanner().Z() - z, c.reach, 0.05 * c.reach);
    }
}

namespace {

// A flat sample with one pillar (wall 200 nm, dome 100 nm) at x = 5 µm.
ModelParams Pillar(double gapNm) {
    ModelParams p;
    p.surface = SurfaceParams{};
    p.surface.tiltX = p.surface.tiltY = 0;
    p.surface.gratingAmplitude = 0;
    p.surface.stepHeight = 0;
    p.surface.grains = 0;
    p.surface.noise = 0;
    p.surface.featureX = 5;
    p.surface.featureRadius = 1;
    p.surface.featureWall = 200;
    p.surface.featureDome = 100;
    p.motor.initialGap = gapNm;
    p.motor.stepSize = 100;
    return p;
}

}  // namespace

TEST(InstrumentModel, SignalLineOverAPillar) {
    // 101 samples from x = 0 to 10 µm: the walls lie between samples 40/41 and 59/60.
    InstrumentModel model(Pillar(2000));
    const auto line = model.ScanSignalLine(0, 0, 10, 0, 101);
    ASSERT_EQ(line.height.size(), 101u);
    const double lsbPerNm = 32768 / model.Scanner().HalfRange(Axis::Z);
    // The loop's error spikes at the walls, with the sign of the step, and stays 0 elsewhere.
    EXPECT_GT(line.error[41], 200 * InstrumentModel::kErrorLsbPerNm / 2);
    EXPECT_LT(line.error[60], -200 * InstrumentModel::kErrorLsbPerNm / 2);
    EXPECT_EQ(line.error[20], 0);
    EXPECT_EQ(line.error[80], 0);
    // The Z output is highest at the dome's top, at the surface's height below the head.
    const auto top = std::max_element(line.height.begin(), line.height.end()) - line.height.begin();
    EXPECT_EQ(top, 50);
    EXPECT_NEAR(line.height[50], -(2000 - 300) * lsbPerNm, 1);
    EXPECT_NEAR(line.height[10], -2000 * lsbPerNm, 1);

    // A motor step toward the sample raises every Z count by the step.
    ASSERT_EQ(model.Motor().Step(-1), StepResult::Moved);
    const auto lower = model.ScanSignalLine(0, 0, 10, 0, 101);
    EXPECT_NEAR(lower.height[50] - line.height[50], 100 * lsbPerNm, 1);
}

TEST(InstrumentModel, SignalLineOutOfReachAndPressed) {
    {
        InstrumentModel model(Pillar(2700));  // the floor 2700 nm down: only the top reachable
        const auto line = model.ScanSignalLine(0, 0, 10, 0, 101);
        EXPECT_EQ(line.height[10], -32768);
        EXPECT_EQ(line.error[60], 0);  // its foot hangs in the air
        EXPECT_GT(line.error[41], 0);
    }
    {
        InstrumentModel model(Pillar(-2600));  // pushed past the Z retraction everywhere
        const auto line = model.ScanSignalLine(0, 0, 10, 0, 101);
        for (std::size_t i = 0; i < 101; ++i) {
            EXPECT_EQ(line.height[i], 32767) << i;
            EXPECT_EQ(line.error[i], -32768) << i;
        }
    }
}
