#include "PC/datafiles/datafiles.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "System/debug.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/servicetrace.h"

namespace {

heap* fileHeap = nullptr;
bool offlineFileMgrUp = false;

}  // namespace

void DataFileLayerInit() {
    TraceServiceCall("DataFileLayerInit");
    if (fileHeap) return;
    fileHeap = new heap("file", heap::kSlotSize, 0);
}

void DataFileLayerClose() {
    TraceServiceCall("DataFileLayerClose");
    delete fileHeap;
    fileHeap = nullptr;
}

heap* FileHeap() { return fileHeap; }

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
    ServiceNoteOnce("ConvertDataFiles",
                    "ConvertDataFiles: old-format data files are not converted yet\n");
}

void BrowseDbInit() { TraceServiceCall("BrowseDbInit"); }
