#include <gtest/gtest.h>

#include "PC/toolkit/tests/toolkittestkit.h"

using namespace tkt;

namespace {

// A scroll bar as the tracker sees it: a window-type object whose scroll flags say which way it
// runs (0x0002 vertical, 0x0004 horizontal; neither: the corner piece between two bars).
class FakeScrollBar : public UI_OBJECT {
public:
    FakeScrollBar(int left, int top, int width, int height, std::uint16_t flags_)
        : UI_OBJECT(left, top, width, height), flags(flags_) {
        typeIDs[0] = ID_SCROLL_BAR;
        typeIDs[1] = ID_WINDOW;
        numberID = ID_SCROLL_BAR;
        woStatus |= OS_CONVERTED;
    }
    void* Information(int request, void* data, std::int16_t typeID = 0) override {
        if (request == I_GET_FLAGS && typeID == ID_SCROLL_BAR) {
            if (data) *static_cast<std::uint16_t*>(data) = flags;
            return data;
        }
        return UI_OBJECT::Information(request, data, typeID);
    }
    std::uint16_t flags;
};

class ControlsTrackerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = Show(new TestWindow(Region{100, 100, 299, 249}));
        display.Clear();
        window->received.clear();
        Queued();
    }
    static UI_EVENT Start(int type, int edges, int x, int y) {
        UI_EVENT e(type, edges);
        e.data.position = UI_POSITION{x, y};
        return e;
    }
    MoveSizeTracker* Tracker() { return dynamic_cast<MoveSizeTracker*>(DragObject()); }
    // The exclusive-or outlines drawn over the whole screen, in order.
    std::vector<Region> XorOutlines() {
        std::vector<Region> out;
        for (const DisplayCall& c : display.Calls("Rectangle"))
            if (c.screenID == kWholeScreen && c.args[6] == 1)
                out.push_back(Region{c.args[0], c.args[1], c.args[2], c.args[3]});
        return out;
    }

    TestWindow* window = nullptr;
};

}  // namespace

TEST_F(ControlsTrackerTest, DraggingTheOutlineMovesTheWindowOnRelease) {
    window->Event(Start(L_MOVE, 1, 150, 120));
    MoveSizeTracker* t = Tracker();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->edges, EDGE_ALL);
    EXPECT_EQ(xorPalette, &rubberBandPalette);
    ASSERT_EQ(XorOutlines().size(), 1u);
    EXPECT_EQ(XorOutlines()[0], (Region{100, 100, 299, 249}));

    Dispatch(Pointer(kDrag, 180, 140));
    EXPECT_EQ(t->newRegion, (Region{130, 120, 329, 269}));
    EXPECT_EQ(display.CountOf("MoveXorRectangle"), 1);
    EXPECT_EQ(window->screenRegion, (Region{100, 100, 299, 249}));  // nothing moves yet
    Queued();

    Dispatch(Pointer(kRelease, 180, 140));
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_EQ(window->screenRegion, (Region{130, 120, 329, 269}));
    EXPECT_EQ(window->Count(S_MOVE), 1);
    EXPECT_EQ(window->Count(S_SIZE), 0);
    EXPECT_EQ(xorPalette, &highlightPalette);
    // The band is erased where it was last drawn, the old place is painted over, and the
    // pointer's last move and the release are handed on.
    EXPECT_EQ(XorOutlines().back(), (Region{130, 120, 329, 269}));
    const auto fills = display.Calls("Rectangle");
    bool paintedOld = false;
    for (const DisplayCall& c : fills)
        paintedOld |= c.screenID == kBackgroundScreen && c.args[0] == 100 && c.args[1] == 100 &&
                      c.args[2] == 299;
    EXPECT_TRUE(paintedOld);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].type, L_VIEW);
    EXPECT_EQ(queued[1].type, L_END_SELECT);
}

TEST_F(ControlsTrackerTest, CancellingLeavesTheWindowAndRestoresTheXorPalette) {
    window->Event(Start(L_MOVE, 1, 150, 120));
    Dispatch(Pointer(kDrag, 250, 220));
    Dispatch(Key(kEscape));
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_EQ(window->screenRegion, (Region{100, 100, 299, 249}));
    EXPECT_EQ(window->Count(S_MOVE), 0);
    EXPECT_EQ(xorPalette, &highlightPalette);
    EXPECT_EQ(XorOutlines().back(), (Region{200, 200, 399, 349}));  // the last band erased
}

TEST_F(ControlsTrackerTest, SizingStopsAtTheMinimumSize) {
    window->Event(Start(L_SIZE, EDGE_RIGHT | EDGE_BOTTOM, 299, 249));
    MoveSizeTracker* t = Tracker();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->minWidth, 5 * 2 * 8);    // a window: five times two cells
    EXPECT_EQ(t->minHeight, 16 + 2 * 5);  // a cell and the frame
    Dispatch(Pointer(kDrag, 0, 0));
    EXPECT_EQ(t->newRegion, (Region{100, 100, 179, 125}));
    Dispatch(Pointer(kRelease, 0, 0));
    EXPECT_EQ(window->screenRegion, (Region{100, 100, 179, 125}));
    EXPECT_EQ(window->Count(S_SIZE), 1);
}

TEST_F(ControlsTrackerTest, AMinimizedWindowHasNoMinimumSize) {
    window->woStatus |= OS_MINIMIZED;
    auto* t = new (ToolkitHeap()) MoveSizeTracker(window, Start(L_SIZE, EDGE_LEFT, 100, 150));
    t->Event(Pointer(kDrag, 280, 150));
    EXPECT_EQ(t->newRegion.left, 280);
    t->Event(Key(kEscape));  // ends and deletes it
    window->woStatus &= ~OS_MINIMIZED;
    EXPECT_EQ(xorPalette, &highlightPalette);
}

