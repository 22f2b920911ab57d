#include "PC/offline/offline.h"

#include <filesystem>
#include <system_error>

#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/servicetrace.h"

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

// ---- Off-line contexts ------------------------------------------------------------------------

namespace {
OfflineScreenHooks screenHooks;
}  // namespace

void SetOfflineScreenHooks(const OfflineScreenHooks& hooks) { screenHooks = hooks; }
const OfflineScreenHooks& GetOfflineScreenHooks() { return screenHooks; }

OfflineContext::OfflineContext(std::int32_t id) : DataContext(id) {}

void OfflineContext::Start() {
    TraceServiceCall("OfflineContext::Start");
    if (screenHooks.buildScreen)
        screenHooks.buildScreen();
    else
        ServiceNoteOnce("OfflineContext::Start",
                        "OfflineContext::Start: no off-line screen is installed\n");
}

void OfflineContext::OpenCurrentFile(int) {}

void OfflineContext::RebindViews() {
    parmlist* image = nullptr;
    filehand& file = FileMgr::CurrentFile();
    if (file.IsOpen()) file.GetImage(image).TakeError();
    boundImage_ = image;
}

void RebindOfflineViews() {
    if (auto* context = dynamic_cast<OfflineContext*>(GetDataContext())) context->RebindViews();
}

OfflineContext::~OfflineContext() {
    TraceServiceCall("OfflineContext::~OfflineContext");
    // The settings stay in memory and are written again when the next offline context ends.
    if (offlineParms && offlineParms->Save(OfflineParms::kFileName) != 0)
        SayError("Error writing offline.par file");
}

OfflineCaptureContext::OfflineCaptureContext() : OfflineContext(NOOL) {}

OfflineCaptureContext::~OfflineCaptureContext() = default;

void OfflineCaptureContext::Start() {
    OfflineContext::Start();
    OpenCurrentFile(0);
}

void OfflineCaptureContext::OpenCurrentFile(int) {
    // There is no off-line file set yet, so no file is ever current: the capture view and the
    // other-file view never arise.
    ServiceNoteOnce("OfflineCaptureContext",
                    "OfflineCaptureContext: there is no off-line file set; no file is current\n");
    if (viewState_ == kNoFile) return;
    if (screenHooks.clearGraphics)
        screenHooks.clearGraphics(kClearColour);
    else
        ServiceNoteOnce("OfflineCaptureContext::clear",
                        "OfflineCaptureContext: no graphics window to clear\n");
    if (guiObject) guiObject->SetImageWindowMode(1);
    viewState_ = kNoFile;
}

DataContext* MakeOfflineContext(std::int32_t id) {
    if (id == DataContext::NOOL) return new OfflineCaptureContext();
    if (!IsFileContextId(id)) return nullptr;
    return new OfflineContext(id);
}

void RegisterOfflineContexts(void (*setMaker)(std::int32_t id, ContextMakerFn make)) {
    if (!setMaker) return;
    for (std::int32_t id = DataContext::NOOL; id <= DataContext::OLPROF; ++id)
        if (id == DataContext::NOOL || IsFileContextId(id)) setMaker(id, &MakeOfflineContext);
}
