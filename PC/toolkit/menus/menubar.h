// The menu bar: the row of pull-down entries at the top of a main window (or a window of its own
// at the top of the screen). It places its entries left to right, moves between them with the
// arrow keys, opens the current entry's menu with the up and down keys and chooses an entry by
// its hot key.
#pragma once
#include <cstdint>

#include "PC/toolkit/menus/menuentry.h"

class UI_MENU_BAR : public UI_WINDOW {
public:
    // blanks: the width of a leading, disabled spacer entry in blanks (0: none; at most 63).
    UI_MENU_BAR(int blanks, std::uint16_t woFlags = 0, std::uint16_t woAdvancedFlags = 0);
    // A bordered support bar with one pull-down entry per record of the table.
    UI_MENU_BAR(int blanks, const MenuItemSpec* items);

    // Request 0 sets the identity (and adds the spacer); request 6 goes to the parent while the
    // bar is shown; the others go to the window (type ID 0: pull_down_menu).
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;

    std::int32_t blanks = 0;

protected:
    void InitializeBar();
    int Place(const UI_EVENT& event, int code);
    int HotKeyEntry(const UI_EVENT& event);

private:
    bool spacerAdded_ = false;
};

// The program's menu bar: a bordered bar with a line along its bottom edge.
class MenuBar : public UI_MENU_BAR {
public:
    // The exit function is null in every use.
    explicit MenuBar(UI_USER_FUNCTION exitFunction = nullptr);

    int DrawItem(const UI_EVENT& event, int code) override;
};

// The main menu bar of a screen set: a window of its own across the top of the display, known
// to the gui while it exists.
class ScreenMenuBar : public MenuBar {
public:
    explicit ScreenMenuBar(UI_USER_FUNCTION exitFunction = nullptr);
    ~ScreenMenuBar() override;
    ScreenMenuBar(const ScreenMenuBar&) = delete;
    ScreenMenuBar& operator=(const ScreenMenuBar&) = delete;

    // Creation and a display change stretch the bar across the display; Cancel goes to the window
    // manager as a move to the previous window.
    int Event(const UI_EVENT& event) override;
};
