#include "PC/datafiles/dirtree.h"

#include <algorithm>
#include <filesystem>

#include "System/debug.h"

namespace {

namespace fs = std::filesystem;

// The tree builds paths of at most this many characters; deeper directories are not listed.
constexpr std::size_t kTreePathMax = 79;

std::vector<std::string> SubDirectories(const DirName& dir, bool debugMode) {
    std::vector<std::string> out;
    const std::string host = dir.HostPath();
    if (host.empty()) return out;
    std::error_code error;
    for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (!it->is_directory(kindError)) continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !HostNameReadsBack(name)) continue;
        const FileBase base(name.c_str());
        if (!base.IsValid()) continue;
        const std::string shown = base.Name();
        if (!debugMode && (shown == "browse" || shown == "!browse")) continue;
        out.push_back(shown);
    }
    return out;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

// True when `path` is a strict ancestor of `ref`.
bool StrictlyInside(const std::string& path, const std::string& ref) {
    if (ref.size() <= path.size() || ref.compare(0, path.size(), path) != 0) return false;
    return path.back() == '\\' || ref[path.size()] == '\\';
}

}  // namespace

std::vector<DriveEntry> DriveBarEntries(bool withCapture) {
    std::vector<DriveEntry> out;
    // '!' always names a drive; its button shows only while the directory behind it is there.
    if (withCapture && driveTable.CaptureDir().Exists()) out.push_back({'!', kDriveKindCapture});
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        bool removable = false, remote = false;
        if (!DriveKind(letter, removable, remote)) continue;
        out.push_back({letter, remote      ? kDriveKindRemote
                               : removable ? kDriveKindRemovable
                                           : kDriveKindFixed});
    }
    return out;
}

int DirTree::CurrentIndex() const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].current) return static_cast<int>(i);
    return -1;
}

void DirTree::SetCurrentItem(int index) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i].current = static_cast<int>(i) == index;
}

int DirTree::SubtreeEnd(int index) const {
    int end = index + 1;
    const int n = static_cast<int>(items_.size());
    while (end < n && items_[end].depth > items_[index].depth) ++end;
    return end;
}

void DirTree::Erase(int first, int last) {
    items_.erase(items_.begin() + first, items_.begin() + last);
}

void DirTree::SetDirectory(const DirName& dir, bool force) {
    if (!dir.IsValid() || !dir.Exists()) return;
    if (!force && dir == current_) return;
    current_ = dir;
    Rebuild(1, dir);
}

void DirTree::Rebuild(int mode, const DirName& ref) {
    const std::string cur = current_.Str();
    // Another drive: nothing of the old tree applies.
    if (!items_.empty() && (cur.empty() || items_[0].text[0] != cur[0])) items_.clear();
    if (cur.size() < 3) {
        items_.clear();
        return;
    }
    if (items_.empty()) items_.push_back({cur.substr(0, 3), 0, 0, false, false, false});
    SetCurrentItem(0);
    BuildLevel(DirName(items_[0].text.c_str()), 0, mode, ref);
    ComputeLines();
}

void DirTree::BuildLevel(const DirName& dir, int parent, int mode, const DirName& ref) {
    const int d = items_[parent].depth + 1;
    items_[parent].expanded = true;
    const int n0 = SubtreeEnd(parent);
    for (int j = parent + 1; j < n0; ++j)
        if (items_[j].depth == d) items_[j].seen = false;
    const std::string dirText = dir.Str();
    const std::string refText = ref.Str();
    for (const std::string& name : SubDirectories(dir, debugMode)) {
        const std::string path = JoinPath(dirText, name);
        if (path.size() > kTreePathMax) continue;
        int j = parent + 1;
        const int end = SubtreeEnd(parent);
        while (j < end && !(items_[j].depth == d && items_[j].text >= name)) ++j;
        if (j == end || items_[j].text != name || items_[j].depth != d)
            items_.insert(items_.begin() + j, DirTreeItem{name, d, 0, false, false, false});
        DirTreeItem& item = items_[j];
        item.seen = true;
        if (path == current_.Str()) SetCurrentItem(j);
        if (mode == 2 || (mode == 1 && StrictlyInside(path, refText))) items_[j].expanded = true;
        if (items_[j].expanded) BuildLevel(DirName(path.c_str()), j, mode, ref);
    }
    // Levels that vanished on disk go; the parent takes over when one of them was current.
    for (int j = parent + 1; j < SubtreeEnd(parent);) {
        if (items_[j].depth != d || items_[j].seen) {
            ++j;
            continue;
        }
        const int end = SubtreeEnd(j);
        // The current directory may lie below it unlisted; its path tells.
        const bool hadCurrent = current_.IsInside(ItemPath(j));
        Erase(j, end);
        if (hadCurrent) {
            SetCurrentItem(parent);
            current_ = ItemPath(parent);
        }
    }
}

