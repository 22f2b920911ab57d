#include "PC/datafiles/offlinedialog.h"

#include <algorithm>
#include <cstring>

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"

namespace {

LayoutItem* Column() { return new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT); }
LayoutItem* Row() {
    return new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
}

// The list of the choice dialog: tells the dialog whenever another entry becomes current.
class ChoiceList : public UI_LIST_BOX {
public:
    ChoiceList(OfflineChoiceDialog& owner, int width, int lines, int columns)
        : UI_LIST_BOX(Column(), width, lines, columns, LF_ENTER_SELECTS,
                      WOPT_SELECT_CURRENT | LOPT_VSCROLL),
          owner_(owner) {}

    int Event(const UI_EVENT& event) override {
        UI_OBJECT* before = Current();
        const int code = UI_LIST_BOX::Event(event);
        if (Current() != before && Current()) owner_.Picked(IndexOf(Current()));
        return code;
    }

    int IndexOf(const UI_OBJECT* item) const {
        int index = 0;
        for (UI_OBJECT* o = First(); o; o = static_cast<UI_OBJECT*>(o->Next()), ++index)
            if (o == item) return index;
        return -1;
    }

private:
    OfflineChoiceDialog& owner_;
};

}  // namespace

// ---- The pending dialog ---------------------------------------------------------------------

namespace {
OfflineDialog* pendingDialog = nullptr;  // cleared by its destructor
}

void SetPendingOfflineDialog(OfflineDialog* dialog) { pendingDialog = dialog; }

void DeletePendingOfflineDialog() {
    if (pendingDialog == nullptr) return;
    // Taking it down may already delete it (a dialog deleted when closed).
    if (guiObject != nullptr && guiObject->IsShown(pendingDialog))
        guiObject->TakeDown(pendingDialog);
    delete pendingDialog;
}

// ---- OfflineDialog ------------------------------------------------------------------------------

OfflineDialog::OfflineDialog(const char* title) : Dialog(title) {
    items_ = Row();
    AddToLayout(items_);
    buttons_ = new (ToolkitHeap()) PlainLayout(LP_BELOW, LP_LEFT, LS_FIT, LS_FIT, 0);
    AddToLayout(buttons_);
}

OfflineDialog::OfflineDialog(const char* title, bool withButtons, bool withTopRow,
                             std::uint32_t flags)
    : Dialog(title, flags | 0x80 | 0x20000) {
    if (withTopRow) {
        topRow_ = new (ToolkitHeap()) EdgeLayout(LS_FIT, LS_FIT);
        AddToLayout(topRow_);
    }
    // The fields in a column, the choice lists (when any) beside it, the buttons below both.
    fields_ = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_BELOW, LS_FIT, LS_FIT, 0);
    AddToLayout(fields_);
    items_ = fields_;
    buttons_ = new (ToolkitHeap()) PlainLayout(LP_CENTRE_X, LP_BELOW, LS_FIT, LS_FIT, 0);
    AddToLayout(buttons_);
    if (!withButtons) return;
    AddButton("&Ok",
              new (ToolkitHeap())
                  FnAction(this, FnRef(&OfflineDialog::OkPressed), 1, ActionArgs::List(acInt)),
              false, true);
    AddButton("&Cancel",
              new (ToolkitHeap())
                  FnAction(this, FnRef(&OfflineDialog::CancelPressed), 1, ActionArgs::List(acInt)),
              false, false);
}

OfflineDialog::~OfflineDialog() {
    if (pendingDialog == this) pendingDialog = nullptr;
    if (gone_ != nullptr) *gone_ = true;
}

bool OfflineDialog::AddTextField(const char* label, char* buffer) {
    if (fieldCount_ >= kMaxFields || buffer == nullptr || fields_ == nullptr) return false;
    fields_->Add(new (ToolkitHeap())
                     Label(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), label));
    fields_->Add(new (ToolkitHeap()) EditField(new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT),
                                               20, buffer, kFieldChars, 0, TFO_CALLER_BUFFER));
    buffers_[fieldCount_++] = buffer;
    return true;
}

char* OfflineDialog::Field(int index) const {
    return index >= 0 && index < fieldCount_ ? buffers_[index] : nullptr;
}

CheckBox* OfflineDialog::AddCheckBox(const char* text, Action* action, bool checked) {
    auto* box = new (ToolkitHeap()) CheckBox(new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT),
                                             text, action, 0, uibNone, checked ? 0x80000000u : 0u);
    (fields_ != nullptr ? fields_ : items_)->Add(box);
    return box;
}

