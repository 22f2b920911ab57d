#include "PC/graphics/dialogs/fileselect.h"

#include <cstdio>
#include <cstring>

#include "PC/datafiles/filelists.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/combobox.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"

namespace {

// OK, the lists and the drive selector may show message boxes: each runs in a fiber of its own.
template <class D>
Action* Handler(D* dialog, int (D::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 1, ActionArgs::List(acInt));
}

template <class D>
Action* DriveHandler(D* dialog) {
    return new (ToolkitHeap()) ArgFnAction(static_cast<void*>(dialog), FnRef(&D::ChangeDrive), 1,
                                           ActionArgs::List(acInt, acInt));
}

LayoutItem* Column() { return new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT); }

bool HasWildcards(const FileName& path) { return path.File().HasWildcards(); }

// The whole path names an existing directory.
bool IsDirectory(const FileName& path) {
    if (!path.IsValid() || HasWildcards(path)) return false;
    DirName whole(path.FullPath());
    return whole.IsValid() && whole.Exists();
}

bool FileExists(const FileName& path) {
    const std::string host = path.HostPath();
    if (host.empty() || path.File().IsEmpty()) return false;
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return !IsDirectory(path);
}

DirName CurrentDirOf(char letter) { return DriveCurrentDir(letter); }

}  // namespace

std::string ShortDirectoryText(const char* dir) {
    std::string text = dir ? dir : "";
    int levels = 0;
    for (std::size_t i = 3; i < text.size(); ++i)
        if (text[i] == '\\') ++levels;
    if (text.size() > 3 && text.back() != '\\') ++levels;
    if (levels > 2 && text.size() >= 22) {
        const std::size_t second = text.find('\\', 3);
        const std::size_t last = text.rfind('\\');
        text = text.substr(0, second + 1) + "...\\" + text.substr(last + 1);
    }
    // The label holds kDirectoryLabelMax characters: keep the drive and the end of the name.
    if (text.size() > static_cast<std::size_t>(kDirectoryLabelMax)) {
        const std::size_t tail = kDirectoryLabelMax - 6;
        text = text.substr(0, 3) + "..." + text.substr(text.size() - tail);
    }
    return text;
}

// ---- Construction -------------------------------------------------------------------------------

