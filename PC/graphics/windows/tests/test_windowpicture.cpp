// Graphic windows and the window list's pointer on a memory display: what reaches the picture.
#include <gtest/gtest.h>

#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/memorydisplaytest.h"
#include "PC/graphics/windows/grwindow.h"
#include "PC/graphics/windows/gwinlist.h"
#include "PC/offline/cursors/grcursor.h"
#include "System/panelstate.h"

namespace {

class WindowPictureTest : public MemoryDisplayTest {
protected:
    WindowPictureTest() : MemoryDisplayTest("windowpicture.pan") {}
    void SetUp() override {
        MemoryDisplayTest::SetUp();
        GrCursor::ResetMoveCarries();
    }
};

TEST_F(WindowPictureTest, TheInnerFrameLiesOnePixelOutsideTheInnerArea) {
    GrWindow window(100, 100, 300, 250, 243, 240);
    window.SetInnerMargins(20, 10, -30, -40);  // inner area (120, 110) to (270, 210)
    window.SaveUnder();
    window.FrameInner(0, 200);
    EXPECT_EQ(display.Pixel(119, 150), 200);
    EXPECT_EQ(display.Pixel(271, 150), 200);
    EXPECT_EQ(display.Pixel(200, 109), 200);
    EXPECT_EQ(display.Pixel(200, 211), 200);
    EXPECT_NE(display.Pixel(120, 150), 200);
    window.Close(true);
    EXPECT_FALSE(window.Saved());
    EXPECT_TRUE(Picture() == before) << "closing puts back the pixels saved under the window";
}

TEST_F(WindowPictureTest, TheAxesRunAlongTheInnerEdges) {
    GrWindow window(100, 100, 500, 400, 243, 240);
    window.SetInnerMargins(50, 40, 0, 0);
    window.DrawHAxis(30, false, false, 0, 1, 0);
    const auto afterH = Picture();
    EXPECT_FALSE(afterH == before) << "the horizontal axis draws its ticks and labels";
    bool belowLowerEdge = false;
    for (int x = 150; x <= 500; ++x) {
        for (int y = 100; y < 140; ++y) {
            if (display.Pixel(x, y) !=
                before[static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)])
                belowLowerEdge = true;
        }
    }
    EXPECT_TRUE(belowLowerEdge) << "ticks and labels lie below the inner area's lower edge";
    window.DrawVAxis(30, false, false, 0, 1, 0, true);
    EXPECT_FALSE(Picture() == afterH);
}

TEST_F(WindowPictureTest, TheListsArrowComesAndGoesWithoutDamage) {
    GwinList list;
    list.ShowAt(500, 400);
    EXPECT_FALSE(Picture() == before) << "the arrow is drawn";
    list.MouseMove(30, -20, 0);
    list.HideCursor();
    EXPECT_TRUE(Picture() == before);
}

TEST_F(WindowPictureTest, ATraceUnderTheListsArrowLeavesTheArrowOnTop) {
    GwinList list;
    list.ShowAt(400, 300);
    const auto on = Picture();
    const std::int16_t values[] = {-3, -3, -3, -3};
    device.SetOperation(0);
    device.SetColor(241);
    device.Trace(values, 380, 300, 20, 4, 0);
    int covered = 0, traced = 0;
    for (int x = 380; x <= 440; ++x) {
        const std::size_t i = static_cast<std::size_t>(297) * 1024 + static_cast<std::size_t>(x);
        if (on[i] == 243) {
            ++covered;
            EXPECT_EQ(display.Pixel(x, 297), 243) << "the arrow repainted over the trace at " << x;
        } else if (display.Pixel(x, 297) == 241) {
            ++traced;
        }
    }
    EXPECT_GT(covered, 0) << "the trace runs under the arrow";
    EXPECT_GT(traced, 0) << "the trace is drawn beside it";
    list.HideCursor();
    EXPECT_EQ(display.Pixel(401, 297), 241) << "under the arrow the trace was kept";
}

}  // namespace
