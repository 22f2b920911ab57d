// The host link and the automation interface as start-up and shutdown use them.
#pragma once
#include <functional>

#include "System/heap.h"

// Posts a close request to the shell's main window; the shell's exit handler then queues the
// core shutdown. The shell installs the handler; without one the request is only logged.
void NotifyMFCToStartShutdown(int exitCode);
using ShutdownRequestHandler = std::function<void(int exitCode)>;
void SetShutdownRequestHandler(ShutdownRequestHandler handler);

// The one GUI manager of the application shell's front end. The shell installs its window
// operations; without them the front end is not enabled.
class CGuiManager {
public:
    struct FrontEnd {
        std::function<void()> show;
        std::function<void()> minimize;
        std::function<void()> hide;
    };
    static void SetFrontEnd(FrontEnd frontEnd);
    static void ClearFrontEnd();
    // True when the application shell's front end is enabled.
    static bool GetGuiEnabled();
    static void ShowWindow();
    static void MinimizeWindow();
    static void HideWindow();
    // Selects page `view` (0 to 9) of the shell's main view (1 the optical/meter page, 2 image,
    // 3 scope) and keeps it as the current view; any other value is only traced. The shell's
    // views do not exist yet: the page is not shown (noted once in the debug log).
    static void SetView(int view);
    // The last view SetView accepted (0 before any).
    static int CurrentView();
    // The shell's factory-host status dialog (not built yet: noted once).
    static void GEMStatusDialog();
};

// Asks the running automation program to close the SECS link and waits until it is closed
// (no SECS link exists yet).
void Secsshutdown();

// Loads and runs a scripting library; returns when it has run. The plug-in loader does not
// exist yet: the script is not run (said in the debug log); false then.
bool RunScript(const char* file);

// The menus of the three kinds of mode, which the main menu installs at start-up.
struct ModeMenus {
    void (*realTime)() = nullptr;  // shows the real-time screens
    void (*offLine)() = nullptr;   // shows the off-line screen
    void (*top)() = nullptr;       // shows the main screen
};
void SetModeMenus(const ModeMenus& menus);

// Restores the menu bar of the current mode (after a cancelled dialog): waits, yielding, until
// the user interface runs, then shows the real-time, off-line or main menus. Before the menus
// are installed nothing is restored (said once in the debug log).
void NormalMenuBar();

// Adds the menus that automation programs asked for to the current screen's menu bar. There are
// none yet (said once in the debug log).
void BuildUserMenus();

// True when the current program context is real-time mode.
bool IsRealTime();

// The factory-host equipment object: the full host-link object, or the plain process-state
// object of an instrument without a host link.
class Gem : public HeapAllocated {
public:
    explicit Gem(bool full = false);
    virtual ~Gem();
    bool Full() const { return full_; }
    // Starts the host link (none exists yet: noted once in the debug log).
    void Start();

private:
    bool full_ = false;
};
// The factory-host object (null when none; none is made yet).
extern Gem* gem;
