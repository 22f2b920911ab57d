// The file and directory lists of the file browser, as the file selection dialogs use them: a
// list box of the files of one directory that match a pattern, and a list box of the
// subdirectories of one directory. Entries are listed in name order as plain texts; host entries
// whose names do not read back as program names are left out. Icons, short names and the
// browser's own sorting choices are not built yet (the lists say so in the debug log once).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "PC/toolkit/lists/listbox.h"
#include "System/filename.h"

// How a file list shows its entries.
constexpr int kFileListNames = 0;         // stem and extension
constexpr int kFileListNoExtensions = 1;  // stems only

class FileListBox : public UI_LIST_BOX {
public:
    FileListBox(LayoutItem* layout, int widthChars, int lines, int mode);
    ~FileListBox() override;

    // Called with the entry that became current (null: none).
    std::function<void(const FileName&)> onCurrent;
    // Called when an entry is double-clicked.
    std::function<void()> onDoubleClick;

    const FileBase& Pattern() const { return pattern_; }
    void SetPattern(const FileBase& pattern) { pattern_ = pattern; }
    const DirName& Directory() const { return dir_; }
    // Lists the files of the path's directory matching the pattern and makes the path's file
    // the current entry (the first when it is not listed).
    void GoTo(const FileName& path);
    void Reload() { GoTo(FileName(dir_, current_)); }
    // The current entry joined with the directory (the directory alone when the list is empty).
    FileName CurrentEntry() const;
    const std::vector<std::string>& Entries() const { return names_; }

    int Event(const UI_EVENT& event) override;

private:
    void Fill();

    int mode_;
    FileBase pattern_;
    DirName dir_;
    FileBase current_;
    std::vector<std::string> names_;
};

class DirListBox : public UI_LIST_BOX {
public:
    DirListBox(LayoutItem* layout, int widthChars, int lines);
    ~DirListBox() override;

    // Called with the new directory whenever the list goes to another one.
    std::function<void(const DirName&)> onChange;

    const DirName& Directory() const { return dir_; }
    // Lists the directory's subdirectories (with ".." below a root) and calls onChange.
    void GoTo(const DirName& dir);
    const std::vector<std::string>& Entries() const { return names_; }

    int Event(const UI_EVENT& event) override;

private:
    DirName dir_;
    std::vector<std::string> names_;
};

// The file manager's create-directory dialog: asks for a new directory under `start`, leaves it
// in `made` and creates it (one level); 1 when it was made.
int ShowCreateDirDialog(const DirName& start, DirName& made);
