#include "PC/toolkit/boxes/messageboxes.h"

#include <cstring>
#include <memory>

#include "PC/toolkit/boxes/messagetext.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/messages.h"
#include "System/processman.h"

namespace {

// The one message window and the one say box (null when none is up).
MessageWindow* messageWindow = nullptr;
MessageWindow* sayBox = nullptr;

// Clears a module pointer when its window is deinitialised, so the pointer never outlives it.
class ForgetWindowAction : public Action {
public:
    ForgetWindowAction(MessageWindow** slot_, MessageWindow* window_)
        : slot(slot_), window(window_) {}
    void Do(const std::byte*, ActionValue& result) override {
        if (*slot == window) *slot = nullptr;
        result.SetType(acInt);
        result.SetInt(0);
    }
    MessageWindow** slot;
    MessageWindow* window;
};

bool HasLineFeed(const char* text) { return text && std::strchr(text, '\n'); }

// A one-line text as a centred label that shows '&' literally; several lines as a view-only
// text (never current while it fits).
UI_OBJECT* MakeText(const char* text, int maxLines, bool alwaysNeverCurrent) {
    auto* item = new (ToolkitHeap()) CenteredColumnLayout(LS_OBJECT, LS_OBJECT, 0);
    if (!HasLineFeed(text)) return new (ToolkitHeap()) Label(item, text, OPT_LITERAL_FONT);
    auto* shown = new (ToolkitHeap()) MessageText(text, maxLines, alwaysNeverCurrent);
    shown->SetLayout(item);
    return shown;
}

}  // namespace

// ---- MessageWindow ----------------------------------------------------------------------------

MessageWindow::MessageWindow(const char* title, bool persistent, std::uint32_t style)
    : Dialog(title, style | kMessageWindowFlags | (persistent ? DF_NOT_CLOSABLE : DF_MODAL_KEYS),
             0) {}

MessageWindow::~MessageWindow() = default;

void MessageWindow::SetText(const char* text) {
    textObject = MakeText(text, kMessageMaxLines, false);
    Add(textObject);
}

int MessageWindow::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_WINDOW);
    if (code == L_BEGIN_SELECT) {
        if (!Closable()) return S_UNKNOWN;
        pressed = 1;
        return code;
    }
    if (code == L_END_SELECT) {
        if (pressed) {
            pressed = 0;
            if (Closable()) {
                if (guiObject) guiObject->TakeDownLater(this);
            } else {
                ToolkitBeepNow();
            }
        }
        return code;
    }
    if (event.type == E_KEY && Closable()) {
        if (guiObject) guiObject->TakeDownLater(this);
        return code;
    }
    return Dialog::Event(event);
}

// ---- ButtonBox --------------------------------------------------------------------------------

void ButtonValueAction::Do(const std::byte* args, ActionValue& result) {
    const ActionEvent* ae = ActionEventArg(args);
    if (ae && target) {
        if (const auto* button = static_cast<const UI_OBJECT*>(ae->event.data.data))
            *target = button->userData;
    }
    result.SetType(acInt);
    result.SetInt(target ? *target : 0);
}

ButtonBox::ButtonBox(const char* title) : Dialog(title, DF_KEEP, 0) {
    BindingsOf(this)->AddEventBinding(new (ToolkitHeap()) ButtonValueAction(&result), msgSelect, 0,
                                      -1, -1, nullptr);
}

ButtonBox::ButtonBox(const char* title, std::uint32_t flags, std::uint32_t options)
    : Dialog(title, flags, options) {
    BindingsOf(this)->AddEventBinding(new (ToolkitHeap()) ButtonValueAction(&result), msgSelect, 0,
                                      -1, -1, nullptr);
}

ButtonBox::~ButtonBox() = default;

