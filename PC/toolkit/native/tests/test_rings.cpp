// The damage record, the key and mouse rings, and the screen window's input handling.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>

#include "PC/toolkit/native/keytranslate.h"
#include "PC/toolkit/native/nativewindow.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace pui = platform::ui;
namespace vk = platform::ui::vk;
using namespace tkt;

namespace {

std::atomic<int> wakes{0};
void CountWake() { ++wakes; }

class RingTest : public ::testing::Test {
protected:
    void SetUp() override {
        wakes = 0;
        SetCoreWakeHook(&CountWake);
    }
    void TearDown() override { SetCoreWakeHook(nullptr); }
};

}  // namespace

TEST_F(RingTest, DamageWidensAndComesOutInclusive) {
    DamageRecord d;
    int l, t, r, b;
    EXPECT_FALSE(d.Take(l, t, r, b));
    d.Add(10, 20, 30, 40);
    d.Add(5, 25, 12, 50);
    EXPECT_EQ(d.valid.load(), 1);
    ASSERT_TRUE(d.Take(l, t, r, b));
    EXPECT_EQ(l, 5);
    EXPECT_EQ(t, 20);
    EXPECT_EQ(r, 29);
    EXPECT_EQ(b, 49);
    EXPECT_EQ(d.valid.load(), 0);
    EXPECT_FALSE(d.Take(l, t, r, b));
}

TEST_F(RingTest, KeyRingHoldsFifteenAndDropsTheSixteenth) {
    KeyRing ring;
    EXPECT_EQ(ring.Put(0, 0), 0);  // nothing to store
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(ring.Put(static_cast<std::uint32_t>(0x100 + i), 7), 1) << i;
    EXPECT_EQ(ring.Put(0x1FF, 7), 0);
    EXPECT_EQ(wakes.load(), 15);
    const auto keys = DrainKeys(ring);
    ASSERT_EQ(keys.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(keys[i].character, 0x100 + i + 1);
        EXPECT_EQ(keys[i].keyCode, 0);
        EXPECT_EQ(keys[i].shift, 7);
    }
    EXPECT_EQ(ring.hasData.load(), 0);
    // Room again after taking.
    EXPECT_EQ(ring.Put(0x00410061, 0), 1);
    int c, k, s;
    ASSERT_TRUE(ring.Take(c, k, s));
    EXPECT_EQ(k, 0x41);
    EXPECT_EQ(c, 0x61);
}

TEST_F(RingTest, CommandsAndForwardedKeys) {
    KeyRing ring;
    EXPECT_EQ(ring.PutCommand(5000, 0), 1);  // a zero value is stored too
    EXPECT_EQ(ring.PutForwarded(0x4BE0, 0x0004), 1);
    const auto keys = DrainKeys(ring);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].keyCode, KEY_COMMAND);
    EXPECT_EQ(keys[0].shift, 5000);
    EXPECT_EQ(keys[0].character, 0);
    EXPECT_EQ(keys[1].keyCode, KEY_FORWARDED);
    EXPECT_EQ(keys[1].character, 0x4BE0);
    EXPECT_EQ(keys[1].shift, 4);
}

TEST_F(RingTest, MovesWithTheSameButtonsOverwriteTheNewest) {
    MouseRing ring;
    ring.Put(1, 1, 0, 0);
    ring.Put(2, 2, 0, 0);
    ring.Put(3, 3, 0, 0);
    EXPECT_EQ(ring.Count(), 2);
    int x, y, dx, dy, b, s;
    ASSERT_TRUE(ring.Take(x, y, dx, dy, b, s));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(dx, 0);  // the first entry reports no motion
    ASSERT_TRUE(ring.Take(x, y, dx, dy, b, s));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 2);
    EXPECT_FALSE(ring.Take(x, y, dx, dy, b, s));
    EXPECT_EQ(ring.hasData.load(), 0);
}

