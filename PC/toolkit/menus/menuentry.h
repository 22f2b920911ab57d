// Menu entries. UI_POPUP_ITEM is one entry of a pop-up menu (a flat button with a label, an
// optional accelerator text after a tab, an optional check mark and an optional cascading menu of
// its own); UI_PULL_DOWN_ITEM is one entry of a menu bar and owns the pop-up menu it opens.
// MenuItem is the program's entry that runs an action (with an optional enable condition) and
// MenuSeparator its dividing line; PullDownItem is the program's menu-bar entry.
#pragma once
#include <cstdint>
#include <string>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/frame.h"
#include "PC/toolkit/menus/popupmenu.h"

class Action;

// ---- Entry flags (16-bit) -------------------------------------------------------------------
// 0x01 separator and the window-control entries 0x02 ... 0x80 are MNF_SEPARATOR, MNF_MAXIMIZE,
// MNF_MINIMIZE, MNF_MOVE, MNF_SIZE, MNF_RESTORE and MNF_CLOSE of frame.h.
constexpr int MNF_SWITCH = 0x0020;      // window-control entry without a command of its own
constexpr int MNF_CHECK_MARK = 0x0100;  // draws a check mark while the entry is selected
constexpr int MNF_SEND_MESSAGE =
    0x0200;                           // posts its value when chosen (every window-control entry)
constexpr int MNF_SELECTED = 0x0400;  // starts selected
constexpr int MNF_NO_CHECK_COLUMN = 0x0800;  // the label starts at the left margin

// The user-data word of an MNF_SWITCH entry (the others are in frame.h).
constexpr std::int32_t kSwitchEntry = 0xFFE9;

// ---- UI_POPUP_ITEM --------------------------------------------------------------------------

class UI_POPUP_ITEM : public UI_BUTTON {
public:
    // A separator.
    UI_POPUP_ITEM();
    // An entry; a null or empty text makes a separator. The entry flags' window-control bits
    // give it its command (posted to the window that owns the menu when it is chosen).
    UI_POPUP_ITEM(const char* text, int entryFlags, std::uint16_t btFlags = BTF_NO_SHADOW,
                  std::uint16_t woFlags = 0, UI_USER_FUNCTION userFunction = nullptr,
                  std::int32_t value = 0);
    UI_POPUP_ITEM(int left, int top, int width, const char* text, int entryFlags,
                  std::uint16_t btFlags = BTF_NO_SHADOW, std::uint16_t woFlags = 0,
                  UI_USER_FUNCTION userFunction = nullptr, std::int32_t value = 0);
    // Takes its cascading menu off the screen when it is up.
    ~UI_POPUP_ITEM() override;

    // Requests 0 and 6 set the entry up from its entry flags; 1 and 2 also search the cascade.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    // Choosing: opens the cascade, or closes every open menu before the choose sequence runs.
    int UserFunction(const UI_EVENT& event, int code) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    // The cascading menu (entries added to it make the entry a cascade).
    UI_POPUP_MENU& Menu() { return menu; }
    bool HasCascade() const { return menu.First() != nullptr; }
    // The label (the text before a tab) and the accelerator text (after it; empty when none).
    std::string Label() const;
    std::string Accelerator() const;

    std::uint16_t mnFlags = 0;
    UI_POPUP_MENU menu;

protected:
    void SetUpFromFlags();
    void OpenCascade();
    void Measure();
    bool MenuIsUp() const;
    int Arrow(int code);

private:
    bool movingOn_ = false;
};

// ---- UI_PULL_DOWN_ITEM ----------------------------------------------------------------------

class UI_PULL_DOWN_ITEM : public UI_BUTTON {
public:
    // menuFlags are the window flags of the entry's pop-up menu.
    UI_PULL_DOWN_ITEM(const char* text, std::uint16_t menuFlags,
                      UI_USER_FUNCTION userFunction = nullptr, std::int32_t value = 0);
    // With one flat pop-up entry per record of the table.
    UI_PULL_DOWN_ITEM(const char* text, std::uint16_t menuFlags, const MenuItemSpec* items);
    // Takes its menu off the screen when it is up.
    ~UI_PULL_DOWN_ITEM() override;

    // Requests 1 and 2 that the button does not answer go to the menu.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    UI_POPUP_MENU& Menu() { return menu; }
    // Puts the menu up below the entry (only when it has entries and is not up yet).
    void OpenMenu();

    UI_POPUP_MENU menu;

protected:
    void InitializeItem();
};

// ---- MenuItem, MenuSeparator -----------------------------------------------------------------

// The plain-function form of a menu command: it runs in a fiber of its own.
using MenuFunction = int (*)();

class MenuItem : public UI_POPUP_ITEM {
public:
    // flags: the option word, applied after the class default 2 through MenuItem::SetFlags.
    // identifier: the user-data word; other than -1 it is posted as msgCommand when chosen.
    MenuItem(const char* text, std::int32_t identifier, std::uint32_t flags);
    // The action runs when the entry is chosen (it is bound to msgSelect).
    MenuItem(const char* text, Action* action, std::int32_t identifier = -1,
             std::uint32_t flags = 0);
    // The enable condition (an action answering a truth value) is bound to msgUpdate and
    // evaluated at once.
    MenuItem(const char* text, Action* action, Action* enableCondition, std::int32_t identifier,
             std::uint32_t flags);
    MenuItem(const char* text, MenuFunction function, std::int32_t identifier, std::uint32_t flags);

    // Current-state changes re-evaluate the enable condition; msgUpdate reaches a shown cascade.
    int Event(const UI_EVENT& event) override;
    // Low bits: 1 toggles, 2 does not toggle, 4 makes a separator, 16/32/64/128 go to the
    // cascade's window options as 2/1/4/8; the whole word then goes to UI_OBJECT::SetFlags.
    void SetFlags(std::uint32_t options) override;

protected:
    void InitializeMenuItem(Action* action, Action* enableCondition, std::int32_t identifier,
                            std::uint32_t flags);
};

class MenuSeparator : public UI_POPUP_ITEM {
public:
    MenuSeparator();
};

// ---- PullDownItem -------------------------------------------------------------------------------

class ButtonImages;

// A menu-bar entry of the program's screens: an identifier, an action and an enable condition as
// MenuItem has, and optionally a picture shown instead of the text. One with a menu opens it on
// press; one without runs on release.
class PullDownItem : public UI_PULL_DOWN_ITEM {
public:
    // flags: the option word, applied after the class default 1 + 32 through
    // PullDownItem::SetFlags.
    PullDownItem(const char* text, std::int32_t identifier, std::uint32_t flags);
    PullDownItem(const char* text, Action* action, std::int32_t identifier = -1,
                 std::uint32_t flags = 0);
    PullDownItem(const char* text, Action* action, Action* enableCondition, std::int32_t identifier,
                 std::uint32_t flags);
    // A picture entry without text (the images are not owned).
    PullDownItem(const ButtonImages* images, std::int32_t identifier, std::uint32_t flags);

    // Appends an entry to the menu (a null entry adds nothing) and answers this item for chaining.
    PullDownItem* Add(UI_POPUP_ITEM* entry);

    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;
    // Low bits: 1 toggles, 2 does not toggle, 16/32/64/128 go to the menu's window options as
    // 2/1/4/8; the whole word then goes to UI_OBJECT::SetFlags.
    void SetFlags(std::uint32_t options) override;

    const ButtonImages* Images() const { return images_; }

protected:
    void InitializePullDown(Action* action, Action* enableCondition, std::int32_t identifier,
                            std::uint32_t flags);

private:
    const ButtonImages* images_ = nullptr;
};
