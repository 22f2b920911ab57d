#include "PC/datafiles/picturecommands.h"

#include <string>

#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/jpegexport.h"
#include "PC/datafiles/tiffexport.h"
#include "PC/datafiles/tiffimport.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/offline.h"
#include "PC/offline/offlineimage.h"
#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "System/servicetrace.h"

namespace {

parm_string* TextEntry(parmlist* list, int tag) {
    return list != nullptr ? dynamic_cast<parm_string*>(list->search(tag, false)) : nullptr;
}

// Keeps the export's destination and, when its directory exists, that directory as the system's
// destination directory.
void KeepExportDestination(int tag, const FileName& destination) {
    SetOfflinePathEntry(tag, destination.FullPath());
    if (!destination.Dir().Exists()) return;
    if (parm_string* dir = TextEntry(Psystem, system_plist::kCurrentDestinationDosPath))
        dir->SetText(destination.Dir().Str());
}

// The destination of an export, chosen from the last one. False when the operator cancelled.
bool AskExportDestination(const char* title, const char* extension, int tag,
                          PictureExportChoice& choice) {
    ServiceNoteOnce("AskExportDestination",
                    "Picture exports: their dialogs are not built; the destination comes from "
                    "the file selection, the background is Normal, the source the screen\n");
    choice.destination = OfflinePathEntry(tag);
    const std::string pattern = std::string("*.") + extension;
    return FileSelectInto(title, choice.destination, FileBase(pattern.c_str()),
                          fpbOverwriteWarn | fpbSuggestExt);
}

bool CurrentContextIs(std::int32_t id) {
    DataContext* context = GetDataContext();
    return context != nullptr && context->Id() == id;
}

}  // namespace

FileName OfflinePathEntry(int tag) {
    parm_string* entry = TextEntry(offlineParms, tag);
    const char* text = entry != nullptr ? entry->GetText() : nullptr;
    return text != nullptr ? FileName(text) : FileName();
}

void SetOfflinePathEntry(int tag, const char* text) {
    if (parm_string* entry = TextEntry(offlineParms, tag)) entry->SetText(text);
}

bool RunTiffExport(const PictureExportChoice& choice) {
    KeepExportDestination(kTagTiffExport, choice.destination);
    TiffExport job(choice.destination);
    job.SetScreen(true);
    job.SetReverse(choice.reverse);
    job.SetImagePro(choice.imagePro);
    OfflineImage image;
    const std::string note = CurrentOfflineImage(image) ? ImageNote(image) : std::string();
    job.SetDescription(TiffScreenDescription(FileMgr::SecondFileOpen(), note));
    if (!job.Run()) return false;
    FileMgr::NoteNewFile(choice.destination);
    return true;
}

bool RunJpegExport(const PictureExportChoice& choice) {
    KeepExportDestination(kTagJpegExport, choice.destination);
    JpegExport job(choice.destination);
    job.SetScreen(choice.screen);
    job.SetReverse(choice.screen && choice.reverse);
    if (!job.Run()) return false;
    FileMgr::NoteNewFile(choice.destination);
    return true;
}

int UserTiffExport() {
    TraceServiceCall("UserTiffExport");
    const char* title =
        CurrentContextIs(DataContext::OL2) ? "Multi Image TIFF Export" : "TIFF Export";
    PictureExportChoice choice;
    if (AskExportDestination(title, "tif", kTagTiffExport, choice)) RunTiffExport(choice);
    return 0;
}

int UserJpegExport() {
    TraceServiceCall("UserJpegExport");
    PictureExportChoice choice;
    if (AskExportDestination("JPEG Export", "jpg", kTagJpegExport, choice)) RunJpegExport(choice);
    return 0;
}

int UserTiffImport() {
    TraceServiceCall("UserTiffImport");
    FileName source = FileMgr::HighlightedFile();
    if (!FileSelect("TIFF Import Input", source, fpbMustExist)) return 0;
    SetOfflinePathEntry(kTagTiffSource, source.FullPath());
    TiffImport job(source);
    if (job.Run() && job.Destination().IsValid()) FileMgr::SelectFile(job.Destination());
    return 0;
}