PushButton* ButtonBox::AddButton(Action* action, const char* text, int value, UIBFlags flags,
                                 bool horizontal) {
    if (!buttonRow) {
        if (horizontal)
            buttonRow = new (ToolkitHeap()) SpacedLayout(LP_CENTRE_X, LP_BELOW, LS_FIT, LS_FIT, 0);
        else
            buttonRow = new (ToolkitHeap()) TightLayout(LP_CENTRE_X, LP_BELOW, LS_FIT, LS_FIT, 0);
        AddToLayout(buttonRow);
    }
    const std::uint32_t options = (flags & uibDefault) ? OPT_CURRENT : 0;
    PushButton* button = nullptr;
    if (horizontal) {
        button = new (ToolkitHeap()) PushButton(text, action, value, flags, options);
    } else {
        auto* item = new (ToolkitHeap()) PlainLayout(LP_BELOW, LP_LEFT, LS_FILL, LS_OBJECT, 0);
        button = new (ToolkitHeap()) PushButton(item, text, action, value, flags, options);
        button->SetFont(4);
    }
    buttonRow->Add(button);
    return button;
}

PushButton* ButtonBox::AddCloseButton(const char* text, int value, bool isDefault) {
    return AddButton(nullptr, text, value, isDefault ? uibClose | uibDefault : uibClose, true);
}

void ButtonBox::FocusFirst() {
    const LayoutItem* firstButton = buttonRow ? buttonRow->FirstChild() : nullptr;
    const UI_OBJECT* stop = firstButton ? firstButton->Object() : nullptr;
    for (UI_OBJECT* child = First(); child && child != stop;
         child = static_cast<UI_OBJECT*>(child->Next())) {
        if ((child->woFlags & OF_DISABLED) || (child->woAdvancedFlags & AF_NEVER_CURRENT)) continue;
        child->SetFlags(OPT_CURRENT);
        return;
    }
}

int ButtonBox::Wait() {
    FocusFirst();
    Dialog::Show();
    // Where Show could not wait (on the gui's own fiber) the box is still up: it must not be
    // deleted while shown.
    if (guiObject && guiObject->IsShown(this)) guiObject->TakeDown(this);
    return result;
}

int ButtonBox::Show() {
    std::unique_ptr<ButtonBox> owner(this);
    return Wait();
}

UI_OBJECT* ButtonBox::AddText(const char* text, int maxLines, bool alwaysNeverCurrent) {
    UI_OBJECT* shown = MakeText(text, maxLines, alwaysNeverCurrent);
    Add(shown);
    return shown;
}

void ButtonBox::AddLabels(int defaultButton, const std::array<const char*, 4>& labels) {
    for (int i = 0; i < 4; ++i)
        if (labels[static_cast<std::size_t>(i)])
            AddCloseButton(labels[static_cast<std::size_t>(i)], i, defaultButton == i);
}

// ---- QuestionBox, TwoMessageBox ---------------------------------------------------------------

QuestionBox::QuestionBox(const char* title, const char* msg, int defaultButton, const char* but1,
                         const char* but2, const char* but3, const char* but4)
    : ButtonBox(title) {
    if (msg) AddText(msg, kMessageMaxLines, false);
    AddLabels(defaultButton, {but1, but2, but3, but4});
    woAdvancedFlags |= kQuestionPlainHotKeys;
    SetStatusFlags(DF_KEEP_IN_FRONT, 0);
}

QuestionBox::~QuestionBox() = default;

TwoMessageBox::TwoMessageBox(const char* title, const char* msg1, const char* msg2,
                             int defaultButton, const char* but1, const char* but2,
                             const char* but3, const char* but4)
    : ButtonBox(title) {
    if (msg1) AddText(msg1, kTwoMessageMaxLines, true);
    if (msg2) AddText(msg2, kTwoMessageMaxLines, true);
    AddLabels(defaultButton, {but1, but2, but3, but4});
    woAdvancedFlags |= kQuestionPlainHotKeys;
    SetStatusFlags(DF_KEEP_IN_FRONT, 0);
}

TwoMessageBox::~TwoMessageBox() = default;

// ---- StringBox --------------------------------------------------------------------------------

StringBox::StringBox(const char* title, const char* prompt, int width, char* buffer_,
                     int maxLength_, int defaultButton, const char* but1, const char* but2,
                     const char* but3, const char* but4)
    : ButtonBox(title), buffer(buffer_), maxLength(maxLength_) {
    if (prompt) Add(new (ToolkitHeap()) Label(prompt, 0));
    field = new (ToolkitHeap()) EditField(width, buffer, maxLength, -1, 0);
    Add(field);
    AddLabels(defaultButton, {but1, but2, but3, but4});
}

