// The zoom box and the twin lines: how a move reshapes them in each mode, that they stay inside
// their limits, that they come off without a trace, and the twin lines over a profile.
#include <vector>

#include "PC/offline/cursors/tests/cursorfixture.h"
#include "PC/offline/cursors/zoomcursors.h"

namespace {

using ZoomTest = CursorTest;

std::vector<int> Corners(const GrCursor& c) {
    std::int16_t x1, y1, x2, y2;
    c.getRect(x1, y1, x2, y2);
    return {x1, y1, x2, y2};
}

std::vector<int> Centre(const GrCursor& c) {
    std::int16_t x, y;
    c.getPos(x, y);
    return {x, y};
}

std::vector<int> Lines(const GrTwinLineCursor& c) {
    std::int16_t left, right;
    c.getLines(left, right);
    return {left, right};
}

TEST_F(ZoomTest, GrowModeGrowsTheBoxByTheLargerDisplacementAndClampsIt) {
    GrResizeCursor box(0, 0, 255, 255);
    EXPECT_EQ(Corners(box), (std::vector<int>{0, 0, 8, 8}));
    EXPECT_EQ(Centre(box), (std::vector<int>{4, 4}));
    box.unfreeze();
    box.moveTo(20, 6);
    EXPECT_EQ(Corners(box), (std::vector<int>{0, 0, 24, 24}));
    EXPECT_EQ(Centre(box), (std::vector<int>{12, 12}));
    // Back toward the centre: the box shrinks, never below 8.
    box.moveTo(0, 12);
    EXPECT_EQ(Corners(box), (std::vector<int>{8, 8, 16, 16}));
    EXPECT_EQ(Centre(box), (std::vector<int>{12, 12}));
}

TEST_F(ZoomTest, MoveModeKeepsTheSizeAndStopsAtTheLimits) {
    GrResizeCursor box(0, 0, 255, 255);
    box.unfreeze();
    box.setRect(80, 80, 120, 120);
    box.setGrabbed(true);
    box.moveTo(250, 100);
    EXPECT_EQ(Centre(box), (std::vector<int>{235, 100}));
    EXPECT_EQ(Corners(box), (std::vector<int>{215, 80, 255, 120}));
    box.moveTo(3, -100);
    EXPECT_EQ(Corners(box), (std::vector<int>{0, 0, 40, 40}));
}

TEST_F(ZoomTest, SetRectSquaresTheBoxToItsSmallerSide) {
    GrResizeCursor box(0, 0, 255, 255);
    box.setRect(10, 10, 50, 30);
    EXPECT_EQ(Corners(box), (std::vector<int>{0, 0, 8, 8})) << "not movable: refused";
    box.unfreeze();
    box.setRect(10, 10, 50, 30);
    EXPECT_EQ(Corners(box), (std::vector<int>{20, 10, 40, 30}));
    EXPECT_EQ(Centre(box), (std::vector<int>{30, 20}));
}

TEST_F(ZoomTest, TheBoxComesOffWithoutATraceAndRepaintsARedrawnPart) {
    GrResizeCursor box(100, 100, 600, 600);
    box.unfreeze();
    box.setRect(200, 200, 300, 300);
    box.activate();
    EXPECT_EQ(Pixel(200, 250), 243);
    EXPECT_EQ(Pixel(250, 300), 243);
    EXPECT_EQ(Pixel(250, 250), Before(250, 250));
    std::int16_t w, h;
    box.getSize(w, h);
    EXPECT_EQ(w, 200) << "twice the side while shown";
    for (int i = 0; i < 10; ++i) box.moveTo(static_cast<std::int16_t>(260 + 5 * i), 250);
    box.setGrabbed(true);
    for (int i = 0; i < 10; ++i) box.moveBy(30, -20);
    device.SetMode(2);
    device.SetOperation(0);
    device.SetColor(66);
    std::int16_t x1, y1, x2, y2;
    box.getRect(x1, y1, x2, y2);
    device.Rectangle(x1 - 5, y1 + 10, x1 + 5, y1 + 20, GrFill);
    box.repaintRect(static_cast<std::int16_t>(x1 - 5), static_cast<std::int16_t>(y1 + 10),
                    static_cast<std::int16_t>(x1 + 5), static_cast<std::int16_t>(y1 + 20));
    EXPECT_EQ(Pixel(x1, y1 + 15), 243);
    box.deactivate();
    EXPECT_EQ(Pixel(x1, y1 + 15), 66);
    for (int y = y1 + 10; y <= y1 + 20; ++y)
        for (int x = x1 - 5; x <= x1 + 5; ++x) device.SetPixelValue(x, y, Before(x, y));
    EXPECT_EQ(Changed(), 0);
}

TEST_F(ZoomTest, WidthModeFollowsTheRightLineAndPushesTheLeftBackInside) {
    struct Case {
        const char* name;
        std::int16_t pointer;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"close to the centre: half-width 8", 104, {92, 108}},
        {"far right: the left line pushed back at 0", 250, {0, 300}},
        {"past the right limit: no wider than the limits", 400, {0, 300}},
    };
    for (const Case& c : cases) {
        GrTwinLineCursor band(0, 0, 300, 200);
        band.unfreeze();
        band.setLines(90, 110);  // centre 100
        band.activate();
        band.moveTo(c.pointer, 50);
        EXPECT_EQ(Lines(band), c.lines) << c.name;
        band.deactivate();
        EXPECT_EQ(Changed(), 0) << c.name;
    }
}

