#include "PC/datafiles/datafiles.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "PC/datafiles/datahooks.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/headerlists.h"
#include "PC/datafiles/openfiles.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/filespec.h"
#include "System/heap.h"
#include "System/servicetrace.h"

namespace {

// The file heap: a block it moves is followed into every open handle that holds it.
class FileBlockHeap final : public heap {
public:
    FileBlockHeap() : heap("file", heap::Growable) {}
    void* Reallocate(void* address, std::size_t length) override {
        void* moved = heap::Reallocate(address, length);
        if (moved != address) OpenFileListMoveBlock(address, moved);
        return moved;
    }
};

heap* fileHeap = nullptr;

}  // namespace

void FileHeapCreate() {
    if (fileHeap == nullptr) fileHeap = new (heap::Main()) FileBlockHeap();
}

void FileHeapDestroy() {
    delete fileHeap;
    fileHeap = nullptr;
}

heap* FileHeap() { return fileHeap; }

bool FileHeapHasRoom(std::uint64_t bytes) {
    const std::uint64_t used = fileHeap != nullptr ? heap::UsedBytes(fileHeap) : 0;
    return bytes <= kFileHeapLimit && used <= kFileHeapLimit - bytes;
}

void* FileHeapAlloc(std::size_t bytes) {
    FileHeapCreate();
    return HeapNew(bytes, fileHeap);
}

void DataFileLayerInit() {
    TraceServiceCall("DataFileLayerInit");
    InstallFileListKinds();
    InstallLegacyHeaderReader();
    FileHeapCreate();
}

void DataFileLayerClose() {
    TraceServiceCall("DataFileLayerClose");
    FileHeapDestroy();
}

void SetCaptureDirectory(const DirName& dir) {
    TraceServiceCall("SetCaptureDirectory");
    SetCaptureDir(dir);
}

void ConvertDataFiles() {
    TraceServiceCall("ConvertDataFiles");
    const DirName& captureDir = driveTable.CaptureDir();
    if (!captureDir.IsValid()) return;
    FileSpec spec(captureDir, FileBase("*.*"));
    for (file_iter it(spec, FileAttrHidden); it.Next().IsValid();) {
        if ((it.Attributes() & FileAttrHidden) == 0 || !IsHiddenCapture(it.Current())) continue;
        Debug(dtFileMan, "Converting %s\n", it.Current().FullPath());
        filehand capture(it.Current());
        capture.Open().GetPlists();
        capture.TakeError();
    }
}
