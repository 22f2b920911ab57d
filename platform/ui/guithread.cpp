#include "platform/ui/guithread.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <map>
#include <memory>

namespace platform::ui {

namespace {

// Touched on the GUI thread only.
std::map<int, std::unique_ptr<QSocketNotifier>>& Watches() {
    static auto* watches = new std::map<int, std::unique_ptr<QSocketNotifier>>();
    return *watches;
}
std::map<int, std::unique_ptr<QTimer>>& Timers() {
    static auto* timers = new std::map<int, std::unique_ptr<QTimer>>();
    return *timers;
}
int nextWatchId = 1;
int nextTimerId = 1;

}  // namespace

bool GuiAvailable() { return QCoreApplication::instance() != nullptr; }

bool DisplayAttached() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

bool RunOnGuiThread(const std::function<void()>& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    if (QThread::currentThread() == app->thread()) {
        call();
        return true;
    }
    return QMetaObject::invokeMethod(
        app, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

bool PostToGuiThread(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    return QMetaObject::invokeMethod(
        app, [c = std::move(call)] { c(); }, Qt::QueuedConnection);
}

void ProcessGuiEvents() {
    if (OnGuiThread()) QCoreApplication::processEvents();
}

int WatchFd(int fd, std::function<void()> onReadable) {
    if (!OnGuiThread() || fd < 0) return 0;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated,
                     [cb = std::move(onReadable)] { cb(); });
    const int id = nextWatchId++;
    Watches()[id] = std::move(notifier);
    return id;
}

void UnwatchFd(int id) {
    if (!OnGuiThread()) return;
    auto& watches = Watches();
    auto it = watches.find(id);
    if (it == watches.end()) return;
    it->second->setEnabled(false);
    // The notifier may be the one whose signal is running now.
    it->second.release()->deleteLater();
    watches.erase(it);
}

int StartTimer(int periodMs, std::function<void()> onTick) {
    if (!OnGuiThread() || periodMs < 0) return 0;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(periodMs);
    QObject::connect(timer.get(), &QTimer::timeout, [cb = std::move(onTick)] { cb(); });
    timer->start();
    const int id = nextTimerId++;
    Timers()[id] = std::move(timer);
    return id;
}

void StopTimer(int id) {
    if (!OnGuiThread()) return;
    auto& timers = Timers();
    auto it = timers.find(id);
    if (it == timers.end()) return;
    it->second->stop();
    it->second.release()->deleteLater();
    timers.erase(it);
}

}  // namespace platform::ui