GroupBox* OfflineDialog::AddGroup(const char* title) {
    auto* group = new (ToolkitHeap()) GroupBox(title, 0u);
    (fields_ != nullptr ? fields_ : items_)->Add(group);
    return group;
}

CheckBox* OfflineDialog::AddCheckBox(GroupBox* group, const char* text, Action* action,
                                     bool checked) {
    if (group == nullptr) return AddCheckBox(text, action, checked);
    auto* box = new (ToolkitHeap()) CheckBox(text, action, 0, uibNone, checked ? OPT_SELECTED : 0u);
    group->Add(box);
    return box;
}

void OfflineDialog::AddButton(const char* text, Action* action, bool close, bool isDefault) {
    UIBFlags flags = uibNone;
    if (close) flags = static_cast<UIBFlags>(flags | uibClose);
    if (isDefault) flags = static_cast<UIBFlags>(flags | uibDefault);
    AddChoice(text, action, 0, flags);
}

void OfflineDialog::AddCloseButton(const char* text, bool isDefault) {
    AddButton(text, nullptr, true, isDefault);
}

void OfflineDialog::AddToTopRow(UI_OBJECT* object) {
    (topRow_ != nullptr ? topRow_ : (fields_ != nullptr ? fields_ : items_))->Add(object);
}

bool OfflineDialog::Run() {
    bool result = false;
    bool gone = false;
    runResult_ = &result;
    gone_ = &gone;
    Show();
    if (!gone) {
        if (guiObject != nullptr && guiObject->IsShown(this)) guiObject->TakeDown(this);
        if (!gone) delete this;
    }
    return result;
}

void OfflineDialog::Accept() { Finish(true); }

void OfflineDialog::Cancel() { Finish(false); }

void OfflineDialog::Finish(bool accepted) {
    accepted_ = accepted;
    closing_ = true;
    if (runResult_ != nullptr) *runResult_ = accepted;
    if (guiObject != nullptr && guiObject->IsShown(this))
        guiObject->TakeDownLater(this);
    else
        SignalClosed();
}

int OfflineDialog::OkPressed() {
    Accept();
    return 0;
}

int OfflineDialog::CancelPressed() {
    Cancel();
    return 0;
}

// ---- OfflineTextDialog --------------------------------------------------------------------------

OfflineTextDialog::OfflineTextDialog(const char* title, int* results, bool withButtons)
    : OfflineDialog(title, withButtons, false, 0), results_(results) {
    choices_ = new (ToolkitHeap()) PlainLayout(LP_LEFT, LP_SAME_TOP, LS_FIT, LS_FIT, 0);
    AddToLayout(choices_, buttons_, nullptr);
}

bool OfflineTextDialog::AddChoiceList(const char* title, const char* const* texts, int initial) {
    if (choiceCount_ >= kMaxChoices) return false;
    auto* group = new (ToolkitHeap()) RadioGroup(title, 0u);
    int index = 0;
    for (const char* const* t = texts; t && *t; ++t, ++index)
        group->Add(new (ToolkitHeap())
                       RadioButton(*t, index, uibNone, index == initial ? OPT_SELECTED : 0u));
    choices_->Add(group);
    if (results_ != nullptr) results_[choiceCount_] = initial;
    groups_[choiceCount_++] = group;
    return true;
}

int OfflineTextDialog::Choice(int list) const {
    if (list < 0 || list >= choiceCount_) return -1;
    const UI_OBJECT* chosen = GroupBox::SelectedChild(groups_[list]);
    return chosen != nullptr ? chosen->userData : -1;
}

void OfflineTextDialog::Accept() {
    for (int i = 0; i < choiceCount_ && results_ != nullptr; ++i) results_[i] = Choice(i);
    OfflineDialog::Accept();
}

// ---- OfflineListDialog --------------------------------------------------------------------------

std::string ListSeparator(const char* const* texts, int columns) {
    std::size_t longest = 0;
    for (const char* const* t = texts; t && *t; ++t) longest = std::max(longest, std::strlen(*t));
    const long length = static_cast<long>(columns) * static_cast<long>(longest) - 1;
    return std::string(length > 0 ? static_cast<std::size_t>(length) : 0u, '-');
}

