#include "PC/toolkit/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "PC/params/systemplist.h"
#include "PC/toolkit/core/uievent.h"
#include "PC/toolkit/gui.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/servicetrace.h"

const char kLabelOk[] = "&Ok";
const char kLabelCancel[] = "&Cancel";
const char kLabelQuit[] = "&Quit";
const char kLabelYes[] = "&Yes";
const char kLabelNo[] = "&No";

namespace {

using Labels = std::array<const char*, 4>;

constexpr int kPasswordLength = 10;
constexpr int kDefaultFieldWidth = 30;

std::mutex stateMutex;
MessageBoxAnswerHook answerHook;
MessageBoxServices services;
MessageBoxWindows windows;
std::string lastSayTitle;
std::string lastSayText;

// The text of a format in the fixed buffer size (cut to 4095 characters).
std::string FormatV(const char* format, va_list args) {
    if (!format) return {};
    char buffer[kMessageBufferSize];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(std::min(n, kMessageBufferSize - 1)));
}

std::string Text(const char* text) { return text ? text : ""; }

MessageBoxAnswerHook CurrentHook() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return answerHook;
}

MessageBoxServices CurrentServices() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return services;
}

MessageBoxWindows CurrentWindows() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return windows;
}

// The windows, when a box can be drawn now: they are installed, the gui has its window
// manager and the caller runs on the core thread (only its fibers touch windows). A question
// also needs the gui's main loop, which answers it.
bool WindowsUsable(const MessageBoxWindows& w, bool question) {
    if (!w.available || !ProcessManager::IsCoreThread() || !w.available()) return false;
    if (!question) return true;
    if (w.canWait && !w.canWait()) return false;
    const MessageBoxServices s = CurrentServices();
    return !s.guiLoopRunning || s.guiLoopRunning();
}

bool QuestionBoxesShowable() { return !CurrentHook() && WindowsUsable(CurrentWindows(), true); }

// The gui's image device goes back to its normal mode when a box comes up.
void ImageModeForBox() {
    if (guiObject && ProcessManager::IsCoreThread()) guiObject->SetImageWindowMode(1);
}

MessageBoxKind KindOf(ASK_DIALOG_TYPE type) {
    switch (type) {
    case adtMessage: return MessageBoxKind::Message;
    case adtOkCancel: return MessageBoxKind::OkCancel;
    case adtCancelOk: return MessageBoxKind::CancelOk;
    case adtYesNo: return MessageBoxKind::YesNo;
    case adtNoYes: return MessageBoxKind::NoYes;
    case adtYesNoCancel: return MessageBoxKind::YesNoCancel;
    case adtOk: return MessageBoxKind::Ok;
    case adtCancel: return MessageBoxKind::Cancel;
    case adtQuit: return MessageBoxKind::Quit;
    case adtButtons: break;
    }
    return MessageBoxKind::Buttons;
}

const char* KindName(MessageBoxKind kind) {
    switch (kind) {
    case MessageBoxKind::Say: return "say";
    case MessageBoxKind::Message: return "message";
    case MessageBoxKind::Ok: return "ok";
    case MessageBoxKind::Cancel: return "cancel";
    case MessageBoxKind::Quit: return "quit";
    case MessageBoxKind::YesNo: return "yes/no";
    case MessageBoxKind::NoYes: return "no/yes";
    case MessageBoxKind::YesNoCancel: return "yes/no/cancel";
    case MessageBoxKind::OkCancel: return "ok/cancel";
    case MessageBoxKind::CancelOk: return "cancel/ok";
    case MessageBoxKind::Buttons: return "buttons";
    case MessageBoxKind::StringEntry: return "string";
    case MessageBoxKind::Password: return "password";
    }
    return "?";
}

int FirstLabel(const Labels& labels) {
    for (int i = 0; i < 4; ++i)
        if (labels[i]) return i;
    return 0;
}

// The answer of the hook as a button index.
int HookButton(const MessageBoxAnswerHook& hook, MessageBoxRequest& request) {
    int button = kButtonFromAnswer;
    request.button = &button;
    const bool answer = hook(request);
    request.button = nullptr;
    if (button != kButtonFromAnswer) return button;
    return answer ? FirstLabel(request.labels) : request.escapeButton;
}

