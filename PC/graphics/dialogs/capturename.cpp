#include "PC/graphics/dialogs/capturename.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "PC/datafiles/filehand.h"
#include "PC/graphics/bars/bars.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/rtscreen.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/filespec.h"

CaptureName captureName;

namespace {

constexpr int kLastNumber = 999;
constexpr std::size_t kShortFileText = 20;
constexpr int kStateField = 3;
constexpr int kFileField = 4;
constexpr char kCaptureDir[] = "!:\\";

CaptureDialogState dialogState;

// The leading decimal digits of a text as a number (0 without digits).
int LeadingNumber(const char* text) {
    int n = 0;
    for (const char* p = text; *p && std::isdigit(static_cast<unsigned char>(*p)) && n <= 100000;
         ++p)
        n = n * 10 + (*p - '0');
    return n;
}

bool IsZeroOrEmpty(const char* ext) {
    return *ext == 0 || std::strcmp(ext, "0") == 0 || std::strcmp(ext, "00") == 0 ||
           std::strcmp(ext, "000") == 0;
}

bool CaptureFileExists(const FileBase& name) {
    FileName path(DirName(kCaptureDir), name);
    ResolveCaptureDir(path);
    return FileNameExists(path);
}

// The largest number among the extensions of the capture directory's files of that stem; -1
// when there is none.
int HighestNumber(const char* stem) {
    FileSpec spec(DirName(kCaptureDir), FileBase("*.*"));
    ResolveCaptureDir(spec);
    int highest = -1;
    for (file_iter files(spec); files.Next().IsValid();) {
        const FileBase& file = files.Current().File();
        if (std::strcmp(file.Stem(), stem) == 0)
            highest = std::max(highest, LeadingNumber(file.Ext()));
    }
    return highest;
}

void StoreCaptureName() {
    if (Psystem == nullptr) return;
    Psystem->last_captured_file_name()->SetText(
        captureName.IsDateTime() ? "" : captureName.Name().Name());
}

}  // namespace

FileName CaptureName::Path() const {
    FileName path(DirName(kCaptureDir), name_);
    ResolveCaptureDir(path);
    return path;
}

void NextCaptureFileName(const FileBase& base) {
    if (!base.IsValid() || base.IsEmpty()) {
        captureName.Clear();
        StoreCaptureName();
        return;
    }
    int n = LeadingNumber(base.Ext());
    if ((n < 1 || n > kLastNumber) && !IsZeroOrEmpty(base.Ext())) {
        // A fixed name: used as it is, never over an existing file.
        captureName.SetName(base);
        if (CaptureFileExists(base)) captureName.Clear();
    } else {
        const int highest = HighestNumber(base.Stem());
        if (highest >= n) n = highest + 1;
        if (n > kLastNumber) {
            captureName.Clear();
        } else {
            char text[FileBase::kNameMax + 1];
            std::snprintf(text, sizeof text, "%s.%03d", base.Stem(), n);
            captureName.SetName(FileBase(text));
        }
    }
    StoreCaptureName();
}

void AdvanceCaptureFileName() {
    if (captureName.IsDateTime() || !CaptureFileExists(captureName.Name())) return;
    FileBase next = captureName.Name();
    next.IncrementExt();
    captureName.SetName(next);
    if (captureName.IsDateTime() || CaptureFileExists(next)) captureName.Clear();
    StoreCaptureName();
}

void InitCaptureFileName() {
    const char* stored = Psystem ? Psystem->last_captured_file_name()->GetText() : "";
    NextCaptureFileName(FileBase(stored ? stored : ""));
    ShowCaptureFile(captureName.Name(), nullptr);
}

FileBase CaptureFileBase(DosTime now) {
    if (!captureName.IsDateTime()) return captureName.Name();
    FileBase name;
    name.SetFromDate(now);
    return name;
}

std::string CaptureStateText(const char* state) {
    char text[36];
    std::snprintf(text, sizeof text, "Capture: %s", state ? state : "");
    return text;
}

std::string CaptureFileText(const FileBase& name) {
    const std::string file = name.IsValid() && !name.IsEmpty() ? name.Name() : "Date/Time";
    if (file.size() > kShortFileText)
        return "File: " + file.substr(0, 8) + "..." + file.substr(file.size() - 9);
    char text[36];
    std::snprintf(text, sizeof text, "File: %s", file.c_str());
    return text;
}

