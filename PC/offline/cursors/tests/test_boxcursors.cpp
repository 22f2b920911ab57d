// The square edit-point cursor and the rubber band: where they may go, what grabs them, and that
// they come off without a trace.
#include <vector>

#include "PC/offline/cursors/boxcursors.h"
#include "PC/offline/cursors/tests/cursorfixture.h"

namespace {

using BoxTest = CursorTest;

TEST_F(BoxTest, ASquareStaysInsideItsRectangleShrunkByHalfItsSizePlusOne) {
    GrSquareCursor square(4, 241, 100, 100, 300, 200);
    square.activate();
    square.moveTo(0, 1000);
    std::int16_t x, y;
    square.getPos(x, y);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 195);
    // A filled square of nine pixels each way in its own colour, wholly inside the rectangle.
    for (int row = 185; row <= 200; ++row)
        for (int column = 100; column <= 115; ++column)
            EXPECT_EQ(Pixel(column, row) == 241,
                      column >= 101 && column <= 109 && row >= 191 && row <= 199)
                << "(" << column << ", " << row << ")";
    square.deactivate();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(BoxTest, AClickWithinTheSquareGrabsIt) {
    GrSquareCursor square(4, 241, 100, 100, 300, 200);
    square.setPos(150, 150);
    struct Case {
        std::int16_t x, y;
        bool hit;
    };
    const Case cases[] = {{150, 150, true}, {154, 146, true}, {155, 150, false}, {150, 145, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(square.grab(c.x, c.y), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(square.isGrabbed(), c.hit);
    }
    square.setLocked(true);
    EXPECT_FALSE(square.grab(150, 150)) << "locked";
}

TEST_F(BoxTest, TheRubberBandRunsFromItsAnchorToThePointer) {
    GrBoxCursor band(100, 100, 500, 400);
    std::int16_t x1, y1, x2, y2;
    band.getEnds(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{300, 250, 300, 250}))
        << "both at the centre";
    band.setPos(150, 350);
    band.anchorHere();
    band.activate();
    band.moveTo(600, 120);
    band.getEnds(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{150, 350, 500, 120}))
        << "the free point is clamped";
    band.getRect(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{150, 120, 500, 350}));
    EXPECT_EQ(Pixel(150, 200), 243);
    EXPECT_EQ(Pixel(300, 120), 243);
    EXPECT_EQ(Pixel(300, 200), Before(300, 200)) << "an outline";
    for (int i = 0; i < 10; ++i) band.moveBy(-20, 15);
    band.deactivate();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(BoxTest, TheRubberBandRepaintsARedrawnPart) {
    GrBoxCursor band(0, 0, 1023, 767);
    band.setPos(200, 200);
    band.anchorHere();
    band.activate();
    band.moveTo(300, 260);
    device.SetMode(2);
    device.SetOperation(0);
    device.SetColor(66);
    device.Rectangle(190, 220, 210, 230, GrFill);
    band.repaintRect(190, 220, 210, 230);
    EXPECT_EQ(Pixel(200, 225), 243);
    band.deactivate();
    EXPECT_EQ(Pixel(200, 225), 66);
}

}  // namespace
