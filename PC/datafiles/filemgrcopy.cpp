// Moving, copying and renaming files, renaming directories and renaming a set of files with
// sequential numeric extensions. The names of the source are listed before the first file is
// touched, so a target that also matches the source pattern is never handled twice; the result
// is false when any file failed or the operator stopped the operation part-way.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filemgrops.h"
#include "PC/datafiles/filemgrstate.h"
#include "PC/datafiles/filespanel.h"
#include "PC/datafiles/fileutil.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

namespace {

struct OpWords {
    const char* title;
    const char* participle;
    const char* progress;
    const char* error;
};
constexpr OpWords kWords[] = {{"Copy", "copied", "Copying Files", "copying"},
                              {"Move", "moved", "Moving Files", "moving"},
                              {"Rename", "renamed", "Renaming Files", "renaming"},
                              {"Rename", "renamed", "Renaming Files", "renaming"}};

const OpWords& Words(int op) { return kWords[op >= 0 && op <= 3 ? op : 0]; }

bool IsExistingDir(const FileName& name) {
    if (!name.IsValid() || name.File().HasWildcards()) return false;
    const DirName whole(name.FullPath());
    return whole.IsValid() && whole.Exists();
}

DirName AsDir(const FileName& name) { return DirName(name.FullPath()); }

DirName Parent(const DirName& dir) {
    DirName up = dir;
    up.Set("..");
    return up;
}

bool Within(const DirName& inner, const DirName& outer) {
    const std::size_t n = std::strlen(outer.Str());
    return std::strncmp(inner.Str(), outer.Str(), n) == 0 &&
           (inner.Str()[n] == 0 || inner.Str()[n] == '\\' || outer.Str()[n - 1] == '\\');
}

// The files of the source, listed once before anything changes.
std::vector<FileName> Snapshot(const FileSpec& source) {
    FileSpec spec = source;
    ResolveCaptureDir(spec);
    std::vector<FileName> out;
    for (file_iter it(spec, FileAttrHidden); it.Next().IsValid();)
        if (!it.IsDirectory()) out.push_back(it.Current());
    return out;
}

enum class Overwrite { Yes, All, Skip, Stop };

Overwrite AskOverwrite(const FileName& target, bool several) {
    char text[400];
    std::snprintf(text, sizeof text, "File %s already exists.  Do you want to overwrite it?",
                  target.FullPath());
    if (several) {
        switch (AskBut("Overwrite Confirm", text, 0, 2, "&Yes", "Yes to &All", "&No", "&Cancel",
                       adtButtons)) {
        case 0: return Overwrite::Yes;
        case 1: return Overwrite::All;
        case 2: return Overwrite::Skip;
        default: return Overwrite::Stop;
        }
    }
    switch (
        AskBut("Overwrite Confirm", text, 0, 1, "&Yes", "&No", "&Cancel", nullptr, adtButtons)) {
    case 0: return Overwrite::Yes;
    case 1: return Overwrite::Skip;
    default: return Overwrite::Stop;
    }
}

}  // namespace