// A box without answer that no window shows: to the debug log.
void LogBox(MessageBoxKind kind, const std::string& title, const std::string& text) {
    Debug("%s box \"%s\": %s\n", KindName(kind), title.c_str(), text.c_str());
}

void LogAnswer(MessageBoxKind kind, const std::string& title, const std::string& text,
               const Labels& labels, int answer) {
    const char* label = answer >= 0 && answer < 4 && labels[answer] ? labels[answer] : "none";
    Debug("%s box \"%s\": %s -> %s\n", KindName(kind), title.c_str(), text.c_str(), label);
}

void NoteNoWindows() {
    ServiceNoteOnce("messages",
                    "Message boxes: no toolkit windows here; the texts go to the debug log and "
                    "questions answer their default button\n");
}

// ---- Say and message window ------------------------------------------------------------------

void EraseMessageWindow() {
    const MessageBoxWindows w = CurrentWindows();
    if (w.eraseMessage && ProcessManager::IsCoreThread()) w.eraseMessage();
}

void ShowText(const char* title, const std::string& text) {
    EraseMessageWindow();
    const std::string t = Text(title);
    if (GuiShowsMessageBoxes()) {
        GuiMessageBox(title, text.c_str(), adtMessage, nullptr, nullptr, nullptr, nullptr, 0, -1);
        return;
    }
    if (MessageBoxAnswerHook hook = CurrentHook()) {
        MessageBoxRequest request{MessageBoxKind::Message, t, text, true, nullptr, 0};
        hook(request);
        return;
    }
    const MessageBoxWindows w = CurrentWindows();
    if (WindowsUsable(w, false) && w.showMessage) {
        w.showMessage(title, text.c_str());
        return;
    }
    NoteNoWindows();
    LogBox(MessageBoxKind::Message, t, text);
}

void SayText(const char* title, const std::string& text) {
    const std::string t = Text(title);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        lastSayTitle = t;
        lastSayText = text;
    }
    RemoveSayBox();
    if (GuiShowsMessageBoxes()) {
        GuiMessageBox(title, text.c_str(), adtMessage, nullptr, nullptr, nullptr, nullptr, 0, -1);
        ImageModeForBox();
        return;
    }
    if (MessageBoxAnswerHook hook = CurrentHook()) {
        MessageBoxRequest request{MessageBoxKind::Say, t, text, true, nullptr, 0};
        hook(request);
        return;
    }
    const MessageBoxWindows w = CurrentWindows();
    if (WindowsUsable(w, false) && w.say) {
        w.say(title, text.c_str());
        ImageModeForBox();
        return;
    }
    NoteNoWindows();
    LogBox(MessageBoxKind::Say, t, text);
}

// ---- Questions -------------------------------------------------------------------------------

// The body of every button question; `msg` is shown as it is.
int Ask(const char* title, const char* msg, int defaultButton, int escapeButton,
        const Labels& labels, ASK_DIALOG_TYPE type) {
    const MessageBoxServices s = CurrentServices();
    if (s.automationStartup && s.automationStartup() && IsGemOnlineRemote()) {
        const char* label =
            defaultButton >= 0 && defaultButton <= 3 ? labels[defaultButton] : "invalid";
        Debug("\nAskBut Automation:\n    Title: %s\n    Msg: %s\n    %s is default.\n",
              title ? title : "(null)", msg ? msg : "(null)", label ? label : "(null)");
        return defaultButton;
    }
    if (GuiShowsMessageBoxes())
        return GuiMessageBox(title, msg, type, labels[0], labels[1], labels[2], labels[3],
                             defaultButton, escapeButton);

    const std::string t = Text(title);
    const std::string text = Text(msg);
    const MessageBoxKind kind = KindOf(type);
    if (MessageBoxAnswerHook hook = CurrentHook()) {
        MessageBoxRequest request{kind, t, text, defaultButton == FirstLabel(labels), nullptr, 0};
        request.labels = labels;
        request.defaultButton = defaultButton;
        request.escapeButton = escapeButton;
        const int answer = HookButton(hook, request);
        LogAnswer(kind, t, text, labels, answer);
        return answer;
    }
    const MessageBoxWindows w = CurrentWindows();
    if (WindowsUsable(w, true) && w.ask)
        return w.ask(title, msg, defaultButton, escapeButton, labels);
    NoteNoWindows();
    LogAnswer(kind, t, text, labels, defaultButton);
    return defaultButton;
}

