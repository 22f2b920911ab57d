// A sample dialog drawn by the whole toolkit on the real display, read back from the screen
// window's backing store and compared pixel by pixel with the golden image kept beside this
// test (golden/sample_window.png).
//
// Regenerating the golden: run the test with QUILL_UPDATE_GOLDEN=1 in the environment, e.g.
//     QUILL_UPDATE_GOLDEN=1 ctest -R toolkit_screen_test
// It then writes the render over the golden and passes; look at the new image before it is
// kept. On a mismatch the test writes what it drew, and a map of the differing pixels, into
// the build tree (screenshots/ beside the test program) and fails with the count of pixels
// that differ.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"

using namespace tkt;

namespace {

// Colours found in the rectangle (inclusive) of the image.
std::vector<std::uint32_t> ColoursIn(const QImage& image, const Region& r) {
    std::vector<std::uint32_t> found;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            const std::uint32_t c = image.pixel(x, y) & 0xFFFFFF;
            if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        }
    return found;
}

class ToolkitScreenshot : public ::testing::Test {
protected:
    // A settings dialog of the kind the program shows: the full frame, labelled text fields
    // (with the micro and superscript-two characters the display prepares) and a row of push
    // buttons, in cells of the Standard font size. The first field is current and shows the
    // caret.
    UI_WINDOW* SampleWindow() {
        UI_WINDOW* w = FramedWindow(3, 2, 60, 8, "Scan Settings");
        w->AddObject(new UI_PROMPT(2, 1, "&Line rate:"));
        w->AddObject(fields[0] = new UI_STRING(18, 1, 24, "1.953 Hz", 32, 0, OF_BORDER));
        w->AddObject(new UI_PROMPT(2, 2, "Sample &name:"));
        w->AddObject(fields[1] = new UI_STRING(18, 2, 24, "Grating 10 ~m pitch", 32, 0, OF_BORDER));
        w->AddObject(new UI_PROMPT(2, 3, "Scan size:"));
        w->AddObject(fields[2] = new UI_STRING(18, 3, 24, "12.5 ~m^", 32, 0, OF_BORDER));
        w->AddObject(buttons[0] = new UI_BUTTON(2, 5, 12, "&Start"));
        w->AddObject(buttons[1] = new UI_BUTTON(16, 5, 12, "S&top"));
        w->AddObject(buttons[2] = new UI_BUTTON(30, 5, 12, "&Cancel"));
        return w;
    }

    ScreenToolkit kit{640, 480};
    UI_STRING* fields[3] = {};
    UI_BUTTON* buttons[3] = {};
};

}  // namespace

TEST_F(ToolkitScreenshot, TheSampleWindowMatchesTheGolden) {
    ASSERT_TRUE(kit.Ready());
    kit.PutUp(SampleWindow());
    kit.Redisplay();
    const QImage render = kit.Image();
    ASSERT_EQ(render.size(), QSize(640, 480));

    EXPECT_TRUE(MatchesScreenGolden(render, SCREEN_GOLDEN_DIR, SCREEN_OUTPUT_DIR, "sample_window"));
}

TEST_F(ToolkitScreenshot, PuttingAWindowUpDrawsWhatTheFullRedisplayDrawsAndNothingOutsideIt) {
    ASSERT_TRUE(kit.Ready());
    UI_WINDOW* w = kit.PutUp(SampleWindow());
    const QImage putUp = kit.Image();
    kit.Redisplay();
    const QImage redisplayed = kit.Image();

    const Region r = w->screenRegion;
    ASSERT_GE(r.left, 0);
    ASSERT_LE(r.right, 639);
    ASSERT_LE(r.bottom, 479);
    const QRect box(r.left, r.top, r.Width(), r.Height());
    const ImageDiff inside = Compare(putUp.copy(box), redisplayed.copy(box));
    EXPECT_EQ(inside.pixels, 0) << "within (" << inside.left << ", " << inside.top << ")-("
                                << inside.right << ", " << inside.bottom << ") of the window";

    // Putting up touched nothing beyond the window (the store starts black); the redisplay
    // fills the rest of the screen with the background colour.
    const std::uint32_t background = kit.Rgb(backgroundPalette.Background());
    long long strayPutUp = 0, strayRedisplay = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (box.contains(x, y)) continue;
            strayPutUp += (putUp.pixel(x, y) & 0xFFFFFF) != 0;
            strayRedisplay += (redisplayed.pixel(x, y) & 0xFFFFFF) != background;
        }
    EXPECT_EQ(strayPutUp, 0);
    EXPECT_EQ(strayRedisplay, 0);
}

TEST_F(ToolkitScreenshot, EveryControlDrawsWithinItsRegionAndARedisplayChangesNothing) {
    ASSERT_TRUE(kit.Ready());
    UI_WINDOW* w = kit.PutUp(SampleWindow());
    kit.Redisplay();
    const QImage first = kit.Image();

    // Each field and button lies inside the window and shows more than a plain fill (a frame
    // and text).
    for (UI_OBJECT* o :
         {static_cast<UI_OBJECT*>(fields[0]), static_cast<UI_OBJECT*>(fields[1]),
          static_cast<UI_OBJECT*>(fields[2]), static_cast<UI_OBJECT*>(buttons[0]),
          static_cast<UI_OBJECT*>(buttons[1]), static_cast<UI_OBJECT*>(buttons[2])}) {
        const Region& r = o->screenRegion;
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top));
        ASSERT_TRUE(r.InsideOf(w->screenRegion));
        EXPECT_GE(ColoursIn(first, r).size(), 2u);
    }
    EXPECT_EQ(w->Current(), fields[0]);

    // The caret and the focus are drawn by inverting: a redisplay that left one behind, or
    // inverted it twice, would show here.
    kit.Redisplay();
    kit.Redisplay();
    const ImageDiff again = Compare(first, kit.Image());
    EXPECT_EQ(again.pixels, 0) << "within (" << again.left << ", " << again.top << ")-("
                               << again.right << ", " << again.bottom << ")";
}
