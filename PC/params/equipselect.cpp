#include "PC/params/equipselect.h"

#include "PC/params/profiles.h"
#include "System/debug.h"
#include "System/servicetrace.h"

bool EquipmentSelect() {
    TraceServiceCall("EquipmentSelect");
    constexpr const char* kText = "Equipment selection is not available yet.";
    if (const auto sayError = GetProfileServiceHooks().sayError) {
        sayError(kText);
    } else {
        Debug("EquipmentSelect: %s\n", kText);
    }
    return false;
}
