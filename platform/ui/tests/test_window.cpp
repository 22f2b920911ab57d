#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/ui/guithread.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/surface.h"

using namespace platform::ui;

namespace {

struct Seen {
    std::uint32_t message;
    std::uintptr_t word;
    std::intptr_t param;
};

class Recorder : public MessageHandler {
public:
    std::intptr_t OnMessage(WindowHandle, std::uint32_t message, std::uintptr_t word,
                            std::intptr_t param) override {
        if (message == msgGetMinMaxInfo) {
            auto* mm = reinterpret_cast<MinMaxInfo*>(param);
            mm->minTrackWidth = minWidth;
            mm->minTrackHeight = minHeight;
            return 0;
        }
        if (message == msgPaint) {
            const auto* req = reinterpret_cast<const PaintRequest*>(param);
            paints.push_back(req->rect);
        }
        seen.push_back({message, word, param});
        if (message == msgNcHitTest) return hitAnswer;
        if (onMessage) onMessage(message);
        return 0;
    }
    std::vector<std::uint32_t> Messages(std::uint32_t from, std::uint32_t to) const {
        std::vector<std::uint32_t> out;
        for (const Seen& s : seen) {
            if (s.message >= from && s.message <= to) out.push_back(s.message);
        }
        return out;
    }
    bool Saw(std::uint32_t m) const {
        for (const Seen& s : seen) {
            if (s.message == m) return true;
        }
        return false;
    }
    std::vector<Seen> seen;
    std::vector<Rect> paints;
    int minWidth = 0;
    int minHeight = 0;
    std::intptr_t hitAnswer = hitClient;
    std::function<void(std::uint32_t)> onMessage;
};

// Runs the event loop until the condition holds or a second has passed.
template <class Pred>
bool SpinUntil(Pred pred) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

QWindow* QtWindowAt(WindowHandle h) {
    Point p{1, 1};
    ClientToScreen(h, p);
    return QGuiApplication::topLevelAt(QPoint(p.x, p.y));
}

class WindowTest : public ::testing::Test {
protected:
    WindowHandle Make(const WindowParams& p, Recorder& r) {
        const WindowHandle h = CreateTopLevelWindow(p);
        SetHandler(h, &r);
        made_.push_back(h);
        ProcessGuiEvents();
        return h;
    }
    void TearDown() override {
        for (WindowHandle h : made_) {
            SetHandler(h, nullptr);
            DestroyWindow(h);
        }
        QCoreApplication::processEvents();
        ClearKeyState();
    }
    std::vector<WindowHandle> made_;
};

}  // namespace

TEST_F(WindowTest, PlacementGivesRestoredPositionAndClientSize) {
    Recorder r;
    r.minWidth = 320;
    r.minHeight = 240;
    WindowParams p;
    p.title = "Test";
    const WindowHandle h = Make(p, r);
    ASSERT_NE(h, 0u);
    Placement pl;
    ASSERT_TRUE(GetPlacement(h, pl));
    EXPECT_EQ(pl.left, 0);
    EXPECT_EQ(pl.top, 0);
    EXPECT_EQ(pl.clientWidth, 640);
    EXPECT_EQ(pl.clientHeight, 480);
    EXPECT_EQ(pl.state, WindowState::normal);
    int w = 0, hh = 0;
    ASSERT_TRUE(GetClientSize(h, w, hh));
    EXPECT_EQ(w, 640);

    ShowWindow(h, ShowCommand::maximize);
    SpinUntil([&] { return GetPlacement(h, pl) && pl.state == WindowState::maximized; });
    EXPECT_EQ(pl.state, WindowState::maximized);
    EXPECT_EQ(pl.clientWidth, 640);  // still the restored size
    QWindow* qw = QtWindowAt(h);
    ASSERT_NE(qw, nullptr);
    const FrameExtents f = GetFrameExtents(h);
    EXPECT_EQ(qw->minimumSize(), QSize(320 - f.width, 240 - f.height));
}

