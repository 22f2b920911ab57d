// The captured plane follows the scan: a larger scan makes the slopes steeper, a larger Z range
// makes them flatter, a rotation turns them, and a zero divisor leaves the plane as it was.
#include <gtest/gtest.h>

#include <numbers>

#include "PC/graphics/plots/capturedplane.h"

namespace {

TEST(CapturedPlane, FollowsThePresentScan) {
    const PlaneScan at{1000, 10, 0};
    struct Case {
        const char* name;
        PlaneScan present;
        double x, y, offset;
    } const cases[] = {
        {"same scan", {1000, 10, 0}, 2, 3, 40},
        {"twice the size", {2000, 10, 0}, 4, 6, 40},
        {"twice the Z range", {1000, 20, 0}, 1, 1.5, 20},
        {"quarter turn", {1000, 10, std::numbers::pi / 2}, -3, 2, 40},
        {"zero Z range", {1000, 0, 0}, 2, 3, 40},
    };
    for (const Case& c : cases) {
        CapturedPlane plane;
        plane.Follow(c.present, 1);
        EXPECT_FALSE(plane.Valid()) << c.name;
        plane.Store(2, 3, 40, at);
        plane.Follow(c.present, 1);
        EXPECT_TRUE(plane.Valid()) << c.name;
        EXPECT_NEAR(plane.XSlope(), c.x, 1e-9) << c.name;
        EXPECT_NEAR(plane.YSlope(), c.y, 1e-9) << c.name;
        EXPECT_NEAR(plane.Offset(), c.offset, 1e-9) << c.name;
    }
}

}  // namespace
