#include "PC/graphics/menus/offlinemenus.h"

#include "System/servicetrace.h"

void BuildOfflineScreen() {
    ServiceNoteOnce("BuildOfflineScreen",
                    "BuildOfflineScreen: the off-line screen is not built yet\n");
}
void BuildOfflineMenus() {
    ServiceNoteOnce("BuildOfflineMenus",
                    "BuildOfflineMenus: the off-line menus are not built yet\n");
}
void OfflinePrint() {
    ServiceNoteOnce("OfflinePrint",
                    "OfflinePrint: printing the graphics window is not built yet\n");
}
