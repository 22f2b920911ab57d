#include "platform/profiler/profilerengine.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/ui/guithread.h"

#define PROF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Both live as long as the process: the program may call after its own statics have gone.
struct EngineState {
    std::mutex mutex;
    std::string log;
    std::int32_t imageX = 0, imageY = 0;
    bool running = false;
    QWidget* window = nullptr;  // GUI thread's own
};

EngineState& State() {
    static auto* state = new EngineState;
    return *state;
}

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    EngineState& s = State();
    const std::lock_guard lock(s.mutex);
    s.log += line;
    s.log += '\n';
}

// Windows belong to the GUI thread; without an application there is no window, only the log.
void OnGui(std::function<void(QWidget*&)> call) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    platform::ui::PostToGuiThread([call = std::move(call)] { call(State().window); });
}

}  // namespace

PROF_EXPORT int ProfInitThread(int mode, void* window, int a, int b, int c) {
    Record("ProfInitThread %d %s %d %d %d", mode, window ? "window" : "null", a, b, c);
    {
        EngineState& s = State();
        const std::lock_guard lock(s.mutex);
        if (s.running) return 1;
        s.running = true;
    }
    OnGui([](QWidget*& w) {
        if (w) return;
        w = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus);
        w->setObjectName(QStringLiteral("Profiler"));
        w->setWindowTitle(QStringLiteral("Profiler"));
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    });
    return 1;
}

PROF_EXPORT int ProfKillThread() {
    Record("ProfKillThread");
    {
        EngineState& s = State();
        const std::lock_guard lock(s.mutex);
        s.running = false;
    }
    OnGui([](QWidget*& w) {
        delete w;
        w = nullptr;
    });
    return 1;
}

PROF_EXPORT int ProfInitProfile(void* data, std::uint8_t* busy) {
    Record("ProfInitProfile %s %s", data ? "data" : "null", busy ? "busy" : "null");
    return 1;
}

PROF_EXPORT int ProfBeginProfile(int captured) {
    Record("ProfBeginProfile %d", captured);
    return 1;
}

PROF_EXPORT int ProfEndProfile() {
    Record("ProfEndProfile");
    return 1;
}

PROF_EXPORT void* ProfGetWindow() {
    Record("ProfGetWindow");
    return nullptr;
}

PROF_EXPORT int ProfSetWindowPos(ProfWindowPlacement* p) {
    if (!p) {
        Record("ProfSetWindowPos null");
        return 0;
    }
    Record("ProfSetWindowPos %d %d %d %d 0x%x", p->x, p->y, p->width, p->height,
           static_cast<unsigned>(p->flags));
    const ProfWindowPlacement place = *p;
    OnGui([place](QWidget*& w) {
        if (!w) return;
        // 4: place without changing the order; 0x40 show; 0x80 hide.
        if (place.flags & 4) w->setGeometry(place.x, place.y, place.width, place.height);
        if (place.flags & 0x80)
            w->hide();
        else
            w->show();
    });
    return 1;
}

PROF_EXPORT int ProfGetImageWinMetrics(std::int32_t* xy) {
    EngineState& s = State();
    std::int32_t x = 0, y = 0;
    {
        const std::lock_guard lock(s.mutex);
        x = s.imageX;
        y = s.imageY;
    }
    if (xy) {
        xy[0] = x;
        xy[1] = y;
    }
    Record("ProfGetImageWinMetrics");
    return xy ? 1 : 0;
}

PROF_EXPORT const char* ProfCallLog() {
    // Valid until the next call into the library.
    static thread_local std::string copy;
    EngineState& s = State();
    const std::lock_guard lock(s.mutex);
    copy = s.log;
    return copy.c_str();
}

PROF_EXPORT void ProfClearCallLog() {
    EngineState& s = State();
    const std::lock_guard lock(s.mutex);
    s.log.clear();
}

PROF_EXPORT void ProfSetImageWindow(std::int32_t x, std::int32_t y) {
    EngineState& s = State();
    const std::lock_guard lock(s.mutex);
    s.imageX = x;
    s.imageY = y;
}
