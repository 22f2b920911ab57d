#include "PC/realtime/rtforce.h"

#include "PC/params/forcelist.h"
#include "PC/params/listkinds.h"
#include "PC/params/listset.h"
#include "System/debug.h"

namespace {

constexpr int kForceListKind = 51;
constexpr int kForceImageKind = 54;

// A list the set could not take is freed with the heap it was made in; one made in the default
// heap is freed here.
void Refused(heap* h, parmlist* list) {
    if (h == nullptr) delete list;
}

}  // namespace

int BuildRealtimeForceLists(ListSet& set, heap* h, int forceImages) {
    parmlist* force = MakeListOfKind(kForceListKind, h, &set);
    if (force == nullptr || !set.Place(force)) {
        Debug("real-time start-up: no force list could be made\n");
        Refused(h, force);
        return -1;
    }
    SetCurrentForceList(force);
    int made = 0;
    for (; made < forceImages; ++made) {
        parmlist* image = MakeListOfKind(kForceImageKind, h, &set);
        if (image == nullptr) break;
        if (!set.Place(image)) {
            Refused(h, image);
            break;
        }
    }
    for (int i = 1; i < set.ListCount(); ++i) set.List(i)->InitParmsRealtime();
    return made;
}
