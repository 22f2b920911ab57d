#include "PC/datafiles/filelists.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/core/uiregion.h"
#include "System/debug.h"

namespace {

namespace fs = std::filesystem;

void NoteUnbuiltOnce() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    Debug("file lists: plain name lists only (no icons, short names or sort choices)\n");
}

// The names of a host directory's entries that read back as program names, lower case, sorted.
std::vector<std::string> HostEntries(const DirName& dir, bool directories) {
    std::vector<std::string> out;
    const std::string host = dir.HostPath();
    if (host.empty()) return out;
    std::error_code error;
    for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError) != directories) continue;
        const std::string name = it->path().filename().string();
        if (!HostNameReadsBack(name)) continue;
        FileBase base(name.c_str());
        if (base.IsValid()) out.emplace_back(base.Name());
    }
    std::sort(out.begin(), out.end());
    return out;
}

void Refill(UI_LIST_BOX* list, const std::vector<std::string>& names, std::size_t current) {
    list->Information(I_DESTROY, nullptr, 0);
    std::size_t index = 0;
    for (const std::string& name : names) {
        auto* entry = new (ToolkitHeap()) UiTextItem(name.c_str(), 0, OPT_NO_LAYOUT);
        list->AddObject(entry);
        if (index++ == current) {
            entry->SetSelected(true);
            list->MarkCurrent(entry);
        }
    }
    if (list->screenID != 0) {
        list->Event(UI_EVENT(S_RESIZE, 0));
        list->Redisplay();
    }
}

const char* TextOf(UI_OBJECT* object) {
    return object ? static_cast<const char*>(object->Information(I_GET_TEXT, nullptr, 0)) : nullptr;
}

}  // namespace

// ---- FileListBox --------------------------------------------------------------------------------

FileListBox::FileListBox(LayoutItem* layout, int widthChars, int lines, int mode)
    : UI_LIST_BOX(layout, widthChars, lines, 1, 0, WOPT_SELECT_CURRENT | LOPT_VSCROLL),
      mode_(mode) {
    NoteUnbuiltOnce();
}

FileListBox::~FileListBox() = default;

void FileListBox::GoTo(const FileName& path) {
    dir_ = path.Dir();
    current_ = path.File();
    Fill();
}

void FileListBox::Fill() {
    names_.clear();
    std::vector<std::string> shown;
    std::size_t current = 0;
    for (const std::string& name : HostEntries(dir_, false)) {
        const FileBase base(name.c_str());
        if (!pattern_.IsEmpty() && !pattern_.Matches(base)) continue;
        if (!current_.HasWildcards() && current_ == base) current = names_.size();
        names_.push_back(name);
        shown.emplace_back(mode_ == kFileListNoExtensions ? base.Stem() : base.Name());
    }
    if (!names_.empty()) current_ = FileBase(names_[current].c_str());
    Refill(this, shown, current);
}

FileName FileListBox::CurrentEntry() const {
    // The shown text may lack the extension: find the entry by position.
    std::size_t index = 0;
    for (UI_OBJECT* o = First(); o; o = static_cast<UI_OBJECT*>(o->Next()), ++index)
        if (o == Current() && index < names_.size())
            return FileName(dir_, FileBase(names_[index].c_str()));
    return FileName(dir_);
}

int FileListBox::Event(const UI_EVENT& event) {
    UI_OBJECT* before = Current();
    const int code = UI_LIST_BOX::Event(event);
    if (Current() != before && onCurrent) {
        const FileName entry = CurrentEntry();
        current_ = entry.File();
        onCurrent(entry);
    }
    if (code == L_DOUBLE_CLICK && onDoubleClick) onDoubleClick();
    return code;
}

// ---- DirListBox ---------------------------------------------------------------------------------

DirListBox::DirListBox(LayoutItem* layout, int widthChars, int lines)
    : UI_LIST_BOX(layout, widthChars, lines, 1, LF_ENTER_DOUBLE,
                  WOPT_SELECT_CURRENT | LOPT_VSCROLL) {
    NoteUnbuiltOnce();
}

DirListBox::~DirListBox() = default;

void DirListBox::GoTo(const DirName& dir) {
    dir_ = dir;
    names_.clear();
    if (std::string(dir.Str()).size() > 3) names_.emplace_back("..");
    for (std::string& name : HostEntries(dir, true)) names_.push_back(std::move(name));
    Refill(this, names_, 0);
    if (onChange) onChange(dir_);
}

int DirListBox::Event(const UI_EVENT& event) {
    const int code = UI_LIST_BOX::Event(event);
    // Entering a directory: a double click, or Enter on it (the list turns Enter into one).
    if (code == L_DOUBLE_CLICK) {
        if (const char* name = TextOf(Current())) {
            DirName next = dir_;
            next.Set(name);
            if (next.IsValid() && next.Exists()) GoTo(next);
        }
    }
    return code;
}
