#include "PC/offline/offline.h"

#include <filesystem>
#include <system_error>

#include "System/debug.h"
#include "System/filename.h"
#include "System/servicetrace.h"

OfflineParms* offlineParms = nullptr;
Automan* automan = nullptr;

OfflineParms::OfflineParms() {
    TraceServiceCall("OfflineParms::OfflineParms");
    SetKind(kKind);
}

OfflineParms::~OfflineParms() {
    if (offlineParms == this) offlineParms = nullptr;
}

void OfflineParms::InitParms() {
    parmlist::InitParms();
    ServiceNoteOnce("OfflineParms",
                    "OfflineParms: the offline analysis parameters are not defined yet; the list "
                    "is empty\n");
}

int LoadOfflineParms(OfflineParms& list) {
    TraceServiceCall("LoadOfflineParms");
    DirName dir;
    list.Directory(dir);
    const FileName file(dir, FileBase(OfflineParms::kFileName));
    const std::string host = file.HostPath();
    std::error_code ec;
    if (!host.empty() && !std::filesystem::exists(host, ec)) {
        Debug("%s missing: written with defaults\n", file.FullPath());
        if (list.Save(OfflineParms::kFileName) != 0) return 1;
    }
    return list.Load(OfflineParms::kFileName);
}

Automan::Automan() { TraceServiceCall("Automan::Automan"); }

Automan::~Automan() {
    if (automan == this) automan = nullptr;
}

void Automan::Start() {
    TraceServiceCall("Automan::Start");
    ServiceNoteOnce("Automan", "Automan: the auto-program engine runs no programs yet\n");
    started_ = true;
}

OfflineContext::OfflineContext(std::int32_t id) : DataContext(id) {}

OfflineContext::~OfflineContext() {
    TraceServiceCall("OfflineContext::~OfflineContext");
    if (offlineParms && offlineParms->Save(OfflineParms::kFileName) != 0) {
        Debug("OfflineContext: cannot save %s\n", OfflineParms::kFileName);
    }
}
