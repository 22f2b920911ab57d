#include "PC/graphics/menus/mainmenu.h"

#include "PC/toolkit/menus/menuentry.h"
#include "System/servicetrace.h"

MainPullDown::MainPullDown(int reduced) : PullDownItem("ot", -1, 0) {
    (void)reduced;
    ServiceNoteOnce("MainPullDown",
                    "MainPullDown: the main pull-down's entries are not built yet\n");
}

namespace {
void NotBuilt(const char* what) { ServiceNoteOnce(what, "%s: not built yet\n", what); }
}  // namespace

void ShowRealTime() { NotBuilt("ShowRealTime"); }
void GoOffline() { NotBuilt("GoOffline"); }
void GoOfflineTeach() { NotBuilt("GoOfflineTeach"); }
void LeaveRealTime() { NotBuilt("LeaveRealTime"); }
void DropContext() { NotBuilt("DropContext"); }
void ShowAboutBox() { NotBuilt("ShowAboutBox"); }
int GetMicroscope() { return 0; }
int GetController() { return 0; }
