#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sim/model/instrumentmodel.h"
#include "sim/model/raster.h"

using namespace sim::model;

namespace {

constexpr double kHalfSpan = 8388608.0;

// 8 points x 4 lines over half the output span, not rotated.
RasterSetup Square() {
    RasterSetup s;
    s.points = 8;
    s.lines = 4;
    s.xFast = s.ySlow = 1.0;
    s.xSize = s.ySize = 0.5;
    return s;
}

}  // namespace

TEST(Raster, SharesOffsetsAndYDisablePlaceThePoints) {
    struct Case {
        const char* name;
        RasterSetup setup;
        int frameLine, direction, point;
        double x, y;  // in half spans
    };
    RasterSetup rotated = Square();  // a quarter turn: the fast axis runs down Y, the slow along X
    rotated.xFast = 0, rotated.yFast = -1, rotated.xSlow = 1, rotated.ySlow = 0;
    RasterSetup offset = Square();
    offset.xOffset = 0.25, offset.yOffset = -0.5;
    RasterSetup still = Square();
    still.yDisable = true;
    RasterSetup rounded = Square();  // a fast share of 0.6 leaves room for the turnaround
    rounded.xFast = 0.6;
    const Case cases[] = {
        // Half of the span: x = u = (i + 0.5) / 8 - 1/2, y = v; the trace of line k on the way
        // up takes v = (k + 1/4) / 4 - 1/2, its retrace (k + 3/4) / 4 - 1/2.
        {"first point", Square(), 0, 0, 0, -0.4375, -0.4375},
        {"last point", Square(), 0, 0, 7, 0.4375, -0.4375},
        {"retrace runs back", Square(), 0, 1, 0, 0.4375, -0.3125},
        {"top line", Square(), 3, 0, 0, -0.4375, 0.3125},
        {"down again", Square(), 4, 0, 0, -0.4375, 0.4375},
        {"rotated", rotated, 0, 0, 0, -0.4375, 0.4375},
        {"offset", offset, 0, 0, 0, -0.4375 + 0.25, -0.4375 - 0.5},
        {"Y disabled", still, 2, 1, 0, 0.4375, 0.0},
        {"rounded", rounded, 0, 0, 7, 0.6 * 0.4375, -0.4375},
    };
    for (const Case& c : cases) {
        const RasterDrive d = RasterPoint(c.setup, c.frameLine, c.direction, c.point);
        EXPECT_NEAR(d.x / kHalfSpan, c.x, 1e-12) << c.name;
        EXPECT_NEAR(d.y / kHalfSpan, c.y, 1e-12) << c.name;
    }
}

TEST(Raster, TraceAndRetraceFollowTheSlowAxisUpAndDown) {
    // Up the frame: trace 0, retrace 0, trace 1, ... in rising order, so a bidirectional scan
    // (lines halved) has row 2k in the trace of line k and row 2k + 1 in its retrace. Down the
    // frame the retrace lies below its trace.
    const RasterSetup s = Square();
    std::vector<double> up, down;
    for (int k = 0; k < 4; ++k)
        for (int d = 0; d < 2; ++d) up.push_back(RasterSlow(s, k, d));
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    EXPECT_EQ(std::adjacent_find(up.begin(), up.end()), up.end()) << "every half-line its own row";
    for (int f = 4; f < 8; ++f)
        for (int d = 0; d < 2; ++d) down.push_back(RasterSlow(s, f, d));
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
    // The folded rows: frame line 2B-1-k traces row 2k+1 and retraces row 2k.
    EXPECT_DOUBLE_EQ(RasterSlow(s, 7, 0), RasterSlow(s, 0, 1));
    EXPECT_DOUBLE_EQ(RasterSlow(s, 7, 1), RasterSlow(s, 0, 0));

    // Interleave lines retrace the path of their main line.
    RasterSetup inter = s;
    inter.interleave = true;
    inter.lines = 8;
    for (int k = 0; k < 8; k += 2)
        for (int d = 0; d < 2; ++d)
            EXPECT_DOUBLE_EQ(RasterSlow(inter, k + 1, d), RasterSlow(inter, k, d)) << k;
    EXPECT_LT(RasterSlow(inter, 1, 1), RasterSlow(inter, 2, 0));
}

TEST(Raster, TheModelRecordsWhereEachHalfLineWent) {
    InstrumentModel model;
    ASSERT_TRUE(model.Engage().engaged);
    EXPECT_FALSE(model.RasterLoaded());
    EXPECT_FALSE(model.Placed(0, 0));
    const RasterSetup s = Square();
    model.SetRaster(s);
    const std::vector<double> trace = model.ScanHalfLine(2, 0);
    const std::vector<double> retrace = model.ScanHalfLine(2, 1);
    ASSERT_EQ(trace.size(), 8u);
    ASSERT_EQ(retrace.size(), 8u);
    const double sx = model.Scanner().Params(Axis::X).sensitivity;
    const double sy = model.Scanner().Params(Axis::Y).sensitivity;
    for (int d = 0; d < 2; ++d) {
        const auto placed = model.Placed(2, d);
        ASSERT_TRUE(placed) << d;
        const RasterDrive first = RasterPoint(s, 2, d, 0), last = RasterPoint(s, 2, d, 7);
        EXPECT_NEAR(placed->x0, first.x * sx, 1e-4) << d;
        EXPECT_NEAR(placed->y0, first.y * sy, 1e-4) << d;
        EXPECT_NEAR(placed->x1, last.x * sx, 1e-4) << d;
        EXPECT_NEAR(placed->y1, last.y * sy, 1e-4) << d;
    }
    EXPECT_FALSE(model.Placed(3, 0)) << "not scanned yet";
    // The heights are the surface where the tip was.
    const auto placed = model.Placed(2, 0);
    EXPECT_NEAR(trace.back(), model.Surface().Height(placed->x1, placed->y1), 1.0);
}
