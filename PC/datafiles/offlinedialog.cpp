#include "PC/datafiles/offlinedialog.h"

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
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

// ---- OfflineDialog ------------------------------------------------------------------------------

OfflineDialog::OfflineDialog(const char* title) : Dialog(title) {
    items_ = Row();
    AddToLayout(items_);
    buttons_ = new (ToolkitHeap()) PlainLayout(LP_BELOW, LP_LEFT, LS_FIT, LS_FIT, 0);
    AddToLayout(buttons_);
}

OfflineDialog::~OfflineDialog() = default;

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