void DirTree::Reveal(const DirName& dir) {
    if (!dir.IsValid() || dir.Drive() != current_.Drive() || FindDirItem(dir) >= 0) return;
    Rebuild(1, dir);
}

int DirTree::FindDirItem(const DirName& dir) const {
    const std::string text = dir.Str();
    if (items_.empty() || text.size() < 3 || text.compare(0, 3, items_[0].text) != 0) return -1;
    int index = 0;
    std::size_t pos = 3;
    while (pos < text.size()) {
        std::size_t next = text.find('\\', pos);
        if (next == std::string::npos) next = text.size();
        const std::string component = text.substr(pos, next - pos);
        pos = next + 1;
        const int end = SubtreeEnd(index);
        int found = -1;
        for (int j = index + 1; j < end && found < 0; ++j)
            if (items_[j].depth == items_[index].depth + 1 && items_[j].text == component)
                found = j;
        if (found < 0) return -1;
        index = found;
    }
    return index;
}

DirName DirTree::ItemPath(int index) const {
    if (index < 0) index = CurrentIndex();
    if (index < 0 || index >= static_cast<int>(items_.size())) return DirName();
    std::vector<const std::string*> chain;
    int depth = items_[index].depth;
    for (int j = index; j >= 0 && depth >= 0; --j)
        if (items_[j].depth == depth) {
            chain.push_back(&items_[j].text);
            --depth;
        }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path = path.empty() ? **it : JoinPath(path, **it);
    return DirName(path.c_str());
}

void DirTree::Expand(int index) {
    BuildLevel(ItemPath(index), index, 0, DirName());
    ComputeLines();
}

void DirTree::Collapse(int index) {
    items_[index].expanded = false;
    const int end = SubtreeEnd(index);
    const bool hadCurrent = std::any_of(items_.begin() + index + 1, items_.begin() + end,
                                        [](const DirTreeItem& i) { return i.current; });
    Erase(index + 1, end);
    if (hadCurrent) {
        SetCurrentItem(index);
        current_ = ItemPath(index);
        Notify();
    }
}

void DirTree::RemoveItem(int index, bool notify) {
    if (index <= 0 || index >= static_cast<int>(items_.size())) return;
    Collapse(index);
    const DirName path = ItemPath(index);
    if (current_.IsInside(path)) {
        const int previous = index - 1;
        items_.erase(items_.begin() + index);
        SetCurrentItem(previous);
        current_ = ItemPath(previous);
        ComputeLines();
        if (notify) Notify();
        return;
    }
    items_.erase(items_.begin() + index);
    ComputeLines();
}

void DirTree::RemoveDirectory(const DirName& dir, bool notify) {
    const int index = FindDirItem(dir);
    if (index >= 0) RemoveItem(index, notify);
}

bool DirTree::Select(int index) {
    const DirName path = ItemPath(index);
    if (path == current_) return false;
    current_ = path;
    SetCurrentItem(index);
    return true;
}

void DirTree::Activate(int index) {
    if (items_[index].expanded)
        Collapse(index);
    else
        Expand(index);
}

void DirTree::Notify() {
    if (onNotify) onNotify(current_);
}

void DirTree::ComputeLines() {
    unsigned mask = 0;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        const int b = it->depth;
        mask = b >= 32 ? mask : mask & ((1u << b) - 1u);
        it->lineMask = mask;
        if (b > 0 && b <= 32) mask |= 1u << (b - 1);
    }
}
