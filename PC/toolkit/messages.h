// The operator's message and question boxes: the status message window (ShowMessage), the say
// box (SayMessage, SayError, SayWarning) and the modal question boxes (the Ask... family).
//
// Where a box goes, in this order:
// - a question under automation (-a) with the factory host on-line remote answers its default
//   button at once, writing the question to the debug log;
// - when the application shell shows the core's boxes, the request goes to the shell;
// - a test's answer hook (SetMessageBoxAnswerHook) takes the box and scripts the answer;
// - with the toolkit's windows up (a gui with its window manager, the box windows installed and
//   the caller a fiber of the core thread) the box is drawn and a question waits, parking only
//   the calling fiber, until the operator answers;
// - otherwise the box goes to the debug log and a question answers its default button
//   (AskPassword: Cancel; access is never granted without an operator).
//
// Formatted texts are cut to 4095 characters.
#pragma once
#include <array>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

class sys_password_parm;

// What kind of box the shell shows; the toolkit's own boxes ignore it.
enum ASK_DIALOG_TYPE : int {
    adtMessage = 0,  // a message without answer
    adtOkCancel = 1,
    adtCancelOk = 2,
    adtYesNo = 3,
    adtNoYes = 4,
    adtYesNoCancel = 5,
    adtOk = 6,
    adtCancel = 7,
    adtQuit = 8,
    adtButtons = 9,  // the caller's own labels
};

// The program-wide button labels ('&' marks the hot key).
extern const char kLabelOk[];      // "&Ok"
extern const char kLabelCancel[];  // "&Cancel"
extern const char kLabelQuit[];    // "&Quit"
extern const char kLabelYes[];     // "&Yes"
extern const char kLabelNo[];      // "&No"

// The longest formatted text, and the buffer it is formatted into.
constexpr int kMessageBufferSize = 4096;

// ---- The message window ------------------------------------------------------------------------

