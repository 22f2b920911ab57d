#include "PC/datafiles/filespanel.h"

#include <algorithm>
#include <cstring>

#include "PC/datafiles/dirtree.h"
#include "PC/datafiles/filehand.h"
#include "PC/datafiles/filelists.h"
#include "PC/datafiles/filemgr.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "System/debug.h"
#include "System/servicetrace.h"
#include "System/timer.h"

namespace {

constexpr int kDefaultSection = 175;

// The two panes stand side by side.
LayoutItem* Pane() { return new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT); }

// A run of clicks in the tree reports only the directory it ends on.
constexpr double kTreeDelaySeconds = 0.5;

// Items added by name sort as the newest in date order.
constexpr std::uint32_t kAddedByName = 0xFFFFFFFFu;

// An action over a callable: the panel's buttons and its tree timer.
class CallAction : public Action {
public:
    explicit CallAction(std::function<void()> f) : f_(std::move(f)) {}
    void Do(const std::byte*, ActionValue& result) override {
        f_();
        result.SetType(acInt);
        result.SetInt(0);
    }

private:
    std::function<void()> f_;
};

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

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

    int Find(const std::string& name) const {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (SameNameIgnoringCase(entries_[i].name, name)) return static_cast<int>(i);
        return -1;
    }

    // A file added by name keeps its place in the sort; in date order it counts as the newest.
    void AddByName(const std::string& name) {
        if (Find(name) >= 0) return;
        const std::string current = CurrentName();
        entries_.push_back({name, kAddedByName, false});
        SortEntries();
        current_ = Find(current);
        if (current_ < 0 && !entries_.empty()) current_ = 0;
        Refill();
    }

    // Removes one entry; when it was current the next (or, for the last, the previous) one
    // takes over. True when the removed entry was current.
    bool Remove(int index) {
        const bool wasCurrent = index == current_;
        entries_.erase(entries_.begin() + index);
        if (current_ > index || (wasCurrent && current_ == static_cast<int>(entries_.size())))
            --current_;
        Refill();
        return wasCurrent;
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

// The directory tree pane: the items of a DirTree, indented by depth. A choice takes effect
// half a second after the last click, so that a run of clicks reports one directory; a double
// click opens or closes a level.
class FilesTree : public UI_LIST_BOX {
public:
    FilesTree(LayoutItem* layout, FilesList*& files)
        : UI_LIST_BOX(layout, 20, 10, 1, LF_ENTER_DOUBLE, WOPT_SELECT_CURRENT | LOPT_VSCROLL),
          files_(files),
          timer_(new (ToolkitHeap()) CallAction([this] { tree.Notify(); })) {}

    int Event(const UI_EVENT& event) override {
        if (event.type == S_CURRENT && files_) files_->fileListCurrent = false;
        UI_OBJECT* before = Current();
        const int code = UI_LIST_BOX::Event(event);
        if (refilling_) return code;
        const int index = IndexOf(Current());
        if (code == L_DOUBLE_CLICK && index >= 0) {
            tree.Activate(index);
            Refill();
        } else if (Current() != before && index >= 0) {
            OnSelect(index);
        }
        return code;
    }

    void OnSelect(int index) {
        if (tree.Select(index)) timer_.Start(kTreeDelaySeconds);
    }

    void Refill() {
        refilling_ = true;
        Information(I_DESTROY, nullptr, 0);
        const int current = tree.CurrentIndex();
        int index = 0;
        for (const DirTreeItem& item : tree.Items()) {
            const std::string text = std::string(2 * static_cast<std::size_t>(item.depth), ' ') +
                                     (item.depth == 0 ? ""
                                      : item.expanded ? "-"
                                                      : "+") +
                                     item.text;
            auto* entry = new (ToolkitHeap()) UiTextItem(text.c_str(), index, OPT_NO_LAYOUT);
            AddObject(entry);
            if (index == current) MarkCurrent(entry);
            ++index;
        }
        if (screenID != 0) {
            UI_LIST_BOX::Event(UI_EVENT(S_RESIZE, 0));
            Redisplay();
        }
        refilling_ = false;
    }

    DirTree tree;

private:
    int IndexOf(const UI_OBJECT* item) const {
        int index = 0;
        for (UI_OBJECT* o = First(); o; o = static_cast<UI_OBJECT*>(o->Next()), ++index)
            if (o == item) return index;
        return -1;
    }

    FilesList*& files_;
    Timer timer_;
    bool refilling_ = false;
};

FilesPanel::FilesPanel(LayoutItem* layout, int section,
                       std::function<void(const FileName&)> onChoose)
    : Dialog(layout, DF_KEEP, 0u),
      section_(section < 0 ? kDefaultSection : section),
      onChoose_(std::move(onChoose)) {
    SetTitle("Files");
    ServiceNoteOnce("FilesPanel",
                    "FilesPanel: the splitter between tree and list is not built (the stored "
                    "section position is kept as given)\n");
    driveRow_ = new (ToolkitHeap()) PlainLayout(LP_SAME_LEFT, LP_BELOW, LS_FIT, LS_FIT, 0);
    AddToLayout(driveRow_);
    auto* row = new (ToolkitHeap()) PlainLayout(LP_SAME_LEFT, LP_BELOW, LS_FIT, LS_FIT, 0);
    AddToLayout(row);
    tree_ = new (ToolkitHeap()) FilesTree(Pane(), files_);
    files_ = new (ToolkitHeap()) FilesList(Pane(), *this);
    tree_->tree.onNotify = [this](const DirName& dir) { OnTreeDirectory(dir); };
    row->Add(tree_);
    row->Add(files_);
    CreateDriveButtons();
}

FilesPanel::~FilesPanel() = default;

void FilesPanel::CreateDriveButtons() {
    drives_ = DriveBarEntries(true);
    for (const DriveEntry& d : drives_) {
        const char text[2] = {d.letter, 0};
        const char letter = d.letter;
        driveRow_->Add(new (ToolkitHeap()) PushButton(
            new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT), text,
            new (ToolkitHeap()) CallAction([this, letter] { OnDrive(letter); }), d.letter));
    }
}

