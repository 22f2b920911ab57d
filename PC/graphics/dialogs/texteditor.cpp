#include "PC/graphics/dialogs/texteditor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PC/datafiles/filehand.h"
#include "PC/graphics/dialogs/fileselect.h"
#include "PC/offline/textprint.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/text/textwindow.h"
#include "System/action.h"
#include "System/debug.h"

namespace {

constexpr char kCtrlZ = '\x1a';
constexpr int kEditColumns = 80;
constexpr int kEditLines = 25;
constexpr int kTabStop = 4;
constexpr char kTooBig[] = "File is too big to edit";
constexpr char kUnreadable[] = "File %s cannot be read";

static_assert(kSaveAsOverwriteWarn == fpbOverwriteWarn);

bool ChooseWithFileSelect(const char* title, FileName& path, std::uint32_t flags) {
    return FileSelect(title, path, static_cast<FPBFlags>(flags));
}

SaveAsChooser saveAsChooser = &ChooseWithFileSelect;

// Closes the descriptor when the scope ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// ---- Reading and tabs ---------------------------------------------------------------------------

EditFileText CutEditText(std::string_view bytes) {
    EditFileText out;
    const std::size_t end = std::min(bytes.find(kCtrlZ), bytes.size());
    if (end > kEditMaxFileBytes) {
        out.status = EditLoad::tooBig;
        return out;
    }
    out.status = EditLoad::loaded;
    out.text.assign(bytes.substr(0, end));
    return out;
}

EditFileText ReadEditFile(const std::string& hostPath) {
    EditFileText out;
    if (hostPath.empty()) return out;  // no host place: nothing there yet
    Descriptor file{::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        out.status = errno == ENOENT ? EditLoad::missing : EditLoad::unreadable;
        return out;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        out.status = EditLoad::unreadable;
        return out;
    }
    // One byte past the limit tells a file that is too long from one that just fits.
    std::string bytes;
    char chunk[16384];
    while (bytes.size() <= kEditMaxFileBytes) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.status = EditLoad::unreadable;
            return out;
        }
        if (n == 0) break;
        const char* z =
            static_cast<const char*>(std::memchr(chunk, kCtrlZ, static_cast<std::size_t>(n)));
        bytes.append(chunk, z ? static_cast<std::size_t>(z - chunk) : static_cast<std::size_t>(n));
        if (z) break;
    }
    return CutEditText(bytes);
}

std::string ExpandTabs(std::string_view text) {
    std::string out;
    out.reserve(text.size() +
                3 * static_cast<std::size_t>(std::count(text.begin(), text.end(), '\t')));
    std::size_t column = 0;
    for (const char c : text) {
        if (c == '\t') {
            const std::size_t blanks = kTabStop - column % kTabStop;
            out.append(blanks, ' ');
            column += blanks;
            continue;
        }
        out.push_back(c);
        column = c == '\n' ? 0 : column + 1;
    }
    return out;
}

// ---- The edit window ----------------------------------------------------------------------------

TextEditWindow::TextEditWindow(const char* title, const char* text, int maxLength,
                               std::uint32_t statusFlags, std::uint32_t editFlags)
    : Dialog(title, statusFlags) {
    Build(text, maxLength, editFlags);
}

TextEditWindow::TextEditWindow(LayoutItem* layout, const char* title, const char* text,
                               int maxLength, std::uint32_t statusFlags, std::uint32_t editFlags)
    : Dialog(layout, title, statusFlags) {
    Build(text, maxLength, editFlags);
}

TextEditWindow::~TextEditWindow() = default;

void TextEditWindow::Build(const char* text, int maxLength, std::uint32_t editFlags) {
    // The edit fills the window.
    if (LayoutItem* item = Layout()) item->SetMargins(0);
    edit_ = new (ToolkitHeap())
        TextEdit(kEditColumns, kEditLines, text ? text : "", maxLength, editFlags, 0);
    Add(edit_);
}

std::string TextEditWindow::Text() const {
    const char* t = edit_->Text();
    return t ? std::string(t, static_cast<std::size_t>(edit_->Length())) : std::string();
}

bool TextEditWindow::IsModified() const { return edit_->IsChanged(); }

void TextEditWindow::SetModified(bool on) {
    if (on)
        edit_->woStatus |= OS_CHANGED;
    else
        edit_->woStatus &= ~OS_CHANGED;
}

