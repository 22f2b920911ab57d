// The pop-up menu: a column of menu entries that drops down below a menu-bar entry, opens to the
// right of a cascading entry or, as the system menu, below a window's system button. It stacks
// its entries, computes the column in which the entries' accelerator texts (the part of a text
// after a tab) start, keeps itself on the screen, moves its current entry with the arrow keys and
// chooses an entry by its hot key.
#pragma once
#include <cstdint>

#include "PC/toolkit/window/uiwindow.h"

// One record of the table constructors of the menus; a record with a null text ends the table.
struct MenuItemSpec {
    std::int32_t value;
    UI_USER_FUNCTION userFunction;
    const char* text;
    std::int32_t flags;  // entry flags (pop-up entries) or the entry's menu window flags (menu bar)
};

class UI_POPUP_MENU : public UI_WINDOW {
public:
    // At (left, top), no size yet; WF_SORTED keeps the entries sorted by text.
    UI_POPUP_MENU(int left, int top, std::uint16_t wnFlags, std::uint16_t woFlags = 0,
                  std::uint16_t woAdvancedFlags = 0);
    // Bordered, with one flat pop-up entry per record of the table, in table order.
    UI_POPUP_MENU(int left, int top, std::uint16_t wnFlags, const MenuItemSpec* items);

    // Request 0 sets the menu's identity; the others go to the window (type ID 0: pop_up_menu).
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;

    // The x offset, within each entry, at which accelerator texts are drawn (set by sizing).
    std::int32_t acceleratorColumn = 0;

protected:
    void InitializeMenu();
    void Size();
    int HotKeyEntry(const UI_EVENT& event);
};

// Has the window frame's system menus made of pop-up menus and pop-up entries, and the dialog's
// own system-menu entries ("Show all items", its separator) made of MenuItem and MenuSeparator
// (hooks already filled are kept). The menu classes call it when they are built; the gui's set-up
// should too.
void InstallMenuHooks();

// Takes every temporary window (open pop-up menu) at the front of the window manager down.
void CloseTemporaryWindows();
// True for a menu that drops from a menu bar, directly or through cascading menus.
bool MenuBelongsToMenuBar(const UI_WINDOW* menu);
// Appends the arrow code and then L_DOWN to the event queue (both with modifiers 2), so that the
// menu bar moves to its neighbouring entry and opens that entry's menu.
void PostMenuBarMove(int code);
