// Deleting files and directory trees for the operator, with the confirmations, the question for
// the file being captured and a wait box whose "&Abort" stops between files.
//
// A tree is removed bottom-up without ever following a symbolic link: a link found in the tree
// (to a file or a directory) is removed itself, so a deletion never reaches outside the tree.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filemgrops.h"
#include "PC/datafiles/filemgrstate.h"
#include "PC/datafiles/filespanel.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/sysutil.h"

namespace {

bool IsLink(const std::string& host) {
    struct stat st {};
    return !host.empty() && ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool RemoveOne(const FileName& file) {
    FileName name = file;
    ResolveCaptureDir(name);
    const std::string host = name.HostPath();
    if (host.empty() || ::unlink(host.c_str()) != 0) {
        Debug(dtFileMan, "remove failed %s %d\n", name.FullPath(), errno);
        return false;
    }
    return true;
}

bool RemoveDirectory(const DirName& dir) {
    const std::string host = dir.HostPath();
    if (host.empty() || ::rmdir(host.c_str()) != 0) {
        Debug(dtFileMan, "remove dir failed %s %d\n", dir.Str(), errno);
        return false;
    }
    return true;
}

// The deletion in progress: its wait box (several files) or the busy state (one file).
class DeleteRun {
public:
    explicit DeleteRun(bool several) {
        if (several)
            box_ = OperationBox::Make("Deleting Files");
        else if (guiObject)
            guiObject->BeginBusy();
    }
    ~DeleteRun() {
        if (!box_ && guiObject) guiObject->EndBusy();
    }
    DeleteRun(const DeleteRun&) = delete;
    DeleteRun& operator=(const DeleteRun&) = delete;

    void Show(const char* text) {
        if (box_) box_->Show(text);
    }
    bool Cancelled() { return box_ && box_->Cancelled(); }

    // Deletes the files of the snapshot; false at the first failure or an abort.
    bool Files(const std::vector<FileName>& files) {
        for (const FileName& file : files) {
            Show(file.File().Name());
            if (!CaptureInProgress().IsEmpty() && file.Compare(CaptureInProgress()) &&
                !AskYesNo("Warning", "%s is currently being captured, delete it?",
                          file.FullPath())) {
                continue;
            }
            Debug(dtFileMan, "remove %s\n", file.FullPath());
            if (!RemoveOne(file)) return false;
            if (Cancelled()) return false;
        }
        return true;
    }

private:
    std::unique_ptr<OperationBox> box_;
};

// Files (not directories) of the name pattern, listed before anything is removed.
std::vector<FileName> MatchingFiles(const FileSpec& spec) {
    std::vector<FileName> out;
    for (file_iter it(spec, FileAttrHidden); it.Next().IsValid();)
        if (!it.IsDirectory()) out.push_back(it.Current());
    return out;
}

// The first subdirectory of dir, with links among its entries removed as files; an invalid
// name when there is none (or a link could not be removed: failed set).
DirName FirstSubdirectory(const DirName& dir, bool& failed) {
    FileSpec all(dir, FileBase("*.*"));
    for (file_iter it(all, FileAttrHidden | FileAttrDirectory); it.Next().IsValid();) {
        if (!it.IsDirectory()) continue;
        const FileName entry = it.Current();
        if (IsLink(entry.HostPath())) {
            Debug(dtFileMan, "remove link %s\n", entry.FullPath());
            if (!RemoveOne(entry)) failed = true;
            continue;
        }
        return DirName(entry.FullPath());
    }
    return DirName();
}

bool DeleteTree(const DirName& top, DeleteRun& run) {
    DirName cur = top;
    bool ok = true;
    while (ok) {
        for (bool failed = false;;) {
            DirName sub = FirstSubdirectory(cur, failed);
            if (failed) return false;
            if (!sub.IsValid() || sub.IsEmpty()) break;
            cur = sub;
        }
        ok = run.Files(MatchingFiles(FileSpec(cur, FileBase("*.*"))));
        if (!ok) break;
        const char* last = std::strrchr(cur.Str(), '\\');
        run.Show(last ? last + 1 : cur.Str());
        Debug(dtFileMan, "remove dir %s\n", cur.Str());
        ok = RemoveDirectory(cur);
        if (!ok || cur == top) break;
        cur.Set("..");
    }
    return ok;
}

// The current file's directory is the directory or lies below it.
bool DirHolds(const DirName& dir, const DirName& inner) {
    const std::size_t n = std::strlen(dir.Str());
    return std::strncmp(inner.Str(), dir.Str(), n) == 0 &&
           (inner.Str()[n] == 0 || inner.Str()[n] == '\\' || dir.Str()[n - 1] == '\\');
}

}  // namespace

bool DeleteDataFiles(const FileSpec& spec, bool resetContext) {
    if (spec.Dir().IsEmpty() || !spec.Dir().IsValid() || IsRootOnly(spec) || !FileExistsAt(spec))
        return false;
    const bool isDir = SpecNamesDirectory(spec);
    const DirName dir = isDir ? DirName(spec.Name().FullPath()) : spec.Dir();
    const FileName& cur = FileMgr::CurrentFile().Name();
    const bool affected =
        cur.IsValid() && !cur.IsEmpty() && (isDir ? DirHolds(dir, cur.Dir()) : spec.Matches(cur));
    if (affected) FileMgr::FileClose(false, resetContext, true);

    bool ok;
    {
        DeleteRun run(isDir || SpecIsSeveral(spec));
        ok = isDir ? DeleteTree(dir, run) : run.Files(MatchingFiles(spec));
    }
    if (FilesPanel* w = FileMgr::Panel()) w->FileRemoved(spec, isDir, resetContext);
    return ok;
}

// ---- the operator's side ------------------------------------------------------------------------

std::string CheckDeleteTarget(const DirName& start, const char* text, FileName& target) {
    target = FileName(start);
    if (text && *text) target.Set(text);
    char message[400] = {};
    if (!target.IsValid() || target.IsEmpty()) return "Invalid file specification";
    const FileSpec spec(target);
    if (FileExistsAt(spec) || DirName(target.FullPath()).Exists()) return "";
    if (!DriveExists(target.Drive()))
        std::snprintf(message, sizeof message, "Drive '%c' does not exist", target.Drive());
    else if (IsRootDir(target))
        return "Root directories cannot be deleted";
    else if (!target.Dir().Exists())
        std::snprintf(message, sizeof message, "Directory %s does not exist", target.Dir().Str());
    else if (target.File().HasWildcards())
        std::snprintf(message, sizeof message, "No files matching %s", target.FullPath());
    else
        std::snprintf(message, sizeof message, "File %s does not exist", target.FullPath());
    return message;
}

// The confirmation of one target: a directory with more in it than its browse database asks
// twice, the second time after a beep. False when the operator cancels.
bool ConfirmDeleteTarget(const FileName& target) {
    const DirName asDir(target.FullPath());
    if (!target.File().HasWildcards() && asDir.Exists()) {
        FileSpec all(asDir, FileBase("*.*"));
        file_iter it(all, FileAttrHidden | FileAttrDirectory);
        it.Next();
        if (it.Valid() && std::strcmp(it.Current().File().Name(), "browse") == 0) it.Next();
        if (!it.Valid())
            return AskOkCancel("Delete Confirm", "Directory %s will be deleted", asDir.Str());
        if (!AskOkCancel("Delete Confirm", "Directory %s will be deleted", asDir.Str()))
            return false;
        Beep880();
        return AskOkCancel("Delete Confirm",
                           "%s contains other files or directories.\nDo you wish to delete it?",
                           asDir.Str());
    }
    return AskOkCancel("Delete Confirm", "%s %s will be deleted",
                       target.File().HasWildcards() ? "Files matching" : "File", target.FullPath());
}

bool FileMgr::DeleteFiles(const FileSpec& given, bool resetContext) {
    FileSpec spec = given;
    const int n = spec.Count();
    if (n <= 1) {
        FileName target;
        EntryRequest request;
        request.title = "File Delete";
        request.labels = {"Current directory:", spec.Dir().Str()};
        request.fieldLabels = {"File:"};
        const FileBase& file = spec.Name().File();
        request.fields = {file.IsValid() && n == 1 ? file.Name() : ""};
        const auto check = [&](const EntryRequest& r) {
            const std::string error = CheckDeleteTarget(spec.Dir(), r.fields[0].c_str(), target);
            if (!error.empty()) {
                SayError("%s", error.c_str());
                return EntryCheck::Retry;
            }
            return ConfirmDeleteTarget(target) ? EntryCheck::Accept : EntryCheck::Retry;
        };
        if (!RunEntryDialog(request, check)) return false;
        spec = FileSpec(target);
    } else if (n <= 11) {
        std::string text = "Delete " + std::to_string(n) + " files\n\n";
        for (int i = 0; i < n; ++i) text += std::string(spec.Names().At(i).Name()) + "\n";
        text.pop_back();
        if (!AskOkCancel("Delete Confirm", "%s", text.c_str())) return false;
    } else if (!AskOkCancel("Delete Confirm", "%d files will be deleted", n)) {
        return false;
    }
    if (!DeleteDataFiles(spec, resetContext)) {
        SayError("Error deleting %s", spec.Count() <= 1 ? spec.Name().FullPath() : "files");
        return false;
    }
    return true;
}

void FileMgr::DeleteCommand() { DeleteFiles(Selection(), true); }
