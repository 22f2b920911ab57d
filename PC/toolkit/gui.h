// The global GUI object, the display driver's request entry, the screen sets and the status bar.
//
// The toolkit has no windows yet: the Gui object keeps its heap "gui", its busy count, its
// update/redisplay requests and the image window's mode, and its set-up, step and take-down do
// what needs no window. Each part that is left out says so once in the debug log.
#pragma once
#include <cstdint>
#include <string>

#include "System/heap.h"

class UI_WINDOW;

class Gui : public HeapAllocated {
public:
    // Creates the heap "gui", in which the parameter controls allocate everything.
    Gui();
    // Ends the user interface and destroys the heap "gui".
    virtual ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Sets up the display, the event manager, the input devices, the window manager and the key
    // bindings; 0 when set up.
    int SetUp(int mode);
    bool IsSetUp() const { return setUp_; }
    // One step of the user interface: the deferred update and redisplay requests are served.
    int Run(int mode);
    // Takes the current screen set down.
    void TakeDownScreen();

    bool IsShown(const UI_WINDOW* window) const;

    // The busy count of the user interface: the busy state shows at the first raise; force
    // clears the count; at zero the normal status display returns.
    void BeginBusy();
    void EndBusy(bool force = false);
    int BusyCount() const { return busy_; }

    // Deferred requests served by the next Run step.
    void RequestUpdate() { updateRequested_ = true; }
    void RequestRedisplay() { redisplayRequested_ = true; }
    bool UpdatePending() const { return updateRequested_; }
    bool RedisplayPending() const { return redisplayRequested_; }

    // The image window's mode (0, 1 or 2).
    void SetImageWindowMode(int mode) { imageMode_ = mode; }
    int ImageWindowMode() const { return imageMode_; }

    // The gui's main window handle (null while there is no window).
    void* MainWindowHandle() const { return nullptr; }

    heap* GuiHeap() const { return heap_; }
    // The number of Run steps taken.
    std::uint64_t Steps() const { return steps_; }

private:
    heap* heap_ = nullptr;
    bool setUp_ = false;
    bool updateRequested_ = false;
    bool redisplayRequested_ = false;
    int busy_ = 0;
    int imageMode_ = 0;
    std::uint64_t steps_ = 0;
};

// The one GUI object (made by the core main, null before and after).
extern Gui* guiObject;

// A request to the display driver, run on the GUI thread.
struct DisplayRequestRecord {
    std::int32_t code;      // 768 initialise the display, 792 take the gui's main window handle
    std::int32_t args[4];
    void* handle;           // 792: the main window handle
};
constexpr std::int32_t kDisplayInitialize = 768;
constexpr std::int32_t kDisplayMainWindow = 792;
// false: the driver refused (for 768 the core stops with "Gui failied to initialize").
bool DisplayRequest(DisplayRequestRecord& request);

// The screen sets (the three sets of screens of the program's modes).
class ScreenSet {
public:
    static constexpr int kCount = 3;
    // Deletes the windows of the set.
    void DeleteWindows();
    int WindowCount() const { return windows_; }

private:
    int windows_ = 0;
};
ScreenSet& GetScreenSet(int index);

// The status bar of the main window.
class StatusBar {
public:
    static constexpr int kFields = 4;
    // Shows the text in that field (the active profile's name goes to field 1); null clears it.
    static void SetText(int field, const char* text);
    // The text shown in the field ("" when none or out of range).
    static std::string Text(int field);
};
