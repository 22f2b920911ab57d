#include "PC/datafiles/filecommands.h"

#include "PC/toolkit/messages.h"
#include "System/servicetrace.h"

int CommandNotAvailable(const char* command, const char* what) {
    TraceServiceCall(command);
    ServiceNoteOnce(command, "%s: not built yet\n", command);
    SayError("%s is not available yet", what);
    return 0;
}

namespace {
int (*browseCommand)() = nullptr;
int (*multiViewCommand)() = nullptr;
}  // namespace

void SetMultiViewCommand(int (*command)()) { multiViewCommand = command; }

int UserMultiView() {
    if (!multiViewCommand) return CommandNotAvailable("OpenMultiView", "The Multi View panel");
    TraceServiceCall("OpenMultiView");
    return multiViewCommand();
}

void SetBrowseCommand(int (*command)()) { browseCommand = command; }

int UserBrowse() {
    if (!browseCommand) return CommandNotAvailable("UserBrowse", "The file browser");
    TraceServiceCall("UserBrowse");
    return browseCommand();
}
