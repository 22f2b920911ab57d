#include "PC/datafiles/filemgr.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filemgrstate.h"
#include "PC/datafiles/filespanel.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/menus/menuentry.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/window/layout.h"
#include "System/debug.h"
#include "System/panelstate.h"
#include "System/servicetrace.h"

namespace {

constexpr const char* kSortNames[] = {"None", "Name", "Extension", "Date"};
constexpr char kPanelSection[] = "Offline file manager:";
constexpr int kDeleteKey = 0x53E0;

int startForm = -1;

std::string Text(parm_text* parm) {
    const char* text = parm ? parm->GetText() : nullptr;
    return text ? text : "";
}

// The stored window state: a placement counts only together with a "Section" that parses.
struct StoredPanel {
    bool placed = false;
    Placement placement;
    int section = -1;
    int sort = kSortName;
    int captureSort = kSortDate;
};

int StoredSort(PanelState& state, const char* key, int fallback) {
    const char* text = nullptr;
    if (!state.ReadString(key, text) || text == nullptr) return fallback;
    const int code = SortCode(text);
    return code >= 0 ? code : fallback;
}

StoredPanel ReadPanelState() {
    StoredPanel stored;
    PanelState state(panelState);
    state.Lock();
    state.SelectSection(kPanelSection);
    const bool placed = state.ReadPlacement(stored.placement);
    const char* text = nullptr;
    int section = 0;
    if (placed && state.ReadString("Section", text) && text &&
        std::sscanf(text, "%d", &section) == 1) {
        stored.placed = true;
        stored.section = section;
    }
    stored.sort = StoredSort(state, "Sort", kSortName);
    stored.captureSort = StoredSort(state, "Capture sort", kSortDate);
    state.SelectSection(nullptr);
    state.Unlock();
    return stored;
}

void WritePanelState(const FilesPanel& panel) {
    PanelState state(panelState);
    state.Lock();
    state.SelectSection(kPanelSection);
    Placement placement;
    const Region& r = panel.screenRegion;
    placement.X = r.left;
    placement.Y = r.top;
    placement.Xs = r.Width();
    placement.Ys = r.Height();
    state.WritePlacement(placement);
    char section[16];
    std::snprintf(section, sizeof section, "%d", panel.SplitterPosition());
    state.WriteString("Section", section);
    state.WriteString("Sort", SortName(panel.Sort()));
    state.WriteString("Capture sort", SortName(panel.CaptureSort()));
    state.SelectSection(nullptr);
    state.Unlock();
}

}  // namespace

FileMgrState& FileMgrData() {
    static FileMgrState state;
    return state;
}

const char* SortName(int code) { return code >= 0 && code <= 3 ? kSortNames[code] : nullptr; }

int SortCode(const char* name) {
    for (int i = 0; name && i < 4; ++i)
        if (std::strcmp(name, kSortNames[i]) == 0) return i;
    return -1;
}

void SetFileMgrServices(const FileMgrServices& services) { FileMgrData().services = services; }

const DirName& FileMgr::CaptureDir() {
    static const DirName capture("!:\\");
    return capture;
}

// ---- life cycle ---------------------------------------------------------------------------------

void FileMgr::Initialize() {
    TraceServiceCall("FileMgr::Initialize");
    Debug(dtFileInt, "fi initialize\n");
    FileMgrState& s = FileMgrData();
    const std::string path = Psystem ? Text(Psystem->current_dos_path()) : std::string();
    s.currentDir.Set(path.empty() ? "c:\\data" : path.c_str());
    s.second.SetFileName(FileName());
    s.initialized = true;
}

void FileMgr::Start(int form) {
    TraceServiceCall("FileMgr::Start");
    Debug(dtFileInt, "fi open\n");
    startForm = form;
    FileMgrState& s = FileMgrData();
    s.statusBarMade = true;
    if (guiObject && guiObject->MenuLocked()) {
        FileClose(true, true, false);
        return;
    }
    FileName name(Psystem ? Text(Psystem->open_file()).c_str() : "");
    if (!FileNameExists(name)) name.SetFile(FileBase());
    OpenDataFile(name, true);
    if (form != 0) {
        ShowWindow(name);
    } else {
        ShowRecipeTeach();
    }
}

int FileMgr::StartForm() { return startForm; }

void FileMgr::Close() {
    Debug(dtFileInt, "fi close\n");
    FileClose(true, false, false);
    CloseWindow();
}

void FileMgr::Shutdown() {
    TraceServiceCall("FileMgr::Shutdown");
    Close();
    FileMgrData().initialized = false;
}

