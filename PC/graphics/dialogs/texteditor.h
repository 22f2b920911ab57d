// The text-file editor and the text view: small text files (auto programs, macros, parameter
// files) edited in a window of the toolkit, and texts shown in the same kind of window without a
// file behind them.
//
// A file is read by a bounded reader of its own: it stops at the first Ctrl-Z and at 100,000
// bytes, and it tells a file that does not exist yet (opened empty; saving creates it) from one
// that exists but cannot be read or is too big (refused: the editor stays empty, view only, and
// never writes over that file). Tabs are expanded to blanks on columns that are multiples of 4;
// the expanded text is what is edited and written back, through the safe replacement, so a
// failed save leaves the old file as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PC/toolkit/dialog/dialog.h"
#include "System/filename.h"

class TextEdit;

// The longest file (before its first Ctrl-Z) the editor takes, and the room for typing added to
// the text's length.
constexpr std::size_t kEditMaxFileBytes = 100000;
constexpr int kEditRoom = 65536;

enum class EditLoad { loaded, missing, unreadable, tooBig };

struct EditFileText {
    EditLoad status = EditLoad::missing;
    std::string text;  // the bytes before the first Ctrl-Z (loaded only)
};

// Reads at most kEditMaxFileBytes + 1 bytes of the host file, stopping at the first Ctrl-Z.
EditFileText ReadEditFile(const std::string& hostPath);
// The same over bytes in memory (the reader's rule without the file).
EditFileText CutEditText(std::string_view bytes);
// Each tab becomes 1 to 4 blanks up to the next column that is a multiple of 4; columns count
// from the character after each line feed.
std::string ExpandTabs(std::string_view text);

// A dialog holding one TextEdit of 80 columns and 25 lines.
class TextEditWindow : public Dialog {
public:
    TextEditWindow(const char* title, const char* text, int maxLength, std::uint32_t statusFlags,
                   std::uint32_t editFlags);
    TextEditWindow(LayoutItem* layout, const char* title, const char* text, int maxLength,
                   std::uint32_t statusFlags, std::uint32_t editFlags);
    ~TextEditWindow() override;

    TextEdit* Edit() const { return edit_; }
    std::string Text() const;
    bool IsModified() const;
    void SetModified(bool on);

protected:
    void Build(const char* text, int maxLength, std::uint32_t editFlags);

    TextEdit* edit_ = nullptr;
};

// The chooser Save As asks for the new name: the file selection dialog's FileSelect with the
// overwrite question unless another is set (null sets FileSelect again); true when the operator
// chose a name.
using SaveAsChooser = bool (*)(const char* title, FileName& path, std::uint32_t flags);
void SetSaveAsChooser(SaveAsChooser chooser);
// The file selection flag Save As passes: ask before overwriting an existing file.
constexpr std::uint32_t kSaveAsOverwriteWarn = 16;

class TextFileEditor : public TextEditWindow {
public:
    TextFileEditor(const FileName& path, std::uint32_t statusFlags, std::uint32_t editFlags);
    TextFileEditor(LayoutItem* layout, const FileName& path, std::uint32_t statusFlags,
                   std::uint32_t editFlags);
    ~TextFileEditor() override;

    // Writes the text back when it is modified; false (with "Write error") when the write failed,
    // the text and the modified flag then kept.
    bool Save();
    // Asks for another file, then saves there.
    bool SaveAs();
    // Hands the text to the text printing service (printed on a thread of its own).
    void Print();
    // Asks for a line number and moves the cursor there.
    void GotoLine();
    // The close question; true when the window may close.
    int CanClose();

    const FileName& Path() const { return path_; }
    EditLoad LoadStatus() const { return load_; }
    // False when the file exists but was refused (unreadable or too big).
    bool Loaded() const { return load_ == EditLoad::loaded || load_ == EditLoad::missing; }

private:
    void Load();
    void RefuseAgain() const;

    FileName path_;
    EditLoad load_ = EditLoad::missing;
};

// A text shown in an edit window without a file behind it.
class TextViewDialog : public Dialog {
public:
    TextViewDialog(const char* title, const char* text, std::uint32_t statusFlags,
                   std::uint32_t editFlags);
    ~TextViewDialog() override;
    TextEdit* Edit() const { return edit_; }

private:
    TextEdit* edit_ = nullptr;
};