FileSelectDialog::FileSelectDialog(const char* title, const FileName& path, FPBFlags flags,
                                   const FileBase& fileType)
    : Dialog(title, DF_KEEP, 0), path_(path), flags_(flags) {
    if (flags_ & fpbNoEntryField) flags_ = flags_ | fpbAutoSelect;
    if (path_.IsEmpty() || !path_.Dir().Exists()) path_.SetDir(CurrentDirOf(CurrentDrive()));
    if (path_.Drive() == '!' && !(flags_ & fpbCaptureDrive)) path_.SetDir(CurrentDirOf('c'));
    if (IsDirectory(path_) && path_.File().IsValid() && !path_.File().IsEmpty()) {
        path_.SetDir(DirName(path_.FullPath()));
        path_.SetFile(FileBase());
    }
    FileBase type = fileType;
    if ((!type.IsValid() || type.IsEmpty()) && path_.File().HasWildcards()) type = path_.File();
    std::snprintf(forcedExt_, sizeof forcedExt_, "%s", type.Ext());

    auto* first = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
    AddToLayout(first);
    auto column = [] { return new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT); };
    if (!(flags_ & fpbNoDirectory)) first->Add(new (ToolkitHeap()) Label(column(), "File &Name:"));
    if (!(flags_ & fpbNoEntryField)) {
        nameField_ = new (ToolkitHeap()) EditField(column(), 19, "", 81, 0, 0);
        first->Add(nameField_);
    }
    fileList_ = new (ToolkitHeap()) FileListBox(
        column(), 17, 10, (flags_ & fpbNoExtensions) ? kFileListNoExtensions : kFileListNames);
    fileList_->onCurrent = [this](const FileName& entry) { ChangeFile(entry); };
    // The press may ask questions: it runs in a fiber of its own, not in the gui's.
    pressDefault_ = Handler(this, &FileSelectDialog::PressDefault);
    fileList_->onDoubleClick = [this] {
        ActionValue ignored;
        pressDefault_->Do(nullptr, ignored);
    };
    first->Add(fileList_);
    if (!(flags_ & fpbDontShowFilter)) {
        typeLabel_ = new (ToolkitHeap()) Label(column(), "File Type:");
        first->Add(typeLabel_);
    }

    if (!(flags_ & fpbNoDirectory)) {
        auto* second = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
        AddToLayout(second);
        second->Add(new (ToolkitHeap()) Label(column(), "&Directories:"));
        // As wide as twenty capital H: the shortened text fits.
        dirLabel_ = new (ToolkitHeap()) Label(column(), "HHHHHHHHHHHHHHHHHHHH");
        second->Add(dirLabel_);
        dirList_ = new (ToolkitHeap()) DirListBox(column(), 19, 9);
        dirList_->onChange = [this](const DirName& dir) { ChangeDir(dir); };
        second->Add(dirList_);
        second->Add(new (ToolkitHeap()) Label(column(), "D&rives:"));
        drives_ = new (ToolkitHeap()) DriveComboBox(
            column(), DriveHandler(this), (flags_ & fpbCaptureDrive) ? DCB_CAPTURE_ALIAS : 0);
        second->Add(drives_);
    }

    buttons_ = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
    AddToLayout(buttons_);
    if (!(flags_ & fpbCustomButtons)) {
        AddButton("&Ok", Handler(this, &FileSelectDialog::OnOkPressed), 1, uibDefault);
        AddButton("&Cancel", nullptr, 0, uibClose);
        if (flags_ & fpbCreateDir)
            AddButton("Create &Dir", Handler(this, &FileSelectDialog::OnCreateDir), 0, uibNone);
    }

    if (!HasWildcards(path_) && path_.File().IsValid() && !path_.File().IsEmpty() &&
        (!(flags_ & fpbMustExist) || FileExists(path_))) {
        ChangeFile(path_);
    } else if (type.IsValid() && !type.IsEmpty()) {
        SetNameText(type.Name());
    }
    SetFileType(type, false);
    if (drives_) drives_->SelectDrive(path_.Drive());
    fileList_->GoTo(path_);
    if (dirList_) {
        // Keep the name the caller gave while the lists move into place.
        const std::string name = nameText_;
        const FPBFlags kept = flags_;
        flags_ = static_cast<FPBFlags>(flags_ & ~(fpbAutoSelect | fpbMustExist));
        dirList_->GoTo(path_.Dir());
        flags_ = kept;
        SetNameText(name.c_str());
    }
    if (flags_ & fpbAutoSelect) ChangeFile(fileList_->CurrentEntry());
}

FileSelectDialog::~FileSelectDialog() { delete pressDefault_; }

int FileSelectDialog::Show() {
    Dialog::Show();
    return result_;
}

void FileSelectDialog::AddButton(const char* text, Action* action, std::int32_t value,
                                 UIBFlags flags) {
    auto* button = new (ToolkitHeap()) PushButton(
        new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), text, action, value, flags);
    buttons_->Add(button);
}

// ---- The name text ------------------------------------------------------------------------------

void FileSelectDialog::SetNameText(const char* text) {
    std::snprintf(nameText_, sizeof nameText_, "%s", text ? text : "");
    RedrawName();
}

void FileSelectDialog::RedrawName() {
    if (!nameField_) return;
    nameField_->Information(I_SET_TEXT, nameText_, 0);
    if (nameField_->screenID != 0) nameField_->Redisplay();
}

std::string FileSelectDialog::PatternName() const { return fileList_->Pattern().Name(); }

const char* FileSelectDialog::DirectoryLabelText() const {
    return dirLabel_ ? static_cast<const char*>(dirLabel_->Information(I_GET_TEXT, nullptr, 0))
                     : "";
}

const char* FileSelectDialog::FileTypeLabelText() const {
    return typeLabel_ ? static_cast<const char*>(typeLabel_->Information(I_GET_TEXT, nullptr, 0))
                      : "";
}

// ---- The list calls -----------------------------------------------------------------------------

