// The monitor library: the exports, the window thread and the window.
//
// Qt windows live on the process's GUI thread, so the library's thread keeps the window's life
// (it has it made, shows it, then waits as a message loop would until it is told to end, and
// has it taken down) while the window itself is made, painted and destroyed on the GUI thread.
// A caller on the GUI thread keeps that thread's events running while it waits.
#include "tools/Pellix/pellix.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ui/font.h"
#include "platform/ui/guithread.h"
#include "platform/ui/qtsupport.h"
#include "tools/Pellix/monitorstate.h"

namespace {

using pellix::MonitorState;

constexpr int kLeft = 800;
constexpr int kTop = 30;
constexpr int kWidth = 190;
constexpr int kHeightPerLine = 60;
constexpr int kFontHeight = 16;
const QColor kBackground(150, 150, 150);

// Both live as long as the process: a window thread may still run when it ends.
MonitorState& State() {
    static auto* state = new MonitorState;
    return *state;
}

class MonitorWindow : public QWidget {
public:
    explicit MonitorWindow(int lines)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus) {
        setObjectName(QStringLiteral("Monitor"));
        setWindowTitle(QString::fromLatin1(pellix::kDefaultTitle));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        font_ = platform::ui::QFontOf(platform::ui::CreateFontByHeight(kFontHeight, false));
        setFont(font_);
        const QFontMetrics metrics(font_);
        lineHeight_ = metrics.height();
        charWidth_ = metrics.averageCharWidth();
        // Made n x 60 high with its frame at (800, 30), then sized, in place, so that the client
        // area holds n + 1 lines.
        move(kLeft, kTop);
        resize(kWidth, lines * kHeightPerLine);
        resize(kWidth, (lines + 1) * lineHeight_);
        State().ClearTexts();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const pellix::MonitorSnapshot content = State().Snapshot();
        QPainter painter(this);
        painter.fillRect(rect(), kBackground);
        painter.setFont(font_);
        painter.setPen(Qt::black);
        const QFontMetrics metrics(font_);
        int baseline = lineHeight_ / 2 + metrics.ascent();
        for (int i = 0; i < content.lines; ++i, baseline += lineHeight_) {
            const std::string text = pellix::LineText(content.line[i]);
            const int chars = static_cast<int>(text.size());
            const int x = (width() - chars * charWidth_) / 2;
            painter.drawText(x, baseline, platform::ui::FromCp1252(text.c_str(), chars));
        }
        const QString title =
            platform::ui::FromCp1252(content.title.c_str(), static_cast<int>(content.title.size()));
        if (windowTitle() != title) setWindowTitle(title);
    }

private:
    QFont font_;
    int lineHeight_ = 0;
    int charWidth_ = 0;
};

// The window thread and what it shares with the callers.
struct Thread {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    MonitorWindow* window = nullptr;  // made, used and deleted on the GUI thread
    std::uint32_t handle = 0;
    bool ready = false;  // the thread has made its window (or failed to)
    bool quit = false;   // asked to end its loop
    bool ended = false;  // its window is gone
};

Thread& Monitor() {
    static auto* t = new Thread;
    return *t;
}

std::atomic<std::uint32_t> nextHandle{1};

// Waits for `done` under the lock; on the GUI thread its events keep running meanwhile (the
// window thread needs them to make or end the window).
void WaitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done) {
    while (!done()) {
        if (platform::ui::OnGuiThread()) {
            lock.unlock();
            platform::ui::ProcessGuiEvents();
            lock.lock();
            Monitor().changed.wait_for(lock, std::chrono::milliseconds(1));
        } else {
            Monitor().changed.wait(lock);
        }
    }
}

void WindowThread(int lines) {
    Thread& t = Monitor();
    MonitorWindow* window = nullptr;
    platform::ui::RunOnGuiThread([&] {
        window = new MonitorWindow(lines);
        window->show();
        window->update();
    });
    std::unique_lock lock(t.mutex);
    t.window = window;
    t.handle = window ? nextHandle++ : 0;
    t.ready = true;
    t.changed.notify_all();
    if (window) t.changed.wait(lock, [&] { return t.quit; });
    // The window is forgotten before it goes, so that no repaint is asked of it any more.
    t.window = nullptr;
    t.handle = 0;
    lock.unlock();
    if (window) platform::ui::RunOnGuiThread([window] { delete window; });
    lock.lock();
    t.ended = true;
    t.changed.notify_all();
}

// Asks the window, if any, to repaint on the GUI thread. Without a window nothing is queued, so
// that no call into this library is left waiting once the window is gone.
void Invalidate() {
    {
        std::lock_guard lock(Monitor().mutex);
        if (!Monitor().window) return;
    }
    platform::ui::PostToGuiThread([] {
        std::lock_guard lock(Monitor().mutex);
        if (Monitor().window) Monitor().window->update();
    });
}

// The window, its thread and the calls queued to the GUI thread run this library's code: once a
// window was made the library stays loaded until the process ends.
void StayLoaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&StayLoaded), &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

int ShowOrHide(bool show) {
    Thread& t = Monitor();
    int wasVisible = 0;
    platform::ui::RunOnGuiThread([&] {
        std::lock_guard lock(t.mutex);
        if (!t.window) return;
        wasVisible = t.window->isVisible() ? 1 : 0;
        t.window->setVisible(show);
    });
    return wasVisible;
}

}  // namespace

extern "C" {

PELLIX_EXPORT int MonitorInitThread(int lines) {
    Thread& t = Monitor();
    std::unique_lock lock(t.mutex);
    if (t.window) return static_cast<int>(t.handle);
    // Widgets need the application object of a window system; without one there is no window.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
    StayLoaded();
    State().Start(lines);
    // A thread whose window could not be made has ended: take it back first.
    if (t.thread.joinable()) {
        lock.unlock();
        t.thread.join();
        lock.lock();
    }
    t.ready = t.quit = t.ended = false;
    t.thread = std::thread(WindowThread, State().Lines());
    WaitFor(lock, [&] { return t.ready; });
    const std::uint32_t handle = t.handle;
    lock.unlock();
    std::printf("PELLIX: InitThread - window handle %x\n", handle);
    std::fflush(stdout);
    return static_cast<int>(handle);
}

PELLIX_EXPORT int MonitorKillThread() {
    Thread& t = Monitor();
    std::unique_lock lock(t.mutex);
    if (!t.window) return 0;
    t.quit = true;
    t.changed.notify_all();
    WaitFor(lock, [&] { return t.ended; });
    lock.unlock();
    t.thread.join();
    return 1;
}

PELLIX_EXPORT int HideMonitor() { return ShowOrHide(false); }

PELLIX_EXPORT int ShowMonitor() { return ShowOrHide(true); }

PELLIX_EXPORT void SetValue(double value, int line) {
    State().SetValue(line, value);
    Invalidate();
}

PELLIX_EXPORT void SetLabel(const char* text, int line) {
    State().SetLabel(line, text);
    Invalidate();
}

PELLIX_EXPORT void SetUnits(const char* text, int line) {
    State().SetUnits(line, text);
    Invalidate();
}

PELLIX_EXPORT void SetString(const char* text, int line) {
    State().SetString(line, text);
    Invalidate();
}

PELLIX_EXPORT void SetTitle(const char* text) {
    State().SetTitle(text);
    Invalidate();
}

PELLIX_EXPORT double GetValue(int line) { return State().Value(line); }

PELLIX_EXPORT const char* GetString(int line) { return State().FreeText(line); }

}  // extern "C"
