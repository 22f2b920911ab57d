#include "platform/ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QRegion>
#include <QScreen>
#include <QStyleHints>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/ui/cp1252.h"
#include "platform/ui/guithread.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/qtkeys.h"
#include "platform/ui/qtsupport.h"
#include "platform/ui/surface.h"

namespace platform::ui {

const QImage& SurfaceImage(const Surface::Impl& impl);
std::mutex& SurfaceMutex(const Surface::Impl& impl);

// The store's private part, reached by the presenter.
struct SurfaceAccess {
    static const Surface::Impl* Of(const Surface& s) { return s.impl_.get(); }
};

namespace {

class PlatformWindow;

struct Entry {
    PlatformWindow* window = nullptr;  // GUI thread only
    MessageHandler* handler = nullptr;
    std::shared_ptr<Surface> surface;
    FrameExtents frame;
};

struct Registry {
    std::mutex mutex;
    std::map<WindowHandle, Entry> windows;
    WindowHandle next = 1;
    std::map<std::pair<WindowHandle, int>, int> timers;  // GUI thread only
    MessageBoxHook boxHook = nullptr;
};

Registry& Reg() {
    static auto* r = new Registry();
    return *r;
}

Entry* Find(WindowHandle h) {
    auto it = Reg().windows.find(h);
    return it == Reg().windows.end() ? nullptr : &it->second;
}

PlatformWindow* WindowOf(WindowHandle h) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Entry* e = Find(h);
    return e ? e->window : nullptr;
}

std::intptr_t Dispatch(WindowHandle h, std::uint32_t message, std::uintptr_t word,
                       std::intptr_t param) {
    MessageHandler* handler = HandlerOf(h);
    if (handler != nullptr) return handler->Deliver(h, message, word, param);
    return DefaultMessage(h, message, word, param);
}

// Runs on the GUI thread and gives back the result; `fallback` when there is no GUI.
template <class T, class Fn>
T OnGui(T fallback, Fn&& fn) {
    T result = fallback;
    RunOnGuiThread([&] { result = fn(); });
    return result;
}

Qt::CursorShape ShapeOf(int id) {
    switch (id) {
    case cursorNone: return Qt::BlankCursor;
    case cursorIBeam: return Qt::IBeamCursor;
    case cursorWait: return Qt::WaitCursor;
    case cursorCross: return Qt::CrossCursor;
    case cursorSizeNWSE: return Qt::SizeFDiagCursor;
    case cursorSizeNESW: return Qt::SizeBDiagCursor;
    case cursorSizeWE: return Qt::SizeHorCursor;
    case cursorSizeNS: return Qt::SizeVerCursor;
    case cursorSizeAll: return Qt::SizeAllCursor;
    case cursorHelp: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

class PlatformWindow final : public QRasterWindow {
public:
    PlatformWindow(WindowHandle handle, const WindowParams& p, std::shared_ptr<Surface> surface)
        : handle_(handle), surface_(std::move(surface)), sizable_(p.sizable) {
        setTitle(FromCp1252(p.title, p.title ? static_cast<int>(std::strlen(p.title)) : 0));
        normalLeft_ = p.left;
        normalTop_ = p.top;
        normalWidth_ = p.clientWidth;
        normalHeight_ = p.clientHeight;
        resize(p.clientWidth, p.clientHeight);
        if (!p.sizable) {
            setMinimumSize(QSize(p.clientWidth, p.clientHeight));
            setMaximumSize(QSize(p.clientWidth, p.clientHeight));
        }
        setFramePosition(QPoint(p.left, p.top));
        if (surface_) unpainted_ = QRegion(0, 0, p.clientWidth, p.clientHeight);
    }

    WindowHandle Handle() const { return handle_; }

    void ApplyLimits(const MinMaxInfo& mm, const FrameExtents& frame) {
        if (!sizable_) return;
        if (mm.minTrackWidth > 0 || mm.minTrackHeight > 0) {
            setMinimumSize(QSize(std::max(1, mm.minTrackWidth - frame.width),
                                 std::max(1, mm.minTrackHeight - frame.height)));
        }
        if (mm.maxTrackWidth > 0 && mm.maxTrackHeight > 0) {
            setMaximumSize(QSize(std::max(1, mm.maxTrackWidth - frame.width),
                                 std::max(1, mm.maxTrackHeight - frame.height)));
        }
    }

    Placement NormalPlacement() const {
        Placement p;
        p.left = normalLeft_;
        p.top = normalTop_;
        p.clientWidth = normalWidth_;
        p.clientHeight = normalHeight_;
        const Qt::WindowStates s = windowStates();
        p.state = (s & Qt::WindowMinimized)   ? WindowState::minimized
                  : (s & Qt::WindowMaximized) ? WindowState::maximized
                                              : WindowState::normal;
        return p;
    }

    void SetShape(int id) { setCursor(QCursor(ShapeOf(id))); }
    void TrackLeave() { trackLeave_ = true; }

    void DiscardMouse() {
        discardMouse_ = true;
        const WindowHandle h = handle_;
        // Everything already queued comes before this call.
        PostToGuiThread([h] {
            PlatformWindow* w = WindowOf(h);
            if (w == nullptr) return;
            w->discardMouse_ = false;
            const QPoint local = w->mapFromGlobal(QCursor::pos());
            if (local.x() >= 0 && local.y() >= 0 && local.x() < w->width() &&
                local.y() < w->height()) {
                Dispatch(h, msgMouseMove,
                         w->MouseKeys(QGuiApplication::mouseButtons(),
                                      QGuiApplication::keyboardModifiers()),
                         MakeParam(local.x(), local.y()));
            }
        });
    }

    // An area asked for by InvalidateRect (the paint that follows reports just that area, unless
    // the window was exposed meanwhile).
    void Invalidate(const QRect& r) {
        invalid_ += r;
        update(r);
    }

    void PresentDirty() {
        if (!surface_) return;
        const Rect r = surface_->TakeDirty();
        if (!r.Empty()) update(QRect(r.left, r.top, r.Width(), r.Height()));
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::FocusIn: Dispatch(handle_, msgSetFocus, 0, 0); return true;
        case QEvent::FocusOut:
            ReleaseAllKeys();
            Dispatch(handle_, msgKillFocus, 0, 0);
            return true;
        case QEvent::Leave:
            if (trackLeave_) {
                trackLeave_ = false;
                Dispatch(handle_, msgMouseLeave, 0, 0);
            }
            return true;
        case QEvent::WindowStateChange: RecordNormal(); break;
        default: break;
        }
        return QRasterWindow::event(e);
    }

    void moveEvent(QMoveEvent* e) override {
        RecordNormal();
        Dispatch(handle_, msgMove, 0, MakeParam(e->pos().x(), e->pos().y()));
    }

    void resizeEvent(QResizeEvent* e) override {
        const QSize old = e->oldSize();
        const QSize now = e->size();
        if (surface_) {
            surface_->Resize(now.width(), now.height());
            // The store has no content for the area that grew.
            const QRegion before(0, 0, std::max(0, old.width()), std::max(0, old.height()));
            unpainted_ += QRegion(0, 0, now.width(), now.height()) - before;
            unpainted_ &= QRegion(0, 0, now.width(), now.height());
        }
        RecordNormal();
        Dispatch(handle_, msgSize, 0, MakeParam(now.width(), now.height()));
    }

    void exposeEvent(QExposeEvent* e) override {
        exposed_ = true;
        QRasterWindow::exposeEvent(e);
    }

    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        QRect area = e->rect();
        if (!exposed_ && !invalid_.isEmpty()) area = (invalid_ & e->region()).boundingRect();
        exposed_ = false;
        invalid_ = QRegion();
        if (surface_) {
            {
                const Surface::Impl& impl = *SurfaceAccess::Of(*surface_);
                std::lock_guard<std::mutex> lock(SurfaceMutex(impl));
                p.drawImage(e->rect(), SurfaceImage(impl), e->rect());
            }
            const QRegion fresh = unpainted_ & e->region();
            if (!fresh.isEmpty()) {
                unpainted_ -= fresh;
                const QRect b = fresh.boundingRect();
                PaintRequest req{
                    Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()}, nullptr};
                Dispatch(handle_, msgPaint, 0, reinterpret_cast<std::intptr_t>(&req));
            }
            return;
        }
        PaintRequest req{
            Rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
            &p};
        Dispatch(handle_, msgPaint, 0, reinterpret_cast<std::intptr_t>(&req));
    }

    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        PostMessage(handle_, msgClose, 0, 0);
    }

    void keyPressEvent(QKeyEvent* e) override { DeliverKeys(*e); }
    void keyReleaseEvent(QKeyEvent* e) override { DeliverKeys(*e); }

    void mousePressEvent(QMouseEvent* e) override { Mouse(*e, true, false); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(*e, false, false); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(*e, false, true); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        e->accept();
    }  // told apart by the press itself