// ---- The file editor ----------------------------------------------------------------------------

void SetSaveAsChooser(SaveAsChooser chooser) {
    saveAsChooser = chooser ? chooser : &ChooseWithFileSelect;
}

TextFileEditor::TextFileEditor(const FileName& path, std::uint32_t statusFlags,
                               std::uint32_t editFlags)
    : TextEditWindow("", nullptr, -1, statusFlags, editFlags), path_(path) {
    Load();
}

TextFileEditor::TextFileEditor(LayoutItem* layout, const FileName& path, std::uint32_t statusFlags,
                               std::uint32_t editFlags)
    : TextEditWindow(layout, "", nullptr, -1, statusFlags, editFlags), path_(path) {
    Load();
}

TextFileEditor::~TextFileEditor() = default;

void TextFileEditor::Load() {
    const EditFileText read = ReadEditFile(path_.IsValid() ? path_.HostPath() : std::string());
    load_ = read.status;
    if (load_ == EditLoad::tooBig || load_ == EditLoad::unreadable) {
        // The file stays as it is: nothing typed here may be written over it.
        RefuseAgain();
        edit_->SetOptions(TEO_VIEW_ONLY);
    } else {
        const std::string text = ExpandTabs(read.text);
        SetTitle(path_.File().Name());
        edit_->SetText(text.c_str(), static_cast<int>(text.size()) + kEditRoom);
    }
    AttachCanClose(this, new (ToolkitHeap())
                             FnAction(static_cast<void*>(this), FnRef(&TextFileEditor::CanClose), 0,
                                      ActionArgs::List(acInt)));
}

void TextFileEditor::RefuseAgain() const {
    if (load_ == EditLoad::tooBig)
        SayError("%s", kTooBig);
    else
        SayError(kUnreadable, path_.FullPath());
}

bool TextFileEditor::Save() {
    if (!Loaded()) {
        RefuseAgain();
        return false;
    }
    if (!IsModified()) return true;
    const std::string text = Text();
    filehand handle(path_, filehand::kText);
    handle.SetData(text.data(), text.size());
    handle.Save();
    if (handle.Error()) {
        SayError("Write error");
        return false;
    }
    SetModified(false);
    return true;
}

bool TextFileEditor::SaveAs() {
    if (!Loaded()) {
        RefuseAgain();
        return false;
    }
    FileName chosen = path_;
    if (!saveAsChooser("Save As", chosen, kSaveAsOverwriteWarn)) return false;
    path_ = chosen;
    SetTitle(path_.FullPath());
    SetModified(true);
    return Save();
}

void TextFileEditor::Print() {
    const std::string text = Text();
    PrintTextStart(text.data(), text.size());
}

void TextFileEditor::GotoLine() {
    char answer[6] = {};
    if (!AskStringOkCancel("Goto Line", "Line:", 5, answer, 5)) return;
    const long line = std::strtol(answer, nullptr, 10);
    if (line <= 0) return;
    edit_->Event(UI_EVENT(msgTextGotoLine, static_cast<int>(std::min(line, 99999L))));
}

int TextFileEditor::CanClose() {
    const bool overModal = (windowStatus & DF_OVER_MODAL) != 0;
    windowStatus &= ~DF_OVER_MODAL;
    int answer = 1;
    if (IsModified()) {
        switch (AskBut("File Modified", "Do you wish to save your changes?", 0, 3, "&Save",
                       "Save &As", "&Discard", "&Cancel", adtButtons)) {
        case 0: answer = Save(); break;
        case 1: answer = SaveAs(); break;
        case 2: answer = 1; break;
        default: answer = 0; break;
        }
    }
    if (overModal) windowStatus |= DF_OVER_MODAL;
    return answer;
}

// ---- The text view ------------------------------------------------------------------------------

TextViewDialog::TextViewDialog(const char* title, const char* text, std::uint32_t statusFlags,
                               std::uint32_t editFlags)
    : Dialog(title, DF_SIZEABLE | statusFlags) {
    if (LayoutItem* item = Layout()) item->SetMargins(0);
    edit_ =
        new (ToolkitHeap()) TextEdit(-28, -15, text ? text : "", -1, TEO_VIEW_ONLY | editFlags, 0);
    Add(edit_);
}

TextViewDialog::~TextViewDialog() = default;
