// The combo box: one line that shows a chosen value, a small button with a down arrow at its
// right end, and a list that drops down below the line when the button is pressed (or on Space,
// Alt+Up, Alt+Down). The value is typed (text combo) or one of the list's items (picture combo:
// the chosen item draws itself in the line). DriveComboBox lists the machine's drive letters.
#pragma once
#include <cstdint>
#include <memory>

#include "PC/toolkit/controls/button.h"
#include "PC/toolkit/controls/uistring.h"
#include "PC/toolkit/lists/listbox.h"

class Action;
class UI_COMBO_BOX;

// ---- Combo flags --------------------------------------------------------------------------------
// 1/2 and 4/8 are pairs.
constexpr std::uint32_t CBF_TEXT = 0x1;     // the line is editable
constexpr std::uint32_t CBF_PICTURE = 0x2;  // the value is an item of the list
constexpr std::uint32_t CBF_ARROWS_OPEN =
    0x4;  // Home, End, PgUp, PgDn ignored; Up and Down open the list
constexpr std::uint32_t CBF_ARROWS_STEP = 0x8;  // Up and Down change the choice in place

// The event the drop-down list sends its combo box when it is taken down.
constexpr int kComboListClosed = 20000;

// The drop-down arrow: 7 x 9 pixels, one byte per pixel, 0 black, 0xFF the background.
constexpr int kDropArrowWidth = 7;
constexpr int kDropArrowHeight = 9;
extern const std::int8_t dropArrowBitmap[63];

// ---- The combo box's list, button and string ------------------------------------------------

// The drop-down list: a temporary window while it is up; closes after a choice, Esc or Tab.
class UI_COMBO_LIST : public UI_LIST_BOX {
public:
    UI_COMBO_LIST(UI_COMBO_BOX* combo, int rows);
    int Event(const UI_EVENT& event) override;
    // Items kept sorted by this function (the combo's), or in the order added (null).
    void SetCompare(UI_COMPARE_FUNCTION function) { compare = function; }

    UI_COMBO_BOX* combo;
};

class UI_COMBO_BUTTON : public UI_BUTTON {
public:
    UI_COMBO_BUTTON();
    // Keeps the button's relief one pixel deep across flag changes.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
};

class UI_COMBO_STRING : public UI_STRING {
public:
    UI_COMBO_STRING();
    int Event(const UI_EVENT& event) override;

    // The chosen item while it draws itself in the line (picture combos).
    UI_OBJECT* shownItem = nullptr;
};

// ---- The combo box ------------------------------------------------------------------------------

class UI_COMBO_BOX : public UI_WINDOW {
public:
    // width in display cells; rows for the list part (negative: at most that many).
    UI_COMBO_BOX(int width, int rows, std::uint32_t comboFlags = 0, std::uint32_t options = 0);
    UI_COMBO_BOX(int width, int rows, Action* attachment, std::uint32_t comboFlags,
                 std::uint32_t options);
    UI_COMBO_BOX(LayoutItem* layoutItem, int width, int rows, std::uint32_t comboFlags = 0,
                 std::uint32_t options = 0);
    UI_COMBO_BOX(LayoutItem* layoutItem, int width, int rows, Action* attachment,
                 std::uint32_t comboFlags, std::uint32_t options);
    ~UI_COMBO_BOX() override;

    // Type ID 0 stands for combo_box (1008). 1, 2, 128, 129 ask the list part too; 11, 12, 15,
    // 263, 264 go to the list part's current item (picture) or the line (text); 142 destroys
    // the list's items; 512 shows the choice.
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    // Destroys the list part's items (not the line and the button).
    void Destroy() override;

    // Merges flags (a flag of a pair clears its partner), then request 6.
    void SetComboFlags(std::uint32_t flags);
    // Shows the list part's current item in the line.
    void ShowChoice();
    bool IsPicture() const { return (comboFlags & CBF_PICTURE) != 0; }
    // A picture combo, or a line that is not editable.
    bool LineIsPicture() const { return IsPicture() || (woFlags & OF_READ_ONLY); }

    UI_COMBO_LIST& List() { return list; }
    UI_COMBO_STRING* Line() const { return edit; }
    UI_COMBO_BUTTON* DropButton() const { return button; }

    std::uint32_t comboFlags = 0;
    UI_COMBO_STRING* edit = nullptr;
    UI_COMBO_BUTTON* button = nullptr;
    std::unique_ptr<char[]> textBuffer;  // 256 bytes, made on first use
    UI_COMBO_LIST list;

protected:
    void Init(LayoutItem* layoutItem, Action* attachment, std::uint32_t comboFlags,
              std::uint32_t options);
    int Geometry(const UI_EVENT& event, int code);
    // Puts the list up below the line (a blank typed into a text line is text instead).
    void OpenList(const UI_EVENT& event);
    // Up, Down and the page keys change the choice without opening the list.
    int StepInPlace(const UI_EVENT& event, int code);
    char* Buffer();
    void FreeBuffer();
    // Shows the item in the line (the empty text while the list has no current item).
    void ShowItem(UI_OBJECT* item);

private:
    bool dying_ = false;
};

// ---- Drive items and the drive selector ------------------------------------------------------

// Picture kinds of a drive item.
constexpr int kDriveRemovable = 0x80;
constexpr int kDriveFixed = 0x81;
constexpr int kDriveNetwork = 0x82;
constexpr int kDriveCaptureAlias = 0x83;

// A button whose text, hot key and user data are the drive letter and whose picture the kind
// chooses.
class DriveItem : public UI_BUTTON {
public:
    DriveItem(char letter, int kind);

    char letter;
    int kind;
};

// Flags of a drive selector.
constexpr std::uint32_t DCB_CAPTURE_ALIAS = 0x1;  // lists "!" first

class DriveComboBox : public UI_COMBO_BOX {
public:
    explicit DriveComboBox(std::uint32_t flags = 0);
    DriveComboBox(LayoutItem* layoutItem, std::uint32_t flags);
    DriveComboBox(Action* userAction, std::uint32_t flags);
    DriveComboBox(LayoutItem* layoutItem, Action* userAction, std::uint32_t flags);
    ~DriveComboBox() override;

    // Stores both and adds a drive item for every drive (the alias first with flag 1).
    void AddDrives(Action* userAction, std::uint32_t flags);
    // Makes the drive's item the list's current item and shows it.
    void SelectDrive(char letter);
    void AddItem(UI_OBJECT* item);

    // The drive test and the kind of a drive (removable, network, fixed); replaceable for tests.
    struct DriveProbe {
        bool (*exists)(char letter);
        int (*kind)(char letter);
    };
    static DriveProbe probe;

    Action* userAction = nullptr;  // owned
    std::uint32_t driveFlags = 0;

private:
    // The attachment: hands the chosen item's user data to the user action.
    class ChoiceAction;
};
