#include "PC/datafiles/picturecommands.h"

#include <string>

#include "PC/datafiles/exportdialogs.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/jpegexport.h"
#include "PC/datafiles/tiffexport.h"
#include "PC/datafiles/tiffimport.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/offline.h"
#include "PC/offline/offlineimage.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/gui.h"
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

bool CurrentContextIs(std::int32_t id) {
    DataContext* context = GetDataContext();
    return context != nullptr && context->Id() == id;
}

// In the one-image view of a file of a single image the exports offer a choice more.
bool SingleImageView() {
    if (!CurrentContextIs(DataContext::OL)) return false;
    ListSet* set = FileMgr::CurrentFile().GetPlists();
    return set != nullptr && set->DataListCount() == 1;
}

const char* const kBackgroundTexts[] = {"Normal", "Reverse", nullptr};
const char* const kTiffTypeTexts[] = {"Standard", "ImagePro File", nullptr};
const char* const kSourceTexts[] = {"Screen", "File", nullptr};

// The export dialog: the extra choice when offered (its index answered in `extra`, else -1),
// "Background" and the destination, starting from the last one. False when cancelled.
bool AskPictureExport(const char* title, const char* extension, int tag, const char* extraTitle,
                      const char* const* extraTexts, PictureExportChoice& choice, int& extra) {
    choice.destination = OfflinePathEntry(tag);
    int results[2] = {0, 0};
    const bool offered = SingleImageView();
    auto* dialog = new (ToolkitHeap()) PictureExportDialog(
        title, results, choice.destination, FileMgr::CurrentFile().GetFileName(), extension);
    if (offered) dialog->AddChoiceList(extraTitle, extraTexts, 0);
    dialog->AddChoiceList("Background", kBackgroundTexts, 0);
    dialog->AddDestinationFields();
    if (!dialog->Run()) return false;
    extra = offered ? results[0] : -1;
    choice.reverse = results[offered ? 1 : 0] == 1;
    return true;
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
    int type = -1;
    if (!AskPictureExport(title, "tif", kTagTiffExport, "TIFF Type", kTiffTypeTexts, choice, type))
        return 0;
    choice.imagePro = type == 1;
    RunTiffExport(choice);
    return 0;
}

int UserJpegExport() {
    TraceServiceCall("UserJpegExport");
    PictureExportChoice choice;
    int source = -1;
    if (!AskPictureExport("JPEG Export", "jpg", kTagJpegExport, "Source", kSourceTexts, choice,
                          source))
        return 0;
    choice.screen = source != 1;
    RunJpegExport(choice);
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
