// Creating directories: one level from the operator's dialog and the CreateDir export, every
// missing level from CreateNestedDir (the start-up's directories and the CreateNestedDir export).
// Nothing is ever created on the capture drive "!".
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filelists.h"
#include "PC/datafiles/filemgr.h"
#include "PC/datafiles/filemgrops.h"
#include "PC/datafiles/filemgrstate.h"
#include "PC/datafiles/filespanel.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...) {
    char text[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

DirName Parent(const DirName& dir) {
    DirName up = dir;
    up.Set("..");
    return up;
}

bool Exists(const DirName& dir) {
    FileName name(dir.Str());
    return dir.Exists() || FileNameExists(name);
}

// Creates one directory level; the system's reason goes to the debug log.
bool MakeDir(const DirName& dir) {
    if (!dir.IsValid() || dir.IsEmpty() || dir.Drive() == '!') {
        Debug(dtFileMan, "mkdir refused %s\n", dir.Str());
        return false;
    }
    const std::string host = Parent(dir).HostPath();
    const char* last = std::strrchr(dir.Str(), '\\');
    if (host.empty() || !last || last[1] == 0) {
        Debug("mkdir failed %s %d\n", dir.Str(), ENOENT);
        return false;
    }
    const std::string path = host + "/" + (last + 1);
    if (::mkdir(path.c_str(), 0777) != 0) {
        Debug("mkdir failed %s %d\n", dir.Str(), errno);
        return false;
    }
    return true;
}

void NoteCreated(const DirName& dir) {
    if (FilesPanel* w = FileMgr::Panel()) w->DirectoryCreated(dir);
}

}  // namespace

bool MakeDirectory(const DirName& dir) {
    TraceServiceCall("MakeDirectory");
    if (!MakeDir(dir)) {
        SayError("Error creating %s", dir.Str());
        return false;
    }
    NoteCreated(dir);
    return true;
}

bool FileMgr::CreateNestedDir(const DirName& target) {
    TraceServiceCall("FileMgr::CreateNestedDir");
    if (target.IsValid() && target.Exists()) return true;
    DirName stripped = Parent(target), last;
    int n = 1;
    bool progress = true;
    while (stripped.IsValid() && !stripped.IsEmpty() && progress && !stripped.Exists()) {
        Debug(dtFileMan, "\nnumToCreate = %d, strippedDir = %s, lastdir =%s\n", n, stripped.Str(),
              last.Str());
        last = stripped;
        stripped = Parent(stripped);
        progress = !(stripped == last);
        ++n;
    }
    Debug(dtFileMan, "done - numToCreate = %d, strippedDir = %s\n", n, stripped.Str());
    bool ok = false;
    if (target.IsValid() && stripped.IsValid() && !stripped.IsEmpty() && progress) {
        for (int i = n; i >= 1; --i) {
            DirName d = target;
            for (int up = 1; up < i; ++up) d = Parent(d);
            Debug(dtFileMan, "ready to create directory # %d: %s\n", i, d.Str());
            ok = MakeDir(d);
            if (!ok) {
                SayError("Error creating %s\n", target.Str());
                break;
            }
        }
    } else {
        SayError("Error creating %s\n", target.Str());
    }
    NoteCreated(target);
    return ok;
}

std::string CheckCreateDir(const DirName& start, const char* text, DirName& result) {
    result = start;
    if (text && *text) result.Set(text);
    if (!result.IsValid() || result.IsEmpty() || std::strlen(result.Str()) == 3)
        return "Invalid directory specification";
    if (!DriveExists(result.Drive())) return Printed("Drive '%c' does not exist\n", result.Drive());
    if (Exists(result)) return Printed("%s already exists", result.Str());
    if (result.Drive() == '!') return "Cannot create directories on capture drive";
    const DirName parent = Parent(result);
    if (!parent.Exists()) return Printed("Directory %s doesn't exist", parent.Str());
    return "";
}

int ShowCreateDirDialog(const DirName& start, DirName& made) {
    EntryRequest request;
    request.title = "Create Directory";
    request.labels = {"Current directory:", start.Str()};
    request.fieldLabels = {"&Name:"};
    request.fields = {""};
    const auto check = [&](const EntryRequest& r) {
        const std::string error = CheckCreateDir(start, r.fields[0].c_str(), made);
        if (error.empty()) return EntryCheck::Accept;
        SayError("%s", error.c_str());
        return EntryCheck::Retry;
    };
    if (!RunEntryDialog(request, check)) {
        made.Reset();
        return 0;
    }
    return MakeDirectory(made) ? 1 : 0;
}

void FileMgr::CreateDirectoryCommand() {
    const DirName shown = GetCurrentDir();
    const DirName start =
        shown.IsValid() && !shown.IsEmpty() && shown.Drive() != '!' ? shown : CurrentDirectory();
    DirName made;
    ShowCreateDirDialog(start, made);
}
