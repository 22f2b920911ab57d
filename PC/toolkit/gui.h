// The Gui: the one owner of the window toolkit at run time. It builds the display, the event
// manager with its input devices and the window manager, installs the toolkit-wide bindings and
// the global keys, and steps the toolkit from the core's main loop: one gui step performs a
// scheduled screen switch, a deferred redisplay, update or status update, or one queued event,
// in that order. It puts windows up and takes them down, keeps the current screen set, the busy
// indication, the menu lock and the 23 GUI colour slots.
//
// Also here for the program's start-up and shutdown: the display-driver request entry, the
// program's screen sets and the status bar texts.
#pragma once
#include <cstdint>
#include <string>

#include <memory>

#include "System/action.h"
#include "System/dllist.h"
#include "System/heap.h"
#include "System/timer.h"

// The toolkit's types stay out of this header: it is included far beyond the toolkit.
class EventBindingList;
class GuiImageDevice;
class UI_DEVICE;
class UI_DISPLAY;
class UI_EVENT_MANAGER;
class UI_OBJECT;
class UI_WINDOW;
class UI_WINDOW_MANAGER;
struct ActionEvent;
struct UI_EVENT;

// ---- What the gui takes from other parts of the program ---------------------------------------

// Services of other subsystems, filled in by the program's start-up (an empty hook does the
// least and says once in the debug log what is not done).
struct GuiServiceHooks {
    // The screen display, built with the window title; null (or a display that reports it did
    // not install) stops the program. Without a hook the gui draws into a RecordingDisplay.
    UI_DISPLAY* (*makeDisplay)(const char* title) = nullptr;
    // The keyboard device (E_KEY, state 1281).
    UI_DEVICE* (*makeKeyboardDevice)() = nullptr;
    // The pointer reader, and where it hands pointer records (its target).
    void* (*makePointerReader)() = nullptr;
    void (*deletePointerReader)(void* reader) = nullptr;
    void (*pointReaderAt)(void* reader, void* target) = nullptr;
    // The image device over the pointer reader.
    GuiImageDevice* (*makeImageDevice)(void* reader) = nullptr;
    // Captures the pointer in the screen window (on) or releases it (display request 790).
    void (*capturePointer)(bool on) = nullptr;
    // Writes out the drawing device's pending output (after each step of Gui::Run).
    void (*flushDrawing)() = nullptr;
    // The equipment parameter "Microscope".
    int (*microscope)() = nullptr;
    // Targets of the global keys.
    void (*macroAbort)(const char* reason) = nullptr;
    void (*showDebugWindow)() = nullptr;
    void (*toggleSecsOnLine)() = nullptr;
    void (*showRobotDebugDialog)() = nullptr;
    void (*showVisionDebugDialog)() = nullptr;
    void (*showSystemDebugDialog)() = nullptr;
    // Sets the illumination to 0 when the illumination manager exists.
    void (*illuminationOff)() = nullptr;
    // Asks for confirmation when needed, then quits.
    void (*requestExit)() = nullptr;
    // Posts the ID-reader test request (WM_APP + 56, both parameters 0) to the main frame.
    void (*idReaderTest)() = nullptr;
};
void SetGuiServiceHooks(const GuiServiceHooks& hooks);
const GuiServiceHooks& GetGuiServiceHooks();

// The heap "gui": the toolkit's objects live in it; made by the first Gui and kept for good.
extern heap* guiHeap;

// ---- Screen sets ---------------------------------------------------------------------------

// The windows that make up one screen of the program.
class ScreenSet {
public:
    static constexpr int kCount = 3;  // the program's screen sets (one per mode)

    ScreenSet() = default;
    // Deletes the three windows that are present (taking down those still up) and clears them.
    void DeleteWindows();
    int WindowCount() const {
        return (menuBar ? 1 : 0) + (mainWindow ? 1 : 0) + (auxWindow ? 1 : 0);
    }

    UI_WINDOW* Window() const { return mainWindow; }
    void SetMainWindow(UI_WINDOW* window) { mainWindow = window; }
    // Writes the auxiliary window.
    void SetWindow(UI_WINDOW* window) { auxWindow = window; }
    UI_WINDOW* AuxWindow() const { return auxWindow; }
    void SetNoMainWindow(bool hide) { hideMain = hide; }
    bool HideAux() const { return hideAux; }
    void SetHideAux(bool hide) { hideAux = hide; }
    UI_WINDOW* MenuBar() const { return menuBar; }
    void SetMenuBar(UI_WINDOW* window) { menuBar = window; }