std::string FilesPanel::DriveLetters() const {
    std::string out;
    for (const DriveEntry& d : drives_) out += d.letter;
    return out;
}

void FilesPanel::OnDrive(char letter) {
    currentDrive_ = letter;
    if (letter == tree_->tree.Directory().Drive())
        GoTo(files_->Dir().IsValid() ? ListCurrentFile() : FileName(DriveCurrentDir(letter)), true);
    else
        GoTo(FileName(DriveCurrentDir(letter)), false);
}

void FilesPanel::OnTreeDirectory(const DirName& dir) {
    Debug(dtFileMan, "new dir %s\n", dir.Str());
    GoTo(FileName(dir), false);
}

const DirName& FilesPanel::TreeDirectory() const { return tree_->tree.Directory(); }

std::vector<std::string> FilesPanel::TreeItems() const {
    std::vector<std::string> out;
    for (const DirTreeItem& item : tree_->tree.Items())
        out.push_back(std::string(2 * static_cast<std::size_t>(item.depth), ' ') + item.text);
    return out;
}

void FilesPanel::ChooseTreeDirectory(const DirName& dir) {
    const int index = tree_->tree.FindDirItem(dir);
    if (index >= 0) tree_->OnSelect(index);
}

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
    FileName f = file;
    const DirName dir = f.Dir();
    if (!dir.IsValid()) return;
    const bool driveChanged = !files_->Dir().IsValid() || files_->Dir().Drive() != dir.Drive();
    SetCurrentDrive(dir.Drive());
    SetDriveCurrentDir(dir);
    currentDrive_ = dir.Drive();
    DirTree& tree = tree_->tree;
    tree.SetDirectory(dir, force);
    // A directory the tree could not go to: the list stays with the tree.
    if (tree.Directory().IsValid() && !(tree.Directory() == dir)) f = FileName(tree.Directory());
    const DirName chosenDir = listCurrent_.Dir();
    if (driveChanged && chosenDir.IsValid() && chosenDir.Drive() == f.Dir().Drive() &&
        !(chosenDir == f.Dir()))
        tree.Reveal(chosenDir);
    tree_->Refill();
    const DirName target = f.Dir();
    files_->SetSortMode(target.Drive() == '!' ? captureSort_ : sort_);
    if (force || !(target == files_->Dir()))
        files_->Read(target, f.File());
    else if (f.File().IsValid() && !f.File().IsEmpty())
        files_->Highlight(f.File());
}

