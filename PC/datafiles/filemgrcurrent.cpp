// The current data file: the file switch that also chooses the off-line context showing it,
// closing with the save question, saving and the recipe-teach window.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filemgrstate.h"
#include "PC/datafiles/headerlists.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

void BeginBusy() {
    if (guiObject) guiObject->BeginBusy();
}
void EndBusy() {
    if (guiObject) guiObject->EndBusy();
}

void PublishLists(ListSet* set, parmlist* image) {
    FileMgrData().listSet = set;
    if (auto publish = FileMgrData().services.publishLists)
        publish(set, image);
    else
        ServiceNoteOnce("FileMgr publish", "FileMgr: the current lists are not published yet\n");
}

void RebindViews() {
    if (auto rebind = FileMgrData().services.rebindViews)
        rebind();
    else
        ServiceNoteOnce("FileMgr rebind", "FileMgr: the offline views are not re-bound yet\n");
}

// The "Start context" of the file's header; 0 when it has none.
int StartContextOf(ListSet* set) {
    if (!set) return 0;
    return set->start_context()->AsLong();
}

bool RecipeMode() {
    if (auto mode = FileMgrData().services.recipeMode) return mode();
    ServiceNoteOnce("FileMgr recipe mode",
                    "FileMgr: the auto-program engine's recipe mode is not known yet\n");
    return false;
}

bool ExecutingOnFile() {
    if (auto executing = FileMgrData().services.executingOnFile) return executing();
    ServiceNoteOnce("FileMgr executing",
                    "FileMgr: whether an auto program runs on the file is not known yet\n");
    return false;
}

bool SaveUnder(filehand& file, const FileName& name) {
    BeginBusy();
    file.SetFileName(name);
    const bool ok = file.Save().TakeError();
    EndBusy();
    return ok;
}

}  // namespace

int CurrentContextId() {
    const DataContext* context = GetDataContext();
    return context ? context->Id() : DataContext::UNKNOWN;
}

void RequestContextUnlessCurrent(int id) {
    if (CurrentContextId() != id) RequestContext(id);
}

void TakeUpCurrentFile() {
    if (DataContext* context = GetDataContext()) context->OpenCurrentFile(0);
}

void SetCaptureInProgress(const FileName& name) { FileMgrData().capturing = name; }
const FileName& CaptureInProgress() { return FileMgrData().capturing; }

bool FileMgr::SwitchFile(const FileName& name, bool activate) {
    Debug(dtFileInt, "file switch %s\n", name.FullPath());
    FileMgrState& s = FileMgrData();
    s.second.SetFileName(FileName());
    bool ok = false;
    BeginBusy();
    const bool capturing = name.IsValid() && !s.capturing.IsEmpty() && name.Compare(s.capturing);
    if (capturing) {
        s.current.SetFileName(name);
        ok = true;
        RequestContextUnlessCurrent(DataContext::NOOL);
    } else if (name.IsValid() && !name.File().IsEmpty() && FileNameExists(name)) {
        s.current.SetFileName(name);
        ListSet* set = nullptr;
        if (s.current.Open().TakeError() && s.current.Header(set).TakeError() && set) {
            const int context = StartContextOf(set);
            if (IsFileContextId(context)) {
                parmlist* image = nullptr;
                s.current.GetImage(image).TakeError();
                PublishLists(set, image);
                Debug(dtFileInt, "fs new context %d\n", context);
                if (CurrentContextId() == context) {
                    if (ContextSwitcher* switcher = GetContextSwitcher()) switcher->Request(0);
                    RebindViews();
                } else {
                    RequestContext(context);
                }
                ok = true;
            }
        }
        if (!ok) {
            s.current.Close();
            s.listSet = nullptr;
        }
    }
    if (ok) {
        if (s.current.Name().Drive() != '!') {
            s.currentDir = s.current.Name().Dir();
            if (Psystem) Psystem->current_dos_path()->SetText(s.currentDir.Str());
        }
    } else {
        Debug(dtFileInt, "open failed\n");
        s.current.SetFileName(FileName());
        RequestContextUnlessCurrent(DataContext::NOOL);
    }
    SetOpenFileName(s.current.Name());
    const ContextSwitcher* switcher = GetContextSwitcher();
    const int pending = switcher ? switcher->Pending() : 0;
    if (activate && (pending == 0 || pending == CurrentContextId())) TakeUpCurrentFile();
    s.lastClosed.Clear();
    EndBusy();
    return ok;
}