StringBox::~StringBox() {
    // A hidden entry leaves nothing behind in the field's buffer.
    if (field && field->IsHidden() && field->Text())
        std::memset(field->Text(), 0, std::strlen(field->Text()));
}

const char* StringBox::Text() const { return field ? field->Text() : nullptr; }

void StringBox::SetHidden() {
    if (field) field->SetFlags(TFO_HIDDEN);
}

int StringBox::Show() {
    std::unique_ptr<StringBox> owner(this);
    const int answer = Wait();
    if (answer == 0 && buffer && maxLength >= 0) {
        const char* text = Text() ? Text() : "";
        const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(maxLength));
        std::memmove(buffer, text, n);
        buffer[n] = '\0';
    }
    return answer;
}

// ---- The windows of messages.h ----------------------------------------------------------------

MessageWindow* CurrentMessageWindow() { return messageWindow; }
MessageWindow* CurrentSayBox() { return sayBox; }

namespace {

bool WindowsAvailable() { return guiObject && guiObject->IsSetUp() && guiObject->WindowManager(); }

// A question parks its fiber until the gui dispatches the answer: never on the gui's own fiber,
// and not before that fiber is known (it might be the caller).
bool FiberCanWait() {
    if (!processman.Initialized() || !ProcessManager::IsCoreThread()) return false;
    const fiber* current = ProcessManager::Current();
    const fiber* guiFiber = Dialog::GuiFiber();
    return current && guiFiber && current != processman.IdleFiber() && current != guiFiber;
}

void TakeDownWindow(MessageWindow*& slot) {
    MessageWindow* window = slot;
    if (!window) return;
    slot = nullptr;
    if (guiObject) guiObject->TakeDown(window);
}

void PutUpWindow(MessageWindow*& slot, const char* title, const char* text, bool persistent) {
    auto* window = new (ToolkitHeap()) MessageWindow(title, persistent, 0);
    window->SetText(text);
    window->AddCloseAction(new (ToolkitHeap()) ForgetWindowAction(&slot, window));
    slot = window;
    guiObject->PutUp(window);
}

void ShowMessageWindow(const char* title, const char* text) {
    TakeDownWindow(messageWindow);
    PutUpWindow(messageWindow, title, text, true);
}

void EraseMessageWindow() { TakeDownWindow(messageWindow); }

void ShowSayBox(const char* title, const char* text) {
    TakeDownWindow(sayBox);
    PutUpWindow(sayBox, title, text, false);
}

void RemoveSayBoxWindow() { TakeDownWindow(sayBox); }

bool SayBoxIsUp() { return sayBox != nullptr; }

int AskWithBox(const char* title, const char* msg, int defaultButton, int escapeButton,
               const std::array<const char*, 4>& labels) {
    auto* box = new (ToolkitHeap())
        QuestionBox(title, msg, defaultButton, labels[0], labels[1], labels[2], labels[3]);
    box->SetResult(escapeButton);
    return box->Show();
}

int AskStringWithBox(const char* title, const char* prompt, int width, char* buffer, int maxLength,
                     int defaultButton, int escapeButton, const std::array<const char*, 4>& labels,
                     bool hidden) {
    auto* box =
        new (ToolkitHeap()) StringBox(title, prompt, width, buffer, maxLength, defaultButton,
                                      labels[0], labels[1], labels[2], labels[3]);
    if (hidden) box->SetHidden();
    box->SetResult(escapeButton);
    return box->Show();
}

}  // namespace

void InstallMessageBoxes() {
    MessageBoxWindows w;
    w.available = &WindowsAvailable;
    w.canWait = &FiberCanWait;
    w.watchGuiFiber = &Dialog::WatchGuiFiber;
    w.showMessage = &ShowMessageWindow;
    w.eraseMessage = &EraseMessageWindow;
    w.say = &ShowSayBox;
    w.removeSayBox = &RemoveSayBoxWindow;
    w.sayBoxUp = &SayBoxIsUp;
    w.ask = &AskWithBox;
    w.askString = &AskStringWithBox;
    SetMessageBoxWindows(w);
}