private:
    void RecordNormal() {
        if (windowStates() != Qt::WindowNoState || !isVisible()) return;
        normalLeft_ = framePosition().x();
        normalTop_ = framePosition().y();
        normalWidth_ = width();
        normalHeight_ = height();
    }

    void DeliverKeys(QKeyEvent& e) {
        e.accept();
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        for (const KeyMessage& m : KeyMessagesOf(e, x11)) {
            if (WindowOf(handle_) != this) return;  // gone meanwhile
            Dispatch(handle_, m.message, m.word, m.param);
        }
    }

    std::uintptr_t MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m) const {
        std::uintptr_t k = 0;
        if (b & Qt::LeftButton) k |= mkLButton;
        if (b & Qt::RightButton) k |= mkRButton;
        if (b & Qt::MiddleButton) k |= mkMButton;
        if (m & Qt::ShiftModifier) k |= mkShift;
        if (m & Qt::ControlModifier) k |= mkControl;
        return k;
    }

    void Mouse(QMouseEvent& e, bool press, bool move) {
        e.accept();
        if (discardMouse_) return;
        const QPoint local = e.position().toPoint();
        const QPoint global = e.globalPosition().toPoint();
        const int hit =
            static_cast<int>(Dispatch(handle_, msgNcHitTest, 0, MakeParam(global.x(), global.y())));
        if (hit != hitClient) {
            if (press && hit == hitCaption && e.button() == Qt::LeftButton) startSystemMove();
            return;
        }
        const std::uintptr_t keys = MouseKeys(e.buttons(), e.modifiers());
        const std::intptr_t where = MakeParam(local.x(), local.y());
        if (move) {
            Dispatch(handle_, msgMouseMove, keys, where);
            return;
        }
        std::uint32_t down = 0, up = 0, dbl = 0;
        switch (e.button()) {
        case Qt::LeftButton:
            down = msgLButtonDown;
            up = msgLButtonUp;
            dbl = msgLButtonDblClk;
            break;
        case Qt::RightButton:
            down = msgRButtonDown;
            up = msgRButtonUp;
            dbl = msgRButtonDblClk;
            break;
        case Qt::MiddleButton:
            down = msgMButtonDown;
            up = msgMButtonUp;
            dbl = msgMButtonDblClk;
            break;
        default: return;
        }
        if (!press) {
            Dispatch(handle_, up, keys, where);
            return;
        }
        // The second press within the interval and near the first is the double click.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const bool isDouble = lastPressButton_ == e.button() && clickTimer_.isValid() &&
                              clickTimer_.elapsed() <= interval &&
                              std::abs(local.x() - lastPress_.x()) <= 4 &&
                              std::abs(local.y() - lastPress_.y()) <= 4;
        if (isDouble) {
            lastPressButton_ = Qt::NoButton;
            Dispatch(handle_, dbl, keys, where);
        } else {
            lastPressButton_ = e.button();
            lastPress_ = local;
            clickTimer_.start();
            Dispatch(handle_, down, keys, where);
        }
    }

    WindowHandle handle_;
    std::shared_ptr<Surface> surface_;
    bool sizable_;
    QRegion unpainted_;
    QRegion invalid_;
    bool exposed_ = false;
    int normalLeft_ = 0, normalTop_ = 0, normalWidth_ = 0, normalHeight_ = 0;
    bool trackLeave_ = false;
    bool discardMouse_ = false;
    Qt::MouseButton lastPressButton_ = Qt::NoButton;
    QPoint lastPress_;
    QElapsedTimer clickTimer_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// MessageHandler

