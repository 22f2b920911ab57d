#include "PC/params/forcelist.h"

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"

namespace {

parmlist* currentForceList = nullptr;

}  // namespace

parmlist* CurrentForceList() { return currentForceList; }
void SetCurrentForceList(parmlist* list) { currentForceList = list; }

std::int32_t CurrentForceSamplesPerLine() {
    if (currentForceList == nullptr) return 0;
    parm* p = currentForceList->search(kTagForceSamplesLine, false);
    return p != nullptr ? p->AsLong() : 0;
}
