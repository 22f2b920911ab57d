// The windows behind the message and question functions of messages.h: the message window of
// ShowMessage and the say box (MessageWindow), and the question boxes (ButtonBox and its
// QuestionBox, TwoMessageBox and StringBox), which park the asking fiber until a button is
// pressed or the box is closed.
#pragma once
#include <array>
#include <cstdint>

#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "System/action.h"

// Dialog flags of the message windows.
constexpr std::uint32_t kMessageWindowFlags = DF_NO_FRAME | DF_KEEP_IN_FRONT;
// Advanced flag of question boxes: hot keys work without Alt.
constexpr std::uint16_t kQuestionPlainHotKeys = AF_PLAIN_HOT_KEYS;
// The most lines a message shows before it scrolls (two-text boxes: per text).
constexpr int kMessageMaxLines = 30;
constexpr int kTwoMessageMaxLines = 10;

// A window with a text and no buttons. Persistent (the message window of ShowMessage): not
// closable; clicks and keys leave it alone. Otherwise (the say box): closable, modal for the
// global keys, and gone on a click inside it or on any key. Both are deleted when taken down.
class MessageWindow : public Dialog {
public:
    MessageWindow(const char* title, bool persistent, std::uint32_t style = 0);
    ~MessageWindow() override;

    int Event(const UI_EVENT& event) override;

    bool Closable() const { return (windowStatus & DF_CLOSABLE) != 0; }
    // Adds the text: a label for one line, a view-only text of up to 30 lines (scrolling
    // beyond) for several.
    void SetText(const char* text);
    UI_OBJECT* TextObject() const { return textObject; }

    // Set while a press that began inside the window has not been released.
    std::uint8_t pressed = 0;

private:
    UI_OBJECT* textObject = nullptr;
};

// Stores the user data of the button an event carries (msgSelect) into an int.
class ButtonValueAction : public Action {
public:
    explicit ButtonValueAction(std::int32_t* target_) : target(target_) {}
    void Do(const std::byte* args, ActionValue& result) override;

    std::int32_t* target;
};

// The base of every question box: a dialog with a row (or column) of buttons whose pressed
// button's user data becomes the answer. Show puts the box up, waits, deletes the box and
// answers `result`.
class ButtonBox : public Dialog {
public:
    // Kept when closed (Show deletes it); result -1.
    explicit ButtonBox(const char* title);
    // Both words go to the dialog unchanged (button groups of the automation layer).
    ButtonBox(const char* title, std::uint32_t flags, std::uint32_t options);
    ~ButtonBox() override;

    // Modal: parks the calling fiber until the box goes away; the box is deleted before this
    // returns (an exception that leaves the wait deletes it too). Answers the result.
    int Show() override;

    // A push button with the label, the action run when it is pressed (may be null), the user
    // data `value` and the button flags; horizontal: in a centred row under the earlier
    // children, else in a left-aligned column.
    PushButton* AddButton(Action* action, const char* text, int value, UIBFlags flags,
                          bool horizontal);
    // A button that takes the box down when pressed (the default button is current at first).
    PushButton* AddCloseButton(const char* text, int value, bool isDefault);
    // Makes the first child above the buttons that can take the focus current.
    void FocusFirst();

    std::int32_t Result() const { return result; }
    void SetResult(std::int32_t value) { result = value; }
    LayoutItem* ButtonRow() const { return buttonRow; }

    std::int32_t result = -1;
    LayoutItem* buttonRow = nullptr;

protected:
    // Show's wait, without the deletion; answers the result.
    int Wait();
    void AddLabels(int defaultButton, const std::array<const char*, 4>& labels);
    // A one-line text as a centred label; several lines as a view-only text.
    UI_OBJECT* AddText(const char* text, int maxLines, bool alwaysNeverCurrent);
};

// A message over up to four buttons.
class QuestionBox : public ButtonBox {
public:
    QuestionBox(const char* title, const char* msg, int defaultButton, const char* but1,
                const char* but2, const char* but3, const char* but4);
    ~QuestionBox() override;
};

// Two messages, one under the other, over up to four buttons.
class TwoMessageBox : public ButtonBox {
public:
    TwoMessageBox(const char* title, const char* msg1, const char* msg2, int defaultButton,
                  const char* but1, const char* but2, const char* but3, const char* but4);
    ~TwoMessageBox() override;
};

// A prompt, a one-line entry field and up to four buttons. The caller's buffer (maxLength + 1
// bytes) starts the field and gets the entered text back when the answer is 0.
class StringBox : public ButtonBox {
public:
    StringBox(const char* title, const char* prompt, int width, char* buffer, int maxLength,
              int defaultButton, const char* but1, const char* but2, const char* but3,
              const char* but4);
    ~StringBox() override;

    int Show() override;

    EditField* Field() const { return field; }
    const char* Text() const;
    // The field no longer shows its text (password entry); the text is wiped when the box goes.
    void SetHidden();

    char* buffer;
    int maxLength;
    EditField* field = nullptr;
};

// ---- The boxes of messages.h ----------------------------------------------------------------

// Installs the windows behind the message and question functions (the gui's set-up calls it;
// tests may too).
void InstallMessageBoxes();
// The current message window and say box (null when none is up).
MessageWindow* CurrentMessageWindow();
MessageWindow* CurrentSayBox();
