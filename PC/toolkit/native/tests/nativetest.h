// Helpers of the native layer's tests: the GUI thread (this test thread), windows made through
// the display requests, a debug-log capture and an event-loop spin.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "PC/toolkit/native/displayrequest.h"
#include "PC/toolkit/native/imagewindow.h"
#include "PC/toolkit/native/nativewindow.h"
#include "System/debug.h"
#include "platform/ui/keyboard.h"

namespace nativetest {

// Runs the event loop until the condition holds or the time is up.
template <class Pred>
bool SpinUntil(Pred pred, int ms = 1000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

inline void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline void StartGuiThread() {
    RequestRecord r;
    r.code = DR_THREAD_START;
    DisplayRequest(&r);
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

// The debug log while a capture lives.
class DebugCapture {
public:
    DebugCapture() {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
        SetDebugOutputHook(&Hook);
    }
    ~DebugCapture() { SetDebugOutputHook(nullptr); }
    std::vector<std::string> Texts() const {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& s : Texts()) n += s == text;
        return n;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static int Hook(DebugType, const char* format, va_list args) {
        char buffer[4096];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().emplace_back(buffer);
        return 0;
    }
};

// Holds the listed keys down for the test's scope.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys) {
        platform::ui::ClearKeyState();
        for (int k : keys) platform::ui::SetKeyDown(k, true);
    }
    ~HeldKeys() { platform::ui::ClearKeyState(); }
};

}  // namespace nativetest
