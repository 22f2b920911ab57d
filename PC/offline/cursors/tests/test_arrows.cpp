// The pointers on a memory display: their shapes, that every pointer comes off without a trace
// (also at the device's edges and after moves), their pictures, their repaint over new
// background, and the companion arrow of the draggable cursors.
#include <memory>

#include "PC/offline/cursors/arrows.h"
#include "PC/offline/cursors/tests/cursorfixture.h"

namespace {

using ArrowTest = CursorTest;

std::unique_ptr<GrArrow> MakePointer(int kind) {
    switch (kind) {
    case 0: return std::make_unique<GrArrow>();
    case 1: return std::make_unique<GrArrowUp>();
    case 2: return std::make_unique<GrArrowLeft>();
    default: return std::make_unique<GrHourglass>();
    }
}

TEST_F(ArrowTest, EveryPointerComesOffWithoutATrace) {
    struct Case {
        const char* name;
        int kind;
        std::int16_t x, y;
    };
    const Case cases[] = {
        {"arrow", 0, 300, 300},
        {"arrow low, rows below 0", 0, 0, 10},
        {"arrow at the right edge", 0, 1020, 400},
        {"arrow at the top", 0, 500, 767},
        {"up", 1, 3, 200},
        {"left", 2, 1010, 3},
        {"hourglass", 3, 600, 300},
        {"hourglass cut by the corner", 3, 3, 5},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GrArrow> p = MakePointer(c.kind);
        p->setPos(c.x, c.y);
        p->activate();
        EXPECT_GT(Changed(), 0) << c.name << ": nothing painted";
        p->deactivate();
        EXPECT_EQ(Changed(), 0) << c.name;
    }
}

TEST_F(ArrowTest, MovingTheArrowLeavesNothingBehind) {
    GrArrow arrow;
    arrow.setPos(100, 100);
    arrow.activate();
    for (int i = 0; i < 20; ++i) arrow.moveBy(7, -3);
    std::int16_t x, y;
    arrow.getPos(x, y);
    EXPECT_EQ(x, 240);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(Pixel(241, 37), 243) << "the arrow is at its new place";
    arrow.moveTo(-50, 900);
    arrow.getPos(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 767) << "clamped to the device";
    arrow.deactivate();
    EXPECT_EQ(Changed(), 0);
}

TEST_F(ArrowTest, TheArrowIsAFilledPolygonBelowAndRightOfItsTip) {
    GrArrow arrow;
    arrow.setPos(300, 300);
    arrow.activate();
    // Inside the body, down the shaft and beside the notch where the shaft meets the body; the
    // tip row itself, the notch and the columns left of the tip stay.
    const struct {
        int x, y;
        bool painted;
    } points[] = {
        {301, 297, true},  {305, 290, true},  {304, 280, true},  {306, 278, true},
        {303, 284, true},  {302, 284, false}, {299, 290, false}, {300, 300, false},
        {309, 298, false}, {303, 310, false},
    };
    for (const auto& p : points)
        EXPECT_EQ(Pixel(p.x, p.y) == 243, p.painted) << "(" << p.x << ", " << p.y << ")";
    arrow.deactivate();
}

TEST_F(ArrowTest, PicturesHoldThePointerOnTheTransparentColour) {
    GrArrow arrow;
    GrHourglass hourglass;
    const std::vector<std::uint8_t>& a = arrow.image();
    ASSERT_EQ(a.size(), 11u * 28u);
    int painted = 0, other = 0;
    for (std::size_t i = 0; i < 28u * 10u; ++i) {
        painted += a[i] == 243;
        other += a[i] != 243 && a[i] != 240;
    }
    EXPECT_GT(painted, 60);
    EXPECT_EQ(other, 0);
    // The hourglass: row 13 (the waist) runs from column 4 to 6, row 3 is empty, row 0 is full.
    const std::vector<std::uint8_t>& h = hourglass.image();
    auto at = [&h](int row, int column) { return h[static_cast<std::size_t>(row * 11 + column)]; };
    for (int c = 0; c < 11; ++c) {
        EXPECT_EQ(at(0, c), 243) << "bottom row, column " << c;
        EXPECT_EQ(at(3, c), 240) << "empty row, column " << c;
        EXPECT_EQ(at(13, c) == 243, c >= 4 && c < 7) << "waist, column " << c;
    }
    EXPECT_EQ(Changed(), 0) << "rendering the pictures left the corner as it was";
    EXPECT_EQ(device.GetGraphicColor(3), (RGBColor{255, 255, 255}))
        << "overlay colours back to default";
}

TEST_F(ArrowTest, RepaintRectTakesInTheNewBackgroundOnlyWhileTheListIsActive) {
    GrArrow arrow;
    arrow.setPos(400, 400);
    arrow.activate();
    // The owner fills a rectangle across the arrow's body.
    auto fill = [this] {
        device.SetMode(2);
        device.SetOperation(0);
        device.SetColor(77);
        device.Rectangle(395, 380, 420, 385, GrFill);
    };
    fill();
    arrow.repaintRect(395, 380, 420, 385);
    EXPECT_EQ(Pixel(404, 383), 77) << "the list is not active: no repaint";
    SetGwinListActive(true);
    arrow.repaintRect(395, 380, 420, 385);
    EXPECT_EQ(Pixel(404, 383), 243) << "the arrow is back over the new background";
    EXPECT_EQ(Pixel(398, 383), 77) << "left of the arrow the new background stays";
    arrow.deactivate();
    for (int y = 380; y <= 385; ++y)
        for (int x = 395; x <= 420; ++x) ASSERT_EQ(Pixel(x, y), 77) << "(" << x << ", " << y << ")";
    EXPECT_EQ(Pixel(401, 390), Before(401, 390)) << "outside the rectangle the old background";
}

TEST_F(ArrowTest, RepaintRectOfAPointerThatIsNotDrawnOrMissedChangesNothing) {
    SetGwinListActive(true);
    GrArrow arrow;
    arrow.setPos(400, 400);
    arrow.repaintRect(390, 370, 420, 410);
    EXPECT_EQ(Changed(), 0);
    arrow.activate();
    const std::vector<std::uint8_t> on = Picture();
    arrow.repaintRect(500, 500, 510, 510);
    EXPECT_EQ(Picture(), on);
    arrow.deactivate();
}

TEST_F(ArrowTest, RepaintProfileKeepsTheTraceUnderThePointer) {
    SetGwinListActive(true);
    struct Case {
        const char* name;
        std::int16_t x;
        std::vector<std::int16_t> values;  // from x 400 in steps of 20, around row 300
    };
    const Case cases[] = {
        {"a dip across the body", 500, {0, 0, 0, 0, 0, -15, -15, 0, 0, 0, 0, 0}},
        {"near the first vertex: the walk starts at the first piece", 405, {-10, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto count = static_cast<std::int16_t>(c.values.size());
        auto trace = [&] {
            device.SetMode(2);
            device.SetOperation(0);
            device.SetColor(241);
            device.Trace(c.values.data(), 400, 300, 20, count, 0);
        };
        GrArrow arrow;
        arrow.setPos(c.x, 300);
        arrow.activate();
        const std::vector<std::uint8_t> on = Picture();
        trace();
        // The arrow's pixels that the trace painted over.
        std::vector<std::size_t> crossed;
        const std::vector<std::uint8_t> traced = Picture();
        for (std::size_t i = 0; i < on.size(); ++i)
            if (on[i] == 243 && traced[i] == 241) crossed.push_back(i);
        EXPECT_FALSE(crossed.empty()) << c.name << ": the trace crosses the arrow";
        arrow.repaintProfile(c.values.data(), 400, 300, 20, count, 241, 0);
        const std::vector<std::uint8_t> repainted = Picture();
        for (std::size_t i : crossed)
            EXPECT_EQ(repainted[i], 243) << c.name << ": the arrow stays on top at " << i;
        arrow.deactivate();
        // The whole picture equals the trace drawn without an arrow.
        const std::vector<std::uint8_t> withArrow = Picture();
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, Before(x, y));
        trace();
        EXPECT_EQ(withArrow, Picture()) << c.name;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) device.SetPixelValue(x, y, Before(x, y));
    }
}

TEST_F(ArrowTest, RepaintProfileFarRightOfTheTraceChangesNothing) {
    SetGwinListActive(true);
    GrArrow arrow;
    arrow.setPos(900, 300);
    arrow.activate();
    const std::vector<std::uint8_t> on = Picture();
    const std::int16_t values[] = {0, 0, 0, 0};
    arrow.repaintProfile(values, 400, 300, 20, 4, 241, 0);  // i = 23 > count - 2
    EXPECT_EQ(Picture(), on);
    arrow.deactivate();
}

// A companion-carrying cursor that paints nothing itself.
class Dragged : public GrCompanionCursor {
public:
    Dragged() {
        setLimits(0, 0, 1023, 767);
        setPos(200, 200);
    }
};

TEST_F(ArrowTest, TheCompanionFollowsShowMoveAndFreeze) {
    Dragged cursor;
    cursor.activate();
    EXPECT_TRUE(cursor.companion().isDrawn()) << "movable after activate: the arrow shows";
    EXPECT_EQ(Pixel(201, 197), 243);
    cursor.moveTo(250, 260);
    std::int16_t x, y;
    cursor.companion().getPos(x, y);
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, 260);
    EXPECT_EQ(Pixel(201, 197), Before(201, 197)) << "no arrow left at the old place";
    cursor.freeze();
    EXPECT_TRUE(cursor.isDrawn());
    EXPECT_FALSE(cursor.companion().isDrawn()) << "frozen: the arrow is gone";
    EXPECT_EQ(Changed(), 0);
    cursor.unfreeze();
    EXPECT_TRUE(cursor.companion().isDrawn()) << "unfrozen while active: the arrow is back";
    cursor.deactivate();
    EXPECT_EQ(Changed(), 0);
    cursor.setPos(2000, -40);
    cursor.companion().getPos(x, y);
    EXPECT_EQ(x, 2000) << "the companion is not clamped";
    EXPECT_EQ(y, -40);
}

}  // namespace
