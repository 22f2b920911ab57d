#include "PC/toolkit/menus/customize.h"

#include <cstring>

#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/lists/listbox.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/menus/menuentrylist.h"
#include "System/debug.h"

namespace {

MenuRebuilder menuRebuilder = nullptr;

constexpr const char kTitle[] = "Customize Menus";

UI_OBJECT* Obj(UI_NODE* node) { return static_cast<UI_OBJECT*>(node); }

// An action that calls a member of the dialog at once (no arguments, integer result).
Action* Member(CustomizeMenusDialog* dialog, int (CustomizeMenusDialog::*member)()) {
    return new (ToolkitHeap())
        FnAction(static_cast<void*>(dialog), FnRef(member), 0, ActionArgs::List(acInt));
}

const char* TextOf(const UI_OBJECT* object) {
    const auto* button = dynamic_cast<const UI_BUTTON*>(object);
    return button ? button->Text() : nullptr;
}

}  // namespace

void SetMenuRebuilder(MenuRebuilder rebuild) { menuRebuilder = rebuild; }

CustomizeMenusDialog::CustomizeMenusDialog(MenuEntryList* list)
    : Dialog(DF_KEEP), entries(list), previousSection_(list ? list->Section() : nullptr) {}

CustomizeMenusDialog::~CustomizeMenusDialog() {
    // The list's section may point at one of this dialog's texts.
    if (entries) entries->SetSection(previousSection_);
}

bool CustomizeMenusDialog::Build() {
    SetTitle(kTitle);
    if (!menuList) {
        menuList = new (ToolkitHeap()) UI_LIST_BOX(
            new (ToolkitHeap()) ColumnLayout(LS_OBJECT, LS_OBJECT), -15, 8, 1,
            Member(this, &CustomizeMenusDialog::MenuChosen), 0, WOPT_SELECT_CURRENT | LOPT_VSCROLL);
        entryList = new (ToolkitHeap()) UI_LIST_BOX(
            new (ToolkitHeap()) RowLayout(LS_OBJECT, LS_OBJECT), -25, 8, 1,
            Member(this, &CustomizeMenusDialog::EntryToggled), 0, WOPT_MULTI_SELECT | LOPT_VSCROLL);
        Add(menuList);
        Add(entryList);
    }
    if (built_) return false;
    if (!entries || !entries->Entries()) return true;

    MenuEntryIter it(*entries);
    const char* section = nullptr;
    int menuNumber = 0;
    while (it.Next()) {
        const MenuEntry* entry = it.Current();
        if (!entry) return true;
        if (section && std::strcmp(section, entry->Section()) == 0) continue;
        section = entry->Section();
        auto* box = new (ToolkitHeap())
            CheckBox(section, ++menuNumber, uibNone, OPT_SELECTED | OPT_NO_LAYOUT);
        menuList->AddObject(box);
        if (!chosenMenu) chosenMenu = box->Text();
    }
    if (chosenMenu) entries->SetSection(chosenMenu);
    AddEntries();

    auto* row = new (ToolkitHeap()) LayoutItem(LP_RIGHT, LP_BELOW, LS_FIT, LS_FIT);
    AddToLayout(row);
    row->Add(new (ToolkitHeap()) PushButton(kLabelOk, Member(this, &CustomizeMenusDialog::Ok), 1));
    row->Add(new (ToolkitHeap()) PushButton(kLabelCancel, kCancelButtonData, uibClose));
    row->Add(new (ToolkitHeap())
                 PushButton("S&elect All", Member(this, &CustomizeMenusDialog::SelectAll), -1));
    row->Add(new (ToolkitHeap())
                 PushButton("&Clear All", Member(this, &CustomizeMenusDialog::ClearAll), -1));
    built_ = true;
    return false;
}

void CustomizeMenusDialog::AddEntries() {
    if (!entries || !chosenMenu) return;
    int number = 0;
    MenuEntryIter it(*entries);
    while (it.Next()) {
        const MenuEntry* entry = it.Current();
        if (!entry) break;
        if (std::strcmp(entry->Section(), chosenMenu) != 0) continue;
        const std::uint32_t ticked = entry->Shown() ? OPT_SELECTED : 0;
        entryList->AddObject(
            new (ToolkitHeap()) CheckBox(entry->Name(), ++number, uibNone, ticked | OPT_NO_LAYOUT));
    }
}

int CustomizeMenusDialog::Show() {
    Dialog::Show();
    if (guiObject && guiObject->IsShown(this)) {
        // Shown without waiting (on the gui's own fiber): the window manager deletes it when it
        // is closed.
        SetStatusFlags(DF_DELETE, 0);
        return saved ? 1 : 0;
    }
    const int answer = saved ? 1 : 0;
    delete this;
    return answer;
}

int CustomizeMenusDialog::MenuChosen() {
    if (!menuList || !entries) return 0;
    const char* name = TextOf(menuList->Current());
    if (!name) return 0;
    chosenMenu = name;
    entries->SetSection(chosenMenu);
    entryList->Information(I_DESTROY, nullptr, 0);
    AddEntries();
    entryList->Event(UI_EVENT(S_RESIZE, 0));
    return 1;
}

int CustomizeMenusDialog::EntryToggled() {
    if (!entryList || !entries || !chosenMenu) return 0;
    const char* name = TextOf(entryList->Current());
    if (!name) return 0;
    entries->SetSection(chosenMenu);
    entries->ToggleShown(name);
    return 1;
}

void CustomizeMenusDialog::MarkAll(bool shown) {
    if (!entryList || !entries || !chosenMenu) return;
    entries->SetSection(chosenMenu);
    for (UI_NODE* n = entryList->UI_NODELIST::First(); n; n = n->Next()) {
        UI_OBJECT* item = Obj(n);
        item->SetSelected(shown);
        if (const char* name = TextOf(item)) entries->SetShown(name, shown);
    }
}

int CustomizeMenusDialog::SelectAll() {
    MarkAll(true);
    return 1;
}

int CustomizeMenusDialog::ClearAll() {
    MarkAll(false);
    return 1;
}

int CustomizeMenusDialog::Ok() {
    if (entries) entries->Save();
    saved = true;
    if (guiObject) guiObject->TakeDownLater(this);
    return 1;
}

int CustomizeMenusCommand() {
    auto* dialog = new (ToolkitHeap()) CustomizeMenusDialog(GlobalMenuEntryList());
    if (dialog->Build()) {
        Debug("CustomizeMenusCommand: there are no customisable menu entries to show\n");
        delete dialog;
        return 0;
    }
    if (!dialog->Show()) return 0;
    if (menuRebuilder) menuRebuilder();
    if (guiObject) {
        ScreenSet current;
        guiObject->CurrentScreen(current);
        guiObject->SwitchScreen(current, 0);
    }
    return 1;
}
