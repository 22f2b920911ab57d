// Graphics services of start-up and shutdown: the drawing device and the colour tables (from
// device/), the graphic window list with its pointer cursor (from windows/) and the screen
// selector of the current mode (from screens/).
#pragma once
#include "PC/graphics/device/colortables.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/screens/screenselector.h"
#include "PC/graphics/windows/gwinlist.h"
#include "System/heap.h"