void FileSelectDialog::ChangeFile(const FileName& file) {
    Debug("change file %s\n", file.File().Name());
    if (file.File().IsValid() && !file.File().IsEmpty()) {
        const FileBase& base = file.File();
        SetNameText(((flags_ & fpbNoExtensions) && !base.HasWildcards()) ? base.Stem()
                                                                         : base.Name());
    }
    RedrawName();
}

void FileSelectDialog::ChangeDir(const DirName& dir) {
    Debug("changedir\n");
    ShowDirectory(dir);
    fileList_->GoTo(FileName(dir, fileList_->CurrentEntry().File()));
    if (flags_ & fpbAutoSelect) {
        ChangeFile(fileList_->CurrentEntry());
    } else if (flags_ & fpbMustExist) {
        SetNameText(PatternName().c_str());
    }
    RedrawName();
}

int FileSelectDialog::ChangeDrive(int letter) {
    if (dirList_ && static_cast<char>(letter) != dirList_->Directory().Drive())
        dirList_->GoTo(CurrentDirOf(static_cast<char>(letter)));
    return 0;
}

void FileSelectDialog::ShowDirectory(const DirName& dir) {
    if (dirLabel_) dirLabel_->ReplaceText(ShortDirectoryText(dir.Str()).c_str());
    if (dir.IsValid()) SetDriveCurrentDir(dir);
}

void FileSelectDialog::SetFileType(const FileBase& pattern, bool reload) {
    if (pattern == fileList_->Pattern() && !typeLabel_) return;
    fileList_->SetPattern(pattern);
    if (typeLabel_) {
        char text[128];
        std::snprintf(text, sizeof text, "File Type: %s", pattern.Name());
        typeLabel_->ReplaceText(text);
    }
    if (reload) fileList_->Reload();
}

void FileSelectDialog::ApplyExtension(FileName& path) const {
    if (HasWildcards(path) || IsDirectory(path) || !forcedExt_[0]) return;
    if ((flags_ & fpbForceExt) ||
        ((flags_ & fpbSuggestExt) && !path.File().ExplicitDot() && !path.File().Ext()[0]))
        path.SetExt(forcedExt_);
}

void FileSelectDialog::Result(FileName& out) const {
    out = FileName(fileList_->Directory());
    out.Set(nameText_);
    ApplyExtension(out);
}

void FileSelectDialog::SetPath(const FileName& path, bool force) {
    if (dirList_) {
        if (drives_ && path.Drive() != dirList_->Directory().Drive())
            drives_->SelectDrive(path.Drive());
        if (force || !(path.Dir() == dirList_->Directory())) {
            dirList_->GoTo(path.Dir());
            ShowDirectory(path.Dir());
        }
    }
    fileList_->GoTo(path);
    ChangeFile((flags_ & fpbAutoSelect) ? fileList_->CurrentEntry() : path);
}

// ---- OK and Create Dir --------------------------------------------------------------------------

