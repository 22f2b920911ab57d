// Top-level windows on the GUI thread, addressed by handle from any thread. Each window delivers
// its input and notifications as messages (uitypes.h) to the handler attached to it; a window
// made with a backing store shows a Surface that other threads draw into.
//
// Creating and destroying windows, timers and the handler calls happen on the GUI thread; the
// queries and commands below marshal themselves there when called from another thread.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/ui/uitypes.h"

namespace platform::ui {

class Surface;

// Receives a window's messages on the GUI thread.
class MessageHandler {
public:
    MessageHandler() = default;
    virtual ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    virtual std::intptr_t OnMessage(WindowHandle window, std::uint32_t message, std::uintptr_t word,
                                    std::intptr_t param) = 0;

    // What the window layer calls: OnMessage, counting how deep deliveries nest.
    std::intptr_t Deliver(WindowHandle window, std::uint32_t message, std::uintptr_t word,
                          std::intptr_t param);
    // Deletes the handler now, or once the outermost delivery to it has returned (a modal loop
    // inside OnMessage may be where the deletion is asked for). GUI thread.
    void DeleteWhenIdle();
    bool Delivering() const { return depth_ > 0; }

private:
    int depth_ = 0;
    bool deletePending_ = false;
};

// What a message comes to when nobody takes it: a close destroys the window, a hit test answers
// the client area, Alt+F4 as a system key asks for a close, everything else answers 0.
std::intptr_t DefaultMessage(WindowHandle window, std::uint32_t message, std::uintptr_t word,
                             std::intptr_t param);

// The parameter of msgPaint: the area to paint and the painting session (only while the message
// is delivered; null for a window with a backing store, whose message only reports an area the
// store has no content for yet).
struct PaintRequest {
    Rect rect;
    void* session = nullptr;
};

struct WindowParams {
    const char* title = "";  // cp1252
    int left = 0;            // outer position
    int top = 0;
    int clientWidth = 640;
    int clientHeight = 480;
    bool minimized = false;
    bool maximized = false;
    bool sizable = true;        // false: the client size stays fixed
    bool backingStore = false;  // the window shows a Surface that others draw into
};

// Makes the window, shown and activated. GUI thread; 0 on failure.
WindowHandle CreateTopLevelWindow(const WindowParams& params);
// Sends msgDestroy and msgNcDestroy to the handler, then removes the window. False when the
// handle names no window.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// Attaches the handler (null detaches) and asks it for the window's size limits.
void SetHandler(WindowHandle window, MessageHandler* handler);
MessageHandler* HandlerOf(WindowHandle window);

// Queues a message to the window; false when the handle names no window.
bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t word,
                 std::intptr_t param);
// Delivers a message and waits for its result; 0 when the handle names no window.
std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t word,
                          std::intptr_t param);

// The backing store of a window made with one (null otherwise).
std::shared_ptr<Surface> SurfaceOf(WindowHandle window);
// Asks for a repaint of the area (no erase); any thread.
bool InvalidateRect(WindowHandle window, const Rect& area);

bool ShowWindow(WindowHandle window, ShowCommand command);
bool IsWindowVisible(WindowHandle window);
bool HasFocus(WindowHandle window);
bool SetFocus(WindowHandle window);
// Moves the outer window to the point, keeping its size.
bool MoveWindow(WindowHandle window, int outerLeft, int outerTop);
bool GetWindowRect(WindowHandle window, Rect& outer);
bool GetClientSize(WindowHandle window, int& width, int& height);
// Client point to screen point; false when the handle names no window.
bool ClientToScreen(WindowHandle window, Point& point);

// The position of the restored window (outer) and its client size, valid also while the window
// is minimised or maximised, and its state.
struct Placement {
    int left = 0;
    int top = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    WindowState state = WindowState::normal;
};
bool GetPlacement(WindowHandle window, Placement& placement);
// The outer size less the client size, as fixed when the window was made.
struct FrameExtents {
    int width = 0;
    int height = 0;
};
FrameExtents GetFrameExtents(WindowHandle window);

// The cursor over the client area (CursorId values; an unknown one gives the arrow).
void SetWindowCursor(WindowHandle window, int cursorId);
// Repeating timer delivering msgTimer with the id; GUI thread.
bool SetWindowTimer(WindowHandle window, int id, int periodMs);
bool KillWindowTimer(WindowHandle window, int id);
// One msgMouseLeave when the pointer next leaves the window.
bool TrackMouseLeave(WindowHandle window);
// Drops the mouse input already queued for the window, then delivers one mouse move at the
// current pointer position (when it is over the client area). GUI thread.
void DiscardPendingMouseInput(WindowHandle window);

// The pointer and the screen.
Point GetCursorPos();
bool SetCursorPos(Point screenPoint);
// The window of ours whose area holds the point; 0 when none.
WindowHandle WindowFromPoint(Point screenPoint);
Rect ScreenRect();

// A modal box with the text, the caption and one OK button, on the GUI thread.
void MessageBoxOk(WindowHandle owner, const char* text, const char* caption);
using MessageBoxHook = void (*)(WindowHandle owner, const char* text, const char* caption);
// Replaces the box (tests); null restores it.
void SetMessageBoxHook(MessageBoxHook hook);

// Paints part of an 8-bit image during msgPaint: the request's area of the image (same client
// coordinates), with the colours of the 256-entry table.
void PaintIndexed8(const PaintRequest& request, const std::uint8_t* pixels, int width, int height,
                   int stride, const BgrxEntry* table);

}  // namespace platform::ui