void ShowCaptureFile(const FileBase& name, const char* state) {
    if (!DataContext::IsRealtime()) return;
    if (state) StatusBar::ShowText(kStateField, CaptureStateText(state).c_str());
    StatusBar::ShowText(kFileField, CaptureFileText(name).c_str());
}

const char* CaptureNote() { return dialogState.noNote ? "" : dialogState.note; }

CaptureDialogState& CaptureDialog() { return dialogState; }

// ---- The dialog ---------------------------------------------------------------------------------

namespace {

// Sets a flag of the dialog state to the value of the radio button pressed.
class SetFlagAction : public Action {
public:
    SetFlagAction(std::int16_t* flag, std::int16_t value) : flag_(flag), value_(value) {}
    void Do(const std::byte* /*args*/, ActionValue& result) override {
        *flag_ = value_;
        result.SetType(acInt);
        result.SetInt(1);
    }

private:
    std::int16_t* flag_;
    std::int16_t value_;
};

RadioGroup* Choice(std::int16_t* flag, const char* first, const char* second) {
    auto* group = new (ToolkitHeap()) RadioGroup(std::uint32_t{0});
    const auto button = [&](const char* text, std::int16_t value) {
        group->Add(new (ToolkitHeap())
                       RadioButton(text, new (ToolkitHeap()) SetFlagAction(flag, value), value,
                                   uibNone, *flag == value ? OPT_SELECTED : 0));
    };
    button(first, 1);
    button(second, 0);
    return group;
}

int OnOk() { return CaptureDialogOk() ? 1 : 0; }
int OnCapture() { return CaptureDialogCapture() ? 1 : 0; }

}  // namespace

bool CaptureDialogOk() {
    CaptureDialogState& s = dialogState;
    if (s.workDateTime) {
        NextCaptureFileName(FileBase());
    } else {
        NextCaptureFileName(FileBase(s.nameText));
        if (captureName.IsDateTime()) {
            SayError("FileName not valid");
            if (guiObject) CaptureFileNameDialog();
            return false;
        }
    }
    s.dateTime = s.workDateTime;
    if (s.noNote) s.note[0] = 0;
    ShowCaptureFile(captureName.Name(), nullptr);
    return true;
}

bool CaptureDialogCapture() {
    CaptureDialogOk();
    return StartRealtimeCapture();
}

Dialog* CaptureFileNameDialog() {
    CaptureDialogState& s = dialogState;
    // At most 40 characters of the name come in.
    const std::string name = captureName.IsDateTime() ? "" : captureName.Name().Name();
    const std::size_t n = std::min(name.size(), sizeof s.nameText - 1);
    name.copy(s.nameText, n);
    s.nameText[n] = 0;
    s.workDateTime = s.dateTime;

    auto* dialog = new (ToolkitHeap()) Dialog("Capture Filename", DF_MODELESS);
    dialog->Add(Choice(&s.workDateTime, "Date/Time stamp", "Filename"));
    dialog->Add(new (ToolkitHeap()) Label("&Name:", 0));
    dialog->Add(new (ToolkitHeap()) EditField(40, s.nameText, 35, 0, TFO_CALLER_BUFFER));
    dialog->Add(new (ToolkitHeap()) Label(" ", 0));
    dialog->Add(Choice(&s.noNote, "No Note", "Use Note"));
    dialog->Add(new (ToolkitHeap()) Label("Note:", 0));
    dialog->Add(new (ToolkitHeap()) EditField(50, s.note, static_cast<int>(sizeof s.note) - 1, 0,
                                              TFO_CALLER_BUFFER));
    auto* row = new (ToolkitHeap()) RowGroup(std::uint32_t{0});
    row->Add(new (ToolkitHeap()) PushButton("&Ok", &OnOk, 1, uibDefault | uibClose));
    row->Add(new (ToolkitHeap()) PushButton("Capture", &OnCapture, 0, uibClose));
    row->Add(new (ToolkitHeap()) PushButton("&Cancel", 0, uibClose));
    dialog->Add(row);
    if (guiObject) guiObject->PutUp(dialog);
    return dialog;
}