TEST_F(RingTest, ButtonChangesAreKeptAndAFullRingDropsTheOldest) {
    MouseRing ring;
    ring.Put(1, 1, 0, 0);
    ring.Put(2, 2, pui::mkLButton, 0);  // press
    ring.Put(3, 3, pui::mkLButton, 0);  // drag: replaces the press point, the button stays down
    ring.Put(4, 4, 0, 0);               // release
    int x, y, dx, dy, b, s;
    std::vector<int> buttons;
    while (ring.Take(x, y, dx, dy, b, s)) buttons.push_back(b);
    EXPECT_EQ(buttons, (std::vector<int>{0, pui::mkLButton, 0}));
    // A quick click between two takes is not lost either.
    ring.Put(5, 5, 0, 0);
    ring.Put(5, 5, pui::mkLButton, 0);
    ring.Put(5, 5, 0, 0);
    ring.Put(6, 6, 0, 0);
    buttons.clear();
    while (ring.Take(x, y, dx, dy, b, s)) buttons.push_back(b);
    EXPECT_EQ(buttons, (std::vector<int>{0, pui::mkLButton, 0, 0}));
    MouseRing full;
    // Alternating buttons: nothing is overwritten; the ring keeps the newest 15.
    for (int i = 0; i < 20; ++i) full.Put(i, i, static_cast<std::uint16_t>(i & 1), 0);
    EXPECT_EQ(full.Count(), 15);
    ASSERT_TRUE(full.Take(x, y, dx, dy, b, s));
    EXPECT_EQ(x, 5);
}

TEST_F(RingTest, ResetMarkerMakesTheNextTakeReportNoMotion) {
    MouseRing ring;
    int x, y, dx, dy, b, s;
    ring.Put(100, 100, 0, 0);
    ASSERT_TRUE(ring.Take(x, y, dx, dy, b, s));
    ring.Put(0, 0, MouseRing::kResetMarker, 0);
    ring.Put(0, 0, MouseRing::kResetMarker, 0);
    ring.Put(300, 200, 0, 0);
    ASSERT_TRUE(ring.Take(x, y, dx, dy, b, s));
    EXPECT_EQ(b, MouseRing::kResetMarker);
    EXPECT_EQ(dx, 0);
    ASSERT_TRUE(ring.Take(x, y, dx, dy, b, s));
    EXPECT_EQ(b, MouseRing::kResetMarker);
    ASSERT_TRUE(ring.Take(x, y, dx, dy, b, s));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // Motion is 16-bit arithmetic.
    ring.Put(65535, 5, 0, 0);
    ASSERT_TRUE(ring.Take(x, y, dx, dy, b, s));
    EXPECT_EQ(x, 65535);
    EXPECT_EQ(dx, 65535 - 300 - 65536);
}

// ---------------------------------------------------------------------------------------------
// The screen window's message handling

class ScreenInputTest : public RingTest {
protected:
    void SetUp() override {
        RingTest::SetUp();
        screen = MakeScreen();
        ASSERT_NE(screen, nullptr);
        Spin(20);
        DrainKeys(screen->Keys());
        platform::ui::ClearKeyState();
    }
    void TearDown() override {
        Destroy(screen);
        platform::ui::ClearKeyState();
        RingTest::TearDown();
    }
    std::intptr_t Send(std::uint32_t m, std::uintptr_t w = 0, std::intptr_t p = 0) {
        return pui::SendMessage(screen->Handle(), m, w, p);
    }
    void Focus(bool on) {
        Send(on ? pui::msgSetFocus : pui::msgKillFocus);
        DrainKeys(screen->Keys());
    }
    ScreenWindow* screen = nullptr;
};

