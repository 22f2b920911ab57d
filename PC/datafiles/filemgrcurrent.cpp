// The current data file: the file switch that also chooses the off-line context showing it,
// closing with the save question, saving and the recipe-teach window.
#include <cstdio>
#include <string>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filemgrstate.h"
#include "PC/datafiles/headerlists.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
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
    // A program running on the file gets no question: its changes are dropped.
    const auto executing = s.services.autoExecuting;
    if (!(executing && executing()) &&
        AskYesNo("Save", "Current file has been modified, save it?")) {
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

void SetTeachRecipeName(const char* name) { FileMgrData().teachRecipe = name ? name : ""; }

std::string RecipeTeachText() {
    const std::string& recipe = FileMgrData().teachRecipe;
    const char* program = "";
    if (Psystem) {
        const auto recipeMode = FileMgrData().services.recipeMode;
        if (!recipeMode)
            ServiceNoteOnce("FileMgr recipe mode",
                            "FileMgr: the auto-program engine's recipe mode is not known yet\n");
        program = recipeMode && recipeMode() ? Psystem->recipe_auto_analysis_file()->GetText()
                                             : Psystem->auto_analysis_file()->GetText();
    }
    char text[600];
    std::snprintf(text, sizeof text,
                  "You are currently\nteaching recipe\n\n%s\n\nand teaching autoprogram\n\n%s\n\n"
                  "Select 'Done With Teach'\nwhen you have finished",
                  recipe.empty() ? "Unknown" : recipe.c_str(), program ? program : "");
    return text;
}

void ShowRecipeTeach() {
    ServiceNoteOnce("FileMgr recipe teach",
                    "FileMgr: the recipe-teach window is a question box for now\n");
    const std::string text = RecipeTeachText();
    do {
        AskButtonUntitled(text.c_str(), 0, 0, "Done With Teach");
    } while (!AskOkCancel("Teach Complete?", "Return to recipe teach?"));
}
