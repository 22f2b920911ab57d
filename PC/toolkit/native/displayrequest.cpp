#include "PC/toolkit/native/displayrequest.h"

#include <atomic>
#include <mutex>

#include "PC/toolkit/native/imagewindow.h"
#include "PC/toolkit/native/nativewindow.h"
#include "platform/ui/font.h"
#include "platform/ui/guithread.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {

std::atomic<bool> running{false};
std::atomic<ScreenWindow*> screenWindow{nullptr};
std::atomic<ImageWindow*> imageWindow{nullptr};
// Only one waiting request at a time.
std::mutex waitingRequest;

int Call(NativeHandle window, WindowMethod method, RequestRecord* record) {
    return CallWindowMethod(window, method, record);
}

// Runs a call on the GUI thread; the caller waits (at once when it is the GUI thread).
int RunWaiting(const std::function<int()>& call) {
    int result = 0;
    if (ui::OnGuiThread()) return call();
    std::lock_guard<std::mutex> lock(waitingRequest);
    ui::RunOnGuiThread([&] { result = call(); });
    return result;
}

int DestroyRequest(RequestRecord* record) {
    NativeWindow* object = WindowObjectOf(record->window);
    const int result = PostCallToWindow(record->window, &NativeWindow::Destroy, record);
    // The object goes on the GUI thread, after any message it is still handling.
    if (object != nullptr) ui::RunOnGuiThread([object] { object->DeleteWhenIdle(); });
    return result;
}

template <class Window>
int CreateRequest(RequestRecord* record, void (*setGlobal)(Window*)) {
    auto* object = new Window();
    setGlobal(object);
    const int result = PostCallToThread(object, &NativeWindow::Create, record);
    if (result == 0) {
        // Without a window the object is of no use.
        setGlobal(nullptr);
        ui::RunOnGuiThread([object] { object->DeleteWhenIdle(); });
    }
    return result;
}

}  // namespace

ScreenWindow* ScreenWindowObject() { return screenWindow.load(); }
ImageWindow* ImageWindowObject() { return imageWindow.load(); }
void SetScreenWindowObject(ScreenWindow* window) { screenWindow.store(window); }
void SetImageWindowObject(ImageWindow* window) { imageWindow.store(window); }

NativeWindow* WindowObjectOf(NativeHandle window) {
    if (window == 0) return nullptr;
    return dynamic_cast<NativeWindow*>(ui::HandlerOf(window));
}

int PostCallToWindow(NativeHandle window, WindowMethod method, RequestRecord* record) {
    // A window that is gone gives up at once.
    if (!ui::IsWindow(window)) return 0;
    return RunWaiting([&] {
        NativeWindow* object = WindowObjectOf(window);
        return object != nullptr ? (object->*method)(record) : 0;
    });
}

int PostCallToThread(NativeWindow* object, WindowMethod method, RequestRecord* record) {
    if (object == nullptr) return 0;
    return RunWaiting([&] { return (object->*method)(record); });
}

int CallWindowMethod(NativeHandle window, WindowMethod method, RequestRecord* record) {
    NativeWindow* object = WindowObjectOf(window);
    return object != nullptr ? (object->*method)(record) : 0;
}

bool GuiThreadRunning() { return running.load(); }

int GuiThreadStart(RequestRecord*) {
    if (running.load()) return 0;
    // The GUI thread is the application's; without one there is nothing to start.
    if (!ui::GuiAvailable()) return 0;
    bool ready = false;
    // The hand-shake: the GUI thread answers once its event loop runs.
    if (!ui::RunOnGuiThread([&ready] { ready = true; }) || !ready) return 0;
    bool expected = false;
    return running.compare_exchange_strong(expected, true) ? 1 : 0;
}

int GuiThreadStop(RequestRecord*) {
    if (!running.load()) return 0;
    screenWindow.store(nullptr);
    imageWindow.store(nullptr);
    running.store(false);
    return 0;
}

int CreateDisplayFont(RequestRecord* record) {
    auto* r = static_cast<FontCreateRecord*>(record);
    r->window = ui::CreateFontByHeight(r->height, r->fixedPitch != 0);
    return 0;
}

int DeleteDisplayFont(RequestRecord* record) {
    ui::DeleteFont(record->window);
    return 0;
}

int DisplayRequest(RequestRecord* record) { return DisplayDriver(record); }

int DisplayDriver(RequestRecord* record) {
    if (record == nullptr) return 0;
    const NativeHandle w = record->window;
    switch (record->code) {
    case DR_THREAD_START: return GuiThreadStart(record);
    case DR_THREAD_STOP: return GuiThreadStop(record);
    case DR_FONT_CREATE: return CreateDisplayFont(record);
    case DR_FONT_DELETE: return DeleteDisplayFont(record);
    case DR_NOP: return 0;
    case DR_WINDOW_DESTROY: return DestroyRequest(record);
    case DR_PUT_IMAGE: return Call(w, &NativeWindow::PutImage, record);
    case DR_DRAW_TEXT: return Call(w, &NativeWindow::DrawText, record);
    case DR_TEXT_EXTENT: return Call(w, &NativeWindow::TextExtent, record);
    case DR_LINE: return Call(w, &NativeWindow::Line, record);
    case DR_RECTANGLE: return Call(w, &NativeWindow::Rectangle, record);
    case DR_COPY_AREA: return Call(w, &NativeWindow::CopyArea, record);
    case DR_POLYGON: return Call(w, &NativeWindow::Polygon, record);
    case DR_ELLIPSE: return Call(w, &NativeWindow::Ellipse, record);
    case DR_TAKE_DAMAGE: return Call(w, &NativeWindow::TakeDamage, record);
    case DR_TAKE_KEY: return Call(w, &NativeWindow::TakeKey, record);
    case DR_SCREEN_CREATE: return CreateRequest<ScreenWindow>(record, &SetScreenWindowObject);
    case DR_IMAGE_CREATE: return CreateRequest<ImageWindow>(record, &SetImageWindowObject);
    case DR_INVALIDATE: return Call(w, &NativeWindow::Invalidate, record);
    case DR_PLACEMENT: return Call(w, &NativeWindow::GetPlacement, record);
    case DR_TAKE_MOUSE: return Call(w, &NativeWindow::TakeMouse, record);
    case DR_SET_CURSOR: return Call(w, &NativeWindow::SetCursorShape, record);
    case DR_CAPTURE: return Call(w, &NativeWindow::Capture, record);
    case DR_CARET: return Call(w, &NativeWindow::Caret, record);
    case DR_FOCUS: return Call(w, &NativeWindow::Focus, record);
    case DR_PRINT_DIALOG: return Call(w, &NativeWindow::PrintDialog, record);
    case DR_PRINT_WITH: return Call(w, &NativeWindow::PrintWith, record);
    case DR_PRINT_SETTINGS: {
        // The request names a toolkit window; the settings come from the image window.
        if (WindowObjectOf(w) == nullptr) return 0;
        ImageWindow* image = ImageWindowObject();
        return image != nullptr ? image->PrintSettings(record) : 0;
    }
    case DR_IMAGE_TEXT: return Call(w, &NativeWindow::DrawIntoImage, record);
    case DR_INSTANCE: return Call(w, &NativeWindow::SendInstanceCommand, record);
    case DR_HOST_SETTINGS: return Call(w, &NativeWindow::PostSettingsCommand, record);
    default: return 0;
    }
}
