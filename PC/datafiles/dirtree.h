// The directory tree of the Files window and the drive letters of its drive bar, without the
// widgets. The tree holds the directories of one drive in display order (each item followed by
// its descendants), from the drive's root down to the current directory, with the
// sub-directories of every expanded level. A rebuild keeps the items that still exist and only
// adds and removes the differences, so a refresh keeps the expansion state; only expanded levels
// are read from disk.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "System/filename.h"

// A drive bar button: its letter and kind.
struct DriveEntry {
    char letter;
    int kind;
};
constexpr int kDriveKindRemovable = 0;
constexpr int kDriveKindFixed = 1;
constexpr int kDriveKindRemote = 2;
constexpr int kDriveKindCapture = 3;

// '!' first (when asked for and the capture directory exists), then every drive 'a'..'z' that
// exists, with its kind.
std::vector<DriveEntry> DriveBarEntries(bool withCapture);

struct DirTreeItem {
    std::string text;       // directory name; the root shows "c:\"
    int depth = 0;          // 0 for the root
    unsigned lineMask = 0;  // bit k: a vertical tree line passes this row at column k
    bool expanded = false;
    bool seen = false;  // met during the current rebuild
    bool current = false;
};

class DirTree {
public:
    // Runs with the current directory whenever the tree reports a change.
    std::function<void(const DirName&)> onNotify;
    // Names "browse" and "!browse" are listed only in debug mode.
    bool debugMode = false;

    const DirName& Directory() const { return current_; }
    const std::vector<DirTreeItem>& Items() const { return items_; }
    int CurrentIndex() const;

    // When forced or another directory that exists: it becomes current and the tree expands
    // towards it.
    void SetDirectory(const DirName& dir, bool force);
    // mode 0 plain, 1 expand towards ref, 2 expand everything.
    void Rebuild(int mode, const DirName& ref);
    void RebuildFromRoot() { Rebuild(0, DirName()); }
    // Expands towards a directory on the tree's drive that has no item yet.
    void Reveal(const DirName& dir);
    int FindDirItem(const DirName& dir) const;
    DirName ItemPath(int index) const;
    void Expand(int index);
    void Collapse(int index);
    void RemoveItem(int index, bool notify);
    void RemoveDirectory(const DirName& dir, bool notify);
    // The operator chose an item: it becomes the current directory (reported later, by the
    // owner's delay).
    bool Select(int index);
    // The operator activated an item: expanded ones collapse, others expand.
    void Activate(int index);
    void Notify();
    void ComputeLines();

private:
    void BuildLevel(const DirName& dir, int parent, int mode, const DirName& ref);
    int SubtreeEnd(int index) const;
    void SetCurrentItem(int index);
    void Erase(int first, int last);

    DirName current_;
    std::vector<DirTreeItem> items_;
};
