#include "PC/datafiles/filespanel.h"

#include <algorithm>
#include <cstring>

#include "PC/datafiles/filelists.h"
#include "PC/datafiles/filemgr.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

constexpr int kDefaultSection = 175;

// The two panes stand side by side.
LayoutItem* Pane() { return new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT); }

}  // namespace

// The file pane: the files of one directory in the panel's sort, with marks.
class FilesList : public UI_LIST_BOX {
public:
    struct Entry {
        std::string name;
        std::uint32_t time;  // DOS time; newest first in date order
        bool marked;
    };

    FilesList(LayoutItem* layout, FilesPanel& owner)
        : UI_LIST_BOX(layout, 16, 10, 1, LF_ENTER_DOUBLE, WOPT_SELECT_CURRENT | LOPT_VSCROLL),
          owner_(owner) {}

    int Event(const UI_EVENT& event) override {
        if (event.type == S_CURRENT) fileListCurrent = true;
        UI_OBJECT* before = Current();
        const int code = UI_LIST_BOX::Event(event);
        if (Current() != before) current_ = IndexOf(Current());
        if (code == L_DOUBLE_CLICK) owner_.OpenHighlighted();
        return code;
    }

    void Read(const DirName& dir, const FileBase& highlight) {
        Debug(dtFileMan, "get file list %s\n", dir.Str());
        const bool sameDir = dir == dir_;
        std::vector<std::string> kept;
        if (sameDir)
            for (const Entry& e : entries_)
                if (e.marked) kept.push_back(e.name);
        const std::string keepCurrent =
            highlight.IsEmpty() && sameDir ? CurrentName() : std::string(highlight.Name());
        dir_ = dir;
        entries_.clear();
        FileSpec spec(dir, FileBase("*.*"));
        for (file_iter it(spec); it.Next().IsValid();) {
            const std::string name = it.Current().File().Name();
            const bool marked = std::find(kept.begin(), kept.end(), name) != kept.end();
            entries_.push_back({name, it.WriteTime(), marked});
        }
        SortEntries();
        current_ = entries_.empty() ? -1 : 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].name == keepCurrent) current_ = static_cast<int>(i);
        Refill();
    }

    void SetSortMode(int mode) {
        if (mode == sort_) return;
        sort_ = mode;
        const std::string current = CurrentName();
        SortEntries();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].name == current) current_ = static_cast<int>(i);
        Refill();
    }

    void Highlight(const FileBase& file) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (FileBase(entries_[i].name.c_str()) == file) current_ = static_cast<int>(i);
        Refill();
    }

    void Mark(const std::function<bool(const Entry&)>& rule) {
        for (Entry& e : entries_) e.marked = rule(e);
        Refill();
    }

    std::string CurrentName() const {
        return current_ >= 0 && current_ < static_cast<int>(entries_.size())
                   ? entries_[current_].name
                   : std::string();
    }
    const DirName& Dir() const { return dir_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    int SortMode() const { return sort_; }
    bool fileListCurrent = true;

private:
    int IndexOf(const UI_OBJECT* item) const {
        int index = 0;
        for (UI_OBJECT* o = First(); o; o = static_cast<UI_OBJECT*>(o->Next()), ++index)
            if (o == item) return index;
        return -1;
    }

    void SortEntries() {
        auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
        auto byExt = [](const Entry& a, const Entry& b) {
            const FileBase fa(a.name.c_str()), fb(b.name.c_str());
            const int c = std::strcmp(fa.Ext(), fb.Ext());
            return c != 0 ? c < 0 : std::strcmp(fa.Stem(), fb.Stem()) < 0;
        };
        auto byDate = [](const Entry& a, const Entry& b) { return a.time > b.time; };
        if (sort_ == kSortName) std::stable_sort(entries_.begin(), entries_.end(), byName);
        if (sort_ == kSortExtension) std::stable_sort(entries_.begin(), entries_.end(), byExt);
        if (sort_ == kSortDate) std::stable_sort(entries_.begin(), entries_.end(), byDate);
    }

    void Refill() {
        Information(I_DESTROY, nullptr, 0);
        int index = 0;
        for (const Entry& e : entries_) {
            auto* item = new (ToolkitHeap()) UiTextItem(e.name.c_str(), index, OPT_NO_LAYOUT);
            AddObject(item);
            item->SetSelected(e.marked || index == current_);
            if (index == current_) MarkCurrent(item);
            ++index;
        }
        if (screenID != 0) {
            UI_LIST_BOX::Event(UI_EVENT(S_RESIZE, 0));
            Redisplay();
        }
    }

    FilesPanel& owner_;
    DirName dir_;
    std::vector<Entry> entries_;
    int current_ = -1;
    int sort_ = kSortName;
};