int FileSelectDialog::OnOk(int value) {
    if (nameField_)
        SetNameText(static_cast<const char*>(nameField_->Information(I_GET_TEXT, nullptr, 0)));
    FileName candidate;
    if (flags_ & fpbNoDirectory) {
        candidate = path_;
        candidate.SetFile(FileBase(nameText_));
    } else {
        // Parsed on top of the directory: a relative or full path, a drive or a pattern.
        candidate = FileName(dirList_ ? dirList_->Directory() : fileList_->Directory());
        candidate.Set(nameText_);
    }
    ApplyExtension(candidate);
    const bool wild = HasWildcards(candidate);
    const bool isDir = IsDirectory(candidate);
    bool accepted = false;

    if ((flags_ & fpbForceExt) && wild && std::strcmp(candidate.File().Ext(), forcedExt_) != 0) {
        AskOk("Error", "Extension cannot be changed");
    } else if (candidate.IsValid() && candidate.Drive() == '!' && !(flags_ & fpbCaptureDrive)) {
        SetNameText(PatternName().c_str());
        AskOk("Error", "Capture drive is not allowed");
    } else if (candidate.IsValid() && ((wild && candidate.Dir().Exists()) || isDir)) {
        const DirName next = isDir ? DirName(candidate.FullPath()) : candidate.Dir();
        bool filterChanged = false;
        if (wild && !(candidate.File() == fileList_->Pattern())) {
            SetFileType(candidate.File(), false);
            filterChanged = true;
        }
        if (dirList_ && !(next == dirList_->Directory())) {
            if (drives_) drives_->SelectDrive(next.Drive());
            dirList_->GoTo(next);
        } else if (filterChanged) {
            fileList_->Reload();
        }
        SetNameText(PatternName().c_str());
    } else {
        char message[400] = {};
        const bool exists = candidate.IsValid() && FileExists(candidate);
        if (!candidate.IsValid() || candidate.File().IsEmpty()) {
            std::snprintf(message, sizeof message, "Invalid file specification");
        } else if (!exists && !DriveExists(candidate.Drive())) {
            std::snprintf(message, sizeof message, "Drive '%c' does not exist", candidate.Drive());
        } else if (!exists && !candidate.Dir().Exists()) {
            std::snprintf(message, sizeof message, "Directory %s does not exist",
                          candidate.Dir().Str());
        } else if (!exists && (flags_ & fpbMustExist)) {
            std::snprintf(message, sizeof message, "File %s does not exist", candidate.FullPath());
        } else if (exists && (flags_ & fpbMustNotExist)) {
            std::snprintf(message, sizeof message, "File %s already exists", candidate.FullPath());
        }
        if (message[0]) {
            AskOk("Error", "%s", message);
        } else if (exists && (flags_ & fpbOverwriteWarn) &&
                   !AskYesNo("Overwrite Confirm",
                             "File %s already exists.  Do you want to overwrite it?",
                             candidate.FullPath())) {
            // "No": refused without a message.
        } else {
            accepted = true;
            result_ = value;
            path_ = candidate;
            if (guiObject) guiObject->TakeDownLater(this);
        }
    }
    if (!accepted) {
        if (flags_ & fpbAutoSelect) ChangeFile(fileList_->CurrentEntry());
        UI_OBJECT* focus = nameField_ ? static_cast<UI_OBJECT*>(nameField_) : fileList_;
        MarkCurrent(focus);
    }
    return value;
}

int FileSelectDialog::OnCreateDir() {
    DirName start = fileList_->Directory();
    if (start.Drive() == '!') start = CurrentDirOf(CurrentDrive());
    DirName made;
    if (ShowCreateDirDialog(start, made) != 0 && made.Exists() && dirList_) dirList_->GoTo(made);
    return 0;
}

int FileSelectDialog::PressDefault() {
    UI_OBJECT* start = Current() ? Current() : First();
    for (UI_OBJECT* o = start; o; o = static_cast<UI_OBJECT*>(o->Next())) {
        auto* button = dynamic_cast<Button*>(o);
        if (button && (button->extendedFlags & uibDefault)) {
            button->Event(UI_EVENT(L_SELECT, 0));
            return 1;
        }
    }
    return 0;
}

// ---- The modal calls ----------------------------------------------------------------------------

bool FileSelectInto(const char* title, FileName& path, const FileBase& fileType, FPBFlags flags) {
    auto* dialog = new (guiObject ? guiObject->GuiHeap() : ToolkitHeap())
        FileSelectDialog(title, path, flags, fileType);
    dialog->Show();
    if (guiObject && guiObject->IsShown(dialog)) {
        // Put up without waiting (the gui's own fiber): it deletes itself when closed.
        dialog->SetStatusFlags(DF_DELETE, 0);
        return false;
    }
    const bool chosen = dialog->ResultCode() != 0;
    if (chosen) path = dialog->Path();
    delete dialog;
    return chosen;
}

bool FileSelect(const char* title, FileName& path, FPBFlags flags) {
    return FileSelectInto(title, path, FileBase(), flags);
}

// ---- The directory dialog -----------------------------------------------------------------------

DirSelectDialog::DirSelectDialog(const char* title, const DirName& dir, FPBFlags flags)
    : Dialog(title, DF_KEEP, 0), dir_(dir), flags_(flags) {
    Build(nullptr, false);
}

DirSelectDialog::DirSelectDialog(LayoutItem* layout, const char* title, const DirName& dir,
                                 FPBFlags flags, bool buttonsInside)
    : Dialog(layout, title, DF_KEEP, 0), dir_(dir), flags_(flags) {
    Build(title, buttonsInside);
}