MessageHandler::~MessageHandler() = default;

std::intptr_t MessageHandler::Deliver(WindowHandle window, std::uint32_t message,
                                      std::uintptr_t word, std::intptr_t param) {
    ++depth_;
    const std::intptr_t r = OnMessage(window, message, word, param);
    if (--depth_ == 0 && deletePending_) delete this;
    return r;
}

void MessageHandler::DeleteWhenIdle() {
    if (depth_ == 0) {
        delete this;
        return;
    }
    deletePending_ = true;
}

std::intptr_t DefaultMessage(WindowHandle window, std::uint32_t message, std::uintptr_t word,
                             std::intptr_t) {
    switch (message) {
    case msgClose: DestroyWindow(window); return 0;
    case msgNcHitTest: return hitClient;
    case msgSysKeyDown:
        if (word == static_cast<std::uintptr_t>(vk::f4) && KeyIsDown(vk::menu))
            PostMessage(window, msgClose, 0, 0);
        return 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Creation and messages

WindowHandle CreateTopLevelWindow(const WindowParams& params) {
    if (!OnGuiThread()) return 0;
    std::shared_ptr<Surface> surface;
    if (params.backingStore)
        surface = std::make_shared<Surface>(params.clientWidth, params.clientHeight);
    WindowHandle h;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        h = Reg().next++;
        Reg().windows[h].surface = surface;
    }
    auto* w = new PlatformWindow(h, params, surface);
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().windows[h].window = w;
    }
    if (surface) {
        surface->SetDirtyNotifier([h] {
            PostToGuiThread([h] {
                if (PlatformWindow* pw = WindowOf(h)) pw->PresentDirty();
            });
        });
    }
    if (params.minimized) {
        w->showMinimized();
    } else {
        w->show();
    }
    w->requestActivate();
    const QMargins m = w->frameMargins();
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Reg().windows[h].frame = FrameExtents{m.left() + m.right(), m.top() + m.bottom()};
    }
    if (params.maximized) w->showMaximized();
    return h;
}

