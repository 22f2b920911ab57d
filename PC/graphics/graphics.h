// Graphics services of start-up and shutdown: the drawing device and the colour tables (from
// device/), the graphic window list with its pointer cursor (from windows/) and the main menu's
// real-time switch.
#pragma once
#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/windows/gwinlist.h"
#include "System/heap.h"

// The real-time switch of the main menu. In workstation mode it refuses with SayError
// "Real time not available in workstation mode"; otherwise it reports that real-time mode does
// not exist yet (no profile check, no context switch).
void GoRealTime();

// The screen selector of the current mode. There are no screens yet: each operation has nothing
// to close, store, rebuild or show (said once in the debug log).
class ScreenSelector {
public:
    // Closes all screens (their states go to the active panel state).
    void CloseScreens();
    // Removes the screen set from the gui, deletes its windows and its panel-state object, and
    // makes them anew.
    virtual void Rebuild();
    // Opens the current screens again.
    void ShowCurrent();
    // Has every open screen store its state in the active panel state.
    void StoreScreens();
    virtual ~ScreenSelector() = default;
};
extern ScreenSelector screenSelector;
