// The force list the program works with now (Pforce): the real-time one, or the one of the file
// the force-volume view shows. The layers below the list library hold it through these; the
// list class itself is the library's (dadi_force_plist, PC/plists/force.h).
#pragma once
#include <cstdint>

class dadi_force_plist;
class parmlist;

// The force list's "Samples / line": in force-volume imaging each data point spans the force
// curve's samples, not the image's.
constexpr std::int32_t kTagForceSamplesLine = 0x1020;

// The current force list; null when none. Not owned.
extern dadi_force_plist* Pforce;
dadi_force_plist* CurrentForceList();
void SetCurrentForceList(dadi_force_plist* list);
// The same as a plain list, for the layers that know no force-list class.
parmlist* CurrentForceParmList();

// "Samples / line" of the current force list as a whole number; 0 without the list or the
// parameter.
std::int32_t CurrentForceSamplesPerLine();
