#include "PC/toolkit/controls/controls.h"

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/tracker.h"
#include "PC/toolkit/controls/uistring.h"
#include "PC/toolkit/manager/windowmanager.h"

namespace {

bool ButtonIsDefault(const UI_OBJECT* object) {
    const auto* button = dynamic_cast<const UI_BUTTON*>(object);
    return button && (button->extendedFlags & uibDefault) != 0;
}

}  // namespace

void InstallControlHooks() {
    if (!windowObjectHooks.startMoveSize) windowObjectHooks.startMoveSize = &StartMoveSizeTracker;
    if (!windowObjectHooks.isDefaultButton) windowObjectHooks.isDefaultButton = &ButtonIsDefault;
    if (!windowManagerHooks.freePasteBuffer)
        windowManagerHooks.freePasteBuffer = &UI_STRING::FreePasteBuffer;
}