TEST_F(ScreenInputTest, SizeAloneGivesAnEmptyDamageAtTheCorner) {
    int l, t, r, b;
    screen->Damage().Take(l, t, r, b);
    Send(pui::msgSize, 0, pui::MakeParam(300, 200));
    TakeDamageRecord rec;
    rec.code = DR_TAKE_DAMAGE;
    rec.window = screen->Handle();
    ASSERT_EQ(DisplayRequest(&rec), 1);
    EXPECT_GT(rec.left, rec.right);
    EXPECT_EQ(rec.left, 300);
    EXPECT_EQ(rec.top, 200);
    EXPECT_EQ(rec.windowWidth, 300);
    EXPECT_EQ(rec.windowHeight, 200);
    EXPECT_EQ(DisplayRequest(&rec), 0);
}

TEST_F(ScreenInputTest, AltAloneAndAltWithAKey) {
    Focus(true);
    auto altDown = [&] {
        pui::SetKeyDown(vk::lmenu, true);
        Send(pui::msgSysKeyDown, vk::menu, pui::MakeKeyParam(0x38, false, true, false, false));
    };
    auto altUp = [&] {
        pui::SetKeyDown(vk::lmenu, false);
        Send(pui::msgSysKeyUp, vk::menu, pui::MakeKeyParam(0x38, false, false, true, true));
    };
    altDown();
    altUp();
    auto keys = DrainKeys(screen->Keys());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].keyCode, KEY_ALT_ALONE);

    altDown();
    Send(pui::msgSysKeyDown, 'X', pui::MakeKeyParam(0x2D, false, true, false, false));
    altUp();
    keys = DrainKeys(screen->Keys());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].keyCode, 0x2D00);
    EXPECT_EQ(keys[0].character, 'x');
}

TEST_F(ScreenInputTest, SystemKeysWithoutFocusGoToTheDefault) {
    Focus(false);
    pui::SetKeyDown(vk::lmenu, true);
    Send(pui::msgSysKeyDown, 'X', pui::MakeKeyParam(0x2D, false, true, false, false));
    EXPECT_TRUE(DrainKeys(screen->Keys()).empty());
    // Plain keys still count.
    pui::SetKeyDown(vk::lmenu, false);
    Send(pui::msgKeyDown, vk::f1, 0);
    const auto keys = DrainKeys(screen->Keys());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].keyCode, 0x3B00);
}

TEST_F(ScreenInputTest, CharactersAndPrintScreen) {
    Focus(true);
    Send(pui::msgChar, '!');
    Send(pui::msgChar, 'a');  // made by its key-down message already
    Send(pui::msgKeyUp, vk::snapshot);
    const auto keys = DrainKeys(screen->Keys());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].character, '!');
    EXPECT_EQ(keys[1].keyCode, KEY_PRINT_SCREEN);
}

TEST_F(ScreenInputTest, MouseNeedsFocus) {
    Focus(false);
    while (screen->Mouse().Count() > 0) {
        int a, b, c, d, e, f;
        screen->Mouse().Take(a, b, c, d, e, f);
    }
    Send(pui::msgMouseMove, 0, pui::MakeParam(10, 10));
    EXPECT_EQ(screen->Mouse().Count(), 0);
    Focus(true);
    Send(pui::msgLButtonDblClk, pui::mkLButton, pui::MakeParam(12, 14));
    TakeMouseRecord rec;
    rec.code = DR_TAKE_MOUSE;
    rec.window = screen->Handle();
    ASSERT_EQ(DisplayRequest(&rec), 1);
    EXPECT_EQ(rec.x, 12);
    EXPECT_EQ(rec.y, 14);
    EXPECT_EQ(rec.buttons, pui::mkLButton | MouseRing::kLeftDouble);
}

TEST_F(ScreenInputTest, FocusOutReleasesTheCaptureWithTwoResetMarkers) {
    Focus(true);
    CaptureRecord cap;
    cap.code = DR_CAPTURE;
    cap.window = screen->Handle();
    cap.begin = 1;
    DisplayRequest(&cap);
    EXPECT_TRUE(screen->Mouse().captured.load());
    Send(pui::msgKillFocus);
    EXPECT_FALSE(screen->Mouse().captured.load());
    const auto keys = DrainKeys(screen->Keys());
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().keyCode, KEY_FOCUS_OUT);
    int markers = 0, others = 0;
    int x, y, dx, dy, b, s;
    while (screen->Mouse().Take(x, y, dx, dy, b, s))
        (b == MouseRing::kResetMarker ? markers : others)++;
    EXPECT_EQ(markers, 2);
    EXPECT_EQ(others, 0);
    Spin(20);  // the queued end of the capture
}

