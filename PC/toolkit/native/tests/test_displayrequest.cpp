// The request entry, the GUI thread hand-shake, window creation and destruction, fonts.
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "PC/toolkit/native/displayrequest.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "platform/ui/font.h"
#include "platform/ui/guithread.h"
#include "platform/ui/window.h"

namespace pui = platform::ui;
using namespace tkt;

TEST(DisplayRequestTest, ThreadStartsOnceAndForeignCodesDoNothing) {
    StartGuiThread();  // whatever an earlier test did
    ASSERT_TRUE(GuiThreadRunning());
    RequestRecord start;
    start.code = DR_THREAD_START;
    EXPECT_EQ(DisplayRequest(&start), 0);
    EXPECT_TRUE(GuiThreadRunning());

    RequestRecord r;
    for (int code : {0, 767, 799, 5000, -1}) {
        r.code = code;
        EXPECT_EQ(DisplayRequest(&r), 0) << code;
    }
    r.code = DR_NOP;
    EXPECT_EQ(DisplayRequest(&r), 0);
    EXPECT_EQ(DisplayRequest(nullptr), 0);
}

TEST(DisplayRequestTest, StopThenStartHandsShakeAgain) {
    StartGuiThread();
    RequestRecord r;
    r.code = DR_THREAD_STOP;
    DisplayRequest(&r);
    EXPECT_FALSE(GuiThreadRunning());
    r.code = DR_THREAD_START;
    EXPECT_EQ(DisplayRequest(&r), 1);
    EXPECT_EQ(DisplayRequest(&r), 0);
}

TEST(DisplayRequestTest, ScreenWithoutPlacementOpensAt0x0With640x480) {
    ScreenWindow* screen = MakeScreen(0, 0, 640, 480);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ScreenWindowObject(), screen);
    PlacementRecord p;
    p.code = DR_PLACEMENT;
    p.window = screen->Handle();
    p.state = -1;
    DisplayRequest(&p);
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.state, 0);
    pui::Point c{3, 3};
    pui::ClientToScreen(screen->Handle(), c);
    QWindow* qw = QGuiApplication::topLevelAt(QPoint(c.x, c.y));
    ASSERT_NE(qw, nullptr);
    EXPECT_EQ(qw->minimumSize(), QSize(320 - screen->FrameWidth(), 240 - screen->FrameHeight()));
    EXPECT_EQ(qw->title(), QStringLiteral("Corvane Control"));
    Destroy(screen);
}

TEST(DisplayRequestTest, MaximisedScreenReportsItsRestoredPlacement) {
    ScreenWindow* screen = MakeScreen(10, 20, 400, 300, 2);
    ASSERT_NE(screen, nullptr);
    PlacementRecord p;
    p.code = DR_PLACEMENT;
    p.window = screen->Handle();
    SpinUntil([&] {
        DisplayRequest(&p);
        return p.state == 2;
    });
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ(p.left, 10);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.width, 400);
    EXPECT_EQ(p.height, 300);
    Destroy(screen);
}

TEST(DisplayRequestTest, DestroyForgetsTheWindowBeforeDeletingIt) {
    ScreenWindow* screen = MakeScreen();
    ASSERT_NE(screen, nullptr);
    const NativeHandle h = screen->Handle();
    RequestRecord r;
    r.code = DR_WINDOW_DESTROY;
    r.window = h;
    EXPECT_EQ(DisplayRequest(&r), 1);
    EXPECT_EQ(ScreenWindowObject(), nullptr);
    EXPECT_FALSE(pui::IsWindow(h));
    EXPECT_EQ(WindowObjectOf(h), nullptr);
    // Requests on the gone handle do nothing.
    r.code = DR_PRINT_DIALOG;
    EXPECT_EQ(DisplayRequest(&r), 0);
    r.code = DR_WINDOW_DESTROY;
    EXPECT_EQ(DisplayRequest(&r), 0);
    TakeKeyRecord k;
    k.code = DR_TAKE_KEY;
    k.window = h;
    EXPECT_EQ(DisplayRequest(&k), 0);
}