    UI_WINDOW* menuBar = nullptr;
    UI_WINDOW* mainWindow = nullptr;
    UI_WINDOW* auxWindow = nullptr;
    bool hideMain = false;
    bool hideAux = false;
};
ScreenSet& GetScreenSet(int index);

// Switch flags.
constexpr int kSwitchKeepSame = 1;    // windows that stay are left as they are
constexpr int kSwitchIgnoreLock = 2;  // menu bar and main window switch even under the menu lock

// ---- The Gui --------------------------------------------------------------------------------

class Gui : public HeapAllocated {
public:
    static constexpr int kColourSlots = 23;
    static constexpr int kQueueSize = 100;

    // Empty lists, nothing built; makes the heap "gui" the first time.
    Gui();
    // Deletes the window manager, the event manager with its devices and the display.
    virtual ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Builds the display, the event manager and devices, the window manager and the bindings.
    // The argument has no effect; answers 0.
    int SetUp(int mode);
    bool IsSetUp() const { return setUp_; }

    // ---- The gui step ----
    // One step (or, with drain, steps until the queue is empty); true when it did something.
    bool ProcessEvents(bool drain);
    // A step, the drawing device's flush, and a turn for resumed fibers; answers runResult.
    bool Run(bool drain);
    void RequestRedisplay() { redisplayPending = true; }
    void RequestUpdate() { updatePending = true; }
    void RequestStatusUpdate() { statusPending = true; }
    bool RedisplayPending() const { return redisplayPending; }
    bool UpdatePending() const { return updatePending; }
    bool StatusPending() const { return statusPending; }
    void RedisplayAll();
    void PostEvent(const UI_EVENT& event);
    int CellWidth() const;
    int CellHeight() const;
    // The number of Run calls made.
    std::uint64_t Steps() const { return steps_; }

    // ---- Windows ----
    Gui& PutUp(UI_WINDOW* window);
    void PutUpBehind(UI_WINDOW* window, UI_WINDOW* after);
    Gui& TakeDown(UI_WINDOW* window);
    // Takes the window down when the queue reaches it (the event goes to the front of the queue).
    void TakeDownLater(UI_WINDOW* window);
    bool IsShown(const UI_WINDOW* window) const;
    bool ModalWindowUp() const;
    void RegisterWindow(UI_WINDOW* window);
    void UnregisterWindow(UI_WINDOW* window);
    bool IsKnownWindow(const UI_WINDOW* window);
    // Clears the current and pending screen sets' pointers to a window that is going away.
    void ForgetWindowReferences(const UI_WINDOW* window);

    // ---- Screens ----
    void SwitchScreen(const ScreenSet& set, int flags);
    void ScheduleScreenSwitch(const ScreenSet& set, int flags);
    bool SwitchPending() const { return switchPending; }
    void CurrentScreen(ScreenSet& out) const { out = currentScreen; }
    const ScreenSet& Current() const { return currentScreen; }
    void TakeDownScreen();
    void RemoveScreen(const ScreenSet& set);
    void EnableScreen(bool on);

    // ---- Busy indication and menu lock ----
    void BeginBusy();
    void EndBusy(bool force = false);
    void SuspendBusy();
    void ResumeBusy();
    bool IsBusy() const { return busyCount != 0 && busySuspended == 0; }
    int BusyCount() const { return busyCount; }
    void SetMenuLock(bool on) { menuLocked = on; }
    void ClearMenuLock() { menuLocked = false; }
    bool MenuLocked() const { return menuLocked; }
    // While the exit-lock count is above zero the global exit key only beeps.
    void LockExit() { ++exitLock_; }
    void UnlockExit() {
        if (exitLock_ > 0) --exitLock_;
    }
    int ExitLockCount() const { return exitLock_; }

    // ---- Pointer and image device ----
    void RoutePointerEvents(Action* action);
    void CapturePointer(void* target);
    void ResumeImageDevice();
    void AddActivityAction(Action* action);
    void RemoveActivityAction(Action* action);
    void SetImageWindowMode(int mode);
    int ImageWindowMode() const { return imageMode_; }
    void* PointerTarget() const { return pointerTarget_; }

    // ---- Keys ----
    void AddHotKey(int keyCode, Action* action);
    void AddHotKeyFn(int keyCode, void (*function)());
    void RemoveHotKey(int keyCode);
    void EnableHotKeys(bool on);
    void ClearHotKeys();
    void ResetHotKeys();
    // Alt alone, and F10: between the menu bar and the window under it.
    void OnAltKeyNow();
    void ActivateMenuBar();

