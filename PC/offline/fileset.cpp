#include "PC/offline/fileset.h"

#include "System/servicetrace.h"

namespace {
FileContext* currentFile = nullptr;
}  // namespace

FileContext* FileSet::Current() {
    if (currentFile == nullptr)
        ServiceNoteOnce("FileSet::Current",
                        "FileSet::Current: off-line data files are not opened yet; no current "
                        "file\n");
    return currentFile;
}

void FileSet::SetCurrent(FileContext* file) { currentFile = file; }
