#include "PC/tune/tune.h"

#include <cstdio>
#include <string>

#include "System/debug.h"
#include "System/filename.h"
#include "System/servicetrace.h"

void StopQControl() {
    TraceServiceCall("StopQControl");
    ServiceNoteOnce("StopQControl",
                    "StopQControl: there is no Q control yet; it is never active\n");
}

bool QControlActive() { return false; }

bool ReadRtParSettings(const char* fileName) {
    TraceServiceCall("ReadRtParSettings");
    ServiceNoteOnce("ReadRtParSettings",
                    "ReadRtParSettings: the real-time lists do not exist yet; the settings "
                    "file is only checked for presence\n");
    std::string host;
    if (fileName && *fileName) {
        // A host path (it starts with '/') is taken as it is; a stored name goes through the drives.
        host = fileName[0] == '/' ? std::string(fileName) : HostPathOf(fileName);
    }
    std::FILE* f = host.empty() ? nullptr : std::fopen(host.c_str(), "rb");
    if (!f) {
        Debug("Failed reading settings file %s\n", fileName ? fileName : "");
        return false;
    }
    std::fclose(f);
    return true;
}