bool MoveCopyRenameFiles(const FileSpec& source, const FileName& dest, int op, bool askOverwrite,
                         bool reopen, bool refreshWindow) {
    if (source.Dir().IsEmpty() || !source.Dir().IsValid() || !dest.IsValid() || dest.IsEmpty() ||
        !FileExistsAt(source))
        return false;
    const OpWords& words = Words(op);
    const bool srcIsDir = SpecNamesDirectory(source);
    const bool dstIsDir = IsExistingDir(dest);
    const DirName srcDir = srcIsDir ? AsDir(source.Name()) : source.Dir();
    const DirName dstDir = dstIsDir ? AsDir(dest) : dest.Dir();
    FileMgrState& s = FileMgrData();
    FileName cur = s.current.Name();
    const bool curValid = cur.IsValid() && !cur.File().IsEmpty();
    const FileName highlighted = FileMgr::HighlightedFile();
    const bool windowAffected = srcIsDir ? Within(FileMgr::GetCurrentDir(), srcDir)
                                         : (highlighted.IsValid() && source.Matches(highlighted));
    bool ok = false;

    if (op == kOpRename && srcIsDir) {
        if (Parent(srcDir) == Parent(AsDir(dest))) {
            const std::string from = srcDir.HostPath(),
                              to = Parent(srcDir).HostPath() + "/" + dest.File().Name();
            ok = !from.empty() && std::rename(from.c_str(), to.c_str()) == 0;
            if (ok && curValid && Within(cur.Dir(), srcDir)) {
                const std::string rest = cur.Dir().Str() + std::strlen(srcDir.Str());
                cur = FileName(DirName((std::string(dest.FullPath()) + rest).c_str()), cur.File());
            }
        }
    } else {
        const std::vector<FileName> files =
            Snapshot(srcIsDir ? FileSpec(srcDir, FileBase("*.*")) : source);
        const bool several = files.size() > 1;
        std::unique_ptr<OperationBox> box;
        if (several)
            box = OperationBox::Make(words.progress);
        else if (guiObject)
            guiObject->BeginBusy();
        FileName target = dest;
        bool ask = askOverwrite;
        bool failed = false;
        for (const FileName& file : files) {
            if (dstIsDir)
                target = FileName(dstDir, file.File());
            else if (dest.File().HasWildcards()) {
                target = dest;
                target.Substitute(file);
            }
            if (!target.IsValid() || target.File().IsEmpty() || target.Compare(file)) {
                failed = true;
                break;
            }
            const FileName& capturing = CaptureInProgress();
            if (!capturing.IsEmpty() && file.Compare(capturing)) {
                AskOk("Warning", "%s is currently being captured and cannot be %s", file.FullPath(),
                      words.participle);
                continue;
            }
            if (!capturing.IsEmpty() && target.Compare(capturing)) {
                if (!AskYesNo("Warning",
                              "%s is currently being captured.\nDo you wish to copy over it?",
                              target.FullPath()))
                    continue;
                if (auto abort = s.services.abortCapture) abort();
            }
            if (ask && FileNameExists(target)) {
                const Overwrite answer = AskOverwrite(target, several);
                if (answer == Overwrite::Stop) {
                    failed = true;
                    break;
                }
                if (answer == Overwrite::Skip) continue;
                if (answer == Overwrite::All) ask = false;
            }
            if (curValid && FileNameExists(target) && target.Compare(s.current.Name()))
                FileMgr::FileClose(false, reopen, false);
            if (box) box->Show(file.File().Name());
            if (box && box->Cancelled()) {
                failed = true;
                break;
            }
            if (file_copy(file, target, op != kOpCopy)) {
                ok = true;
                if (op != kOpCopy && curValid && file.Compare(cur)) cur = target;
            } else {
                failed = true;
            }
            if (op == kOpRenameSequence) target.IncrementExt();
        }
        if (!box && guiObject) guiObject->EndBusy();
        // Every file handled, none failed and nothing stopped: only then success.
        ok = ok && !failed;
    }

    const FileName now = s.current.Name();
    if (now.IsEmpty() && curValid && reopen && FileNameExists(cur)) {
        OpenDataFile(cur, true);
    } else if (curValid && !cur.Compare(now) && FileNameExists(cur)) {
        Debug(dtFileInt, "new open file path %s\n", cur.FullPath());
        FileMgr::SetOpenFileName(cur);
        if (reopen && std::strcmp(cur.File().Name(), now.File().Name()) != 0) TakeUpCurrentFile();
    }
    if (FilesPanel* w = FileMgr::Panel())
        w->FilesChanged(source, dest, op, srcIsDir, dstIsDir, windowAffected, ok, refreshWindow);
    if (!(srcDir == dstDir) && Psystem) Psystem->copy_path()->SetText(dstDir.Str());
    return ok;
}

// ---- the dialog's checks ------------------------------------------------------------------------

