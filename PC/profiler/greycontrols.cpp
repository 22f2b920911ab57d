#include "PC/profiler/greycontrols.h"

namespace {

bool greyControls = false;

}  // namespace

bool ProfilerGreyControlsAndMenus() { return greyControls; }

void SetProfilerGreyControlsAndMenus(bool on) { greyControls = on; }
