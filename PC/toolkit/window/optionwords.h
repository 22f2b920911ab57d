// Option words: the bits that the program passes to SetFlags, SetWindowFlags and SetStatusFlags.
// Options come in pairs (or triples): applying one records it in the object's state word and
// drops its partners, and changes the toolkit flags it stands for. The operations themselves
// are members of UI_OBJECT and UI_WINDOW (uiobject.h, uiwindow.h).
#pragma once
#include <cstdint>

// ---- Object options (UI_OBJECT::SetFlags; the same for every object) -------------------------
constexpr std::uint32_t OPT_SELECTED = 0x80000000u;     // status 0x0008 set (not recorded)
constexpr std::uint32_t OPT_UNSELECTED = 0x40000000u;   // status 0x0008 cleared (not recorded)
constexpr std::uint32_t OPT_ENABLED = 0x20000000u;      // object flag 0x0400 cleared
constexpr std::uint32_t OPT_DISABLED = 0x10000000u;     // object flag 0x0400 set
constexpr std::uint32_t OPT_CURRENT = 0x08000000u;      // status 0x0002 set (not recorded)
constexpr std::uint32_t OPT_NOT_CURRENT = 0x04000000u;  // status 0x0002 cleared (not recorded)
constexpr std::uint32_t OPT_LEFT = 0x02000000u;         // object flags 1 and 2 cleared
constexpr std::uint32_t OPT_RIGHT = 0x01000000u;        // flag 1 cleared, 2 set
constexpr std::uint32_t OPT_CENTRED = 0x00800000u;      // flag 2 cleared, 1 set
constexpr std::uint32_t OPT_BORDER = 0x00400000u;       // object flag 0x0004 set
constexpr std::uint32_t OPT_NO_BORDER = 0x00200000u;    // object flag 0x0004 cleared
constexpr std::uint32_t OPT_SELECT_SELF = 0x00040000u;  // recorded only
constexpr std::uint32_t OPT_SELECT_PARENT =
    0x00020000u;  // recorded only (a text field leaves L_SELECT to its parent)
constexpr std::uint32_t OPT_SELECTABLE = 0x00010000u;      // advanced flag 0x0002 cleared
constexpr std::uint32_t OPT_NOT_SELECTABLE = 0x00008000u;  // advanced flag 0x0002 set
constexpr std::uint32_t OPT_NO_LAYOUT = 0x00004000u;       // recorded only (no default layout item)
constexpr std::uint32_t OPT_LITERAL_FONT = 0x00001000u;    // recorded; the font gains 0x1000
constexpr std::uint32_t OPT_NO_LOCK = 0x00000800u;  // recorded; drawing does not lock the region

// State-word bits that no option sets: set directly by the text window and the button bar.
constexpr std::uint32_t STATE_KEEP_ON_CURRENT =
    0x00002000u;  // a change of the current bit forces no redraw
// The state word after construction.
constexpr std::uint32_t STATE_DEFAULT = OPT_ENABLED;

// ---- Window options (UI_WINDOW::SetWindowFlags; low bits of the state word) -----------------
constexpr std::uint32_t WOPT_MULTI_SELECT = 1;    // window flag 2 set; option 8 added
constexpr std::uint32_t WOPT_SINGLE_SELECT = 2;   // window flag 2 cleared
constexpr std::uint32_t WOPT_SELECT_CURRENT = 4;  // window flag 0x20 set; option 2 added
constexpr std::uint32_t WOPT_SELECT_FREE = 8;     // window flag 0x20 cleared
constexpr std::uint32_t WOPT_16 = 16;             // 16/32, 64/128, 256/512: recorded only
constexpr std::uint32_t WOPT_32 = 32;
constexpr std::uint32_t WOPT_64 = 64;
constexpr std::uint32_t WOPT_128 = 128;
constexpr std::uint32_t WOPT_NO_BACKGROUND = 256;  // the window does not fill its free areas
constexpr std::uint32_t WOPT_512 = 512;
constexpr std::uint32_t WOPT_ONE_SELECTED = 1024;  // window flag 2 cleared, 0x20 set

// ---- Dialog flags (UI_WINDOW::SetStatusFlags; the window status word) ------------------------
constexpr std::uint32_t DF_MODAL = 0x1;          // advanced 0x100 and 0x8000 set
constexpr std::uint32_t DF_MODELESS = 0x2;       // advanced 0x100 and 0x8000 cleared
constexpr std::uint32_t DF_SIZEABLE = 0x4;       // advanced 0x40 cleared
constexpr std::uint32_t DF_FIXED_SIZE = 0x8;     // advanced 0x40 set
constexpr std::uint32_t DF_MOVABLE = 0x10;       // advanced 0x80 cleared
constexpr std::uint32_t DF_FIXED_PLACE = 0x20;   // advanced 0x80 set
constexpr std::uint32_t DF_CLOSABLE = 0x40;      // advanced 0x200 cleared
constexpr std::uint32_t DF_NOT_CLOSABLE = 0x80;  // advanced 0x200 set
constexpr std::uint32_t DF_MINIMIZABLE = 0x100;  // S_MINIMIZE allowed
constexpr std::uint32_t DF_NOT_MINIMIZABLE = 0x200;
constexpr std::uint32_t DF_MAXIMIZABLE = 0x400;  // S_MAXIMIZE allowed
constexpr std::uint32_t DF_NOT_MAXIMIZABLE = 0x800;
constexpr std::uint32_t DF_FRAME = 0x1000;  // 4096 / 8192 (8192 is forced without a frame part)
constexpr std::uint32_t DF_NO_FRAME = 0x2000;
constexpr std::uint32_t DF_4000 = 0x4000;
constexpr std::uint32_t DF_8000 = 0x8000;
constexpr std::uint32_t DF_DELETE = 0x10000;    // advanced 0x10 cleared
constexpr std::uint32_t DF_KEEP = 0x20000;      // advanced 0x10 set
constexpr std::uint32_t DF_NO_CYCLE = 0x80000;  // skipped by next/previous window (set directly)
constexpr std::uint32_t DF_100000 = 0x100000;   // always on top (set only)
constexpr std::uint32_t DF_200000 = 0x200000;   // modal for key bindings (set only)
constexpr std::uint32_t DF_400000 = 0x400000;   // takes clicks behind a modal window (set only)
constexpr std::uint32_t DF_800000 = 0x800000;   // set only
constexpr std::uint32_t DF_NO_MENU_BAR =
    0x1;  // read by the gui's menu-bar keys (same bit as DF_MODAL)