bool OpenDataFile(const FileName& name, bool activate) {
    const FileName copy = name;
    FileMgr::FileClose(true, false, false);
    const bool ok = FileMgr::SwitchFile(copy, activate);
    if (!ok && copy.IsValid() && !copy.File().IsEmpty() && FileNameExists(copy))
        SayError("Not a Corvane file");
    return ok;
}

void FileMgr::FileClose(bool ask, bool resetContext, bool keepOpenName) {
    Debug(dtFileInt, "fi FileClose\n");
    FileMgrState& s = FileMgrData();
    if (s.current.IsOpen()) {
        if (ask && s.current.IsModified() &&
            AskYesNo("Save", "Current file has been modified, save it?"))
            SaveDataFile(nullptr, true, true, nullptr);
        s.current.Close();
        PublishLists(nullptr, nullptr);
    }
    if (s.current.Name().IsValid() && !s.current.Name().IsEmpty()) {
        s.lastClosed = s.current.Name();
        Debug(dtFileInt, "set last closed %s\n", s.lastClosed.FullPath());
    }
    if (!keepOpenName) SetOpenFileName(FileName());
    if (resetContext) {
        RequestContextUnlessCurrent(DataContext::NOOL);
        s.lastClosed.Clear();
    }
}

void FileOpen(bool activate) {
    FileMgrState& s = FileMgrData();
    Debug(dtFileInt, "FileOpen() %s %s\n", s.current.Name().FullPath(), s.lastClosed.FullPath());
    FileMgr::FileClose(true, false, false);
    const FileName last = s.lastClosed;
    FileMgr::SwitchFile(last, activate);
}

bool SaveDataFile(filehand* file, bool overwriteWarn, bool setOpenName, const char* name) {
    Debug(dtFileInt, "fi save\n");
    filehand& target = file ? *file : FileMgrData().current;
    const FileName old = target.Name();
    FileName copy = old;
    bool ok = false;
    if (name == nullptr) {
        auto chooser = FileMgrData().services.saveAsDialog;
        if (!chooser) {
            ServiceNoteOnce("FileMgr save as", "FileMgr: no \"Save As\" file selection\n");
            return false;
        }
        const std::uint32_t flags =
            kSaveAsCaptureDrive | (overwriteWarn ? kSaveAsOverwriteWarn : kSaveAsMustNotExist);
        for (;;) {
            if (!chooser("Save As", copy, flags)) return false;
            ok = SaveUnder(target, copy);
            if (ok || !AskNoYes("Error", "Could not save.  Disk may be full.  Try again?")) break;
        }
    } else {
        copy.SetFile(FileBase(name));
        ok = SaveUnder(target, copy);
        if (!ok) SayError("Could not save file %s\n  Disk may be full.", copy.FullPath());
    }
    if (!ok) return false;
    if (!target.Name().Compare(old)) FileMgr::NoteNewFile(target.Name());
    if (setOpenName) FileMgr::SetOpenFileName(target.Name());
    return true;
}

void FileMgr::SaveCommand() {
    filehand& current = FileMgrData().current;
    if (current.IsOpen() && current.IsModified())
        SaveDataFile(&current, true, true, current.Name().File().Name());
}

void FileMgr::SaveAsCommand() {
    if (FileMgrData().current.IsOpen()) SaveDataFile(nullptr, true, true, nullptr);
}