int AskFormattedV(int defaultButton, int escapeButton, const Labels& labels, ASK_DIALOG_TYPE type,
                  const char* title, const char* format, va_list args) {
    const std::string text = FormatV(format, args);
    return Ask(title, text.c_str(), defaultButton, escapeButton, labels, type);
}

// The body of the text-entry boxes.
int AskText(const char* title, const char* prompt, int width, char* buffer, int maxLength,
            int defaultButton, int escapeButton, const Labels& labels, MessageBoxKind kind) {
    const bool hidden = kind == MessageBoxKind::Password;
    const std::string t = Text(title);
    if (MessageBoxAnswerHook hook = CurrentHook()) {
        std::string entry = hidden || !buffer ? std::string() : std::string(buffer);
        MessageBoxRequest request{
            kind, t, Text(prompt), defaultButton == FirstLabel(labels), &entry, maxLength};
        request.labels = labels;
        request.defaultButton = defaultButton;
        request.escapeButton = escapeButton;
        const int answer = HookButton(hook, request);
        if (answer == 0 && buffer && maxLength >= 0) {
            const std::size_t n = std::min(entry.size(), static_cast<std::size_t>(maxLength));
            std::memcpy(buffer, entry.data(), n);
            buffer[n] = 0;
        }
        std::fill(entry.begin(), entry.end(), '\0');
        LogAnswer(kind, t, Text(prompt), labels, answer);
        return answer;
    }
    const MessageBoxWindows w = CurrentWindows();
    if (WindowsUsable(w, true) && w.askString)
        return w.askString(title, prompt, width, buffer, maxLength, defaultButton, escapeButton,
                           labels, hidden);
    NoteNoWindows();
    // Nobody types: the buffer stays as it is; a password is never confirmed.
    const int answer = hidden ? escapeButton : defaultButton;
    LogAnswer(kind, t, Text(prompt), labels, answer);
    return answer;
}

// Latin-1 letters fold to lower case (as the stored passwords do).
unsigned char Fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    return c;
}

// Asks for the password into a local buffer and hands the typed text to `check`; the buffer is
// wiped afterwards.
template <class Check>
bool AskPasswordWith(const char* title, Check check) {
    char typed[kPasswordLength + 1] = {};
    const Labels labels{kLabelOk, kLabelCancel, nullptr, nullptr};
    const int answer = AskText(title, "Password:", kPasswordLength, typed, kPasswordLength, 0, 1,
                               labels, MessageBoxKind::Password);
    const bool ok = answer == 0 && check(typed);
    volatile char* wipe = typed;
    for (std::size_t i = 0; i < sizeof typed; ++i) wipe[i] = 0;
    return ok;
}

}  // namespace

// ---- Services and windows ---------------------------------------------------------------------

void SetMessageBoxServices(const MessageBoxServices& s) {
    std::lock_guard<std::mutex> lock(stateMutex);
    services = s;
}

const MessageBoxServices& GetMessageBoxServices() { return services; }

void SetMessageBoxWindows(const MessageBoxWindows& w) {
    std::lock_guard<std::mutex> lock(stateMutex);
    windows = w;
}

const MessageBoxWindows& GetMessageBoxWindows() { return windows; }

bool AwaitQuestionBoxes(int turns) {
    const MessageBoxWindows w = CurrentWindows();
    if (!w.ask || !ProcessManager::IsCoreThread()) return false;
    if (w.watchGuiFiber) w.watchGuiFiber();
    // The gui learns its fiber from the next event it dispatches.
    if (guiObject) guiObject->PostEvent(UI_EVENT(msgUpdate, 0));
    for (int turn = 0; turn < turns && !QuestionBoxesShowable(); ++turn) Yield();
    return QuestionBoxesShowable();
}

MessageBoxAnswerHook SetMessageBoxAnswerHook(MessageBoxAnswerHook hook) {
    std::lock_guard<std::mutex> lock(stateMutex);
    MessageBoxAnswerHook previous = std::move(answerHook);
    answerHook = std::move(hook);
    return previous;
}