TEST(DisplayRequestTest, WindowWithoutObjectAnswersZero) {
    const pui::WindowHandle plain = pui::CreateTopLevelWindow(pui::WindowParams{});
    ASSERT_NE(plain, 0u);
    TakeKeyRecord k;
    k.code = DR_TAKE_KEY;
    k.window = plain;
    EXPECT_EQ(DisplayRequest(&k), 0);
    RequestRecord r;
    r.code = DR_WINDOW_DESTROY;
    r.window = plain;
    EXPECT_EQ(DisplayRequest(&r), 0);  // the call finds no object
    pui::DestroyWindow(plain);
}

TEST(DisplayRequestTest, CreateAndDestroyFromTheCoreThreadWaitOnTheGuiThread) {
    StartGuiThread();
    std::atomic<bool> done{false};
    std::atomic<int> created{0}, destroyed{0};
    std::atomic<bool> wasObject{false};
    std::thread core([&] {
        ScreenCreateRecord c;
        c.code = DR_SCREEN_CREATE;
        c.title = "Core";
        c.width = 320;
        c.height = 240;
        created = DisplayRequest(&c);
        wasObject = WindowObjectOf(c.window) == ScreenWindowObject();
        RequestRecord d;
        d.code = DR_WINDOW_DESTROY;
        d.window = c.window;
        destroyed = DisplayRequest(&d);
        done = true;
    });
    EXPECT_TRUE(SpinUntil([&] { return done.load(); }, 3000));
    core.join();
    EXPECT_EQ(created.load(), 1);
    EXPECT_TRUE(wasObject.load());
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(DisplayRequestTest, FixedPitchFontIsTheShippedFixedFace) {
    StartGuiThread();
    FontCreateRecord f;
    f.code = DR_FONT_CREATE;
    f.size = 5;
    f.height = 11;
    f.fixedPitch = 1;
    DisplayRequest(&f);
    ASSERT_NE(f.window, 0u);
    EXPECT_EQ(pui::FontFamily(f.window), kFixedFontFace);
    EXPECT_TRUE(pui::FontIsFixedPitch(f.window));
    FontCreateRecord v;
    v.code = DR_FONT_CREATE;
    v.height = 13;
    DisplayRequest(&v);
    ASSERT_NE(v.window, 0u);
    EXPECT_FALSE(pui::FontIsFixedPitch(v.window));

    // A width table the way the display fills it: one request per character.
    ScreenWindow* screen = MakeScreen();
    ASSERT_NE(screen, nullptr);
    int widths[2][256] = {};
    const NativeHandle fonts[2] = {f.window, v.window};
    for (int font = 0; font < 2; ++font) {
        for (int ch = 1; ch < 256; ++ch) {
            char text[2] = {static_cast<char>(ch), 0};
            TextExtentRecord e;
            e.code = DR_TEXT_EXTENT;
            e.window = screen->Handle();
            e.font = fonts[font];
            e.text = text;
            DisplayRequest(&e);
            widths[font][ch] = e.width;
            if (ch == 'M') {
                EXPECT_GE(e.height, 11);
            }
        }
    }
    const int m = 'M';
    const int i = 'i';
    for (int ch = 0x21; ch < 0x7F; ++ch) EXPECT_EQ(widths[0][ch], widths[0][m]) << ch;
    EXPECT_GT(widths[0][m], 0);
    EXPECT_GT(widths[1][m], widths[1][i]);
    EXPECT_GT(widths[0][181], 0);  // the micro sign is a character of its own

    TextExtentRecord none;
    none.code = DR_TEXT_EXTENT;
    none.window = screen->Handle();
    none.width = none.height = 9;
    DisplayRequest(&none);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    Destroy(screen);

    RequestRecord del;
    del.code = DR_FONT_DELETE;
    del.window = f.window;
    DisplayRequest(&del);
    EXPECT_FALSE(pui::FontExists(f.window));
    del.window = v.window;
    DisplayRequest(&del);
}

TEST(DisplayRequestTest, PrintSettingsNeedAToolkitWindowAndTheImageWindow) {
    StartGuiThread();
    PrintSettingsRecord r;
    r.code = DR_PRINT_SETTINGS;
    r.window = 0;
    EXPECT_EQ(DisplayRequest(&r), 0);
    ScreenWindow* screen = MakeScreen();
    ASSERT_NE(screen, nullptr);
    r.window = screen->Handle();
    std::strcpy(r.settings.name, "unchanged");
    EXPECT_EQ(DisplayRequest(&r), 0);  // no image window
    EXPECT_STREQ(r.settings.name, "unchanged");
    Destroy(screen);
}