// Shows the text in a new message window (the previous one goes first); it stays, in front of
// other windows, until EraseMessage or the next ShowMessage. No buttons, no answer.
void ShowMessage(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ShowMessageV(const char* title, const char* format, va_list args);
// Takes the message window down, if one is up.
void EraseMessage();

// A status message for the life of the scope.
class ScopedMessage {
public:
    ScopedMessage(const char* title, const char* format, ...) __attribute__((format(printf, 3, 4)));
    ~ScopedMessage();
    ScopedMessage(const ScopedMessage&) = delete;
    ScopedMessage& operator=(const ScopedMessage&) = delete;
};

// ---- The say box -------------------------------------------------------------------------------

// Not modal: returns at once; the operator dismisses the box with a click or any key, and a new
// say box replaces the old one.
void SayMessage(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Title "Error"; the text, with a line feed, also goes to the debug log (type SayError).
void SayError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Title "Warning".
void SayWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SayMessageV(const char* title, const char* format, va_list args);
void SayErrorV(const char* format, va_list args);
void SayWarningV(const char* format, va_list args);
// Takes the say box down, if one is up.
void RemoveSayBox();
// True while a say box is up (the message window does not count).
bool IsMessageBoxUp();

// The title and text of the last say (kept also when its box is gone).
class LastSayMessage {
public:
    static std::string Title();
    static std::string Text();
};
// The same as LastSayMessage::Title and Text ("" before the first say).
std::string CurrentSayTitle();
std::string CurrentSayText();

// ---- Questions ---------------------------------------------------------------------------------
// A button's index is its place among the four labels, null labels counted. Only the calling
// fiber waits; never ask from the fiber that steps the gui.

// but1 is the default; -1 when the box is closed without a button.
int AskBut(const char* title, const char* msg, const char* but1, const char* but2, const char* but3,
           const char* but4, ASK_DIALOG_TYPE type);
// escapeButton when the box is closed without a button.
int AskBut(const char* title, const char* msg, int defaultButton, int escapeButton,
           const char* but1, const char* but2, const char* but3, const char* but4,
           ASK_DIALOG_TYPE type);

// "&Ok" (default), "&Cancel": true for OK.
bool AskOkCancel(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "&Ok", "&Cancel" (default): true for OK.
bool AskCancelOk(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "&Yes" (default), "&No": true for Yes.
bool AskYesNo(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "&Yes", "&No" (default): true for Yes.
bool AskNoYes(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "&Yes" (default), "&No", "&Cancel": 1 Yes, 0 No, -1 Cancel or closed.
int AskYesNoCancel(const char* title, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// One button each.
void AskOk(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AskCancel(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AskQuit(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Untitled forms: the text is shown as it is (no formatting); the two words are not used.
void AskOkUntitled(const char* text, int unused1 = 0, int unused2 = 0);
void AskCancelUntitled(const char* text, int unused1 = 0, int unused2 = 0);
void AskQuitUntitled(const char* text, int unused1 = 0, int unused2 = 0);
bool AskOkCancelUntitled(const char* text, int unused1 = 0, int unused2 = 0);
bool AskYesNoUntitled(const char* text, int unused1 = 0, int unused2 = 0);
void AskButtonUntitled(const char* text, int unused1, int unused2, const char* label);
// True unless the first button was pressed.
bool AskTwoButtonsUntitled(const char* text, int unused1, int unused2, const char* label1,
                           const char* label2);

// ---- Text entry --------------------------------------------------------------------------------
// The buffer's text starts the entry field; the entered text is copied back only when the answer
// is 0. The buffer holds maxLength + 1 bytes. width: the field's width in characters (30 where
// not given).

int AskString(const char* title, const char* prompt, int width, char* buffer, int maxLength,
              const char* but1, const char* but2, const char* but3, const char* but4);
int AskString(const char* title, const char* prompt, int width, char* buffer, int maxLength,
              int defaultButton, int escapeButton, const char* but1, const char* but2,
              const char* but3, const char* but4);
int AskString(const char* title, const char* prompt, char* buffer, int maxLength, const char* but1,
              const char* but2, const char* but3, const char* but4);
int AskString(const char* title, const char* prompt, char* buffer, int maxLength, int defaultButton,
              int escapeButton, const char* but1, const char* but2, const char* but3,
              const char* but4);
// "&Ok" (default), "&Cancel": true for OK.
bool AskStringOkCancel(const char* title, const char* prompt, int width, char* buffer,
                       int maxLength);
bool AskStringOkCancel(const char* title, const char* prompt, char* buffer, int maxLength);
// The same; the two values in the middle are not used.
bool AskStringOkCancelShort(const char* title, const char* prompt, char* buffer, int unused1,
                            int unused2, int length);

// "Password:" with a hidden entry of at most 10 characters, "&Ok" (default) and "&Cancel"
// (closing the box answers Cancel): true when confirmed with the expected text, letter case not
// counted. The compare takes the same time wherever the texts differ, and the typed text is
// wiped afterwards.
bool AskPassword(const char* title, const char* expected);
// The same against a password setting (its salted hash; see system_plist::CheckPassword). Built-in
// passwords belong in such a setting, whose default is the old built-in value.
bool AskPassword(const char* title, sys_password_parm* setting);
// True when the two texts are equal without regard to letter case (Latin-1 letters too), in a
// time that depends only on their lengths.
bool PasswordTextsMatch(const char* typed, const char* expected);

// ---- The shell's boxes and the host link -------------------------------------------------------

// The request record the shell's main window receives (fields cut to fit).
struct GuiMessageBoxRecord {
    char title[80];
    char text[256];
    char labels[4][32];
    std::int32_t type;  // ASK_DIALOG_TYPE
    std::int32_t defaultButton;
    std::int32_t escapeButton;
};

// True when the application shell shows the core's boxes itself (its main window exists).
bool GuiShowsMessageBoxes();
// Hands a box to the shell. Type 0 is posted and answers 0 at once; types 1 to 9 wait for the
// shell's answer, the 0-based index of the chosen button.
int GuiMessageBox(const char* title, const char* text, ASK_DIALOG_TYPE type, const char* label1,
                  const char* label2, const char* label3, const char* label4, int defaultButton,
                  int escapeButton);
// True when the factory host's link is on-line remote; false, with a debug line, without a host
// link object.
bool IsGemOnlineRemote();

// What the boxes take from other parts of the program; an empty hook does the least (no
// automation, no host link, no shell) and says once in the debug log what is not done.
struct MessageBoxServices {
    // The command line's -a (started for automation).
    bool (*automationStartup)() = nullptr;
    // The host link object's answer; null when there is no host link object.
    bool (*gemOnlineRemote)() = nullptr;
    // The shell: whether its main window shows the boxes, and the hand-over of one box (post
    // true for type 0; otherwise the answer is returned).
    bool (*shellShowsBoxes)() = nullptr;
    int (*shellMessageBox)(const GuiMessageBoxRecord& record, bool post) = nullptr;
    // Whether the gui's main loop runs, so that a fiber waiting on a box is ever answered
    // (null: assumed to run once the gui is set up).
    bool (*guiLoopRunning)() = nullptr;
};
void SetMessageBoxServices(const MessageBoxServices& services);
const MessageBoxServices& GetMessageBoxServices();

// The toolkit windows behind the boxes, installed by the box windows' own start-up so that this
// module does not depend on the dialog classes. Every text arrives formatted.
struct MessageBoxWindows {
    // Windows can be shown now (a gui with its window manager).
    bool (*available)() = nullptr;
    // The calling fiber may wait for an answer (it is not the fiber that steps the gui).
    bool (*canWait)() = nullptr;
    // Has the gui note the fiber that steps it, so that canWait can tell (AwaitQuestionBoxes).
    void (*watchGuiFiber)() = nullptr;
    void (*showMessage)(const char* title, const char* text) = nullptr;
    void (*eraseMessage)() = nullptr;
    void (*say)(const char* title, const char* text) = nullptr;
    void (*removeSayBox)() = nullptr;
    bool (*sayBoxUp)() = nullptr;
    // A question box; answers the index of the button, escapeButton when closed without one.
    int (*ask)(const char* title, const char* msg, int defaultButton, int escapeButton,
               const std::array<const char*, 4>& labels) = nullptr;
    // A text-entry box; hidden: the field does not show its text (and the box wipes it). The
    // entered text is copied to buffer only when the answer is 0.
    int (*askString)(const char* title, const char* prompt, int width, char* buffer, int maxLength,
                     int defaultButton, int escapeButton, const std::array<const char*, 4>& labels,
                     bool hidden) = nullptr;
};
void SetMessageBoxWindows(const MessageBoxWindows& windows);
const MessageBoxWindows& GetMessageBoxWindows();

// For questions asked while the program starts, before the gui's main loop has run: yields the
// calling fiber until a question asked from it would be drawn and wait for the operator, at most
// `turns` times. False when it still would not (no box windows installed, i.e. no display: the
// question then goes to the debug log with its default answer).
bool AwaitQuestionBoxes(int turns);

// ---- Scripted answers (tests) ------------------------------------------------------------------

enum class MessageBoxKind {
    Say,          // SayMessage, SayError, SayWarning: not modal, no answer
    Ok,           // AskOk
    YesNo,        // AskYesNo (default Yes)
    NoYes,        // AskNoYes (default No)
    OkCancel,     // AskOkCancel (default OK)
    CancelOk,     // AskCancelOk (default Cancel)
    StringEntry,  // the AskString family
    Password,     // AskPassword
    Message,      // ShowMessage: no answer
    YesNoCancel,  // AskYesNoCancel
    Cancel,       // AskCancel
    Quit,         // AskQuit
    Buttons,      // AskBut with the caller's own labels
};

// What the hook's `button` starts as: the hook did not choose a button, its true or false
// answer decides.
constexpr int kButtonFromAnswer = -1000;

// One box as shown to the hook.
struct MessageBoxRequest {
    MessageBoxKind kind;
    std::string title;
    std::string text;    // the formatted text; the prompt for StringEntry and Password
    bool defaultAnswer;  // true: the first button (Yes / OK) is the default
    // StringEntry: the text in the entry field, which the hook may edit (kept on OK);
    // Password: the hook puts the typed password here. Null for the other kinds.
    std::string* entry;
    int maxLength;  // StringEntry and Password: the longest entry; 0 otherwise
    // Questions: the labels (null where not given; valid during the call), the default and the
    // escape index, and where the hook may store the index of the button it presses (-1: the
    // box closed without a button). Left at kButtonFromAnswer, true presses the first button
    // given and false closes the box without one.
    std::array<const char*, 4> labels{};
    int defaultButton = 0;
    int escapeButton = -1;
    int* button = nullptr;
};

// Answers a box: true for Yes / OK. For Say, Message and one-button boxes the answer is ignored.
using MessageBoxAnswerHook = std::function<bool(const MessageBoxRequest&)>;
// Installs the hook (an empty function removes it); the previous hook is returned.
MessageBoxAnswerHook SetMessageBoxAnswerHook(MessageBoxAnswerHook hook);
