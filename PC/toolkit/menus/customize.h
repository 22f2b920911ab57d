// The "Customize Menus" dialog: the operator picks one of the program's customisable menus in
// the left list and ticks the entries of that menu that are to be shown in the right list.
// "&Ok" writes the hidden entries into the panel state; the menus are then built again so that
// the change shows at once.
#pragma once
#include <cstdint>

#include "PC/toolkit/dialog/dialog.h"

class MenuEntryList;
class UI_LIST_BOX;

// The user data of the dialog's "&Cancel" button (that of the program's other Cancel buttons).
constexpr std::int32_t kCancelButtonData = 2;

class CustomizeMenusDialog : public Dialog {
public:
    // Kept when closed (Show deletes it); nothing built yet. The list may be null.
    explicit CustomizeMenusDialog(MenuEntryList* entries);
    ~CustomizeMenusDialog() override;

    // Builds the title, the two lists and the buttons. False when the dialog is ready to show;
    // true when there is nothing to show (no list, no entries) or an entry cannot be read.
    bool Build();
    // Modal until the dialog is closed; the dialog then deletes itself. Answers 1 when the
    // operator saved the changes, else 0.
    int Show() override;

    // The actions of the lists and buttons.
    int MenuChosen();
    int EntryToggled();
    int SelectAll();
    int ClearAll();
    int Ok();

    UI_LIST_BOX* MenuList() const { return menuList; }
    UI_LIST_BOX* EntryList() const { return entryList; }
    MenuEntryList* Entries() const { return entries; }
    const char* ChosenMenu() const { return chosenMenu; }
    bool Saved() const { return saved; }

private:
    // The entries of the chosen menu as check boxes of the entry list.
    void AddEntries();
    void MarkAll(bool shown);

    UI_LIST_BOX* menuList = nullptr;
    UI_LIST_BOX* entryList = nullptr;
    MenuEntryList* entries;
    const char* chosenMenu = nullptr;  // the text of a menu-list item
    bool saved = false;
    bool built_ = false;
    const char* previousSection_ = nullptr;
};

// Rebuilds the program's customisable menus after a change (set by the menu builder that owns
// the program's menu-entry list).
using MenuRebuilder = void (*)();
void SetMenuRebuilder(MenuRebuilder rebuild);

// The "Customize Menus" command: shows the dialog over the program's menu-entry list and, when
// the operator saved, rebuilds the menus and switches to the current screen again so that they
// appear. Answers 1 when saved, else 0. Run it in a fiber of its own (the dialog is modal).
int CustomizeMenusCommand();