void FileMgr::ShowWindow(const FileName& initial) {
    FileMgrState& s = FileMgrData();
    if (s.window || (guiObject && guiObject->MenuLocked())) return;
    const StoredPanel stored = ReadPanelState();
    LayoutItem* layout = nullptr;
    if (stored.placed) {
        const Placement& p = stored.placement;
        layout = new (ToolkitHeap()) LayoutItem(p.X, p.Y, p.Xs, p.Ys, 0);
    }
    s.window = new (ToolkitHeap())
        FilesPanel(layout, stored.section, [](const FileName& name) { OnFileChosen(name); });
    s.window->SetSort(stored.sort);
    s.window->SetCaptureSort(stored.captureSort);
    s.window->SetOpenFile(s.current.Name());
    if (initial.IsValid() && !initial.Dir().IsEmpty())
        s.window->GoTo(initial, true);
    else
        s.window->GoTo(FileName(DriveCurrentDir(CurrentDrive())), true);
    if (guiObject) {
        guiObject->AddHotKeyFn(kDeleteKey, [] { DeleteCommand(); });
        guiObject->PutUp(s.window);
    }
}

void FileMgr::Open(const char* path) { ShowWindow(FileName(path ? path : "")); }

void FileMgr::CloseWindow() {
    FileMgrState& s = FileMgrData();
    if (!s.window) return;
    WritePanelState(*s.window);
    if (guiObject) {
        guiObject->RemoveHotKey(kDeleteKey);
        if (guiObject->IsShown(s.window)) guiObject->TakeDown(s.window);
        guiObject->ForgetWindowReferences(s.window);
    }
    // The off-line screen set holds the window as its auxiliary window: it must not delete it
    // again, nor put it up after it is gone.
    for (int i = 0; i < ScreenSet::kCount; ++i)
        if (GetScreenSet(i).AuxWindow() == s.window) GetScreenSet(i).SetWindow(nullptr);
    delete s.window;
    s.window = nullptr;
}

// ---- queries and notifications ------------------------------------------------------------------

filehand& FileMgr::CurrentFile() { return FileMgrData().current; }
filehand& FileMgr::SecondFile() { return FileMgrData().second; }
ListSet* FileMgr::CurrentListSet() { return FileMgrData().listSet; }
const FileName& FileMgr::LastClosed() { return FileMgrData().lastClosed; }

void FileMgr::SetOpenFileName(const FileName& name) {
    Debug(dtFileInt, "fi set open file name %s\n", name.FullPath());
    FileMgrState& s = FileMgrData();
    s.current.SetFileName(name);
    UpdateStatusBar();
    if (s.window) s.window->SetOpenFile(name);
    if (name.IsValid() && !name.IsEmpty() && Psystem)
        Psystem->open_file()->SetText(name.FullPath());
}

void FileMgr::SetOpenFileName(const char* path) { SetOpenFileName(FileName(path ? path : "")); }

const char* FileMgr::OpenFileName() { return FileMgrData().current.Name().FullPath(); }

void FileMgr::UpdateStatusBar(const char* fileName) {
    Debug(dtFileInt, "fi status bar update\n");
    char text[300];
    std::snprintf(text, sizeof text, "Open File:   %s",
                  fileName ? fileName : FileMgrData().current.Name().FullPath());
    FileMgrData().statusText = text;
}

const char* FileMgr::StatusText() { return FileMgrData().statusText.c_str(); }

void FileMgr::SelectFile(const FileName& name) {
    Debug(dtFileInt, "fi select file %s\n", name.FullPath());
    if (FilesPanel* w = FileMgrData().window) w->GoTo(name, false);
}

void FileMgrUpdateFileList() {
    Debug(dtFileInt, "fi update file list\n");
    if (FilesPanel* w = FileMgrData().window) w->Refresh();
}

void FileMgr::NoteNewFile(const FileName& name) {
    if (name.IsValid() && FileMgrData().window) FileMgrData().window->AddFile(name);
}

bool FileMgr::SecondFileOpen() {
    ServiceNoteOnce("FileMgr::SecondFileOpen",
                    "FileMgr::SecondFileOpen: the two-file screens are not built; no second "
                    "file is open\n");
    return false;
}

FileName FileMgr::HighlightedFile() {
    FilesPanel* w = FileMgrData().window;
    return w ? w->ListCurrentFile() : FileName();
}

DirName FileMgr::GetCurrentDir() {
    FilesPanel* w = FileMgrData().window;
    return w ? w->ListedDirectory() : DirName();
}