bool GuiShowsMessageBoxes() {
    const MessageBoxServices s = CurrentServices();
    if (!s.shellShowsBoxes) {
        ServiceNoteOnce("shellboxes",
                        "Message boxes: the application shell does not show the core's boxes; the "
                        "toolkit shows them\n");
        return false;
    }
    return s.shellShowsBoxes();
}

namespace {

void CopyCut(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    if (text) std::strncpy(field, text, size - 1);
}

}  // namespace

int GuiMessageBox(const char* title, const char* text, ASK_DIALOG_TYPE type, const char* label1,
                  const char* label2, const char* label3, const char* label4, int defaultButton,
                  int escapeButton) {
    GuiMessageBoxRecord record{};
    CopyCut(record.title, sizeof record.title, title);
    CopyCut(record.text, sizeof record.text, text);
    const char* labels[4] = {label1, label2, label3, label4};
    for (int i = 0; i < 4; ++i) CopyCut(record.labels[i], sizeof record.labels[i], labels[i]);
    record.type = type;
    record.defaultButton = defaultButton;
    record.escapeButton = escapeButton;
    const MessageBoxServices s = CurrentServices();
    const bool post = type == adtMessage;
    if (!s.shellMessageBox) {
        ServiceNoteOnce("shellbox", "GuiMessageBox: no application shell to show the box\n");
        return post ? 0 : defaultButton;
    }
    const int answer = s.shellMessageBox(record, post);
    return post ? 0 : answer;
}

bool IsGemOnlineRemote() {
    const MessageBoxServices s = CurrentServices();
    if (!s.gemOnlineRemote) {
        Debug("IsGemOnlineRemote warning, no gemobject\n");
        return false;
    }
    return s.gemOnlineRemote();
}

// ---- Message window ---------------------------------------------------------------------------

void ShowMessageV(const char* title, const char* format, va_list args) {
    ShowText(title, FormatV(format, args));
}

void ShowMessage(const char* title, const char* format, ...) {
    TraceServiceCall("ShowMessage");
    va_list args;
    va_start(args, format);
    ShowMessageV(title, format, args);
    va_end(args);
}

void EraseMessage() {
    TraceServiceCall("EraseMessage");
    EraseMessageWindow();
}

ScopedMessage::ScopedMessage(const char* title, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ShowMessageV(title, format, args);
    va_end(args);
}

ScopedMessage::~ScopedMessage() { EraseMessage(); }

// ---- Say box ----------------------------------------------------------------------------------

void SayMessageV(const char* title, const char* format, va_list args) {
    SayText(title, FormatV(format, args));
}

void SayErrorV(const char* format, va_list args) {
    // Formatted once: the argument list can be read only once.
    const std::string text = FormatV(format, args);
    SayText("Error", text);
    Debug(dtSayError, "%s\n", text.c_str());
}

void SayWarningV(const char* format, va_list args) { SayText("Warning", FormatV(format, args)); }

void SayMessage(const char* title, const char* format, ...) {
    TraceServiceCall("SayMessage");
    va_list args;
    va_start(args, format);
    SayMessageV(title, format, args);
    va_end(args);
}

void SayError(const char* format, ...) {
    TraceServiceCall("SayError");
    va_list args;
    va_start(args, format);
    SayErrorV(format, args);
    va_end(args);
}

void SayWarning(const char* format, ...) {
    TraceServiceCall("SayWarning");
    va_list args;
    va_start(args, format);
    SayWarningV(format, args);
    va_end(args);
}

void RemoveSayBox() {
    const MessageBoxWindows w = CurrentWindows();
    if (w.removeSayBox && ProcessManager::IsCoreThread()) w.removeSayBox();
}

bool IsMessageBoxUp() {
    const MessageBoxWindows w = CurrentWindows();
    return w.sayBoxUp && ProcessManager::IsCoreThread() && w.sayBoxUp();
}

std::string LastSayMessage::Title() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return lastSayTitle;
}

std::string LastSayMessage::Text() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return lastSayText;
}

std::string CurrentSayTitle() { return LastSayMessage::Title(); }
std::string CurrentSayText() { return LastSayMessage::Text(); }

