// The cursor base: when a cursor goes on and off the screen, how it moves (limits, scaled
// relative moves with carried fractions, the move notification), what it overlaps, and
// centring on a window's child.
#include <gtest/gtest.h>

#include <vector>

#include "PC/offline/cursors/grcursor.h"

namespace {

// Counts its paintings and erasures; its rectangle is 4 x 6 around the position with the hot
// spot at (1, 2).
class ProbeCursor : public GrCursor {
public:
    ProbeCursor() : GrCursor(0) {
        hotX_ = 1;
        hotY_ = 2;
        width_ = 4;
        height_ = 6;
        setLimits(10, 20, 100, 200);
        setPos(50, 50);
    }
    void draw() override { ++draws; }
    void erase() override { ++erases; }
    int draws = 0, erases = 0;
};

class Children : public GrCursorParent {
public:
    bool childRect(std::int32_t index, GrRect& out) const override {
        if (index != 3) return false;
        out = GrRect{10, 20, 13, 25};
        return true;
    }
};

struct Pos {
    std::int16_t x, y;
};
Pos PositionOf(const GrCursor& c) {
    Pos p{};
    c.getPos(p.x, p.y);
    return p;
}

class GrCursorTest : public ::testing::Test {
protected:
    void SetUp() override { GrCursor::ResetMoveCarries(); }
};

TEST_F(GrCursorTest, ShowAndHidePaintOnlyAnActiveCursorOnce) {
    ProbeCursor c;
    c.show();
    EXPECT_EQ(c.draws, 0) << "a switched-off cursor is never painted";
    c.activate();
    EXPECT_TRUE(c.isActive());
    EXPECT_TRUE(c.isMovable());
    EXPECT_TRUE(c.isDrawn());
    c.show();
    EXPECT_EQ(c.draws, 1) << "show twice paints once";
    c.hide();
    c.hide();
    EXPECT_EQ(c.erases, 1) << "hide of a cursor that is not drawn does nothing";
    c.show();
    c.freeze();
    c.activate();
    EXPECT_FALSE(c.isMovable()) << "activate on an active cursor changes nothing";
    c.deactivate();
    EXPECT_EQ(c.erases, 2);
    EXPECT_FALSE(c.isActive());
    EXPECT_FALSE(c.isDrawn());
}

TEST_F(GrCursorTest, MoveToFollowsTheLimitsAndOnlyAMovableCursor) {
    ProbeCursor c;
    c.moveTo(60, 60);
    EXPECT_EQ(PositionOf(c).x, 50) << "a cursor that is not movable stays";
    c.unfreeze();
    c.moveTo(60, 70);
    EXPECT_EQ(PositionOf(c).x, 60);
    EXPECT_EQ(PositionOf(c).y, 70);
    EXPECT_EQ(c.draws + c.erases, 0) << "a switched-off cursor moves without drawing";
    c.moveTo(5, 300);
    EXPECT_EQ(PositionOf(c).x, 10);
    EXPECT_EQ(PositionOf(c).y, 200);
    c.activate();
    c.moveTo(20, 30);
    EXPECT_EQ(c.erases, 1);
    EXPECT_EQ(c.draws, 2) << "a move takes the cursor off and puts it on again";
    c.setPos(500, 500);
    EXPECT_EQ(PositionOf(c).x, 500) << "setPos is not clamped";
}

TEST_F(GrCursorTest, MoveByScalesAndCarriesFractions) {
    ProbeCursor c;
    c.unfreeze();
    int notified = 0;
    c.setMoveNotify([&notified] { ++notified; });
    c.setStepScale(0.5f, -1.0f);
    EXPECT_EQ(c.stepScaleY(), 0.5f) << "-1 takes the x scale for y";
    c.moveBy(1, 0);
    EXPECT_EQ(PositionOf(c).x, 50);
    c.moveBy(1, 0);
    EXPECT_EQ(PositionOf(c).x, 51) << "the second half pixel completes one";
    EXPECT_EQ(notified, 1);
    c.moveBy(3, 0);
    EXPECT_EQ(PositionOf(c).x, 52) << "1.5 moves one and carries 0.5";
    c.moveBy(-1, 0);
    EXPECT_EQ(PositionOf(c).x, 52) << "-0.5 + 0.5 moves nothing";
    c.moveBy(1, 0);
    EXPECT_EQ(PositionOf(c).x, 52) << "the carry was left at 0";
    EXPECT_EQ(notified, 2);
    c.setStepScale(2.0f, 0.5f);
    EXPECT_EQ(c.stepScaleX(), 2.0f);
    EXPECT_EQ(c.stepScaleY(), 0.5f);
}

TEST_F(GrCursorTest, MoveByKeepsItsCarryWhenTheMoveIsClampedOrRefused) {
    ProbeCursor c;
    c.setStepScale(0.5f, 0.5f);
    c.moveBy(3, 3);  // refused (not movable), 0.5 carried
    EXPECT_EQ(PositionOf(c).x, 50);
    c.unfreeze();
    c.moveBy(1, 1);
    EXPECT_EQ(PositionOf(c).x, 51);
    EXPECT_EQ(PositionOf(c).y, 51);
}

TEST_F(GrCursorTest, OverlapsUsesTheDrawnRectangleWithClosedEdges) {
    ProbeCursor c;  // rectangle (49, 48)-(53, 54)
    EXPECT_FALSE(c.overlaps(49, 48, 53, 54)) << "not drawn";
    c.activate();
    struct Case {
        const char* name;
        std::int16_t x1, y1, x2, y2;
        bool expected;
    };
    const Case cases[] = {
        {"same", 49, 48, 53, 54, true},
        {"corners swapped", 53, 54, 49, 48, true},
        {"touching the right edge", 53, 50, 60, 51, true},
        {"touching the bottom", 40, 40, 50, 48, true},
        {"one right of it", 54, 48, 60, 54, false},
        {"one below it", 49, 40, 53, 47, false},
    };
    for (const Case& k : cases) EXPECT_EQ(c.overlaps(k.x1, k.y1, k.x2, k.y2), k.expected) << k.name;
}

TEST_F(GrCursorTest, CentreOnChildPutsTheCursorOnTheChildsMiddle) {
    ProbeCursor c;
    c.activate();
    c.centreOnChild(Children{}, 3);
    EXPECT_EQ(PositionOf(c).x, 11);
    EXPECT_EQ(PositionOf(c).y, 22);
    EXPECT_TRUE(c.isDrawn());
    EXPECT_EQ(c.erases, 1);
}

TEST_F(GrCursorTest, TwinSideChoosesWhichCursorCarriesTheShift) {
    ProbeCursor c;
    c.setTwinSeparation(300, 5);
    std::int16_t x1, y1, x2, y2;
    c.setTwinSide(0);
    c.twinOffsets(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 0, 300, 5}));
    c.setTwinSide(1);
    c.twinOffsets(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{-300, -5, 0, 0}));
}

}  // namespace
