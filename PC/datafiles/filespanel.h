// The "Files" window of the off-line file manager: a directory list beside a file list. The
// file manager creates it, gives it its sorts and the file that is open, and tells it after every
// file operation what changed; the window reports the file the operator chooses through the
// owner action.
//
// Built: the two lists, the four sorts (none, name, extension, date; a separate one for the
// capture directory), marks, the selection as a FileSpec, and rereading after changes. Not yet:
// the drive bar, the directory tree and the splitter (the section position is kept as given).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"
#include "System/filename.h"
#include "System/filespec.h"

class DirListBox;
class FilesList;

class FilesPanel : public Dialog {
public:
    // layout: the stored placement or null; section: the stored splitter position (-1: 175);
    // onChoose runs with the file the operator opens.
    FilesPanel(LayoutItem* layout, int section, std::function<void(const FileName&)> onChoose);
    ~FilesPanel() override;

    // The file list's current entry when the file list is the current child, else the listed
    // directory alone.
    FileName CurrentFile() const;
    // Marked files (or the highlighted one) when the file list is current, else the directory.
    FileSpec SelectionSpec() const;
    // The marked files of the list, whichever child is current.
    FileSpec ListSelectionSpec() const;
    FileName ListCurrentFile() const;
    const DirName& ListedDirectory() const;
    // Shows the file's directory with the file highlighted; force rereads the same directory.
    void GoTo(const FileName& file, bool force);
    void SetOpenFile(const FileName& file);
    const FileName& OpenFile() const { return openFile_; }
    // Runs the owner action on the highlighted file.
    void OpenHighlighted();
    void Refresh();
    void AddFile(const FileName& file);
    void FileRemoved(const FileSpec& spec, bool isDirectory, bool follow);
    void FilesChanged(const FileSpec& source, const FileName& dest, int op, bool srcIsDir,
                      bool dstIsDir, bool concerned, bool succeeded, bool interactive);
    void DirectoryCreated(const DirName& dir);

    void SelectAll();
    void SelectNone();
    void InvertSelection();
    void SelectMatching(const FileBase& pattern);
    // Makes the file list the current child (the selection then names files).
    void FocusFileList();
    void FocusDirectories();
    bool FileListIsCurrent() const;

    void SetSort(int code);
    void SetCaptureSort(int code);
    // The Sort menu: the sort of the kind of the listed directory.
    void SetSortForCurrent(int code);
    int Sort() const { return sort_; }
    int CaptureSort() const { return captureSort_; }
    int SplitterPosition() const { return section_; }
    // The sort the file list shows now.
    int ListSort() const;

    // The file list's names in shown order, and their marks.
    std::vector<std::string> Names() const;
    std::vector<bool> Marks() const;

private:
    void ApplySort();
    bool OnCapture() const;

    FilesList* files_ = nullptr;  // children of the panel
    DirListBox* dirs_ = nullptr;
    int sort_ = 1;
    int captureSort_ = 3;
    int section_ = 175;
    FileName openFile_;
    std::function<void(const FileName&)> onChoose_;
};
