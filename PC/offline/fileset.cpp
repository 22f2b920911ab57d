#include "PC/offline/fileset.h"

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"

namespace {

// The file manager's current data file, the one the off-line screens show unless another file
// was made current.
class CurrentDataFile : public FileContext {
public:
    bool IsOpen() const override { return FileMgr::CurrentFile().IsOpen(); }
    filehand* Handle() const override { return IsOpen() ? &FileMgr::CurrentFile() : nullptr; }
};

FileContext* currentFile = nullptr;

}  // namespace

FileContext* FileSet::Current() {
    if (currentFile != nullptr) return currentFile;
    static CurrentDataFile managed;
    return managed.IsOpen() ? &managed : nullptr;
}

void FileSet::SetCurrent(FileContext* file) { currentFile = file; }
