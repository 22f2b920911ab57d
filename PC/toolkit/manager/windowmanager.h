// The window manager: the root window of the toolkit. It covers the whole display and its
// children are the top-level windows on the screen, front first. It puts windows up and takes
// them down, keeps temporary windows (pop-up menus) in front and always-on-top windows above the
// others, routes events (the front window, the window under the pointer, a modal window, the
// menu bar for Alt+letter) and handles the window-level events itself: next and previous
// window, cascade, redisplay, display reset and close.
#pragma once
#include <cstdint>

#include "PC/toolkit/core/uidisplay.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/window/uiwindow.h"

class UI_WINDOW_MANAGER;

// Window state word bits (UI_WINDOW::windowStatus) the window manager and the gui read.
constexpr std::uint32_t WS_NO_CYCLE = 0x00080000u;  // skipped by next/previous window
constexpr std::uint32_t WS_ALWAYS_ON_TOP = 0x00100000u;
constexpr std::uint32_t WS_MODAL_KEYS = 0x00200000u;  // global keys see only what it leaves
constexpr std::uint32_t WS_CLICK_BEHIND_MODAL = 0x00400000u;

// A drag in progress (a move-and-size outline, a scroll-bar thumb, a pane splitter): while it is
// the window manager's tracker it receives every key and pointer event before anyone else. The
// drag objects derive from it and clear the tracker when they finish.
class DragTracker : public UI_NODE {
public:
    virtual int Event(const UI_EVENT& event) = 0;
};

// What the window manager reaches of other parts of the program; an empty hook does the least.
struct WindowManagerHooks {
    // The on-line help object of the graphics screens, when one exists: handed a copy of each
    // msgOnlineHelp event; its answer is the window manager's.
    int (*onlineHelp)(const UI_EVENT& event) = nullptr;
    // Frees the paste buffer the string fields share (when the window manager goes away).
    void (*freePasteBuffer)() = nullptr;
};
extern WindowManagerHooks windowManagerHooks;

// The toolkit's error beep: the window objects' beep hook when set, else Beep880.
void ToolkitBeepNow();

class UI_WINDOW_MANAGER : public UI_WINDOW {
public:
    using ExitFunction = int (*)(UI_DISPLAY* display, UI_EVENT_MANAGER* events,
                                 UI_WINDOW_MANAGER* windows);

    // Covers the display; sets the globals displayObject, eventManager and windowManager and
    // starts the screen identifiers again.
    UI_WINDOW_MANAGER(UI_DISPLAY* display, UI_EVENT_MANAGER* events,
                      ExitFunction exitFunction = nullptr);
    // Takes every window out (S_DEINITIALIZE) and deletes those not kept; clears the globals.
    ~UI_WINDOW_MANAGER() override;

    // Puts the window up in front (after null, subject to the temporary and always-on-top rules)
    // or directly behind after. Null for a null window.
    UI_WINDOW* Add(UI_WINDOW* window, UI_WINDOW* after = nullptr);
    // Takes the window down; answers the window that followed it, the window itself when it is
    // not up or its close guard was handed to a fiber, null for null.
    UI_OBJECT* Subtract(UI_WINDOW* window, bool askFirst = true, bool redraw = true);
    int Event(const UI_EVENT& event) override;
    void* Information(int request, void* data, std::int16_t typeID = 0) override;

    void SetTracker(DragTracker* dragObject) { tracker = dragObject; }
    DragTracker* Tracker() const { return tracker; }

    // True when the pointer is one of the windows on the screen (compares pointers only, so a
    // window that was deleted meanwhile is safely not found).
    bool IsUp(const void* window) const;
    UI_WINDOW* Front() const { return AsWindow(first); }
    // The window at the given place of the stacking order (0: front); null past the end.
    UI_WINDOW* WindowAt(int index) const;
    int WindowCount() const { return Count(); }
    // A new size of the screen (after a resize of the screen window).
    void SetScreenSize(int width, int height);
    ExitFunction GetExitFunction() const { return exitFunction; }

    // A top-level window as a window (null for other objects).
    static UI_WINDOW* AsWindow(UI_NODE* node);
    // The window state word of a top-level object (0 for objects that are not windows).
    static std::uint32_t StateOf(const UI_OBJECT* object);
    static bool IsTemporary(const UI_OBJECT* object) {
        return object && (object->woAdvancedFlags & AF_TOP_LEVEL);
    }
    static bool IsModal(const UI_OBJECT* object) {
        return object && (object->woAdvancedFlags & AF_MODAL);
    }

    ExitFunction exitFunction = nullptr;
    DragTracker* tracker = nullptr;

private:
    Region Screen() const;
    void TakeDownTemporaries(bool onlyWithParent = false);
    void RepaintAll();
    int PointerSelect(const UI_EVENT& event, int code);
    int ContinueSelect(const UI_EVENT& event, int code);
    int CycleWindows(int code);
    int WindowCommand(const UI_EVENT& event, int code);
    int ExitRule(int code);
    void ResetDisplay(const UI_EVENT& event);
    void AltLetter(const UI_EVENT& event);
    bool MenuChain(const UI_OBJECT* window, int x, int y) const;
    void StartCloseGuard(UI_WINDOW* window);
    static void CloseGuardFiber(UI_WINDOW_MANAGER* manager, UI_WINDOW* window);
};

// The one window manager (null when none).
extern UI_WINDOW_MANAGER* windowManager;
