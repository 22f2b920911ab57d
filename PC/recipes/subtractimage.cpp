#include "PC/recipes/subtractimage.h"

#include <strings.h>

#include "PC/offline/offline.h"
#include "PC/params/parm.h"
#include "PC/realtime/datacontext.h"
#include "System/servicetrace.h"

namespace {

parm_string* SubtractImageEntry() {
    if (offlineParms == nullptr) return nullptr;
    for (pi_list::Iter it(*offlineParms); it.Parm() != nullptr; it.Next()) {
        const char* key = it.Parm()->Tag();
        if (key != nullptr && strcasecmp(key, "Subtract image") == 0)
            return dynamic_cast<parm_string*>(it.Parm());
    }
    return nullptr;
}

}  // namespace

bool SetSubtractImage(const char* fileName) {
    TraceServiceCall("SetSubtractImage");
    if (fileName == nullptr || !DataContext::IsOffline()) return false;
    parm_string* entry = SubtractImageEntry();
    if (entry == nullptr) {
        ServiceNoteOnce("SetSubtractImage",
                        "SetSubtractImage: the offline list has no \"Subtract image\" entry yet; "
                        "the name is not kept\n");
        return false;
    }
    entry->SetText(fileName);
    return true;
}
