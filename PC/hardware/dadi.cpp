#include "PC/hardware/dadi.h"

#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>

#include "PC/hardware/dadimgr.h"
#include "System/binfile.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/servicetrace.h"

DadiMgr Dadi_mgr;

namespace {

std::mutex dadiMutex;
std::string activeList;
std::string loadError;

// A built-in name ("&:\dadi.iao") is looked up among the program's built-in files, any other
// through the file-name layer.
bool FileReadable(const std::string& name) {
    if (name.size() > 2 && name[0] == '&' && name[1] == ':') {
        std::string bare = name.substr(2);
        while (!bare.empty() && (bare[0] == '\\' || bare[0] == '/')) bare.erase(0, 1);
        if (FindBuiltinFile(bare.c_str())) return true;
        BinFile file(bare.c_str());
        file.Load();
        return file.Data() != nullptr;
    }
    FileName file(name.c_str());
    if (!file.IsValid()) return false;
    const std::string host = file.HostPath();
    if (host.empty()) return false;
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

void SetActiveDadiFiles(const char* list) {
    std::lock_guard<std::mutex> lock(dadiMutex);
    activeList = list ? list : "";
}

const char* ActiveDadiFiles() {
    std::lock_guard<std::mutex> lock(dadiMutex);
    return activeList.c_str();
}

void DadiLoad() {
    TraceServiceCall("DadiLoad");
    ServiceNoteOnce("DadiLoad", "DadiLoad: signal-configuration files are located but not parsed yet; no element, "
                                "keyword or mode is loaded\n");
    std::string list;
    {
        std::lock_guard<std::mutex> lock(dadiMutex);
        list = activeList;
    }
    std::string error;
    std::istringstream names(list);
    std::string name;
    while (names >> name) {
        if (!FileReadable(name)) {
            error = "Cannot open dadi file " + name;
            Debug("DadiLoad: %s\n", error.c_str());
            break;
        }
    }
    std::lock_guard<std::mutex> lock(dadiMutex);
    loadError = error;
}

bool DadiLoadClean() {
    std::lock_guard<std::mutex> lock(dadiMutex);
    return loadError.empty();
}

const char* DadiLoadError() {
    std::lock_guard<std::mutex> lock(dadiMutex);
    return loadError.c_str();
}

void DadiMgr::startup() {
    DadiLoad();
    DeviceMgr::startup();
}
