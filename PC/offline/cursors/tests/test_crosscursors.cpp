// Cross-hairs on a memory display: arms cut to the limits, resizing, coming off without a
// trace, repainting over redrawn parts, and the span line over a profile.
#include "PC/offline/cursors/crosscursors.h"
#include "PC/offline/cursors/tests/cursorfixture.h"

namespace {

using CrossTest = CursorTest;

TEST_F(CrossTest, ArmsAreCutToTheLimits) {
    GrCrossCursor cross(5, 0, 0, 100, 200);
    cross.setPos(2, 100);
    cross.activate();
    // Painted in 243 from x 0 to 7 and from y 95 to 105; nothing beyond.
    for (int x = 0; x <= 12; ++x) EXPECT_EQ(Pixel(x, 100) == 243, x <= 7) << "x " << x;
    for (int y = 90; y <= 110; ++y) EXPECT_EQ(Pixel(2, y) == 243, y >= 95 && y <= 105) << "y " << y;
    EXPECT_EQ(Changed(), 8 + 11 - 1);
    cross.deactivate();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(CrossTest, SetSizeGivesArmsOfTheNewHalfLengths) {
    GrCrossCursor cross(5, 0, 0, 1023, 767);
    cross.setSize(3, 7);
    cross.setPos(400, 400);
    cross.activate();
    int across = 0, up = 0;
    for (int x = 380; x <= 420; ++x) across += Pixel(x, 400) == 243;
    for (int y = 380; y <= 420; ++y) up += Pixel(400, y) == 243;
    EXPECT_EQ(across, 7);
    EXPECT_EQ(up, 15);
    cross.deactivate();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(CrossTest, MovingAndOffTheDeviceLeaveNothingBehind) {
    GrCrossCursor cross(20, 10, 10, 1023, 767);
    cross.setPos(50, 50);
    cross.activate();
    for (int i = 0; i < 30; ++i) cross.moveBy(40, 30);
    std::int16_t x, y;
    cross.getPos(x, y);
    EXPECT_EQ(x, 1023);
    EXPECT_EQ(y, 767) << "clamped to the limits";
    cross.deactivate();
    EXPECT_EQ(Changed(), 0);
    // Placed (not moved) far outside its limits: the empty vertical arm is neither read nor
    // written.
    GrCrossCursor small(5, 0, 0, 100, 200);
    small.setPos(50, 600);
    small.activate();
    small.deactivate();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(CrossTest, RepaintRectTakesInTheRedrawnPartsOfTheArmsItCrosses) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {"around the centre", 495, 495, 505, 505, true, true},
        {"across the vertical arm only", 490, 510, 510, 515, false, true},
        {"across the horizontal arm only", 510, 490, 515, 510, true, false},
        {"reaching past the arm's end", 480, 515, 490, 530, false, false},
    };
    for (const Case& c : cases) {
        GrCrossCursor cross(20, 0, 0, 1023, 767);
        cross.setPos(500, 500);
        cross.activate();
        device.SetMode(2);
        device.SetOperation(0);
        device.SetColor(66);
        device.Rectangle(c.x1, c.y1, c.x2, c.y2, GrFill);
        cross.repaintRect(static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1),
                          static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2));
        // Inside the rectangle each arm it crosses is painted again; the rest of it is filled.
        int onArms = 0, filled = 0;
        for (int y = c.y1; y <= c.y2; ++y)
            for (int x = c.x1; x <= c.x2; ++x) {
                const bool arm = (y == 500 && c.horizontal) || (x == 500 && c.vertical);
                onArms += arm && Pixel(x, y) == 243;
                filled += !arm && Pixel(x, y) == 66;
                ASSERT_EQ(Pixel(x, y), arm ? 243 : 66) << c.name << " (" << x << ", " << y << ")";
            }
        if (c.horizontal || c.vertical) {
            EXPECT_GT(onArms, 0) << c.name;
        }
        EXPECT_GT(filled, 0) << c.name;
        cross.deactivate();
        // The cross is gone and the filled rectangle whole.
        for (int y = c.y1; y <= c.y2; ++y)
            for (int x = c.x1; x <= c.x2; ++x)
                ASSERT_EQ(Pixel(x, y), 66) << c.name << " (" << x << ", " << y << ")";
        EXPECT_EQ(Pixel(480, 500), Before(480, 500)) << c.name;
        EXPECT_EQ(Pixel(500, 520), Before(500, 520)) << c.name;
        for (int y = c.y1; y <= c.y2; ++y)
            for (int x = c.x1; x <= c.x2; ++x) device.SetPixelValue(x, y, Before(x, y));
    }
}

TEST_F(CrossTest, SpansRunAcrossTheLimitsWithoutTheirFarEnd) {
    GrSpanCursor row(100, 50, 300, 250, true), column(100, 50, 300, 250, false);
    row.setPos(150, 120);
    column.setPos(170, 140);
    row.activate();
    EXPECT_EQ(Changed(), 200);
    EXPECT_EQ(Pixel(100, 120), 243);
    EXPECT_EQ(Pixel(299, 120), 243);
    EXPECT_EQ(Pixel(300, 120), Before(300, 120));
    column.activate();
    EXPECT_EQ(Changed(), 200 + 200 - 1);
    column.deactivate();
    row.deactivate();
    EXPECT_EQ(Changed(), 0);
    std::int16_t x1, y1, x2, y2;
    row.getRect(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{100, 120, 300, 120}));
}

TEST_F(CrossTest, ASpanLineRepaintsTheRedrawnPart) {
    GrSpanCursor column(100, 50, 300, 250, false);
    column.setPos(170, 140);
    column.activate();
    device.SetMode(2);
    device.SetOperation(0);
    device.SetColor(66);
    device.Rectangle(160, 100, 180, 110, GrFill);
    column.repaintRect(160, 100, 180, 110);
    EXPECT_EQ(Pixel(170, 105), 243);
    column.deactivate();
    EXPECT_EQ(Pixel(170, 105), 66);
    EXPECT_EQ(Pixel(170, 120), Before(170, 120));
}

TEST_F(CrossTest, AVerticalSpanKeepsAProfileDrawnAcrossIt) {
    GrSpanCursor column(100, 50, 300, 250, false);
    column.setPos(170, 140);
    column.activate();
    // Steep pieces, so that the profile has several pixels on the span's column.
    const std::int16_t values[] = {0, 10, 60, 10, 70, 20, 0};
    const std::int16_t count = 7;
    auto trace = [&] {
        device.SetMode(2);
        device.SetOperation(0);
        device.SetColor(242);
        device.Trace(values, 110, 100, 20, count, 0);
    };
    trace();
    column.repaintProfile(values, 110, 100, 20, count, 242, 0);
    for (int y = 101; y < 250; ++y)
        ASSERT_EQ(Pixel(170, y), 243) << "the span stays on top at y " << y;
    column.deactivate();
    const std::vector<std::uint8_t> after = Picture();
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, Before(x, y));
    trace();
    EXPECT_EQ(after, Picture()) << "what stays is the profile without the span";
}

TEST_F(CrossTest, AHorizontalSpanIgnoresProfiles) {
    GrSpanCursor row(100, 50, 300, 250, true);
    row.setPos(150, 120);
    row.activate();
    const std::vector<std::uint8_t> on = Picture();
    const std::int16_t values[] = {0, 50, 0, 50};
    row.repaintProfile(values, 100, 100, 20, 4, 242, 0);
    EXPECT_EQ(Picture(), on);
    row.deactivate();
}

}  // namespace
