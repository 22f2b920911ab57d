// The part of the toolkit's test kit over the real display: the GUI thread hand-shake, a display
// that keeps a copy of every request it sends, windows made through the display requests, the
// whole toolkit (the Gui with its event and window managers) on an offscreen Qt window of this
// thread, the backing store read back as an image, and waits on the Qt event loop.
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
#include <type_traits>
#include <vector>

#include "PC/toolkit/display/uiwin32display.h"
#include "PC/toolkit/native/displayrequest.h"
#include "PC/toolkit/native/imagewindow.h"
#include "PC/toolkit/native/nativewindow.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/panelstate.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/surface.h"
#include "platform/ui/window.h"

namespace tkt {

// ---- The display and its requests -------------------------------------------------------------

inline void StartGuiThread() {
    RequestRecord start;
    start.code = DR_THREAD_START;
    DisplayDriver(&start);
}

// Section names of the panel state are at most 32 characters.
inline std::string FreshTitle() {
    static int counter = 0;
    return "Display test " + std::to_string(++counter);
}

// One request as the display sent it.
struct SentRequest {
    std::int32_t code = 0;
    std::vector<std::uint8_t> bytes;  // the record
    std::string text;                 // DR_DRAW_TEXT: the text handed over
    std::vector<std::uint8_t> image;  // DR_PUT_IMAGE: the packed pixels (stride x height)

    template <class Record>
    Record As() const {
        static_assert(std::is_trivially_copyable_v<Record>);
        Record r;
        std::memcpy(static_cast<void*>(&r), bytes.data(), std::min(sizeof r, bytes.size()));
        return r;
    }
};

class WatchedDisplay : public UI_WIN32_DISPLAY {
public:
    using UI_WIN32_DISPLAY::UI_WIN32_DISPLAY;

    std::vector<SentRequest> sent;

    // The requests of one code sent since the last Forget.
    std::vector<SentRequest> Sent(std::int32_t code) const {
        std::vector<SentRequest> out;
        for (const auto& s : sent)
            if (s.code == code) out.push_back(s);
        return out;
    }
    void Forget() { sent.clear(); }

protected:
    int Send(RequestRecord* record) override {
        SentRequest s;
        s.code = record->code;
        const auto keep = [&](const auto& typed) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&typed);
            s.bytes.assign(p, p + sizeof typed);
        };
        switch (record->code) {
        case DR_PUT_IMAGE: {
            auto& r = *static_cast<PutImageRecord*>(record);
            keep(r);
            const std::size_t n = static_cast<std::size_t>(PackedImageStride(r.width)) * r.height;
            s.image.assign(r.pixels, r.pixels + n);
            break;
        }
        case DR_DRAW_TEXT: {
            auto& r = *static_cast<DrawTextRecord*>(record);
            keep(r);
            s.text.assign(r.text, static_cast<std::size_t>(r.length));
            break;
        }
        case DR_TEXT_EXTENT: keep(*static_cast<TextExtentRecord*>(record)); break;
        case DR_LINE: keep(*static_cast<LineRecord*>(record)); break;
        case DR_RECTANGLE: keep(*static_cast<RectangleRecord*>(record)); break;
        case DR_COPY_AREA: keep(*static_cast<CopyAreaRecord*>(record)); break;
        case DR_POLYGON: keep(*static_cast<PolygonRecord*>(record)); break;
        case DR_ELLIPSE: keep(*static_cast<EllipseRecord*>(record)); break;
        case DR_CARET: keep(*static_cast<CaretRecord*>(record)); break;
        default: keep(*record); break;
        }
        sent.push_back(std::move(s));
        return UI_WIN32_DISPLAY::Send(record);
    }
};

// 0xRRGGBB of a colour value red + green * 256 + blue * 65536.
inline std::uint32_t Rgb(std::uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

inline std::shared_ptr<platform::ui::Surface> SurfaceOf(const UI_WIN32_DISPLAY& display) {
    return platform::ui::SurfaceOf(display.screenHandle);
}

inline Region ClipRegion(const RequestClip& c) { return Region{c.left, c.top, c.right, c.bottom}; }

// ---- Native windows ---------------------------------------------------------------------------

// Runs the event loop until the condition holds or the time is up.
template <class Pred>
bool SpinUntil(Pred pred, int ms = 1000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

inline ScreenWindow* MakeScreen(int x = 0, int y = 0, int w = 640, int h = 480, int flags = 0) {
    StartGuiThread();
    ScreenCreateRecord r;
    r.code = DR_SCREEN_CREATE;
    r.title = "Corvane Control";
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.flags = flags;
    if (DisplayRequest(&r) != 1) return nullptr;
    QCoreApplication::processEvents();
    return static_cast<ScreenWindow*>(WindowObjectOf(r.window));
}

inline ImageWindow* MakeImage(int x = 0, int y = 0) {
    StartGuiThread();
    ImageCreateRecord r;
    r.code = DR_IMAGE_CREATE;
    r.title = "Image";
    r.x = x;
    r.y = y;
    if (DisplayRequest(&r) != 1) return nullptr;
    QCoreApplication::processEvents();
    return static_cast<ImageWindow*>(WindowObjectOf(r.window));
}

inline void Destroy(NativeWindow* w) {
    if (w == nullptr) return;
    RequestRecord r;
    r.code = DR_WINDOW_DESTROY;
    r.window = w->Handle();
    DisplayRequest(&r);
    QCoreApplication::processEvents();
}

// Every key entry waiting in a ring, as (key code, character, shift).
struct KeyEntry {
    int keyCode;
    int character;
    int shift;
};
inline std::vector<KeyEntry> DrainKeys(KeyRing& ring) {
    std::vector<KeyEntry> out;
    int c = 0, k = 0, s = 0;
    while (ring.Take(c, k, s)) out.push_back({k, c, s});
    return out;
}

// Holds the listed keys down for the test's scope.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys) {
        platform::ui::ClearKeyState();
        for (int k : keys) platform::ui::SetKeyDown(k, true);
    }
    ~HeldKeys() { platform::ui::ClearKeyState(); }
};

// ---- The toolkit on the screen ----------------------------------------------------------------

// The title the Gui gives the screen window (no microscope type known).
constexpr char kScreenTitle[] = "Corvane Control";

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
        while (count_ <= seen && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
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
            std::memcpy(image.scanLine(y),
                        pixels.data() + static_cast<std::size_t>(y) * image.width(),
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

}  // namespace tkt
