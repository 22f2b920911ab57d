// The operator's message and question boxes.
//
// Until the toolkit has windows, every box writes its title and text to the debug log and a
// question answers its default button: AskYesNo Yes, AskNoYes No, AskOkCancel OK, AskCancelOk
// Cancel, AskOk OK, AskStringOkCancel OK with the text unchanged, AskPassword Cancel (access is
// never granted without an operator). A test installs an answer hook to script the answers and
// to record the boxes.
#pragma once
#include <functional>
#include <string>

enum class MessageBoxKind {
    Say,          // SayMessage, SayError, SayWarning: not modal, no answer
    Ok,           // AskOk
    YesNo,        // AskYesNo (default Yes)
    NoYes,        // AskNoYes (default No)
    OkCancel,     // AskOkCancel (default OK)
    CancelOk,     // AskCancelOk (default Cancel)
    StringEntry,  // AskStringOkCancel, AskStringOkCancelShort
    Password,     // AskPassword
};

// One box as shown to the operator (or to the hook).
struct MessageBoxRequest {
    MessageBoxKind kind;
    std::string title;
    std::string text;      // the formatted text; the prompt for StringEntry and Password
    bool defaultAnswer;    // true: Yes / OK is the default button
    // StringEntry: the text in the entry field, which the hook may edit (kept on OK);
    // Password: the hook puts the typed password here. Null for the other kinds.
    std::string* entry;
    int maxLength;         // StringEntry and Password: the longest entry; 0 otherwise
};

// Answers a box: true for Yes / OK. For Say and Ok boxes the answer is ignored.
using MessageBoxAnswerHook = std::function<bool(const MessageBoxRequest&)>;
// Installs the hook (an empty function removes it); the previous hook is returned.
MessageBoxAnswerHook SetMessageBoxAnswerHook(MessageBoxAnswerHook hook);

// The say box: not modal, replaces any previous one, returns at once.
void SayMessage(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SayError(const char* format, ...) __attribute__((format(printf, 1, 2)));      // title "Error"
void SayWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));    // title "Warning"

// Modal boxes.
void AskOk(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool AskYesNo(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool AskNoYes(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool AskOkCancel(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool AskCancelOk(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A one-line text entry with OK and Cancel: on OK the buffer holds the edited text (at most
// maxLength characters, always terminated) and the result is true; on Cancel it is unchanged.
bool AskStringOkCancel(const char* title, const char* prompt, char* buffer, int maxLength);
// The same; the two values in the middle are not used.
bool AskStringOkCancelShort(const char* title, const char* prompt, char* buffer, int unused1, int unused2,
                            int length);

// "Password:" with a hidden entry of at most 10 characters, "&Ok" and "&Cancel": true when
// confirmed with an entry equal to `expected` without regard to case.
bool AskPassword(const char* title, const char* expected);

// Removes the status message window, if any.
void EraseMessage();

// The title and text of the say box now showing ("" when none); EraseMessage does not touch it.
std::string CurrentSayTitle();
std::string CurrentSayText();
