#include "PC/automation/fileexports.h"

#include <cstring>
#include <string>

#include "PC/datafiles/capturefile.h"
#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/realtime/datacontext.h"
#include "System/processman.h"
#include "System/servicetrace.h"

namespace {

constexpr std::size_t kRecipeChars = 128;
// Field 0 reads "Recipe: " and the name.
constexpr std::size_t kRecipeStart = 8;

bool OffLine() { return DataContext::IsOffline() && DataContext::UiLoopEnabled(); }

// The switch has happened and the new context's input loop runs.
bool FileContextUp() {
    const ContextSwitcher* switcher = GetContextSwitcher();
    const DataContext* context = GetDataContext();
    return (!switcher || switcher->Pending() == 0) && context && context->IsActive() &&
           DataContext::UiLoopEnabled();
}

DirName DirOf(const FileName& name) { return DirName(name.FullPath()); }

bool Transfer(const FileName& source, const FileName& destination, int op, bool ask) {
    return MoveCopyRenameFiles(FileSpec(source), destination, op, ask, false, false);
}

}  // namespace

bool OpenImageFile(const FileName& name) {
    TraceServiceCall("OpenImageFile");
    if (!OffLine() || !name.IsValid() || name.File().IsEmpty() || !FileNameExists(name))
        return false;
    if (!OpenDataFile(name, true)) return false;
    while (!FileContextUp() && ProcessManager::IsCoreThread()) Yield();
    return true;
}

void SaveFile() {
    TraceServiceCall("SaveFile");
    FileMgr::SaveCommand();
}

void OpenFile(FileName& result) {
    TraceServiceCall("OpenFile");
    result = FileMgr::CurrentFile().Name();
}

void CurrentFile(FileName& result) {
    TraceServiceCall("CurrentFile");
    result = FileMgr::HighlightedFile();
}

bool FileDelete(const FileName& name) {
    TraceServiceCall("FileDelete");
    return DeleteDataFiles(FileSpec(name), false);
}

bool FileCopy(const FileName& source, const FileName& destination, bool ask) {
    TraceServiceCall("FileCopy");
    return Transfer(source, destination, kOpCopy, ask);
}

bool FileMove(const FileName& source, const FileName& destination, bool ask) {
    TraceServiceCall("FileMove");
    return Transfer(source, destination, kOpMove, ask);
}

bool FileRename(const FileName& source, const FileName& destination, bool ask) {
    TraceServiceCall("FileRename");
    return Transfer(source, destination, kOpRename, ask);
}

bool CreateDir(const FileName& name) {
    TraceServiceCall("CreateDir");
    return MakeDirectory(DirOf(name));
}

bool CreateNestedDir(const FileName& name) {
    TraceServiceCall("CreateNestedDir");
    return FileMgr::CreateNestedDir(DirOf(name));
}

void OffLineTeach() {
    TraceServiceCall("OffLineTeach");
    FileMgr::Start(0);
}

void SetMacroStatusBar(int field, const char* text) {
    TraceServiceCall("SetMacroStatusBar");
    if (field == 0) {
        // A text shorter than "Recipe: " names no recipe (nothing is read past its end).
        const std::size_t length = text ? std::strlen(text) : 0;
        const std::string recipe =
            length > kRecipeStart ? std::string(text + kRecipeStart).substr(0, kRecipeChars) : "";
        SetTeachRecipeName(recipe.c_str());
    }
    if (field < 0 || field > 4) return;
    ServiceNoteOnce(
        "SetMacroStatusBar",
        "SetMacroStatusBar: there is no macro status bar yet; the field is not shown\n");
}

void ConvertFiles() {
    TraceServiceCall("ConvertFiles");
    ConvertDataFiles();
}

void LastCapturedFileName(FileName& result) {
    TraceServiceCall("LastCapturedFileName");
    if (!LastCapturedFile(result)) result.Clear();
}
