#include "PC/datafiles/filecommands.h"

#include "PC/toolkit/messages.h"
#include "System/servicetrace.h"

int CommandNotAvailable(const char* command, const char* what) {
    TraceServiceCall(command);
    ServiceNoteOnce(command, "%s: not built yet\n", command);
    SayError("%s is not available yet", what);
    return 0;
}

int UserBrowse() { return CommandNotAvailable("UserBrowse", "The file browser"); }
int UserTiffExport() { return CommandNotAvailable("UserTiffExport", "TIFF export"); }
int UserTiffImport() { return CommandNotAvailable("UserTiffImport", "TIFF import"); }
int UserJpegExport() { return CommandNotAvailable("UserJpegExport", "JPEG export"); }
int UserProfileImport() { return CommandNotAvailable("UserProfileImport", "Profile import"); }