namespace {

// What the dialog resolved: the source, the destination and the operation (3 when the check box
// asks for sequential extensions).
struct Resolved {
    FileSpec source;
    FileName dest;
    int op = 0;
};

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...) {
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string MissingSource(const FileName& name, int op) {
    if (!DriveExists(name.Drive())) return Printed("Drive '%c' does not exist\n", name.Drive());
    if (IsRootDir(name)) {
        std::string word = Words(op).title;
        word[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
        return Printed("Cannot %s root directory\n", word.c_str());
    }
    if (!name.Dir().Exists()) return Printed("Directory %s does not exist", name.Dir().Str());
    if (name.File().HasWildcards()) return Printed("No files matching %s", name.FullPath());
    return Printed("File %s does not exist", name.FullPath());
}

}  // namespace

std::string CheckMoveCopyRename(const FileSpec& selection, bool several, int op,
                                const char* fromText, const char* toText, bool sequential,
                                FileSpec& source, FileName& dest, int& opOut) {
    if (op == kOpRename || op == kOpRenameSequence) op = sequential ? kOpRenameSequence : kOpRename;
    opOut = op;
    const OpWords& words = Words(op);
    bool srcIsDir = false;
    if (several) {
        source = selection;
        srcIsDir = SpecNamesDirectory(selection);
    } else {
        FileName name(selection.Dir());
        if (fromText && *fromText) name.Set(fromText);
        if (!name.IsValid() || name.IsEmpty()) return "Invalid source";
        srcIsDir = IsExistingDir(name);
        if (srcIsDir && op != kOpRename) {
            name = FileName(AsDir(name), FileBase("*.*"));
            srcIsDir = false;
        }
        const bool exists = (op == kOpMove || op == kOpRename)
                                ? FileExistsAt(FileSpec(name))
                                : FileNameExists(name) || FileExistsAt(FileSpec(name));
        if (!exists && !srcIsDir) return MissingSource(name, op);
        if (IsRootDir(name)) return Printed("The root directory cannot be %s\n", words.participle);
        source = FileSpec(name);
    }
    const bool rename = op == kOpRename || op == kOpRenameSequence;
    DirName start =
        rename ? (srcIsDir ? Parent(AsDir(source.Name())) : source.Dir()) : selection.Dir();
    dest = FileName(start);
    if (toText && *toText) dest.Set(toText);
    bool dstIsDir = IsExistingDir(dest);
    if (op == kOpRenameSequence && dest.IsValid()) {
        if (dstIsDir) return "A destination filename is required for sequenced renames";
        int number = 0;
        const char* ext = dest.File().Ext();
        if (*ext) {
            char* end = nullptr;
            const long value = std::strtol(ext, &end, 10);
            if (end == ext || *end != 0) return "File extension must be a number";
            number = static_cast<int>(value);
        }
        dest.SetExt(Printed("%03d", number).c_str());
        dstIsDir = false;
    }
    const bool srcSeveral = SpecIsSeveral(source);
    if (!dest.IsValid() || dest.IsEmpty()) return "Invalid destination";
    if (!DriveExists(dest.Drive())) return Printed("Drive '%c' does not exist\n", dest.Drive());
    if (!dest.Dir().Exists()) return Printed("Directory %s does not exist", dest.Dir().Str());
    if (op != kOpRenameSequence && srcSeveral && !dstIsDir && !dest.File().HasWildcards())
        return "Multiple files cannot be copied into one";
    if (dest.Compare(source.Name()) || (!srcIsDir && dstIsDir && AsDir(dest) == source.Dir())) {
        if (srcSeveral) return Printed("Files cannot be %s to themseleves", words.participle);
        return Printed("%s cannot be %s to itself", srcIsDir ? "Directory" : "File",
                       words.participle);
    }
    if (op == kOpRename && srcIsDir) {
        if (!(dest.Dir() == source.Dir())) return "Directories cannot be moved";
        if (FileExistsAt(FileSpec(dest))) return Printed("%s already exists", dest.FullPath());
    }
    if (op == kOpRenameSequence && dest.File().HasWildcards())
        return "Wildcards are not allowed in destination";
    const FileName& capturing = CaptureInProgress();
    if (!srcSeveral && !capturing.IsEmpty() &&
        (srcIsDir ? Within(capturing.Dir(), AsDir(source.Name())) : source.Matches(capturing)))
        return Printed("%s is currently being captured and cannot be %s", capturing.FullPath(),
                       words.participle);
    return "";
}

std::string MoveCopyRenameQuestion(const FileSpec& source, const FileName& dest, int op) {
    const OpWords& words = Words(op);
    const bool srcIsDir = SpecNamesDirectory(source);
    const bool dstIsDir = IsExistingDir(dest);
    std::string target;
    if (!(dest.Dir() == source.Dir()) || (dstIsDir && !srcIsDir)) {
        target = dest.FullPath();
    } else {
        FileName shown = dest;
        if (!SpecIsSeveral(source) && !srcIsDir && dest.File().HasWildcards())
            shown.Substitute(source.Name());
        target = shown.File().Name();
    }
    if (op == kOpRenameSequence) target += "...";
    if (SpecIsSeveral(source))
        return Printed("Files will be %s to %s", words.participle, target.c_str());
    return Printed(
        "%s %s will be %s to %s",
        srcIsDir ? "Directory" : (dest.File().HasWildcards() ? "Files matching" : "File"),
        source.Name().FullPath(), words.participle, target.c_str());
}

bool FileMgr::MoveCopyRename(const FileSpec& spec, int op, bool reopen) {
    const OpWords& words = Words(op);
    DirName remembered(Psystem ? Psystem->copy_path()->GetText() : "");
    const DirName startDir =
        remembered.IsValid() && !remembered.IsEmpty() ? remembered : spec.Dir();
    const bool several = spec.Count() >= 2;
    EntryRequest request;
    request.title = words.title;
    if (several) {
        std::string word = words.title;
        request.labels.push_back(Printed("%s %d files", word.c_str(), spec.Count()));
    }
    request.labels.push_back("Current directory:");
    request.labels.push_back(spec.Dir().Str());
    const std::string single = spec.Count() == 1 ? spec.Names().At(0).Name() : "";
    if (!several) {
        request.fieldLabels.push_back("&From:");
        request.fields.push_back(single);
    }
    request.fieldLabels.push_back("&To:");
    if (op == kOpRename)
        request.fields.push_back(single);
    else
        request.fields.push_back(startDir == spec.Dir() ? "" : startDir.Str());
    if (op == kOpRename) request.checkText = "&Rename with sequential file extensions";

    FileSpec source;
    FileName dest;
    int finalOp = op;
    const auto check = [&](const EntryRequest& r) {
        const char* from = several ? "" : r.fields[0].c_str();
        const char* to = r.fields.back().c_str();
        const std::string error =
            CheckMoveCopyRename(spec, several, op, from, to, r.checked, source, dest, finalOp);
        if (!error.empty()) {
            SayError("%s", error.c_str());
            return EntryCheck::Retry;
        }
        const std::string question = MoveCopyRenameQuestion(source, dest, finalOp);
        const std::string title = std::string(Words(finalOp).title) + " Confirm";
        return AskOkCancel(title.c_str(), "%s", question.c_str()) ? EntryCheck::Accept
                                                                  : EntryCheck::Retry;
    };
    if (!RunEntryDialog(request, check)) return false;
    if (!MoveCopyRenameFiles(source, dest, finalOp, true, reopen, true)) {
        SayError("Error %s %s to %s.  Disk may be full.", Words(finalOp).error,
                 source.Name().FullPath(), dest.FullPath());
        return false;
    }
    return true;
}

void FileMgr::MoveCopyRenameCommand(int op) { MoveCopyRename(Selection(), op, true); }
