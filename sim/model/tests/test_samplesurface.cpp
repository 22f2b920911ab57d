#include <gtest/gtest.h>

#include <cmath>

#include "sim/model/samplesurface.h"

using sim::model::SampleSurface;
using sim::model::SurfaceParams;

namespace {

SurfaceParams Seeded(std::uint64_t seed) {
    SurfaceParams p;
    p.seed = seed;
    return p;
}

}  // namespace

TEST(SampleSurface, SameSeedSameHeights) {
    const SampleSurface a(Seeded(7));
    const SampleSurface b(Seeded(7));
    for (double x = -40.0; x <= 40.0; x += 3.7)
        for (double y = -40.0; y <= 40.0; y += 5.3)
            EXPECT_EQ(a.Height(x, y), b.Height(x, y)) << x << "," << y;
}

TEST(SampleSurface, DifferentSeedDifferentHeights) {
    const SampleSurface a(Seeded(7));
    const SampleSurface b(Seeded(8));
    int differ = 0;
    int total = 0;
    for (double x = -40.0; x <= 40.0; x += 3.7)
        for (double y = -40.0; y <= 40.0; y += 5.3, ++total)
            differ += a.Height(x, y) != b.Height(x, y);
    EXPECT_EQ(differ, total);
    EXPECT_NE(a.Grains()[0].x, b.Grains()[0].x);
}

TEST(SampleSurface, ComponentsAddUp) {
    SurfaceParams p;
    p.noise = 0.0;
    p.grains = 0;
    p.gratingAmplitude = 0.0;
    const SampleSurface plane(p);
    EXPECT_DOUBLE_EQ(plane.Height(4.0, 10.0), 0.5 * 4.0 + 0.2 * 10.0);
    // The step edge adds its height at and beyond stepX.
    EXPECT_NEAR(plane.Height(p.stepX, 0.0) - plane.Height(p.stepX - 1e-9, 0.0), p.stepHeight, 1e-6);

    p.tiltX = p.tiltY = p.stepHeight = 0.0;
    p.gratingAmplitude = 40.0;
    p.gratingAngle = 0.0;
    const SampleSurface grating(p);
    EXPECT_NEAR(grating.Height(p.gratingPeriod / 4.0, 3.0), 40.0, 1e-9);
    EXPECT_NEAR(grating.Height(p.gratingPeriod * 0.75, -3.0), -40.0, 1e-9);
}

TEST(SampleSurface, GrainsAndNoiseStayWithinTheirBounds) {
    SurfaceParams p;
    p.tiltX = p.tiltY = p.stepHeight = p.gratingAmplitude = 0.0;
    const SampleSurface s(p);
    ASSERT_EQ(s.Grains().size(), 6u);
    for (const auto& g : s.Grains()) {
        EXPECT_LE(std::abs(g.x), p.field / 2);
        EXPECT_LE(std::abs(g.y), p.field / 2);
        // The grain's top stands out above the noise.
        EXPECT_GT(s.Height(g.x, g.y), g.height - 2 * p.noise - 1e-9);
    }
    // Far from every grain only the noise is left.
    for (double x = 200.0; x < 210.0; x += 0.37) EXPECT_LE(std::abs(s.Height(x, 200.0)), p.noise);
}

TEST(SampleSurface, NoiseIsContinuous) {
    const SampleSurface s(Seeded(3));
    // Without jumps the feedback can follow; neighbours 1 nm apart differ by far less than the noise.
    for (double x = -5.0; x < 5.0; x += 0.01)
        EXPECT_LT(std::abs(s.Height(x + 0.001, 1.0) - s.Height(x, 1.0)), 0.2);
}