const DirName& FileMgr::CurrentDirectory() { return FileMgrData().currentDir; }

DirName FileMgr::CurrentFileDir() { return FileMgrData().current.Name().Dir(); }

UI_WINDOW* FileMgr::Window() { return FileMgrData().window; }

FilesPanel* FileMgr::Panel() { return FileMgrData().window; }

void FileMgr::OnFileChosen(const FileName& name) {
    Debug(dtFileInt, "fi select");
    Debug(dtFileInt, " %s\n", name.FullPath());
    OpenDataFile(name, true);
}

FileSpec FileMgr::Selection() {
    FilesPanel* w = FileMgrData().window;
    return w ? w->SelectionSpec() : FileSpec();
}

// ---- menu commands ------------------------------------------------------------------------------

void FileMgr::OpenCommand() {
    FilesPanel* w = FileMgrData().window;
    if (!w) {
        ShowWindow(FileMgrData().current.Name());
        return;
    }
    w->OpenHighlighted();
}

void FileMgr::SortCommand(int code) {
    if (FilesPanel* w = FileMgrData().window) w->SetSortForCurrent(code);
}

void FileMgr::SelectAllCommand() {
    if (FilesPanel* w = FileMgrData().window) w->SelectAll();
}

void FileMgr::SelectNoneCommand() {
    if (FilesPanel* w = FileMgrData().window) w->SelectNone();
}

void FileMgr::SelectInvertCommand() {
    if (FilesPanel* w = FileMgrData().window) w->InvertSelection();
}

void FileMgr::SelectByNameCommand() {
    FilesPanel* w = FileMgrData().window;
    if (!w) return;
    char pattern[33] = {};
    if (!AskStringOkCancel("Select By Name", "Files:", pattern, 32)) return;
    w->SelectMatching(FileBase(pattern));
}

// ---- the "&File" pull-down ----------------------------------------------------------------------

namespace {

template <void (*F)()>
int Run() {
    F();
    return 0;
}
template <int Code>
void SortBy() {
    FileMgr::SortCommand(Code);
}

struct Entry {
    const char* text;
    MenuFunction function;
};

}  // namespace

int OpenMultiView() { return UserMultiView(); }

PullDownItem* FilePullDown() {
    auto* file = new (ToolkitHeap()) PullDownItem("&File", -1, 0);
    auto item = [](const Entry& e) {
        return new (ToolkitHeap()) MenuItem(e.text, e.function, -1, 0);
    };
    auto cascade = [&](const char* text, std::initializer_list<Entry> entries) {
        auto* entry = new (ToolkitHeap()) MenuItem(text, static_cast<MenuFunction>(nullptr), -1, 0);
        for (const Entry& e : entries) entry->menu.AddObject(item(e));
        return entry;
    };
    file->Add(item({"&Open\tEnter", &Run<&FileMgr::OpenCommand>}));
    file->Add(item({"&Save", &Run<&FileMgr::SaveCommand>}));
    file->Add(item({"Save &As", &Run<&FileMgr::SaveAsCommand>}));
    file->Add(new (ToolkitHeap()) MenuSeparator());
    file->Add(item({"&Browse", &UserBrowse}));
    file->Add(item({"Multi &View", &OpenMultiView}));
    file->Add(cascade("Se&lect", {{"&All", &Run<&FileMgr::SelectAllCommand>},
                                  {"&None", &Run<&FileMgr::SelectNoneCommand>},
                                  {"&Name", &Run<&FileMgr::SelectByNameCommand>},
                                  {"&Invert", &Run<&FileMgr::SelectInvertCommand>}}));
    file->Add(cascade("Sor&t", {{"&Name", &Run<&SortBy<kSortName>>},
                                {"&Extension", &Run<&SortBy<kSortExtension>>},
                                {"&Date", &Run<&SortBy<kSortDate>>},
                                {"N&one", &Run<&SortBy<kSortNone>>}}));
    file->Add(new (ToolkitHeap()) MenuSeparator());
    file->Add(item({"&Move", &Run<&FileMgr::MoveCommand>}));
    file->Add(item({"&Copy", &Run<&FileMgr::CopyCommand>}));
    file->Add(item({"&Delete\tDel", &Run<&FileMgr::DeleteCommand>}));
    file->Add(item({"&Rename", &Run<&FileMgr::RenameCommand>}));
    file->Add(item({"Cr&eate Directory", &Run<&FileMgr::CreateDirectoryCommand>}));
    return file;
}
