#include "PC/recipes/subtractimage.h"

#include "PC/offline/offline.h"
#include "PC/params/parm.h"
#include "PC/realtime/datacontext.h"
#include "System/servicetrace.h"

bool SetSubtractImage(const char* fileName) {
    TraceServiceCall("SetSubtractImage");
    if (fileName == nullptr || !DataContext::IsOffline()) return false;
    if (offlineParms == nullptr) return false;
    parm_text* entry = offlineParms->subtractImage();
    if (entry == nullptr) return false;
    entry->SetText(fileName);
    return true;
}
