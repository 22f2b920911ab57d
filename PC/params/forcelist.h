// The force list the program works with now, and the one value of it that the scan list reads:
// in force-volume imaging each data point spans the force curve's samples, not the image's.
#pragma once
#include <cstdint>

class parmlist;

// The force list's "Samples / line".
constexpr std::int32_t kTagForceSamplesLine = 0x1020;

// The current force list; null when none. Not owned.
parmlist* CurrentForceList();
void SetCurrentForceList(parmlist* list);

// "Samples / line" of the current force list as a whole number; 0 without the list or the
// parameter.
std::int32_t CurrentForceSamplesPerLine();