DirSelectDialog::~DirSelectDialog() = default;

void DirSelectDialog::Build(const char* groupTitle, bool buttonsInside) {
    if (dir_.IsEmpty() || !dir_.Exists()) dir_ = CurrentDirOf(CurrentDrive());
    if (dir_.Drive() == '!' && !(flags_ & fpbCaptureDrive)) dir_ = CurrentDirOf('c');

    auto* block = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
    AddToLayout(block);
    auto* group = groupTitle ? new (ToolkitHeap()) GroupBox(groupTitle, 0u)
                             : new (ToolkitHeap()) GroupBox(0u);
    group_ = group;
    block->Add(group);
    group->Add(new (ToolkitHeap()) Label(Column(), "&Directories:"));
    dirLabel_ = new (ToolkitHeap()) Label(Column(), "HHHHHHHHHHHHHHHHHHHH");
    group->Add(dirLabel_);
    dirList_ = new (ToolkitHeap()) DirListBox(Column(), 19, 7);
    dirList_->onChange = [this](const DirName& next) { ShowDirectory(next); };
    group->Add(dirList_);
    group->Add(new (ToolkitHeap()) Label(Column(), "D&rives:"));
    drives_ = new (ToolkitHeap()) DriveComboBox(Column(), DriveHandler(this),
                                                (flags_ & fpbCaptureDrive) ? DCB_CAPTURE_ALIAS : 0);
    group->Add(drives_);

    if (buttonsInside) {
        buttons_ = Column();
        group->AddToLayout(buttons_);
    } else {
        buttons_ = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
        AddToLayout(buttons_);
    }
    if (!buttonsInside && !(flags_ & fpbCustomButtons)) {
        AddButton("&Ok", Handler(this, &DirSelectDialog::OnOkPressed), 1, uibDefault);
        AddButton("&Cancel", nullptr, 0, uibClose);
    }
    if (flags_ & fpbCreateDir)
        AddButton("Create &Dir", Handler(this, &DirSelectDialog::OnCreateDir), 0, uibNone);

    drives_->SelectDrive(dir_.Drive());
    dirList_->GoTo(dir_);
}

int DirSelectDialog::Show() {
    Dialog::Show();
    return result_;
}

void DirSelectDialog::AddButton(const char* text, Action* action, std::int32_t value,
                                UIBFlags flags) {
    buttons_->Add(new (ToolkitHeap()) PushButton(Column(), text, action, value, flags));
}

int DirSelectDialog::OnOk(int value) {
    dir_ = dirList_->Directory();
    result_ = value;
    if (guiObject) guiObject->TakeDownLater(this);
    return value;
}

int DirSelectDialog::OnCreateDir() {
    DirName made;
    if (ShowCreateDirDialog(dirList_->Directory(), made) != 0 && made.Exists())
        dirList_->GoTo(made);
    return 0;
}

int DirSelectDialog::ChangeDrive(int letter) {
    char root[4] = {static_cast<char>(letter), ':', '\\', 0};
    const DirName next(root);
    if (next.IsValid() && !(next == dirList_->Directory())) dirList_->GoTo(next);
    return 0;
}

void DirSelectDialog::ShowDirectory(const DirName& dir) {
    dirLabel_->ReplaceText(ShortDirectoryText(dir.Str()).c_str());
    if (dir.IsValid()) SetDriveCurrentDir(dir);
}

const char* DirSelectDialog::DirectoryLabelText() const {
    return static_cast<const char*>(dirLabel_->Information(I_GET_TEXT, nullptr, 0));
}

bool DirSelect(const char* title, DirName& dir, FPBFlags flags) {
    auto* dialog =
        new (guiObject ? guiObject->GuiHeap() : ToolkitHeap()) DirSelectDialog(title, dir, flags);
    dialog->Show();
    if (guiObject && guiObject->IsShown(dialog)) {
        dialog->SetStatusFlags(DF_DELETE, 0);
        return false;
    }
    const bool chosen = dialog->ResultCode() != 0;
    if (chosen) dir = dialog->Directory();
    delete dialog;
    return chosen;
}
