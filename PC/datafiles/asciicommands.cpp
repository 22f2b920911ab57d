#include "PC/datafiles/asciicommands.h"

#include <string>
#include <vector>

#include "PC/datafiles/asciiexport.h"
#include "PC/datafiles/asciiimport.h"
#include "PC/datafiles/ecforceexport.h"
#include "PC/datafiles/exportdialogs.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/namedialogs.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/fileset.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "PC/plists/datalist.h"
#include "PC/plists/offline.h"
#include "PC/toolkit/gui.h"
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

// An existing destination directory becomes the system's destination directory.
void KeepDestinationDir(const FileName& destination) {
    if (Psystem == nullptr || !destination.Dir().Exists()) return;
    if (auto* dir = dynamic_cast<parm_string*>(
            Psystem->search(system_plist::kCurrentDestinationDosPath, false)))
        dir->SetText(destination.Dir().Str());
}

std::int32_t EntryOf(parmlist* list, std::int32_t tag) {
    parm* p = list != nullptr ? list->search(tag, false) : nullptr;
    return p != nullptr ? p->AsLong() : -1;
}

filehand* CurrentFile() {
    FileContext* file = FileSet::Current();
    return file != nullptr && file->IsOpen() ? file->Handle() : nullptr;
}

constexpr int kMaxUnitsChoices = 3;
const char* const kFormatTexts[] = {"Ascii", "Spreadsheet", nullptr};
const char* const kHeaderTexts[] = {"Yes", "No", nullptr};

// The entries of an image's units choice: raw units and the units of its Z scale.
struct UnitsChoice {
    std::string title;
    std::string physical;
    const char* texts[3] = {"Raw Units", nullptr, nullptr};
};

std::vector<UnitsChoice> UnitsChoices(ListSet& set) {
    std::vector<UnitsChoice> choices;
    for (int i = 0; i < set.DataListCount() && i < kMaxUnitsChoices; ++i) {
        auto* image = dynamic_cast<data_plist*>(set.DataList(i));
        auto* scale = image != nullptr ? dynamic_cast<parm_float*>(image->ZScaleOrNull()) : nullptr;
        char units[kParmTextSize] = "";
        if (scale != nullptr) scale->UnitsText(units, kUnitsPhysical);
        UnitsChoice choice;
        choice.title = "Image " + std::to_string(i + 1) + " units";
        choice.physical = units;
        choices.push_back(std::move(choice));
    }
    for (UnitsChoice& c : choices) c.texts[1] = c.physical.c_str();
    return choices;
}

// The export dialog over the job: format, header, units per image (the first three), columns and
// destination. False when cancelled.
bool AskAsciiExport(AsciiExport& job, ListSet& set, filehand& file, int initialColumns) {
    std::vector<UnitsChoice> units = UnitsChoices(set);
    int results[2 + kMaxUnitsChoices] = {};
    int columns = initialColumns;
    auto* dialog = new (ToolkitHeap())
        AsciiExportDialog("Ascii Export", results, job.Destination(), file.GetFileName(), columns);
    dialog->AddChoiceList("Format", kFormatTexts, 0);
    dialog->AddChoiceList("Save Header", kHeaderTexts, 0);
    for (const UnitsChoice& c : units) dialog->AddChoiceList(c.title.c_str(), c.texts, 0);
    dialog->AddColumnsField();
    dialog->AddDestinationFields();
    if (!dialog->Run()) return false;
    job.SetFormat(results[0]);
    job.SetHeaderChoice(results[1]);
    int modes[kMaxUnitsChoices] = {};
    for (std::size_t i = 0; i < units.size(); ++i)
        modes[i] = results[2 + i] == 0 ? kUnitsRaw : kUnitsPhysical;
    job.SetUnitsModes(modes, static_cast<int>(units.size()));
    job.SetColumns(columns);
    return true;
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

void KeepAsciiExportDestination(const FileName& destination) {
    KeepOfflineTransferPath(kTagAscExport, destination);
    KeepDestinationDir(destination);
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
    AsciiExport job(*file, OfflineTransferPath(kTagAscExport));
    if (!AskAsciiExport(job, *set, *file, DefaultAsciiColumns(EntryOf(first, 0x200e)))) return 0;
    KeepAsciiExportDestination(job.Destination());
    if (job.Run()) FileMgr::NoteNewFile(job.Destination());
    return 0;
}

int UserAsciiImport() {
    TraceServiceCall("UserAsciiImport");
    AsciiImport job{OfflineTransferPath(kTagAscSource), OfflineTransferPath(kTagAscDestination)};
    if (!ShowImportDialog(job.Source(), job.Destination(), "Ascii Import")) return 0;
    KeepOfflineTransferPath(kTagAscSource, job.Source());
    KeepOfflineTransferPath(kTagAscDestination, job.Destination());
    RunAsciiImport(job);
    return 0;
}

bool RunAsciiImport(AsciiImport& job) {
    FileMgr::FileClose(true, false, false);
    if (!job.Run()) {
        FileOpen(true);
        return false;
    }
    FileMgr::SelectFile(job.Destination());
    return true;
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
