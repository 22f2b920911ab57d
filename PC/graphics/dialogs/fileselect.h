// The file selection dialog: a drive selector, a directory list, a file list filtered by a file
// type, a name field and a column of buttons. FileSelect and FileSelectInto run it modally and
// hand back the chosen name; the flag word decides which parts are shown and which typed names
// OK accepts.
//
// A typed name is parsed by the file-name layer on top of the directory list's directory, so it
// can only name places the layer maps (drive letters and the capture directory): ".." steps
// stop at a drive's root and host paths or characters outside the name set give an invalid name.
#pragma once
#include <cstdint>
#include <string>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/dialog/dialog.h"
#include "System/filename.h"

class DirListBox;
class DriveComboBox;
class EditField;
class FileListBox;
class Label;

enum FPBFlags : std::uint32_t {
    fpbNone = 0,
    fpbMustExist = 1,
    fpbCustomButtons = 2,
    fpbCreateDir = 4,
    fpbCaptureDrive = 8,
    fpbOverwriteWarn = 16,
    fpbMustNotExist = 32,
    fpbSuggestExt = 64,
    fpbForceExt = 128,
    fpbNoDirectory = 256,
    fpbNoExtensions = 512,
    fpbNoEntryField = 1024,
    fpbDontShowFilter = 2048,
    fpbAutoSelect = 4096,
};
inline FPBFlags operator|(FPBFlags a, FPBFlags b) {
    return static_cast<FPBFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// The longest text the current-directory label shows.
constexpr int kDirectoryLabelMax = 83;

// The directory as the current-directory label shows it: more than two levels and 22 or more
// characters keep the first level and the last ("c:\data\...\run1"); never more than
// kDirectoryLabelMax characters (a longer text keeps its drive and its end).
std::string ShortDirectoryText(const char* dir);

class FileSelectDialog : public Dialog {
public:
    FileSelectDialog(const char* title, const FileName& path, FPBFlags flags,
                     const FileBase& fileType);
    ~FileSelectDialog() override;

    int Show() override;

    void AddButton(const char* text, Action* action, std::int32_t value, UIBFlags flags);
    // The current choice: the file list's directory with the name text, the extension rule applied.
    void Result(FileName& out) const;
    void SetPath(const FileName& path, bool force);

    // The button handlers and the list calls.
    int OnOk(int value);
    int OnOkPressed() { return OnOk(1); }
    int OnCreateDir();
    // Presses the first button from the current child on that carries uibDefault ("&Ok").
    int PressDefault();
    void ChangeFile(const FileName& file);
    void ChangeDir(const DirName& dir);
    int ChangeDrive(int letter);
    void ShowDirectory(const DirName& dir);
    void SetFileType(const FileBase& pattern, bool reload);
    void ApplyExtension(FileName& path) const;

    // The name field's text (the operator's typing).
    const char* NameText() const { return nameText_; }
    void SetNameText(const char* text);
    const FileName& Path() const { return path_; }
    int ResultCode() const { return result_; }
    FPBFlags Flags() const { return flags_; }
    FileListBox* FileList() const { return fileList_; }
    DirListBox* DirList() const { return dirList_; }
    const char* DirectoryLabelText() const;
    const char* FileTypeLabelText() const;

private:
    void RedrawName();
    std::string PatternName() const;

    FileName path_;
    FPBFlags flags_;
    int result_ = 0;
    char forcedExt_[FileBase::kExtMax + 1] = {};
    char nameText_[82] = {};
    DriveComboBox* drives_ = nullptr;
    DirListBox* dirList_ = nullptr;
    Label* dirLabel_ = nullptr;
    FileListBox* fileList_ = nullptr;
    EditField* nameField_ = nullptr;
    Label* typeLabel_ = nullptr;
    LayoutItem* buttons_ = nullptr;
    Action* pressDefault_ = nullptr;  // owned
};

// The directory dialog: a drive selector and a directory list in a group box, with the buttons
// beside it (or inside it for a derived dialog that adds its own). OK takes the list's directory
// unchecked; choosing a drive goes to its root.
class DirSelectDialog : public Dialog {
public:
    DirSelectDialog(const char* title, const DirName& dir, FPBFlags flags);
    DirSelectDialog(LayoutItem* layout, const char* title, const DirName& dir, FPBFlags flags,
                    bool buttonsInside);
    ~DirSelectDialog() override;

    int Show() override;

    void AddButton(const char* text, Action* action, std::int32_t value, UIBFlags flags);
    int OnOk(int value);
    int OnOkPressed() { return OnOk(1); }
    int OnCreateDir();
    int ChangeDrive(int letter);
    void ShowDirectory(const DirName& dir);

    const DirName& Directory() const { return dir_; }
    int ResultCode() const { return result_; }
    DirListBox* DirList() const { return dirList_; }
    const char* DirectoryLabelText() const;

private:
    void Build(const char* groupTitle, bool buttonsInside);

    DirName dir_;
    FPBFlags flags_;
    int result_ = 0;
    DriveComboBox* drives_ = nullptr;
    DirListBox* dirList_ = nullptr;
    Label* dirLabel_ = nullptr;
    LayoutItem* buttons_ = nullptr;
    UI_WINDOW* group_ = nullptr;
};

bool FileSelect(const char* title, FileName& path, FPBFlags flags);
bool FileSelectInto(const char* title, FileName& path, const FileBase& fileType, FPBFlags flags);
bool DirSelect(const char* title, DirName& dir, FPBFlags flags);
