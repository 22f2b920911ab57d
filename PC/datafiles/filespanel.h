// The "Files" window of the off-line file manager: a drive bar over a directory tree and a file
// list. The file manager creates it, gives it its sorts and the file that is open, and tells it
// after every file operation what changed, so that tree and list follow without a full rebuild;
// the window reports the file the operator chooses through the owner action.
//
// The list has four sorts (none, name, extension, date; a separate one for the capture
// directory) and marks; a file added by name counts as the newest in date order. The tree
// reports a run of clicks once, half a second after the last. The splitter is not built (the
// section position is kept as given).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/datafiles/dirtree.h"
#include "PC/toolkit/dialog/dialog.h"
#include "System/filename.h"
#include "System/filespec.h"

class FilesList;
class FilesTree;
class LayoutItem;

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

    // The drive bar: its letters in order, the current one, and a press of one of them.
    std::string DriveLetters() const;
    char CurrentDriveLetter() const { return currentDrive_; }
    void OnDrive(char letter);
    // The tree: its directory, its items (indented two blanks per level), and the operator's
    // choice of a directory (reported after the tree's delay).
    const DirName& TreeDirectory() const;
    std::vector<std::string> TreeItems() const;
    void ChooseTreeDirectory(const DirName& dir);
    void OnTreeDirectory(const DirName& dir);

    // The file list's names in shown order, and their marks.
    std::vector<std::string> Names() const;
    std::vector<bool> Marks() const;

private:
    void ApplySort();
    bool OnCapture() const;
    void CreateDriveButtons();

    FilesList* files_ = nullptr;  // children of the panel
    FilesTree* tree_ = nullptr;
    LayoutItem* driveRow_ = nullptr;  // the panel's layout owns it
    std::vector<DriveEntry> drives_;
    char currentDrive_ = 0;
    // The file the list last opened or was told is open.
    FileName listCurrent_;
    int sort_ = 1;
    int captureSort_ = 3;
    int section_ = 175;
    FileName openFile_;
    std::function<void(const FileName&)> onChoose_;
};