    // ---- Colours ----
    int GetGuiColour(int slot) const;
    void SetGuiColour(int slot, int colour);
    void SaveDefaultGuiColours();
    void ApplyGuiColours();
    void ResetGuiColours();
    void ApplyVgaPalette();
    void ResetVgaPalette();
    static const char* GuiColourLabel(int slot);

    // ---- The devices, managers and heap it owns ----
    UI_DISPLAY* Display() const { return display; }
    UI_EVENT_MANAGER* EventManager() const { return eventManager; }
    UI_WINDOW_MANAGER* WindowManager() const { return windowManager; }
    GuiImageDevice* GetImageDevice() const { return imageDevice; }
    EventBindingList& Bindings() { return *bindings; }
    EventBindingList& HotKeys() { return *hotKeys; }
    heap* GuiHeap() const { return guiHeap; }
    bool RunResult() const { return runResult; }
    // The gui's main window handle (null: the screen window belongs to the display layer).
    void* MainWindowHandle() const { return nullptr; }

private:
    // The gui's own bindings.
    int OnTakeDownEvent(ActionEvent* ae);
    int OnRunResult(ActionEvent* ae);
    int OnAltKey(ActionEvent* ae);
    void InstallBindings();
    void PutUpImpl(UI_WINDOW* window);
    void TakeDownImpl(UI_WINDOW* window);
    void RefreshValueFields(UI_OBJECT* object);
    void FlushStalePointerInput();
    void EnterBusyState();
    void LeaveBusyState(bool force);
    // Replaces old by replacement in its stacking place, or puts replacement up.
    void Replace(UI_WINDOW* old, UI_WINDOW* replacement);

    std::unique_ptr<EventBindingList> bindings;
    ScreenSet currentScreen;
    bool switchPending = false;
    ScreenSet pendingScreen;
    int pendingSwitchFlags = 0;
    DLlist knownWindows{false};
    UI_DISPLAY* display = nullptr;
    UI_EVENT_MANAGER* eventManager = nullptr;
    UI_WINDOW_MANAGER* windowManager = nullptr;
    void* pointerReader = nullptr;
    GuiImageDevice* imageDevice = nullptr;
    bool redisplayPending = false;
    bool updatePending = false;
    bool statusPending = false;
    bool runResult = false;
    bool menuLocked = false;
    int exitLock_ = 0;
    int busyCount = 0;
    int busySuspended = 0;
    std::unique_ptr<EventBindingList> hotKeys;

    bool setUp_ = false;
    int imageMode_ = 0;
    void* pointerTarget_ = nullptr;
    std::uint64_t steps_ = 0;
    std::uint8_t desktopColour_ = 0;
    // The gui made its own recording display (no display layer): its record is emptied at every
    // Run so that it does not grow without end.
    bool ownDisplay_ = false;
};

// The one GUI object (made by the core main, null before and after).
extern Gui* guiObject;

// An action that schedules a switch to its screen set (flag 1) on the gui.
class ScreenSwitchAction : public Action {
public:
    explicit ScreenSwitchAction(ScreenSet* set_) : set(set_) {}
    void Do(const std::byte* args, ActionValue& result) override;
    ScreenSet* set;
};

// The menu lock exports; without a gui they say "No gui object".
void LockMenu(bool lock);
void UnlockMenu();

// A timer whose countdown restarts at every pointer input the image device processes.
class PointerIdleTimer : public Timer {
public:
    PointerIdleTimer(Action* action, double seconds);
    ~PointerIdleTimer() override;

private:
    Action* armAction_ = nullptr;
};

// ---- Start-up services ---------------------------------------------------------------------

// A request to the display driver, run on the GUI thread.
struct DisplayRequestRecord {
    std::int32_t code;  // 768 initialise the display, 790 pointer capture, 792 main window handle
    std::int32_t args[4];
    void* handle;  // 792: the main window handle
};
constexpr std::int32_t kDisplayInitialize = 768;
constexpr std::int32_t kDisplayPointerCapture = 790;
constexpr std::int32_t kDisplayMainWindow = 792;
// false: the driver refused (for 768 the core stops with "Gui failied to initialize").
bool DisplayRequest(DisplayRequestRecord& request);
// The native display driver behind DisplayRequest, installed when the program has windows;
// without one the requests are noted and accepted (headless runs and tests).
using DisplayDriverHook = bool (*)(DisplayRequestRecord& request);
void SetDisplayDriverHook(DisplayDriverHook hook);
