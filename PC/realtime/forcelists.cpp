#include "PC/params/listset.h"
#include "PC/realtime/forcelists.h"

#include "PC/params/forcelist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listkinds.h"
#include "PC/plists/force.h"
#include "System/debug.h"
#include "System/heap.h"
#include "System/servicetrace.h"

namespace {

// The force image lists' kind.
constexpr std::int32_t kForceImageKind = 54;

}  // namespace

RealtimeForceLists::~RealtimeForceLists() {
    if (force != nullptr && Pforce == force.get()) SetCurrentForceList(nullptr);
}

RealtimeForceLists CreateRealtimeForceLists(ListSet& set, heap* h, int channels) {
    TraceServiceCall("CreateRealtimeForceLists");
    RealtimeForceLists made;
    made.force.reset(h != nullptr ? new (h) dadi_force_plist(&set) : new dadi_force_plist(&set));
    set.Place(made.force.get());
    SetCurrentForceList(made.force.get());
    made.force->InitAllParms();
    for (int i = 0; i < channels; ++i) {
        std::unique_ptr<parmlist> image(MakeListOfKind(kForceImageKind, h, &set));
        if (image == nullptr) {
            Debug("CreateRealtimeForceLists: no list of kind %d for channel %d\n",
                  static_cast<int>(kForceImageKind), i);
            continue;
        }
        set.Place(image.get());
        made.images.push_back(std::move(image));
    }
    for (const auto& image : made.images) image->InitParmsRealtime();
    return made;
}
