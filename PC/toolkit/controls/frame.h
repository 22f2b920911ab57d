// The window frame: support objects a window keeps apart from its children. The border draws the
// sizing frame and turns presses on its edges into sizing; the title shows the window's title,
// moves the window when dragged and maximizes or restores it on a double click; the system
// button opens the system menu and closes the window on a double click; the minimize and
// maximize buttons post their commands when released.
#pragma once
#include <cstdint>

#include "PC/toolkit/controls/button.h"

// ---- Glyphs ---------------------------------------------------------------------------------
// Stored as a width byte, a height byte and width x height pixel bytes row by row: 0x00 is the
// glyph colour, 0xFF transparent. The buttons draw recoloured working copies of them.
enum class FrameGlyph { System, Minimize, Maximize, Restore };
// The glyph as built into the program, and its size in bytes (2 + width x height).
const std::uint8_t* FrameGlyphData(FrameGlyph glyph);
int FrameGlyphBytes(FrameGlyph glyph);

// ---- The system menu ------------------------------------------------------------------------

// Entry flags of system-menu entries.
constexpr int MNF_SEPARATOR = 0x01;
constexpr int MNF_MAXIMIZE = 0x02;
constexpr int MNF_MINIMIZE = 0x04;
constexpr int MNF_MOVE = 0x08;
constexpr int MNF_SIZE = 0x10;
constexpr int MNF_RESTORE = 0x40;
constexpr int MNF_CLOSE = 0x80;

// The user-data words of the entries, by which the system button enables them.
constexpr std::int32_t kRestoreEntry = 0xFFEF;
constexpr std::int32_t kMoveEntry = 0xFFEE;
constexpr std::int32_t kSizeEntry = 0xFFED;
constexpr std::int32_t kMinimizeEntry = 0xFFEC;
constexpr std::int32_t kMaximizeEntry = 0xFFEB;
constexpr std::int32_t kCloseEntry = 0xFFEA;

// How the system button makes its menus. The menu code installs its pop-up menu and pop-up
// entry here; until then the frame's own plain menu (FrameMenu) serves.
struct SystemMenuHooks {
    // An empty pop-up menu: no window flags, a border, temporary and kept when taken down.
    UI_WINDOW* (*makeMenu)() = nullptr;
    // A pop-up entry for the text and entry flags, flat, without a function; null text: a separator.
    UI_OBJECT* (*makeItem)(const char* text, int entryFlags) = nullptr;
};
extern SystemMenuHooks systemMenuHooks;

// A plain pop-up menu: a bordered, temporary window that stacks its entries in one column.
class FrameMenu : public UI_WINDOW {
public:
    FrameMenu();
    int Event(const UI_EVENT& event) override;
};

// An entry of FrameMenu: a flat button whose user data and value come from its entry flags
// (restore, move, size, minimize, maximize, close); choosing it posts the command for the window
// that opened the menu.
class FrameMenuItem : public UI_BUTTON {
public:
    FrameMenuItem(const char* text, int entryFlags);
    int Event(const UI_EVENT& event) override;
    int entryFlags;
};

// ---- UI_BORDER ------------------------------------------------------------------------------

class UI_BORDER : public UI_OBJECT {
public:
    explicit UI_BORDER(int width = 1);
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    // The constructor's width; the frame is always drawn kFrameBorderWidth wide.
    std::int16_t width;
};

// ---- UI_TITLE -------------------------------------------------------------------------------

class UI_TITLE : public UI_BUTTON {
public:
    explicit UI_TITLE(const char* text, std::uint16_t woFlags = 0);
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;

    // A null text is stored too; the hot key stays; redraws while the window is shown.
    void SetText(const char* newText);

    // Forgets the last press on any title (tests).
    static void ResetPressMemory();
};

// ---- UI_SYSTEM_BUTTON -----------------------------------------------------------------------

// System flags.
constexpr std::uint16_t SYF_GENERIC = 0x0001;  // uses the shared generic menu instead of its own

class UI_SYSTEM_BUTTON : public UI_BUTTON {
public:
    explicit UI_SYSTEM_BUTTON(std::uint16_t systemFlags = 0);
    ~UI_SYSTEM_BUTTON() override;
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;

    // The button's own menu (entries added to the button go there).
    UI_WINDOW* Menu() const { return menu_; }
    // The shared generic menu for child or top-level windows (null while unused) and its users.
    static UI_WINDOW* GenericMenu(bool child);
    static int GenericMenuUses(bool child);
    // Forgets the last press on any system button (tests).
    static void ResetPressMemory();

    std::uint16_t syFlags;

private:
    int OpenMenu(const UI_EVENT& event, int code);
    void ReleaseGeneric();

    UI_WINDOW* menu_ = nullptr;
    int heldKind_ = -1;  // which shared menu this button counts as a user of (-1: none)
};

// ---- UI_MINIMIZE_BUTTON, UI_MAXIMIZE_BUTTON -------------------------------------------------

// What the two size buttons share: a square at the right of the title line showing a triangle,
// or the restore glyph while the window is minimized (maximized); pressed, they keep the pointer
// until the release, which posts their command.
class FrameSizeButton : public UI_BUTTON {
public:
    void* Information(int request, void* data, std::int16_t typeID = 0) override;
    int Event(const UI_EVENT& event) override;

protected:
    FrameSizeButton(std::int16_t typeID, std::int32_t command);

private:
    std::int16_t kind_;
    std::int32_t command_;
};

class UI_MINIMIZE_BUTTON : public FrameSizeButton {
public:
    UI_MINIMIZE_BUTTON();
};

class UI_MAXIMIZE_BUTTON : public FrameSizeButton {
public:
    UI_MAXIMIZE_BUTTON();
};
