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
bool offlineFileMgrUp = false;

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

bool MakeDirectory(const DirName& dir) {
    TraceServiceCall("MakeDirectory");
    if (dir.Exists()) return true;
    const std::string host = dir.HostPath();
    int error = EINVAL;
    if (!host.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(host, ec);
        if (dir.Exists()) return true;
        error = ec ? ec.value() : ENOENT;
    }
    Debug("mkdir failed %s %d\n", dir.Str(), error);
    return false;
}

void SetCaptureDirectory(const DirName& dir) {
    TraceServiceCall("SetCaptureDirectory");
    SetCaptureDir(dir);
}

void OfflineFileMgr::Initialize() {
    TraceServiceCall("OfflineFileMgr::Initialize");
    Debug("fi initialize\n");
    ServiceNoteOnce("OfflineFileMgr",
                    "OfflineFileMgr: no offline file index yet; nothing is indexed\n");
    offlineFileMgrUp = true;
}

void OfflineFileMgr::Shutdown() {
    TraceServiceCall("OfflineFileMgr::Shutdown");
    offlineFileMgrUp = false;
}

bool OfflineFileMgr::IsInitialized() { return offlineFileMgrUp; }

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