bool DestroyWindow(WindowHandle window) {
    if (!OnGuiThread()) return OnGui(false, [window] { return DestroyWindow(window); });
    PlatformWindow* w = WindowOf(window);
    if (w == nullptr) return false;
    Dispatch(window, msgDestroy, 0, 0);
    Dispatch(window, msgNcDestroy, 0, 0);
    auto& timers = Reg().timers;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->first.first == window) {
            StopTimer(it->second);
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
    std::shared_ptr<Surface> surface;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        surface = Reg().windows[window].surface;
        Reg().windows.erase(window);
    }
    if (surface) surface->SetDirtyNotifier(nullptr);
    w->hide();
    // The window may be the one whose event is being handled now.
    w->deleteLater();
    return true;
}

bool IsWindow(WindowHandle window) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    return Find(window) != nullptr;
}

void SetHandler(WindowHandle window, MessageHandler* handler) {
    FrameExtents frame;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        Entry* e = Find(window);
        if (e == nullptr) return;
        e->handler = handler;
        frame = e->frame;
    }
    if (handler == nullptr) return;
    RunOnGuiThread([window, frame] {
        MinMaxInfo mm;
        Dispatch(window, msgGetMinMaxInfo, 0, reinterpret_cast<std::intptr_t>(&mm));
        if (PlatformWindow* w = WindowOf(window)) w->ApplyLimits(mm, frame);
    });
}

