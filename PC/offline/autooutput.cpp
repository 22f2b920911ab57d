#include "PC/offline/autooutput.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "PC/datafiles/filehand.h"
#include "PC/offline/offline.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"

namespace {

// The text after the name's first dot ("" when it has none).
std::string ExtensionOf(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot ? dot + 1 : "";
}

bool SameWithoutCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strcasecmp(a.c_str(), b) == 0;
}

bool ReportExists(const char* name) {
    return FileNameExists(FileName(Automan::ResultDir(), FileBase(name)));
}

Action* Member(OutputFileDialog* dialog, int (OutputFileDialog::*fn)()) {
    return new (ToolkitHeap()) FnAction(dialog, FnRef(fn), 1, ActionArgs::List(acInt));
}

}  // namespace

OutputFileDialog::OutputFileDialog(const char* title, int* results, char* note, int noteLength)
    : OfflineTextDialog(title, results, false),
      title_(title),
      note_(note),
      noteLength_(noteLength) {
    AddButton("&Ok", Member(this, &OutputFileDialog::OkPressed), false, true);
    AddButton("&Note", Member(this, &OutputFileDialog::NotePressed), false, false);
    AddButton("&Cancel", Member(this, &OutputFileDialog::CancelPressed), false, false);
}

int OutputFileDialog::OkPressed() {
    Accept();
    return 0;
}

int OutputFileDialog::CancelPressed() {
    Cancel();
    return 0;
}

int OutputFileDialog::NotePressed() {
    if (note_ && noteLength_ > 0)
        AskString("Auto Output Note", "Note: ", 30, note_, noteLength_, "Ok", "Cancel", nullptr,
                  nullptr);
    return 0;
}

void OutputFileDialog::Accept() {
    char* name = FieldCount() > 0 ? Field(0) : nullptr;
    if (!name) return;
    const bool dotted = std::strchr(name, '.') != nullptr;
    // The buffer holds 80 characters: a name that ".res" would not fit counts as invalid.
    const bool fits = dotted || std::strlen(name) + 4 <= static_cast<std::size_t>(kFieldChars);
    const FileBase base(name);
    if (!base.IsValid() || base.HasWildcards() || !fits ||
        (dotted && !SameWithoutCase(ExtensionOf(name), "res"))) {
        if (!AskOkCancel(title_.c_str(), "Invalid name, try again")) Cancel();
        return;
    }
    if (!dotted) {
        std::strcat(name, ".res");
        if (ReportExists(name) && !AskYesNo(title_.c_str(), "Overwrite existing file?")) return;
    }
    OfflineTextDialog::Accept();
}

bool Automan::AskOutputFile(char* name, char* note, int noteLength) {
    for (;;) {
        int results[OfflineTextDialog::kMaxChoices] = {};
        auto* dialog =
            new (ToolkitHeap()) OutputFileDialog("Auto Output File", results, note, noteLength);
        static const char* const kFormats[] = {"Text", nullptr};
        dialog->AddChoiceList("File format:", kFormats, 0);
        dialog->AddTextField("File name: ", name);
        if (!dialog->Run()) return false;
        format_ = kReportAscii;  // the only format offered while there is no custom report
        if (!ReportExists(name)) return true;
        if (AskOkCancel("Overwrite Confirm",
                        "File %s already exists.  Do you want to overwrite it?", name))
            return true;
    }
}

void Automan::AskDataFileNaming() {
    if (!SavesModifiedData()) return;
    int results[OfflineTextDialog::kMaxChoices] = {};
    auto* dialog = new (ToolkitHeap()) OfflineTextDialog("Auto File Save", results, true);
    static const char* const kNaming[] = {"Timestamp", "Prefix", nullptr};
    dialog->AddChoiceList("File name generation:", kNaming, 0);
    if (!dialog->Run()) return;
    if (results[0] == 0) {
        SetOutputName("", false);
        return;
    }
    char prefix[21] = "";
    if (!AskStringOkCancel("Save", "File name prefix:", 10, prefix, 20)) return;
    std::string stem = prefix;
    if (stem.find('.') == std::string::npos) stem += ".000";
    SetOutputName(stem.c_str(), false);
}