void FilesPanel::SetOpenFile(const FileName& file) {
    openFile_ = file;
    if (file.IsValid() && !file.File().IsEmpty()) listCurrent_ = file;
}

void FilesPanel::OpenHighlighted() {
    const FileName file = ListCurrentFile();
    if (file.File().IsEmpty()) return;
    listCurrent_ = file;
    if (onChoose_) onChoose_(file);
}

void FilesPanel::Refresh() {
    DirTree& tree = tree_->tree;
    tree.RebuildFromRoot();
    tree_->Refill();
    // A listed directory that vanished: the tree has moved to its parent.
    if (tree.Directory().IsValid() && !(tree.Directory() == files_->Dir()))
        GoTo(FileName(tree.Directory()), true);
    else
        files_->Read(files_->Dir(), FileBase());
}

void FilesPanel::AddFile(const FileName& file) {
    if (!(file.Dir() == files_->Dir())) return;
    if (file.File().HasWildcards())
        files_->Read(files_->Dir(), FileBase());
    else if (FileNameExists(file))
        files_->AddByName(file.File().Name());
}

void FilesPanel::FileRemoved(const FileSpec& spec, bool isDirectory, bool follow) {
    if (isDirectory) {
        const DirName dir(spec.Name().FullPath());
        if (dir.IsValid() && !dir.Exists()) {
            tree_->tree.RemoveDirectory(dir, true);
            tree_->Refill();
        }
        return;
    }
    if (!(spec.Dir() == files_->Dir())) return;
    if (spec.Count() > 1 || spec.HasWildcards()) {
        files_->Read(files_->Dir(), FileBase());
        if (listCurrent_.Dir() == files_->Dir() && !listCurrent_.File().IsEmpty() &&
            files_->Find(listCurrent_.File().Name()) < 0)
            listCurrent_ = FileName(files_->Dir());
        return;
    }
    const FileName removed = spec.Count() == 1 ? spec.NameAt(0) : spec.Name();
    const int index = files_->Find(removed.File().Name());
    if (index < 0) return;
    const bool chosen = ListCurrentFile() == listCurrent_;
    const bool wasCurrent = files_->Remove(index);
    // The open file went: with follow the one now in its place opens.
    if (wasCurrent && chosen && follow && !files_->CurrentName().empty()) OpenHighlighted();
}

void FilesPanel::FilesChanged(const FileSpec& source, const FileName& dest, int op, bool srcIsDir,
                              bool dstIsDir, bool concerned, bool succeeded, bool interactive) {
    const DirName listed = files_->Dir();
    if (srcIsDir) {
        if (succeeded && source.Dir().Drive() == listed.Drive()) {
            const DirName from(source.Name().FullPath());
            if (from.IsValid() && !from.Exists()) tree_->tree.RemoveDirectory(from, false);
            if (concerned && interactive && dest.IsValid()) {
                Debug(dtFileMan, "renamed directory\n");
                const std::string rest =
                    std::string(listed.Str()).substr(std::strlen(source.Name().FullPath()));
                const DirName moved((std::string(dest.FullPath()) + rest).c_str());
                const FileName now = ListCurrentFile();
                GoTo(now.File().IsEmpty() ? FileName(moved) : FileName(moved, now.File()), false);
                return;
            }
        }
        tree_->tree.RebuildFromRoot();
        tree_->Refill();
        tree_->tree.Notify();
        return;
    }
    if (op == kOpRename && concerned && interactive) {
        FileName name = dest;
        const FileName now = ListCurrentFile();
        if (dstIsDir) name = FileName(DirName(dest.FullPath()), now.File());
        if (FileNameExists(name)) {
            Debug(dtFileMan, "current file renamed %s\n", name.FullPath());
            if (name.Dir() == listed)
                GoTo(name, true);
            else
                GoTo(name, false);
            return;
        }
    }
    const DirName destDir = dstIsDir ? DirName(dest.FullPath()) : dest.Dir();
    if (destDir == listed || (source.Dir() == listed && op != kOpCopy)) {
        Debug(dtFileMan, "re-read the current directory\n");
        files_->Read(listed, FileBase());
    }
}

void FilesPanel::DirectoryCreated(const DirName& dir) {
    tree_->tree.Reveal(dir);
    tree_->tree.RebuildFromRoot();
    tree_->Refill();
}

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