TEST_F(ControlsTrackerTest, KeysMoveByCellsWithinTheLimits) {
    window->Event(Start(L_MOVE, 1, 150, 120));
    MoveSizeTracker* t = Tracker();
    ASSERT_NE(t, nullptr);
    Dispatch(Key(kRight));
    Dispatch(Key(kRight));
    Dispatch(Key(0x5000));  // down
    EXPECT_EQ(t->xDelta, 16);
    EXPECT_EQ(t->yDelta, 16);
    // Up past the top: the window's bottom would leave the screen, so the step is undone.
    for (int i = 0; i < 40; ++i) Dispatch(Key(0x4800));
    EXPECT_EQ(t->yDelta, -240);
    EXPECT_EQ(t->newRegion.bottom, 9);
    Dispatch(Key(kEnter));
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_EQ(window->screenRegion.left, 116);
    EXPECT_EQ(Queued().size(), 0u);  // no pointer moved: nothing handed on
}

TEST_F(ControlsTrackerTest, APressOutsideTheOutlineEndsTheDragAsARelease) {
    window->Event(Start(L_MOVE, 1, 150, 120));
    Dispatch(Pointer(kDrag, 160, 120));
    Dispatch(Pointer(kPress, 5, 5));
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_EQ(window->screenRegion.left, 110);
}

TEST_F(ControlsTrackerTest, ANewDragEndsTheOneStillRunning) {
    window->Event(Start(L_MOVE, 1, 150, 120));
    Dispatch(Pointer(kDrag, 170, 120));
    window->Event(Start(L_SIZE, EDGE_RIGHT, 299, 150));
    ASSERT_NE(Tracker(), nullptr);
    EXPECT_EQ(Tracker()->mode, L_SIZE);
    EXPECT_EQ(Tracker()->savedXor, &highlightPalette);  // the first one gave the palette back
    EXPECT_EQ(window->screenRegion.left, 100);          // and moved nothing
    Dispatch(Key(kEscape));
}

TEST_F(ControlsTrackerTest, TheCornerPieceOfTwoScrollBarsHasNothingToSize) {
    auto* corner = new FakeScrollBar(180, 120, 16, 16, 0);
    window->AddObject(corner);
    display.Clear();
    StartMoveSizeTracker(corner, Start(L_SIZE, 0, 185, 125));
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_EQ(xorPalette, &highlightPalette);
    EXPECT_TRUE(XorOutlines().empty());

    // A vertical bar sizes only its bottom and keeps its width.
    auto* vertical = new FakeScrollBar(180, 1, 16, 100, 0x0002);
    window->AddObject(vertical);
    StartMoveSizeTracker(vertical, Start(L_SIZE, 0, 185, 50));
    MoveSizeTracker* t = Tracker();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->edges, EDGE_BOTTOM);
    EXPECT_EQ(t->minWidth, vertical->screenRegion.Width());
    Dispatch(Key(kEscape));
}

TEST_F(ControlsTrackerTest, CheckBoxesAndPlainObjectsSizeOnlySideways) {
    auto* check = new UI_BUTTON(1, 1, 10, "Check", BTF_CHECK_BOX);
    auto* plain = new UI_BUTTON(1, 3, 10, "Plain");
    auto* label = new UI_PROMPT(1, 5, "Label");
    window->AddObject(check);
    window->AddObject(plain);
    window->AddObject(label);
    StartMoveSizeTracker(check, Start(L_SIZE, 0, 120, 120));
    ASSERT_NE(Tracker(), nullptr);
    EXPECT_EQ(Tracker()->edges, EDGE_RIGHT);
    EXPECT_EQ(Tracker()->minHeight, 16 - 2 - 2);
    EXPECT_EQ(Tracker()->minWidth, 16);
    EXPECT_EQ(Tracker()->limits, check->clip);
    Dispatch(Key(kEscape));
    // A plain button keeps the edges it was given; an object that is no window loses top and
    // bottom.
    StartMoveSizeTracker(plain, Start(L_SIZE, EDGE_ALL & ~EDGE_TOP, 120, 140));
    EXPECT_EQ(Tracker()->edges, EDGE_LEFT | EDGE_RIGHT | EDGE_BOTTOM);
    Dispatch(Key(kEscape));
    StartMoveSizeTracker(label, Start(L_SIZE, EDGE_ALL & ~EDGE_TOP, 120, 180));
    EXPECT_EQ(Tracker()->edges, EDGE_LEFT | EDGE_RIGHT);
    Dispatch(Key(kEscape));
}

TEST_F(ControlsTrackerTest, MovingAChildRedrawsTheOldAndNewPlaceThroughItsParent) {
    auto* b = new UI_BUTTON(1, 1, 10, "Move me");
    window->AddObject(b);
    const Region before = b->screenRegion;
    StartMoveSizeTracker(b, Start(L_MOVE, 1, before.left + 2, before.top + 2));
    Dispatch(Pointer(kDrag, before.left + 12, before.top + 22));
    window->received.clear();
    Dispatch(Pointer(kRelease, before.left + 12, before.top + 22));
    EXPECT_EQ(b->screenRegion.left, before.left + 10);
    EXPECT_EQ(b->screenRegion.top, before.top + 20);
    EXPECT_EQ(window->Count(S_MOVE), 1);
    EXPECT_EQ(window->Count(S_CURRENT), 1);
    EXPECT_FALSE(b->woStatus & OS_BUSY);
}
