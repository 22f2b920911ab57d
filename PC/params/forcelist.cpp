#include "PC/params/forcelist.h"

#include "PC/params/parm.h"
#include "PC/plists/force.h"

dadi_force_plist* Pforce = nullptr;

dadi_force_plist* CurrentForceList() { return Pforce; }
void SetCurrentForceList(dadi_force_plist* list) { Pforce = list; }
parmlist* CurrentForceParmList() { return Pforce; }

std::int32_t CurrentForceSamplesPerLine() {
    if (Pforce == nullptr) return 0;
    parm* p = Pforce->search(kTagForceSamplesLine, false);
    return p != nullptr ? p->AsLong() : 0;
}
