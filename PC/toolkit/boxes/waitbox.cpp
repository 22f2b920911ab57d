#include "PC/toolkit/boxes/waitbox.h"

#include "PC/toolkit/gui.h"

namespace {

constexpr char kWaitTitle[] = "Wait";
// The user data of the cancel button.
constexpr std::int32_t kCancelButtonValue = 2;

// The cancel button's action: the box's Cancel with the action event of the select binding.
class WaitBoxCancelAction : public Action {
public:
    explicit WaitBoxCancelAction(WaitBox* box_) : box(box_) {}
    void Do(const std::byte* args, ActionValue& result) override {
        if (const ActionEvent* ae = ActionEventArg(args)) box->Cancel(*ae);
        result.SetType(acInt);
        result.SetInt(0);
    }
    WaitBox* box;
};

}  // namespace

WaitBox::WaitBox(const char* title, const char* message, int width, Action* action,
                 const char* cancelText)
    : Dialog(0u, 0u) {
    Init(title, message, width, 1, action, cancelText);
}

WaitBox::WaitBox(const char* title, const char* message, Action* action, const char* cancelText)
    : Dialog(0u, 0u) {
    Init(title, message, 0, 1, action, cancelText);
}

WaitBox::WaitBox(const char* title, const char* message, int width, const char* cancelText)
    : Dialog(0u, 0u) {
    Init(title, message, width, 1, nullptr, cancelText);
}

WaitBox::WaitBox(const char* title, const char* message, const char* cancelText) : Dialog(0u, 0u) {
    Init(title, message, 0, 1, nullptr, cancelText);
}

WaitBox::WaitBox(const char* message, int width, Action* action, const char* cancelText)
    : Dialog(0u, 0u) {
    Init(nullptr, message, width, 1, action, cancelText);
}

WaitBox::WaitBox(const char* message, Action* action, const char* cancelText) : Dialog(0u, 0u) {
    Init(nullptr, message, 0, 1, action, cancelText);
}

WaitBox::WaitBox(const char* message, int width, const char* cancelText) : Dialog(0u, 0u) {
    Init(nullptr, message, width, 1, nullptr, cancelText);
}

WaitBox::WaitBox(const char* message, const char* cancelText) : Dialog(0u, 0u) {
    Init(nullptr, message, 0, 1, nullptr, cancelText);
}

WaitBox::WaitBox(const char* title, const char* message, int width, int lineCount, Action* action,
                 const char* cancelText)
    : Dialog(0u, 0u) {
    Init(title, message, width, lineCount, action, cancelText);
}

WaitBox::WaitBox(const char* title, const char* message, int width, int lineCount,
                 const char* cancelText)
    : Dialog(0u, 0u) {
    Init(title, message, width, lineCount, nullptr, cancelText);
}

WaitBox::WaitBox(const char* message, int width, int lineCount, Action* action,
                 const char* cancelText)
    : Dialog(0u, 0u) {
    Init(nullptr, message, width, lineCount, action, cancelText);
}

WaitBox::WaitBox(const char* message, int width, int lineCount, const char* cancelText)
    : Dialog(0u, 0u) {
    Init(nullptr, message, width, lineCount, nullptr, cancelText);
}

WaitBox::~WaitBox() { delete cancelAction; }

void WaitBox::Init(const char* title, const char* message, int width, int lineCount, Action* action,
                   const char* cancelText) {
    // The operator cannot close it: no close entry (the frame is built after this), and the
    // cancel key does not take it down.
    SetStatusFlags(DF_NOT_CLOSABLE, 0);
    SetTitle(title ? title : kWaitTitle);
    cancelAction = action;
    const int cell = LayoutCellWidth();
    if (layout) {
        layout->SetMargin1(2 * cell);
        layout->SetMargin2(2 * cell);
    }

    if (lineCount < 1) lineCount = 1;
    lines.reserve(static_cast<std::size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        Label* line = nullptr;
        if (width > 0) {
            auto* item = new (ToolkitHeap()) CenteredColumnLayout(width * cell, LS_OBJECT, 0);
            line = new (ToolkitHeap())
                Label(item, i == 0 ? message : nullptr, OPT_CENTRED | OPT_LITERAL_FONT);
        } else {
            line = new (ToolkitHeap()) Label(message, 0);
        }
        lines.push_back(line);
        Add(line);
    }

    if (cancelText) {
        cancelButton = new (ToolkitHeap())
            PushButton(cancelText, new (ToolkitHeap()) WaitBoxCancelAction(this),
                       kCancelButtonValue, uibNone, 0);
    }
    buttonRow = new (ToolkitHeap()) SpacedLayout(LP_CENTRE_X, LP_BELOW, LS_FIT, LS_FIT, 0);
    if (cancelButton) buttonRow->Add(cancelButton);
    AddToLayout(buttonRow);
}

Label* WaitBox::Line(int index) const {
    return index >= 0 && index < LineCount() ? lines[static_cast<std::size_t>(index)] : nullptr;
}

void WaitBox::SetField(const char* text, int index) {
    if (Label* line = Line(index)) line->SetText(text);
}

int WaitBox::Event(const UI_EVENT& event) {
    const int code = LogicalEvent(event, ID_WINDOW);
    if (code == L_CANCEL) {
        Cancel(ActionEvent(event));
        return code;
    }
    return Dialog::Event(event);
}

void WaitBox::Cancel(const ActionEvent& ae) {
    if (cancelAction) {
        ActionEvent copy = ae;
        ActionCall(cancelAction, &copy);
    }
    // Tells a waiting Gui::Run loop to look at its state.
    if (guiObject) guiObject->PostEvent(UI_EVENT(msgRunResult, 0));
}