TEST_F(WindowTest, MessagesReachTheHandlerAndStopWithTheWindow) {
    Recorder r;
    const WindowHandle h = Make(WindowParams{}, r);
    EXPECT_EQ(SendMessage(h, msgCommand, 42, 7), 0);
    ASSERT_FALSE(r.seen.empty());
    EXPECT_EQ(r.seen.back().message, msgCommand);
    EXPECT_EQ(r.seen.back().word, 42u);
    EXPECT_TRUE(PostMessage(h, msgCommand, 43, 0));
    EXPECT_TRUE(SpinUntil([&] {
        for (const Seen& s : r.seen) {
            if (s.message == msgCommand && s.word == 43u) return true;
        }
        return false;
    }));

    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_TRUE(r.Saw(msgNcDestroy));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, msgCommand, 1, 0));
    EXPECT_EQ(SendMessage(h, msgCommand, 1, 0), 0);
    EXPECT_FALSE(DestroyWindow(h));
}

TEST_F(WindowTest, UnhandledCloseDestroysTheWindow) {
    WindowParams p;
    const WindowHandle h = CreateTopLevelWindow(p);
    ASSERT_TRUE(IsWindow(h));
    SendMessage(h, msgClose, 0, 0);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, SendMessageFromAnotherThreadRunsOnTheGuiThread) {
    Recorder r;
    std::atomic<bool> onGui{false};
    r.onMessage = [&](std::uint32_t m) {
        if (m == msgCommand) onGui = OnGuiThread();
    };
    const WindowHandle h = Make(WindowParams{}, r);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        SendMessage(h, msgCommand, 5, 0);
        done = true;
    });
    EXPECT_TRUE(SpinUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(onGui.load());
}

TEST_F(WindowTest, BackingStoreIsPresentedAndFreshAreaReportedOnce) {
    Recorder r;
    WindowParams p;
    p.clientWidth = 100;
    p.clientHeight = 80;
    p.backingStore = true;
    const WindowHandle h = Make(p, r);
    auto surface = SurfaceOf(h);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !r.paints.empty(); }));
    EXPECT_EQ(r.paints.front(), (Rect{0, 0, 100, 80}));
    const std::size_t paints = r.paints.size();
    {
        Canvas c(*surface);
        c.SetPixel(5, 5, MakeColourRef(255, 255, 255));
    }
    // The presenter takes the dirty area; drawing never reports fresh area again.
    EXPECT_TRUE(SpinUntil([&] { return surface->TakeDirty().Empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(r.paints.size(), paints);
}

TEST_F(WindowTest, MousePressesFollowTheDoubleClickSequence) {
    Recorder r;
    const WindowHandle h = Make(WindowParams{}, r);
    QWindow* qw = QtWindowAt(h);
    ASSERT_NE(qw, nullptr);
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(10, 12), qw->mapToGlobal(QPointF(10, 12)), Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(qw, &e);
    };
    r.seen.clear();
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(
        r.Messages(msgLButtonDown, msgLButtonDblClk),
        (std::vector<std::uint32_t>{msgLButtonDown, msgLButtonUp, msgLButtonDblClk, msgLButtonUp}));
    const Seen* down = nullptr;
    for (const Seen& s : r.seen) {
        if (s.message == msgLButtonDown) down = &s;
    }
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->word, static_cast<std::uintptr_t>(mkLButton));
    EXPECT_EQ(LowWord(down->param), 10);
    EXPECT_EQ(HighWord(down->param), 12);
}

TEST_F(WindowTest, PressOutsideTheClientHitIsNotDelivered) {
    Recorder r;
    r.hitAnswer = hitCaption;
    const WindowHandle h = Make(WindowParams{}, r);
    QWindow* qw = QtWindowAt(h);
    ASSERT_NE(qw, nullptr);
    r.seen.clear();
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(630, 3), qw->mapToGlobal(QPointF(630, 3)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qw, &e);
    EXPECT_TRUE(r.Saw(msgNcHitTest));
    EXPECT_FALSE(r.Saw(msgLButtonDown));
}

