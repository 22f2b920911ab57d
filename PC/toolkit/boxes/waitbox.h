// The wait box: a dialog that a long operation puts up while it works (file copies, loader
// moves, tip exchange ...): a title ("Wait" unless given), one or more centred text lines that
// the operation rewrites as it goes, and an optional cancel button. The box is not closable by
// the operator; the cancel button and the cancel key run the cancel action (which only sets
// state the working fiber checks) and post msgRunResult. The operation takes the box down.
#pragma once
#include <cstdint>
#include <vector>

#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/manager/bindings.h"

class WaitBox : public Dialog {
public:
    // width: in display cells (0: the lines size themselves to their text); lines: the number of
    // text lines (the message goes in the first); a null title means "Wait"; a null cancel text
    // means no button. The cancel action (owned; may be null) is run with a pointer to a copy of
    // the action event.
    WaitBox(const char* title, const char* message, int width, Action* cancelAction,
            const char* cancelText);
    WaitBox(const char* title, const char* message, Action* cancelAction, const char* cancelText);
    WaitBox(const char* title, const char* message, int width, const char* cancelText);
    WaitBox(const char* title, const char* message, const char* cancelText);
    WaitBox(const char* message, int width, Action* cancelAction, const char* cancelText);
    WaitBox(const char* message, Action* cancelAction, const char* cancelText);
    WaitBox(const char* message, int width, const char* cancelText);
    WaitBox(const char* message, const char* cancelText);
    WaitBox(const char* title, const char* message, int width, int lines, Action* cancelAction,
            const char* cancelText);
    WaitBox(const char* title, const char* message, int width, int lines, const char* cancelText);
    WaitBox(const char* message, int width, int lines, Action* cancelAction,
            const char* cancelText);
    WaitBox(const char* message, int width, int lines, const char* cancelText);
    ~WaitBox() override;

    int Event(const UI_EVENT& event) override;

    // Gives line `index` the text; an index at or past the number of lines is ignored.
    void SetField(const char* text, int index);
    // What the cancel button and the cancel key do: the cancel action, then msgRunResult at the
    // back of the queue.
    void Cancel(const ActionEvent& ae);

    int LineCount() const { return static_cast<int>(lines.size()); }
    Label* Line(int index) const;
    PushButton* CancelButton() const { return cancelButton; }
    Action* CancelAction() const { return cancelAction; }

    // The labels of the lines (children of the box).
    std::vector<Label*> lines;
    LayoutItem* buttonRow = nullptr;
    Action* cancelAction = nullptr;  // owned

private:
    void Init(const char* title, const char* message, int width, int lineCount, Action* action,
              const char* cancelText);

    PushButton* cancelButton = nullptr;
};
