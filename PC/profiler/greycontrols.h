// Whether profiling greys the real-time controls and menus: set for the run of a profile, read
// by the real-time panels and by the scan parameters that are off meanwhile (the interleave).
// Kept apart from the profiler manager so that layers below the program's start-up can read it.
#pragma once

bool ProfilerGreyControlsAndMenus();
void SetProfilerGreyControlsAndMenus(bool on);
