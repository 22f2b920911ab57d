// The splitter and the text window on the real display (an offscreen screen window), read back
// from its backing store: the exclusive-or bar of a drag leaves no trace, and a marked text
// draws the same on every redisplay.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "PC/toolkit/tests/screentestkit.h"
#include "PC/toolkit/text/splitter.h"
#include "PC/toolkit/text/textwindow.h"

using namespace tkt;

namespace {

// The Qt application lives for the rest of the test program, on this thread.
void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "toolkit_text_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class TextScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    // A framed window with a text window on the left and a splitter at x = 300.
    void SetUp() override {
        kit = std::make_unique<ScreenToolkit>(640, 480);
        ASSERT_TRUE(kit->Ready());
        window = FramedWindow(2, 2, 60, 16, "Panes");
        text = new UI_TEXT(1, 1, 20, 5, "one two three\r\nfour five\r\nsix", 200);
        window->AddObject(text);
        splitter = new PaneSplitter();
        window->AddObject(splitter);
        kit->PutUp(window);
        Region client;
        window->Information(I_GET_CLIENT_AREA, &client);
        splitter->screenRegion = Region{300, client.top, 305, client.bottom};
        kit->Redisplay();
    }
    void TearDown() override { kit.reset(); }

    int Send(int raw, int x, int y) {
        UI_EVENT e(E_MOUSE, raw);
        e.data.position = UI_POSITION{x, y};
        return kit->manager->Event(e);
    }

    std::unique_ptr<ScreenToolkit> kit;
    UI_WINDOW* window = nullptr;
    UI_TEXT* text = nullptr;
    PaneSplitter* splitter = nullptr;
};

constexpr int kPress = 0x1100;
constexpr int kDrag = 0x0100;
constexpr int kRelease = 0x1000;

TEST_F(TextScreen, TheDragBarLeavesNoTrace) {
    const QImage before = kit->Image();
    const int y = splitter->screenRegion.top + 20;
    Send(kPress, 302, y);
    Send(kDrag, 342, y);
    const QImage during = kit->Image();
    const ImageDiff shown = Compare(before, during);
    EXPECT_GT(shown.pixels, 0);
    // The bar shows at its new place only: all of its rectangle (the drawing's corners may
    // touch a pixel beside it).
    const Region bar{340, splitter->screenRegion.top, 345, splitter->screenRegion.bottom};
    long long inverted = 0;
    for (int py = bar.top; py <= bar.bottom; ++py)
        for (int px = bar.left; px <= bar.right; ++px)
            inverted += (before.pixel(px, py) & 0xFFFFFF) != (during.pixel(px, py) & 0xFFFFFF);
    EXPECT_EQ(inverted, static_cast<long long>(bar.Width()) * bar.Height());
    EXPECT_LE(shown.pixels - inverted, 2);
    EXPECT_GE(shown.left, bar.left - 1);
    EXPECT_LE(shown.right, bar.right + 1);

    // Back where it started: nothing moves and nothing is left behind.
    Send(kDrag, 302, y);
    Send(kRelease, 302, y);
    const ImageDiff back = Compare(before, kit->Image());
    EXPECT_EQ(back.pixels, 0) << "within (" << back.left << ", " << back.top << ")-(" << back.right
                              << ", " << back.bottom << ")";

    // Moved: the screen is what a full redisplay draws.
    Send(kPress, 302, y);
    Send(kDrag, 362, y);
    Send(kRelease, 362, y);
    EXPECT_EQ(splitter->screenRegion.left, 360);
    const QImage after = kit->Image();
    kit->Redisplay();
    const ImageDiff trace = Compare(after, kit->Image());
    EXPECT_EQ(trace.pixels, 0) << "within (" << trace.left << ", " << trace.top << ")-("
                               << trace.right << ", " << trace.bottom << ")";
}

TEST_F(TextScreen, AMarkedTextDrawsTheSameOnEveryRedisplay) {
    const UI_STRING* first = text->Line(0);
    const UI_STRING* second = text->Line(1);
    const int y0 = (first->screenRegion.top + first->screenRegion.bottom) / 2;
    const int y1 = (second->screenRegion.top + second->screenRegion.bottom) / 2;
    Send(kPress, first->textArea.left + 2, y0);
    Send(kRelease, second->textArea.right, y1);
    ASSERT_TRUE(text->HasMark());
    const QImage marked = kit->Image();
    kit->Redisplay();
    const ImageDiff diff = Compare(marked, kit->Image());
    EXPECT_EQ(diff.pixels, 0) << "within (" << diff.left << ", " << diff.top << ")-(" << diff.right
                              << ", " << diff.bottom << ")";
    // A move ends the mark: the lines look as they did before the mark.
    text->Event(UI_EVENT(L_RIGHT, 0));
    EXPECT_FALSE(text->HasMark());
    const QImage unmarked = kit->Image();
    kit->Redisplay();
    EXPECT_EQ(Compare(unmarked, kit->Image()).pixels, 0);
}

}  // namespace
