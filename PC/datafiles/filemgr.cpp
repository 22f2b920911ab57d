#include "PC/datafiles/filemgr.h"

#include <cstdio>
#include <string>

#include "PC/datafiles/filecommands.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/menus/menuentry.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/servicetrace.h"

namespace {

int startForm = -1;
std::string statusText;
std::string openFile;  // full path of the open data file, empty when none

int OpenDataFile() { return CommandNotAvailable("FileMgr::OpenDataFile", "Opening a data file"); }

}  // namespace

void FileMgr::Start(int form) {
    TraceServiceCall("FileMgr::Start");
    startForm = form;
    // No data file is open: the context of no file (and of a capture in progress).
    if (ContextSwitcher* switcher = GetContextSwitcher())
        switcher->Request(DataContext::NOOL);
    else
        ServiceNoteOnce("FileMgr::Start", "FileMgr::Start: there is no context switcher\n");
}

int FileMgr::StartForm() { return startForm; }

void FileMgr::Open(const char* path) {
    (void)path;
    ServiceNoteOnce("FileMgr::Open", "FileMgr::Open: the file manager's window is not built yet\n");
}

void FileMgr::CloseFile() {
    openFile.clear();
    // The off-line file set that would hold the file's data is not built yet.
    ServiceNoteOnce("FileMgr::CloseFile", "FileMgr::CloseFile: no data file can be open yet\n");
}

void FileMgr::SetOpenFileName(const char* path) { openFile = path ? path : ""; }

const char* FileMgr::OpenFileName() { return openFile.c_str(); }

UI_WINDOW* FileMgr::Window() { return nullptr; }

void FileMgr::UpdateStatusBar(const char* fileName) {
    char text[300];
    std::snprintf(text, sizeof text, "Open File:   %s", fileName ? fileName : openFile.c_str());
    statusText = text;
}

const char* FileMgr::StatusText() { return statusText.c_str(); }

FileName FileMgr::HighlightedFile() { return FileName(); }

void FileMgr::SelectFile(const FileName& name) { Debug("fi select file %s\n", name.FullPath()); }

void FileMgr::NoteNewFile(const FileName&) {}

void FileMgr::SaveOrRevert() {
    ServiceNoteOnce("FileMgr::SaveOrRevert",
                    "FileMgr::SaveOrRevert: no data file can be current yet; nothing to save\n");
}

bool FileMgr::SecondFileOpen() {
    ServiceNoteOnce("FileMgr::SecondFileOpen",
                    "FileMgr::SecondFileOpen: the two-file screens are not built; no second "
                    "file is open\n");
    return false;
}

PullDownItem* FilePullDown() {
    auto* file = new (ToolkitHeap()) PullDownItem("&File", -1, 0);
    file->Add(new (ToolkitHeap()) MenuItem("&Open...", &OpenDataFile, -1, 0));
    file->Add(new (ToolkitHeap()) MenuItem("&Browse", &UserBrowse, -1, 0));
    return file;
}