namespace {

// The directory pane: the operator's step into it makes the directory the selection.
class PanelDirs : public DirListBox {
public:
    PanelDirs(LayoutItem* layout, FilesList*& files) : DirListBox(layout, 16, 10), files_(files) {}
    int Event(const UI_EVENT& event) override {
        if (event.type == S_CURRENT && files_) files_->fileListCurrent = false;
        return DirListBox::Event(event);
    }

private:
    FilesList*& files_;
};

}  // namespace

FilesPanel::FilesPanel(LayoutItem* layout, int section,
                       std::function<void(const FileName&)> onChoose)
    : Dialog(layout, DF_KEEP, 0u),
      section_(section < 0 ? kDefaultSection : section),
      onChoose_(std::move(onChoose)) {
    SetTitle("Files");
    ServiceNoteOnce("FilesPanel",
                    "FilesPanel: no drive bar, directory tree or splitter yet (a directory list "
                    "stands for them)\n");
    auto* row = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
    AddToLayout(row);
    dirs_ = new (ToolkitHeap()) PanelDirs(Pane(), files_);
    files_ = new (ToolkitHeap()) FilesList(Pane(), *this);
    dirs_->onChange = [this](const DirName& dir) {
        if (files_ && !(dir == files_->Dir())) {
            files_->SetSortMode(dir.Drive() == '!' ? captureSort_ : sort_);
            files_->Read(dir, FileBase());
        }
    };
    row->Add(dirs_);
    row->Add(files_);
}

FilesPanel::~FilesPanel() = default;

bool FilesPanel::FileListIsCurrent() const { return files_->fileListCurrent; }
void FilesPanel::FocusFileList() { files_->fileListCurrent = true; }
void FilesPanel::FocusDirectories() { files_->fileListCurrent = false; }

const DirName& FilesPanel::ListedDirectory() const { return files_->Dir(); }

FileName FilesPanel::ListCurrentFile() const {
    const std::string name = files_->CurrentName();
    return name.empty() ? FileName(files_->Dir()) : FileName(files_->Dir(), FileBase(name.c_str()));
}

FileName FilesPanel::CurrentFile() const {
    return FileListIsCurrent() ? ListCurrentFile() : FileName(files_->Dir());
}

FileSpec FilesPanel::ListSelectionSpec() const {
    FileSpec spec(files_->Dir());
    for (const FilesList::Entry& e : files_->Entries())
        if (e.marked) spec.AddName(FileBase(e.name.c_str()));
    return spec;
}

FileSpec FilesPanel::SelectionSpec() const {
    if (!FileListIsCurrent()) return FileSpec(files_->Dir());
    FileSpec spec = ListSelectionSpec();
    if (spec.Count() == 0 && !files_->CurrentName().empty())
        spec.AddName(FileBase(files_->CurrentName().c_str()));
    return spec;
}

bool FilesPanel::OnCapture() const { return files_->Dir().Drive() == '!'; }

int FilesPanel::ListSort() const { return files_->SortMode(); }

void FilesPanel::ApplySort() { files_->SetSortMode(OnCapture() ? captureSort_ : sort_); }