TEST_F(WindowTest, KeysArriveAsKeyAndCharacterMessages) {
    Recorder r;
    const WindowHandle h = Make(WindowParams{}, r);
    QWindow* qw = QtWindowAt(h);
    ASSERT_NE(qw, nullptr);
    r.seen.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QCoreApplication::sendEvent(qw, &press);
    EXPECT_EQ(r.Messages(msgKeyDown, msgSysDeadChar),
              (std::vector<std::uint32_t>{msgKeyDown, msgChar}));
}

TEST_F(WindowTest, TimersAndInvalidation) {
    Recorder r;
    const WindowHandle h = Make(WindowParams{}, r);
    ASSERT_TRUE(SetWindowTimer(h, 6051, 5));
    ASSERT_TRUE(SpinUntil([&] {
        for (const Seen& s : r.seen) {
            if (s.message == msgTimer && s.word == 6051u) return true;
        }
        return false;
    }));
    EXPECT_TRUE(KillWindowTimer(h, 6051));
    EXPECT_FALSE(KillWindowTimer(h, 6051));

    SpinUntil([&] { return !r.paints.empty(); });
    r.paints.clear();
    ASSERT_TRUE(InvalidateRect(h, Rect{3, 479, 9, 480}));
    EXPECT_TRUE(SpinUntil([&] {
        return std::find(r.paints.begin(), r.paints.end(), Rect{3, 479, 9, 480}) != r.paints.end();
    }));
}

TEST_F(WindowTest, ScreenPointsAndTheWindowUnderThem) {
    Recorder r;
    WindowParams p;
    p.left = 30;
    p.top = 40;
    p.clientWidth = 200;
    p.clientHeight = 100;
    const WindowHandle h = Make(p, r);
    Point c{10, 10};
    ASSERT_TRUE(ClientToScreen(h, c));
    EXPECT_EQ(WindowFromPoint(c), h);
    EXPECT_EQ(WindowFromPoint(Point{c.x + 500, c.y}), 0u);
    ASSERT_TRUE(SetCursorPos(c));
    EXPECT_EQ(GetCursorPos(), c);
    EXPECT_FALSE(ScreenRect().Empty());
    Rect outer;
    ASSERT_TRUE(GetWindowRect(h, outer));
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
}

TEST_F(WindowTest, HandlerDeletedDuringDeliveryWaitsForItsEnd) {
    struct SelfDeleting : MessageHandler {
        std::atomic<bool>* gone;
        bool* aliveAfterAsking;
        ~SelfDeleting() override { *gone = true; }
        std::intptr_t OnMessage(WindowHandle, std::uint32_t message, std::uintptr_t,
                                std::intptr_t) override {
            if (message == msgCommand) {
                DeleteWhenIdle();
                *aliveAfterAsking = !*gone;
            }
            return 0;
        }
    };
    std::atomic<bool> gone{false};
    bool aliveAfterAsking = false;
    auto* handler = new SelfDeleting;
    handler->gone = &gone;
    handler->aliveAfterAsking = &aliveAfterAsking;
    const WindowHandle h = CreateTopLevelWindow(WindowParams{});
    SetHandler(h, handler);
    SendMessage(h, msgCommand, 0, 0);
    EXPECT_TRUE(aliveAfterAsking);
    EXPECT_TRUE(gone.load());
    SetHandler(h, nullptr);
    DestroyWindow(h);
}

TEST(MessageBoxTest, HookTakesTheBox) {
    static std::string seen;
    SetMessageBoxHook([](WindowHandle, const char* text, const char* caption) {
        seen = std::string(caption) + "|" + text;
    });
    MessageBoxOk(0, "Default Printer Not Found!", "Printer Error");
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(seen, "Printer Error|Default Printer Not Found!");
}