TEST_F(ZoomTest, MoveModeCarriesThePairAndKeepsItInside) {
    GrTwinLineCursor band(0, 0, 300, 200);
    band.unfreeze();
    band.setLines(50, 90);
    EXPECT_EQ(Lines(band), (std::vector<int>{50, 90}));
    band.setGrabbed(true);
    EXPECT_EQ(Centre(band)[0], 70) << "grabbed: the position is the centre";
    band.activate();
    band.moveTo(200, 10);
    EXPECT_EQ(Lines(band), (std::vector<int>{180, 220}));
    band.moveTo(290, 10);
    EXPECT_EQ(Lines(band), (std::vector<int>{260, 300}));
    band.setGrabbed(false);
    EXPECT_EQ(Centre(band)[0], 300) << "not grabbed: the position is the right line";
    band.deactivate();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(ZoomTest, TwinLinesRunTheWholeHeightWithoutTheTopRow) {
    GrTwinLineCursor band(100, 100, 500, 300);
    band.unfreeze();
    band.setLines(200, 260);
    band.activate();
    int left = 0, right = 0;
    for (int y = 0; y < 768; ++y) {
        left += Pixel(200, y) != Before(200, y);
        right += Pixel(260, y) != Before(260, y);
    }
    EXPECT_EQ(left, 200);
    EXPECT_EQ(right, 200);
    EXPECT_EQ(Changed(), 400);
    band.deactivate();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(ZoomTest, TwinLinesKeepAProfileDrawnAcrossThem) {
    GrTwinLineCursor band(100, 100, 500, 300);
    band.unfreeze();
    band.setLines(200, 260);
    band.activate();
    const std::int16_t values[] = {10, 40,  150, 20, 90, 10, 120, 40, 60, 5, 80,
                                   30, 100, 50,  10, 60, 30, 20,  40, 10, 0};
    const std::int16_t count = 21;
    auto trace = [&] {
        device.SetMode(2);
        device.SetOperation(0);
        device.SetColor(241);
        device.Trace(values, 110, 110, 20, count, 0);
    };
    trace();
    band.repaintProfile(values, 110, 110, 20, count, 241, 0);
    for (int y = 100; y < 300; ++y) {
        ASSERT_EQ(Pixel(200, y), 243) << "left line at y " << y;
        ASSERT_EQ(Pixel(260, y), 243) << "right line at y " << y;
    }
    band.deactivate();
    const std::vector<std::uint8_t> after = Picture();
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, Before(x, y));
    trace();
    EXPECT_EQ(after, Picture()) << "what stays is the profile without the lines";
}

}  // namespace