void FilesPanel::GoTo(const FileName& file, bool force) {
    const DirName dir = file.Dir();
    if (!dir.IsValid()) return;
    SetCurrentDrive(dir.Drive());
    SetDriveCurrentDir(dir);
    const bool moved = !(dir == files_->Dir());
    files_->SetSortMode(dir.Drive() == '!' ? captureSort_ : sort_);
    if (moved || force) {
        dirs_->GoTo(dir);
        files_->Read(dir, file.File());
    } else if (!file.File().IsEmpty()) {
        files_->Highlight(file.File());
    }
}

void FilesPanel::SetOpenFile(const FileName& file) { openFile_ = file; }

void FilesPanel::OpenHighlighted() {
    const FileName file = ListCurrentFile();
    if (onChoose_ && !file.File().IsEmpty()) onChoose_(file);
}

void FilesPanel::Refresh() {
    dirs_->GoTo(files_->Dir());
    files_->Read(files_->Dir(), FileBase());
}

void FilesPanel::AddFile(const FileName& file) {
    if (file.Dir() == files_->Dir()) files_->Read(files_->Dir(), FileBase());
}

void FilesPanel::FileRemoved(const FileSpec& spec, bool isDirectory, bool follow) {
    (void)follow;
    if (!isDirectory) {
        if (spec.Dir() == files_->Dir()) files_->Read(files_->Dir(), FileBase());
        return;
    }
    if (files_->Dir().Exists()) {
        dirs_->GoTo(dirs_->Directory());
        return;
    }
    DirName up = spec.Dir();
    while (up.IsValid() && !up.Exists() && std::strlen(up.Str()) > 3) up.Set("..");
    GoTo(FileName(up), true);
}

void FilesPanel::FilesChanged(const FileSpec& source, const FileName& dest, int op, bool srcIsDir,
                              bool dstIsDir, bool concerned, bool succeeded, bool interactive) {
    (void)succeeded;
    if (srcIsDir) {
        if (concerned && interactive && dest.IsValid())
            GoTo(FileName(DirName(dest.FullPath())), true);
        else
            Refresh();
        return;
    }
    const DirName destDir = dstIsDir ? DirName(dest.FullPath()) : dest.Dir();
    if (destDir == files_->Dir() || (source.Dir() == files_->Dir() && op != kOpCopy))
        files_->Read(files_->Dir(), FileBase());
}

void FilesPanel::DirectoryCreated(const DirName&) { dirs_->GoTo(dirs_->Directory()); }

void FilesPanel::SelectAll() {
    files_->Mark([](const FilesList::Entry&) { return true; });
    FocusFileList();
}

void FilesPanel::SelectNone() {
    files_->Mark([](const FilesList::Entry&) { return false; });
    FocusFileList();
}

void FilesPanel::InvertSelection() {
    files_->Mark([](const FilesList::Entry& e) { return !e.marked; });
    FocusFileList();
}

void FilesPanel::SelectMatching(const FileBase& pattern) {
    files_->Mark([&](const FilesList::Entry& e) {
        return e.marked || pattern.Matches(FileBase(e.name.c_str()));
    });
    FocusFileList();
}

void FilesPanel::SetSort(int code) {
    sort_ = code;
    if (!OnCapture()) ApplySort();
}

void FilesPanel::SetCaptureSort(int code) {
    captureSort_ = code;
    if (OnCapture()) ApplySort();
}

void FilesPanel::SetSortForCurrent(int code) {
    (OnCapture() ? captureSort_ : sort_) = code;
    ApplySort();
}

std::vector<std::string> FilesPanel::Names() const {
    std::vector<std::string> out;
    for (const FilesList::Entry& e : files_->Entries()) out.push_back(e.name);
    return out;
}

std::vector<bool> FilesPanel::Marks() const {
    std::vector<bool> out;
    for (const FilesList::Entry& e : files_->Entries()) out.push_back(e.marked);
    return out;
}