OfflineListDialog::OfflineListDialog(const char* title, const char* const* texts,
                                     const short* itemFlags, int rows, int columns,
                                     Action* onChoice, bool withButtons)
    : OfflineDialog(title), onChoice_(onChoice) {
    // Several items may be checked at once.
    const std::uint32_t options = WOPT_MULTI_SELECT | (rows >= 1 ? LOPT_VSCROLL : 0);
    list_ = new (ToolkitHeap()) UI_LIST_BOX(Column(), -10, rows, columns, 1, options);
    const std::string separator = ListSeparator(texts, columns);
    int index = 0;
    for (const char* const* t = texts; t && *t; ++t, ++index) {
        const short flags = itemFlags != nullptr ? itemFlags[index] : 0;
        Action* action = nullptr;
        if (onChoice_ != nullptr)
            action = new (ToolkitHeap())
                BoundArgFnAction(this, FnRef(&OfflineListDialog::Chosen), 0,
                                 ActionArgs::List(acInt, acInt), static_cast<std::uint32_t>(index));
        auto* item = new (ToolkitHeap())
            CheckBox(*t, action, index, uibNone, OPT_NO_LAYOUT | ((flags & 1) ? 0x80000000u : 0u));
        list_->AddObject(item);
        items_list_.push_back(item);
        shown_.emplace_back(*t);
        if (flags & 2) {
            list_->AddObject(new (ToolkitHeap()) UiTextItem(separator.c_str(), -1, OPT_NO_LAYOUT));
            shown_.push_back(separator);
        }
    }
    items_->Add(list_);
    (void)withButtons;  // the row stays; without buttons it is empty
}

OfflineListDialog::~OfflineListDialog() { delete onChoice_; }

int OfflineListDialog::Chosen(std::int32_t index) {
    if (onChoice_ != nullptr) ActionCall(onChoice_, index);
    return 0;
}

CheckBox* OfflineListDialog::Item(int index) const {
    return index >= 0 && index < static_cast<int>(items_list_.size()) ? items_list_[index]
                                                                      : nullptr;
}

bool OfflineListDialog::SelectItem(int index) const {
    const CheckBox* item = Item(index);
    return item != nullptr && item->IsSelected();
}

void OfflineListDialog::UncheckItem(int index) {
    if (CheckBox* item = Item(index)) item->SetSelected(false);
}

void OfflineListDialog::CheckAllItems() {
    for (CheckBox* item : items_list_) item->SetSelected(true);
}

void OfflineListDialog::SetAllItemsFlag() {
    for (CheckBox* item : items_list_) item->SetSelected(false);
}

void OfflineDialog::AddChoice(const char* text, Action* action, std::int32_t value,
                              UIBFlags flags) {
    auto* layout = new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT);
    buttons_->Add(new (ToolkitHeap()) PushButton(layout, text, action, value, flags));
}

// ---- OfflineChoiceDialog ------------------------------------------------------------------------

OfflineChoiceDialog::OfflineChoiceDialog(const char* title, const char* const* texts, int selected,
                                         int width, int lines, int columns, Action* onChoice)
    : OfflineDialog(title), onChoice_(onChoice) {
    for (const char* const* t = texts; t && *t; ++t) entries_.emplace_back(*t);
    auto* list = new (ToolkitHeap()) ChoiceList(*this, width, lines, columns);
    list_ = list;
    if (selected < 0 || selected >= static_cast<int>(entries_.size())) selected = 0;
    selected_ = selected;
    int index = 0;
    for (const std::string& text : entries_) {
        auto* entry = new (ToolkitHeap()) UiTextItem(text.c_str(), index, OPT_NO_LAYOUT);
        list_->AddObject(entry);
        if (index++ == selected_) {
            entry->SetSelected(true);
            list_->MarkCurrent(entry);
        }
    }
    items_->Add(list_);
}

OfflineChoiceDialog::~OfflineChoiceDialog() { delete onChoice_; }

int OfflineChoiceDialog::Show() {
    Dialog::Show();
    return selected_;
}

void OfflineChoiceDialog::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    int i = 0;
    for (UI_OBJECT* o = list_->First(); o; o = static_cast<UI_OBJECT*>(o->Next()), ++i) {
        o->SetSelected(i == index);
        if (i == index) list_->MarkCurrent(o);
    }
    if (list_->screenID != 0) list_->Redisplay();
    Picked(index);
}

void OfflineChoiceDialog::Picked(int index) {
    if (index < 0) return;
    selected_ = index;
    if (onChoice_) ActionCall(onChoice_, static_cast<std::int32_t>(index));
}