TEST_F(ScreenInputTest, CaptureAtAPointOutsideTheClientIsReleased) {
    Focus(true);
    CaptureRecord cap;
    cap.code = DR_CAPTURE;
    cap.window = screen->Handle();
    cap.begin = 1;
    cap.usePosition = 1;
    cap.x = 0;  // on the edge: not strictly inside
    cap.y = 100;
    DisplayRequest(&cap);
    EXPECT_FALSE(screen->Mouse().captured.load());
    EXPECT_EQ(screen->Mouse().Count(), 2);
    cap.x = 100;
    DisplayRequest(&cap);
    EXPECT_TRUE(screen->Mouse().captured.load());
    EXPECT_EQ(screen->Mouse().Count(), 0);
    cap.begin = 0;
    cap.usePosition = 0;
    DisplayRequest(&cap);
    EXPECT_FALSE(screen->Mouse().captured.load());
    Spin(20);
}

TEST_F(ScreenInputTest, CaptionZoneIsTheTopRight64By17) {
    Send(pui::msgMove, 0, pui::MakeParam(50, 60));
    Send(pui::msgSize, 0, pui::MakeParam(640, 480));
    auto hit = [&](int cx, int cy) {
        return Send(pui::msgNcHitTest, 0, pui::MakeParam(50 + cx, 60 + cy));
    };
    EXPECT_EQ(hit(576, 0), pui::hitCaption);
    EXPECT_EQ(hit(639, 16), pui::hitCaption);
    EXPECT_EQ(hit(575, 0), pui::hitClient);
    EXPECT_EQ(hit(600, 17), pui::hitClient);
    EXPECT_EQ(hit(10, 5), pui::hitClient);
}

TEST_F(ScreenInputTest, CloseBecomesAKeyAndKeepsTheWindow) {
    Send(pui::msgClose);
    const auto keys = DrainKeys(screen->Keys());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].keyCode, KEY_CLOSE);
    EXPECT_TRUE(pui::IsWindow(screen->Handle()));
}

TEST_F(ScreenInputTest, RealKeyEventsReachTheRing) {
    QWindow* qw = nullptr;
    pui::Point p{5, 5};
    pui::ClientToScreen(screen->Handle(), p);
    qw = QGuiApplication::topLevelAt(QPoint(p.x, p.y));
    ASSERT_NE(qw, nullptr);
    Focus(true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(qw, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(qw, &release);
    const auto keys = DrainKeys(screen->Keys());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].keyCode, 0x3C00);
}

TEST_F(ScreenInputTest, CursorShapeIsPostedToTheWindow) {
    SetCursorRecord r;
    r.code = DR_SET_CURSOR;
    r.window = screen->Handle();
    r.cursor = pui::cursorIBeam;
    DisplayRequest(&r);
    EXPECT_TRUE(SpinUntil([&] { return screen->CursorShape() == pui::cursorIBeam; }));
    r.cursor = 0;  // hidden
    DisplayRequest(&r);
    EXPECT_TRUE(SpinUntil([&] { return screen->CursorShape() == 0; }));
}

TEST(PostFailureTest, RefusedPostIsLogged) {
    DebugCapture debug;
    ScreenWindow unmade;  // no native window: every post is refused
    SetCursorRecord r;
    r.cursor = pui::cursorWait;
    unmade.SetCursorShape(&r);
    unmade.Focus(&r);
    EXPECT_EQ(debug.Count("PostMessage failed\n"), 2);
}