MessageHandler* HandlerOf(WindowHandle window) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Entry* e = Find(window);
    return e ? e->handler : nullptr;
}

bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t word,
                 std::intptr_t param) {
    if (!IsWindow(window)) return false;
    return PostToGuiThread([=] {
        if (IsWindow(window)) Dispatch(window, message, word, param);
    });
}

std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t word,
                          std::intptr_t param) {
    return OnGui<std::intptr_t>(0, [=]() -> std::intptr_t {
        if (!IsWindow(window)) return 0;
        return Dispatch(window, message, word, param);
    });
}

std::shared_ptr<Surface> SurfaceOf(WindowHandle window) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Entry* e = Find(window);
    return e ? e->surface : nullptr;
}

bool InvalidateRect(WindowHandle window, const Rect& area) {
    if (!IsWindow(window) || area.Empty()) return false;
    return PostToGuiThread([window, area] {
        if (PlatformWindow* w = WindowOf(window))
            w->Invalidate(QRect(area.left, area.top, area.Width(), area.Height()));
    });
}

// ---------------------------------------------------------------------------------------------
// Window commands and queries

bool ShowWindow(WindowHandle window, ShowCommand command) {
    return OnGui(false, [=] {
        PlatformWindow* w = WindowOf(window);
        if (w == nullptr) return false;
        switch (command) {
        case ShowCommand::hide: w->hide(); break;
        case ShowCommand::show:
            w->show();
            w->requestActivate();
            break;
        case ShowCommand::minimize: w->showMinimized(); break;
        case ShowCommand::maximize: w->showMaximized(); break;
        case ShowCommand::restore: w->showNormal(); break;
        }
        return true;
    });
}

bool IsWindowVisible(WindowHandle window) {
    return OnGui(false, [=] {
        PlatformWindow* w = WindowOf(window);
        return w != nullptr && w->isVisible();
    });
}

bool HasFocus(WindowHandle window) {
    return OnGui(false, [=] {
        PlatformWindow* w = WindowOf(window);
        return w != nullptr && w->isActive();
    });
}

bool SetFocus(WindowHandle window) {
    return OnGui(false, [=] {
        PlatformWindow* w = WindowOf(window);
        if (w == nullptr) return false;
        w->requestActivate();
        return true;
    });
}

bool MoveWindow(WindowHandle window, int outerLeft, int outerTop) {
    return OnGui(false, [=] {
        PlatformWindow* w = WindowOf(window);
        if (w == nullptr) return false;
        w->setFramePosition(QPoint(outerLeft, outerTop));
        return true;
    });
}

bool GetWindowRect(WindowHandle window, Rect& outer) {
    return OnGui(false, [&] {
        PlatformWindow* w = WindowOf(window);
        if (w == nullptr) return false;
        const QRect g = w->frameGeometry();
        outer = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        return true;
    });
}

bool GetClientSize(WindowHandle window, int& width, int& height) {
    return OnGui(false, [&] {
        PlatformWindow* w = WindowOf(window);
        if (w == nullptr) return false;
        width = w->width();
        height = w->height();
        return true;
    });
}

bool ClientToScreen(WindowHandle window, Point& point) {
    return OnGui(false, [&] {
        PlatformWindow* w = WindowOf(window);
        if (w == nullptr) return false;
        const QPoint g = w->mapToGlobal(QPoint(point.x, point.y));
        point = Point{g.x(), g.y()};
        return true;
    });
}

bool GetPlacement(WindowHandle window, Placement& placement) {
    return OnGui(false, [&] {
        PlatformWindow* w = WindowOf(window);
        if (w == nullptr) return false;
        placement = w->NormalPlacement();
        return true;
    });
}

