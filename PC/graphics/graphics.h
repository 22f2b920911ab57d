// Graphics services of start-up and shutdown: the drawing device and the colour tables (from
// device/), the graphic window list with its pointer cursor (from windows/) and the main menu's
// real-time switch, and the screen selector of the current mode (from screens/).
#pragma once
#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/screens/screenselector.h"
#include "PC/graphics/windows/gwinlist.h"
#include "System/heap.h"

// The real-time switch of the main menu. In workstation mode it refuses with SayError
// "Real time not available in workstation mode"; otherwise it reports that real-time mode does
// not exist yet (no profile check, no context switch).
void GoRealTime();
