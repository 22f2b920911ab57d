#include "PC/automation/fileexports.h"

#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/datafiles.h"
#include "System/servicetrace.h"

void ConvertFiles() {
    TraceServiceCall("ConvertFiles");
    ConvertDataFiles();
}

void LastCapturedFileName(FileName& result) {
    TraceServiceCall("LastCapturedFileName");
    if (!LastCapturedFile(result)) result.Clear();
}