FrameExtents GetFrameExtents(WindowHandle window) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Entry* e = Find(window);
    return e ? e->frame : FrameExtents{};
}

void SetWindowCursor(WindowHandle window, int cursorId) {
    RunOnGuiThread([=] {
        if (PlatformWindow* w = WindowOf(window)) w->SetShape(cursorId);
    });
}

bool SetWindowTimer(WindowHandle window, int id, int periodMs) {
    if (!OnGuiThread() || !IsWindow(window)) return false;
    KillWindowTimer(window, id);
    const int t = StartTimer(periodMs, [window, id] {
        if (IsWindow(window)) Dispatch(window, msgTimer, static_cast<std::uintptr_t>(id), 0);
    });
    if (t == 0) return false;
    Reg().timers[{window, id}] = t;
    return true;
}

bool KillWindowTimer(WindowHandle window, int id) {
    if (!OnGuiThread()) return false;
    auto it = Reg().timers.find({window, id});
    if (it == Reg().timers.end()) return false;
    StopTimer(it->second);
    Reg().timers.erase(it);
    return true;
}

bool TrackMouseLeave(WindowHandle window) {
    return OnGui(false, [=] {
        PlatformWindow* w = WindowOf(window);
        if (w == nullptr) return false;
        w->TrackLeave();
        return true;
    });
}

void DiscardPendingMouseInput(WindowHandle window) {
    RunOnGuiThread([=] {
        if (PlatformWindow* w = WindowOf(window)) w->DiscardMouse();
    });
}

Point GetCursorPos() {
    return OnGui(Point{}, [] {
        const QPoint p = QCursor::pos();
        return Point{p.x(), p.y()};
    });
}

bool SetCursorPos(Point screenPoint) {
    return OnGui(false, [=] {
        QCursor::setPos(screenPoint.x, screenPoint.y);
        return true;
    });
}

WindowHandle WindowFromPoint(Point screenPoint) {
    return OnGui<WindowHandle>(0, [=]() -> WindowHandle {
        QWindow* w = QGuiApplication::topLevelAt(QPoint(screenPoint.x, screenPoint.y));
        auto* pw = dynamic_cast<PlatformWindow*>(w);
        if (pw == nullptr || !pw->isVisible()) return 0;
        return IsWindow(pw->Handle()) ? pw->Handle() : 0;
    });
}

Rect ScreenRect() {
    return OnGui(Rect{}, [] {
        QScreen* s = QGuiApplication::primaryScreen();
        if (s == nullptr) return Rect{};
        const QRect g = s->geometry();
        return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    });
}

// ---------------------------------------------------------------------------------------------
// Boxes and painting

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Reg().boxHook = hook;
}

void MessageBoxOk(WindowHandle owner, const char* text, const char* caption) {
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(Reg().mutex);
        hook = Reg().boxHook;
    }
    if (hook != nullptr) {
        hook(owner, text, caption);
        return;
    }
    RunOnGuiThread([=] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
        QMessageBox box(QMessageBox::NoIcon,
                        FromCp1252(caption, caption ? static_cast<int>(std::strlen(caption)) : 0),
                        FromCp1252(text, text ? static_cast<int>(std::strlen(text)) : 0),
                        QMessageBox::Ok);
        box.exec();
    });
}

void PaintIndexed8(const PaintRequest& request, const std::uint8_t* pixels, int width, int height,
                   int stride, const BgrxEntry* table) {
    auto* painter = static_cast<QPainter*>(request.session);
    if (painter == nullptr || pixels == nullptr || table == nullptr) return;
    QImage image(pixels, width, height, stride, QImage::Format_Indexed8);
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) colours[i] = qRgb(table[i].red, table[i].green, table[i].blue);
    image.setColorTable(colours);
    const QRect area(request.rect.left, request.rect.top, request.rect.Width(),
                     request.rect.Height());
    painter->drawImage(area, image, area);
}

}  // namespace platform::ui