// ---- Questions --------------------------------------------------------------------------------

int AskBut(const char* title, const char* msg, const char* but1, const char* but2, const char* but3,
           const char* but4, ASK_DIALOG_TYPE type) {
    TraceServiceCall("AskBut");
    // Under automation the first form answers 0 whatever its labels.
    return Ask(title, msg, 0, -1, Labels{but1, but2, but3, but4}, type);
}

int AskBut(const char* title, const char* msg, int defaultButton, int escapeButton,
           const char* but1, const char* but2, const char* but3, const char* but4,
           ASK_DIALOG_TYPE type) {
    TraceServiceCall("AskBut");
    return Ask(title, msg, defaultButton, escapeButton, Labels{but1, but2, but3, but4}, type);
}

#define ASK_FORMATTED(result, defaultButton, escapeButton, type, ...)                        \
    va_list args;                                                                            \
    va_start(args, format);                                                                  \
    const int result = AskFormattedV(defaultButton, escapeButton, Labels{__VA_ARGS__}, type, \
                                     title, format, args);                                   \
    va_end(args)

bool AskOkCancel(const char* title, const char* format, ...) {
    TraceServiceCall("AskOkCancel");
    ASK_FORMATTED(answer, 0, 1, adtOkCancel, kLabelOk, kLabelCancel, nullptr, nullptr);
    return answer == 0;
}

bool AskCancelOk(const char* title, const char* format, ...) {
    TraceServiceCall("AskCancelOk");
    ASK_FORMATTED(answer, 1, 1, adtCancelOk, kLabelOk, kLabelCancel, nullptr, nullptr);
    return answer == 0;
}

bool AskYesNo(const char* title, const char* format, ...) {
    TraceServiceCall("AskYesNo");
    ASK_FORMATTED(answer, 0, 1, adtYesNo, kLabelYes, kLabelNo, nullptr, nullptr);
    return answer == 0;
}

bool AskNoYes(const char* title, const char* format, ...) {
    TraceServiceCall("AskNoYes");
    ASK_FORMATTED(answer, 1, 1, adtNoYes, kLabelYes, kLabelNo, nullptr, nullptr);
    return answer == 0;
}

int AskYesNoCancel(const char* title, const char* format, ...) {
    TraceServiceCall("AskYesNoCancel");
    ASK_FORMATTED(answer, 0, 2, adtYesNoCancel, kLabelYes, kLabelNo, kLabelCancel, nullptr);
    return answer == 0 ? 1 : answer == 1 ? 0 : -1;
}

void AskOk(const char* title, const char* format, ...) {
    TraceServiceCall("AskOk");
    ASK_FORMATTED(answer, 0, -1, adtOk, kLabelOk, nullptr, nullptr, nullptr);
    (void)answer;
}

void AskCancel(const char* title, const char* format, ...) {
    TraceServiceCall("AskCancel");
    ASK_FORMATTED(answer, 0, -1, adtCancel, kLabelCancel, nullptr, nullptr, nullptr);
    (void)answer;
}

void AskQuit(const char* title, const char* format, ...) {
    TraceServiceCall("AskQuit");
    ASK_FORMATTED(answer, 0, -1, adtQuit, kLabelQuit, nullptr, nullptr, nullptr);
    (void)answer;
}

#undef ASK_FORMATTED

void AskOkUntitled(const char* text, int, int) {
    Ask(nullptr, text, 0, -1, Labels{kLabelOk, nullptr, nullptr, nullptr}, adtOk);
}

void AskCancelUntitled(const char* text, int, int) {
    Ask(nullptr, text, 0, -1, Labels{kLabelCancel, nullptr, nullptr, nullptr}, adtCancel);
}

void AskQuitUntitled(const char* text, int, int) {
    Ask(nullptr, text, 0, -1, Labels{kLabelQuit, nullptr, nullptr, nullptr}, adtQuit);
}

bool AskOkCancelUntitled(const char* text, int, int) {
    return Ask(nullptr, text, 0, 1, Labels{kLabelOk, kLabelCancel, nullptr, nullptr},
               adtOkCancel) == 0;
}

