// Shared by the screenshot test and the screen benchmarks: the whole toolkit (the Gui with its
// event and window managers) over the real display, whose screen window is an offscreen Qt
// window on this thread (the GUI thread); windows put up through the Gui; the backing store read
// back as an image; and a wait for the next presentation of a native window.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/controls/uistring.h"
#include "PC/toolkit/display/uiwin32display.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/native/displayrequest.h"
#include "System/panelstate.h"
#include "platform/ui/surface.h"
#include "platform/ui/window.h"

namespace screenkit {

// The title the Gui gives the screen window (no microscope type known).
constexpr char kScreenTitle[] = "Corvane Control";

inline void StartGuiThread() {
    RequestRecord start;
    start.code = DR_THREAD_START;
    DisplayDriver(&start);
}

// Lets the windows destroyed so far go (Qt deletes them from the event loop).
inline void FlushDeletedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The shown Qt window behind a native window title (null when none). A window destroyed a
// moment ago may still be listed under the same title until its deletion has run.
inline QWindow* QtWindowTitled(const char* title) {
    FlushDeletedWindows();
    QWindow* found = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->title() == QString::fromLatin1(title)) found = w;
    return found;
}

// Counts the update requests a Qt window is handed. The filter runs just before the window
// handles the request, within the same dispatch, so once the count has moved on and the event
// loop call has returned the window has painted.
class PresentCounter : public QObject {
public:
    explicit PresentCounter(QWindow* window) : window_(window) {
        if (window_) window_->installEventFilter(this);
    }
    ~PresentCounter() override {
        if (window_) window_->removeEventFilter(this);
    }
    PresentCounter(const PresentCounter&) = delete;
    PresentCounter& operator=(const PresentCounter&) = delete;

    bool Attached() const { return window_ != nullptr; }
    int Count() const { return count_; }

    // Runs the event loop until one more presentation than `seen` has happened; false when
    // none came within the time.
    bool WaitBeyond(int seen, int ms = 2000) {
        QElapsedTimer t;
        t.start();
        while (count_ <= seen && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return count_ > seen;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::UpdateRequest) ++count_;
        return false;
    }

private:
    QWindow* window_;
    int count_ = 0;
};

// Runs the event loop for a while (window creation, exposure, presentation).
inline void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Makes the display once the placement is stored (a subclass may watch the requests).
using DisplayFactory = UI_WIN32_DISPLAY* (*)(const char* title);
inline UI_WIN32_DISPLAY* PlainDisplay(const char* title) { return new UI_WIN32_DISPLAY(title, 0); }

// How the next screen display opens.
struct ScreenOpening {
    int width = 640;
    int height = 480;
    DisplayFactory make = &PlainDisplay;
};
inline ScreenOpening& NextScreen() {
    static ScreenOpening next;
    return next;
}

// The Gui's display hook: the real display at the size asked for (stored as the window's
// placement, where the display looks for it), fonts of the Standard choice.
inline UI_DISPLAY* MakeScreenDisplay(const char* title) {
    Placement placement;
    placement.X = 0;
    placement.Y = 0;
    placement.Xs = NextScreen().width;
    placement.Ys = NextScreen().height;
    panelState.WriteNamedPlacement(title, placement);
    return NextScreen().make(title);
}

inline int NoMicroscope() { return 0; }

// The toolkit as the program builds it, on the real display of the given client size.
class ScreenToolkit {
public:
    ScreenToolkit(int width, int height, DisplayFactory make = &PlainDisplay) {
        StartGuiThread();
        NextScreen() = ScreenOpening{width, height, make};
        GuiServiceHooks hooks;
        hooks.makeDisplay = &MakeScreenDisplay;
        hooks.microscope = &NoMicroscope;
        SetGuiServiceHooks(hooks);
        gui = new Gui;
        guiObject = gui;
        gui->SetUp(0);
        display = static_cast<UI_WIN32_DISPLAY*>(gui->Display());
        manager = gui->WindowManager();
        // Let the new window show and take its first exposure before anything is drawn.
        Spin(50);
    }
    ~ScreenToolkit() {
        delete gui;
        guiObject = nullptr;
        SetGuiServiceHooks(GuiServiceHooks{});
        FlushDeletedWindows();
    }
    ScreenToolkit(const ScreenToolkit&) = delete;
    ScreenToolkit& operator=(const ScreenToolkit&) = delete;

    bool Ready() const { return display && display->installed && display->screenHandle != 0; }

    // Puts the window up in front as the program does: known to the Gui, then added to the
    // window manager (which draws it).
    template <class W>
    W* PutUp(W* window) {
        gui->RegisterWindow(window);
        gui->PutUp(window);
        return window;
    }

    // The window manager's full redisplay: the background, then every window from the back.
    void Redisplay() { manager->Event(UI_EVENT(S_REDISPLAY, 0)); }

    std::shared_ptr<platform::ui::Surface> Surface() const {
        return platform::ui::SurfaceOf(display->screenHandle);
    }

    // The screen window's backing store as an opaque 32-bit image.
    QImage Image() const {
        const auto surface = Surface();
        if (!surface) return QImage();
        const std::vector<std::uint32_t> pixels = surface->Snapshot();
        QImage image(surface->Width(), surface->Height(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * image.width(),
                        static_cast<std::size_t>(image.width()) * 4);
        return image;
    }

    // The colour number as the screen shows it (0xRRGGBB).
    std::uint32_t Rgb(int colourNumber) const {
        const std::uint32_t c = display->Colour(colourNumber);
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }

    Gui* gui = nullptr;
    UI_WIN32_DISPLAY* display = nullptr;
    UI_WINDOW_MANAGER* manager = nullptr;
};

// A top-level dialog with the whole window frame: border, maximize, minimize and system
// buttons and the title (in the order the program's dialogs add them).
inline UI_WINDOW* FramedWindow(int left, int top, int width, int height, const char* title) {
    auto* w = new UI_WINDOW(left, top, width, height);
    w->windowStatus = DF_MINIMIZABLE | DF_MAXIMIZABLE;
    w->AddObject(new UI_BORDER(1));
    w->AddObject(new UI_MAXIMIZE_BUTTON());
    w->AddObject(new UI_MINIMIZE_BUTTON());
    w->AddObject(new UI_SYSTEM_BUTTON(SYF_GENERIC));
    w->AddObject(new UI_TITLE(title));
    return w;
}

// Differences between two images of one size: the count of differing pixels and the box
// around them (inclusive; empty when none).
struct ImageDiff {
    long long pixels = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
};
inline ImageDiff Compare(const QImage& a, const QImage& b) {
    ImageDiff d;
    if (a.size() != b.size()) {
        d.pixels = -1;
        return d;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const std::uint32_t*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const std::uint32_t*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if ((p[col] & 0xFFFFFF) == (q[col] & 0xFFFFFF)) continue;
            if (d.pixels == 0) {
                d.left = d.right = col;
                d.top = d.bottom = row;
            }
            ++d.pixels;
            d.left = std::min(d.left, col);
            d.right = std::max(d.right, col);
            d.top = std::min(d.top, row);
            d.bottom = std::max(d.bottom, row);
        }
    }
    return d;
}

}  // namespace screenkit
