#include "PC/datafiles/filemgr.h"

#include "System/servicetrace.h"

namespace {
void NotBuilt(const char* what) { ServiceNoteOnce(what, "%s: not built yet\n", what); }
}  // namespace

void FileMgr::Start(int form) {
    (void)form;
    NotBuilt("FileMgr::Start");
}
void FileMgr::Open(const char* path) {
    (void)path;
    NotBuilt("FileMgr::Open");
}
void FileMgr::CloseFile() { NotBuilt("FileMgr::CloseFile"); }
UI_WINDOW* FileMgr::Window() { return nullptr; }
void FileMgr::UpdateStatusBar(const char* fileName) {
    (void)fileName;
    NotBuilt("FileMgr::UpdateStatusBar");
}
PullDownItem* FilePullDown() {
    NotBuilt("FilePullDown");
    return nullptr;
}