bool AskYesNoUntitled(const char* text, int, int) {
    return Ask(nullptr, text, 0, 1, Labels{kLabelYes, kLabelNo, nullptr, nullptr}, adtYesNo) == 0;
}

void AskButtonUntitled(const char* text, int, int, const char* label) {
    Ask(nullptr, text, 0, -1, Labels{label, nullptr, nullptr, nullptr}, adtButtons);
}

bool AskTwoButtonsUntitled(const char* text, int, int, const char* label1, const char* label2) {
    return Ask(nullptr, text, 0, -1, Labels{label1, label2, nullptr, nullptr}, adtButtons) != 0;
}

// ---- Text entry -------------------------------------------------------------------------------

int AskString(const char* title, const char* prompt, int width, char* buffer, int maxLength,
              const char* but1, const char* but2, const char* but3, const char* but4) {
    TraceServiceCall("AskString");
    return AskText(title, prompt, width, buffer, maxLength, 0, -1, Labels{but1, but2, but3, but4},
                   MessageBoxKind::StringEntry);
}

int AskString(const char* title, const char* prompt, int width, char* buffer, int maxLength,
              int defaultButton, int escapeButton, const char* but1, const char* but2,
              const char* but3, const char* but4) {
    TraceServiceCall("AskString");
    return AskText(title, prompt, width, buffer, maxLength, defaultButton, escapeButton,
                   Labels{but1, but2, but3, but4}, MessageBoxKind::StringEntry);
}

int AskString(const char* title, const char* prompt, char* buffer, int maxLength, const char* but1,
              const char* but2, const char* but3, const char* but4) {
    TraceServiceCall("AskString");
    return AskText(title, prompt, kDefaultFieldWidth, buffer, maxLength, 0, -1,
                   Labels{but1, but2, but3, but4}, MessageBoxKind::StringEntry);
}

int AskString(const char* title, const char* prompt, char* buffer, int maxLength, int defaultButton,
              int escapeButton, const char* but1, const char* but2, const char* but3,
              const char* but4) {
    TraceServiceCall("AskString");
    return AskText(title, prompt, kDefaultFieldWidth, buffer, maxLength, defaultButton,
                   escapeButton, Labels{but1, but2, but3, but4}, MessageBoxKind::StringEntry);
}

bool AskStringOkCancel(const char* title, const char* prompt, int width, char* buffer,
                       int maxLength) {
    TraceServiceCall("AskStringOkCancel");
    return AskText(title, prompt, width, buffer, maxLength, 0, 1,
                   Labels{kLabelOk, kLabelCancel, nullptr, nullptr},
                   MessageBoxKind::StringEntry) == 0;
}

bool AskStringOkCancel(const char* title, const char* prompt, char* buffer, int maxLength) {
    return AskStringOkCancel(title, prompt, kDefaultFieldWidth, buffer, maxLength);
}

bool AskStringOkCancelShort(const char* title, const char* prompt, char* buffer, int /*unused1*/,
                            int /*unused2*/, int length) {
    return AskStringOkCancel(title, prompt, buffer, length);
}

// ---- Passwords --------------------------------------------------------------------------------

bool PasswordTextsMatch(const char* typed, const char* expected) {
    const char* a = typed ? typed : "";
    const char* b = expected ? expected : "";
    const std::size_t la = std::strlen(a);
    const std::size_t lb = std::strlen(b);
    unsigned difference = la == lb ? 0u : 1u;
    const std::size_t n = std::max(la, lb);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = i < la ? Fold(static_cast<unsigned char>(a[i])) : 0;
        const unsigned char cb = i < lb ? Fold(static_cast<unsigned char>(b[i])) : 0;
        difference |= static_cast<unsigned>(ca ^ cb);
    }
    return difference == 0;
}

bool AskPassword(const char* title, const char* expected) {
    TraceServiceCall("AskPassword");
    return AskPasswordWith(
        title, [expected](const char* typed) { return PasswordTextsMatch(typed, expected); });
}

bool AskPassword(const char* title, sys_password_parm* setting) {
    TraceServiceCall("AskPassword");
    return AskPasswordWith(title, [setting](const char* typed) {
        return Psystem != nullptr && setting != nullptr && Psystem->CheckPassword(setting, typed);
    });
}
