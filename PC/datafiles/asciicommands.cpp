#include "PC/datafiles/asciicommands.h"

#include "PC/datafiles/asciiexport.h"
#include "PC/datafiles/asciiimport.h"
#include "PC/datafiles/ecforceexport.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/fileset.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/plists/offline.h"
#include "PC/toolkit/messages.h"
#include "System/servicetrace.h"

namespace {

constexpr int kTagAscSource = 0x10d0;       // "Import/Export asc src"
constexpr int kTagAscDestination = 0x10d1;  // "Import/Export asc dest"
constexpr int kTagAscExport = 0x10d2;       // "Import/Export asc ex dest"
constexpr int kContextEc = 7;
constexpr int kContextForce = 9;
constexpr int kContextForce2 = 11;

parm_string* PathEntry(int tag) {
    return offlineParms != nullptr ? dynamic_cast<parm_string*>(offlineParms->search(tag, false))
                                   : nullptr;
}

std::int32_t EntryOf(parmlist* list, std::int32_t tag) {
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    return p != nullptr ? p->AsLong() : -1;
}

filehand* CurrentFile() {
    FileContext* file = FileSet::Current();
    return file != nullptr && file->IsOpen() ? file->Handle() : nullptr;
}

}  // namespace

FileName OfflineTransferPath(int tag) {
    parm_string* entry = PathEntry(tag);
    const char* text = entry != nullptr ? entry->GetText() : nullptr;
    return text != nullptr ? FileName(text) : FileName();
}

void KeepOfflineTransferPath(int tag, const FileName& name) {
    if (parm_string* entry = PathEntry(tag)) entry->SetText(name.FullPath());
}

int DefaultAsciiColumns(int samples) { return AsciiColumnsValid(samples) ? samples : 1; }

int UserAsciiExport() {
    TraceServiceCall("UserAsciiExport");
    filehand* file = CurrentFile();
    ListSet* set = file != nullptr ? file->GetPlists() : nullptr;
    if (set == nullptr) {
        SayError("No data file is open");
        return 0;
    }
    parmlist* first = set->DataList(0);
    const std::int32_t firstContext = EntryOf(first, 0x2003);
    if (EntryOf(set, ListSet::kTagStartContext) == kContextEc) return ExportEcAscii();
    if (firstContext == kContextForce || firstContext == kContextForce2) return ExportForceAscii();
    ServiceNoteOnce("UserAsciiExport",
                    "ASCII export: its dialog is not built; Ascii form, header, raw units\n");
    AsciiExport job(*file, OfflineTransferPath(kTagAscExport));
    if (!FileSelectInto("Ascii Export", job.Destination(), FileBase("*.txt"),
                        fpbOverwriteWarn | fpbSuggestExt))
        return 0;
    job.SetColumns(DefaultAsciiColumns(EntryOf(first, 0x200e)));
    KeepOfflineTransferPath(kTagAscExport, job.Destination());
    if (job.Run()) FileMgr::UpdateStatusBar(nullptr);
    return 0;
}

int UserAsciiImport() {
    TraceServiceCall("UserAsciiImport");
    AsciiImport job{OfflineTransferPath(kTagAscSource), OfflineTransferPath(kTagAscDestination)};
    if (!FileSelect("Ascii Import", job.Source(), fpbMustExist)) return 0;
    if (!FileSelectInto("Ascii Import Output", job.Destination(), FileBase("*.*"),
                        fpbOverwriteWarn))
        return 0;
    KeepOfflineTransferPath(kTagAscSource, job.Source());
    KeepOfflineTransferPath(kTagAscDestination, job.Destination());
    job.Run();
    return 0;
}

int ExportEcAscii() {
    TraceServiceCall("ExportEcAscii");
    filehand* file = CurrentFile();
    if (file == nullptr) return 0;
    EcAsciiExport job(*file, OfflineTransferPath(kTagAscExport));
    job.Setup();
    return 0;
}

int ExportForceAscii() {
    TraceServiceCall("ExportForceAscii");
    filehand* file = CurrentFile();
    if (file == nullptr) return 0;
    ForceAsciiExport job(*file, OfflineTransferPath(kTagAscExport));
    job.Setup();
    return 0;
}