void FileMgr::SaveOrRevert() {
    FileMgrState& s = FileMgrData();
    if (!s.current.IsOpen() || !s.current.IsModified()) return;
    // A program working on the file cannot answer: its changes are dropped.
    if (!ExecutingOnFile() && AskYesNo("Save", "Current file has been modified, save it?")) {
        SaveDataFile(nullptr, true, true, nullptr);
        return;
    }
    const FileName name = s.current.Name();
    s.current.Close();
    s.current.SetFileName(name);
    ListSet* set = nullptr;
    if (s.current.Open().TakeError() && s.current.Header(set).TakeError() && set) {
        parmlist* image = nullptr;
        s.current.GetImage(image).TakeError();
        PublishLists(set, image);
        if (DataContext::IsOffline()) RebindViews();
    } else {
        PublishLists(nullptr, nullptr);
    }
}

// ---- the recipe-teach window --------------------------------------------------------------------

void SetTeachRecipeName(const char* name) {
    constexpr std::size_t kRecipeChars = 128;
    FileMgrData().teachRecipe = std::string(name ? name : "").substr(0, kRecipeChars);
}

void KeepMacroStatusRecipe(const char* fieldText) {
    constexpr std::size_t kLabelChars = 8;  // "Recipe: "
    const std::string text = fieldText ? fieldText : "";
    SetTeachRecipeName(text.size() > kLabelChars ? text.c_str() + kLabelChars : "");
}

std::string RecipeTeachText() {
    const std::string& recipe = FileMgrData().teachRecipe;
    const char* program = "";
    if (Psystem) {
        program = RecipeMode() ? Psystem->recipe_auto_analysis_file()->GetText()
                               : Psystem->auto_analysis_file()->GetText();
    }
    char text[600];
    std::snprintf(text, sizeof text,
                  "You are currently\nteaching recipe\n\n%s\n\nand teaching autoprogram\n\n%s\n\n"
                  "Select 'Done With Teach'\nwhen you have finished",
                  recipe.empty() ? "Unknown" : recipe.c_str(), program ? program : "");
    return text;
}

namespace {

LayoutItem* Column() { return new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT); }

// The recipe-teach window: the text line by line, an empty line and "Done With Teach", whose
// action asks whether teaching is complete; only then does the window go (and Open go on).
class RecipeTeachWindow : public Dialog {
public:
    explicit RecipeTeachWindow(const std::string& text)
        : Dialog(new (ToolkitHeap()) LayoutItem(0, 100, 155, 300, 0), "Recipe Teach", DF_KEEP) {
        auto* column = new (ToolkitHeap()) PlainLayout(LP_BELOW, LP_LEFT, LS_FIT, LS_FIT, 0);
        AddToLayout(column);
        // The labels show these texts where they are: they live as long as the window.
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines_.push_back(text.substr(start, end - start));
        lines_.push_back(text.substr(start));
        lines_.push_back("");
        for (const std::string& line : lines_)
            column->Add(new (ToolkitHeap()) Label(Column(), line.c_str()));
        auto* buttons = new (ToolkitHeap()) DialogLayout(LP_CENTRE_X, LP_BELOW);
        AddToLayout(buttons);
        auto* done = new (ToolkitHeap())
            FnAction(static_cast<void*>(this), FnRef(&RecipeTeachWindow::TeachDone), 1,
                     ActionArgs::List(acInt));
        buttons->Add(new (ToolkitHeap())
                         PushButton(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT),
                                    "Done With Teach", done, 1, uibDefault));
    }

    int TeachDone() {
        if (!guiObject) return 0;
        guiObject->PutUp(this);
        if (AskOkCancel("Teach Complete?", "Return to recipe teach?"))
            guiObject->TakeDownLater(this);
        return 0;
    }

private:
    std::vector<std::string> lines_;
};

RecipeTeachWindow* teachWindow = nullptr;

}  // namespace

void ShowRecipeTeach() {
    const std::string text = RecipeTeachText();
    if (!guiObject) {
        // Without windows the operator answers the same questions as boxes.
        AskButtonUntitled(text.c_str(), 0, 0, "Done With Teach");
        while (!AskOkCancel("Teach Complete?", "Return to recipe teach?"))
            AskButtonUntitled(text.c_str(), 0, 0, "Done With Teach");
        return;
    }
    std::unique_ptr<RecipeTeachWindow> window(new (ToolkitHeap()) RecipeTeachWindow(text));
    teachWindow = window.get();
    window->Show();
    teachWindow = nullptr;
}
