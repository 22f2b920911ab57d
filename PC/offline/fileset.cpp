#include "PC/offline/fileset.h"

#include "System/servicetrace.h"

FileContext* FileSet::Current() {
    ServiceNoteOnce("FileSet::Current",
                    "FileSet::Current: off-line data files are not opened yet; no current file\n");
    return nullptr;
}
