// Plain types shared by the windowing, drawing and printing stand-ins: window and font handles,
// rectangles, colour values, the window messages and their parameter packing, cursor shapes and
// hit-test codes. No Qt here: callers above the platform layer include only this.
#pragma once
#include <cstdint>

namespace platform::ui {

// A top-level window; 0 is none. Handles are never reused while the process runs.
using WindowHandle = std::uint32_t;
// A font made by CreateFontByHeight; 0 is none (the default font is used).
using FontHandle = std::uint32_t;
// A colour as red + green * 256 + blue * 65536.
using ColourRef = std::uint32_t;

constexpr ColourRef MakeColourRef(int red, int green, int blue) {
    return static_cast<ColourRef>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// One entry of a 256-colour table as stored in memory: blue, green, red, spare.
struct BgrxEntry {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
    std::uint8_t reserved;
};
static_assert(sizeof(BgrxEntry) == 4);

// A rectangle whose right and bottom edges are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Window messages. The values follow the conventional numbering so that traces read as usual.
enum Message : std::uint32_t {
    msgCreate = 0x0001,
    msgDestroy = 0x0002,
    msgMove = 0x0003,  // param: client origin on the screen (x low word, y high word, signed)
    msgSize = 0x0005,  // param: client width (low), height (high)
    msgSetFocus = 0x0007,
    msgKillFocus = 0x0008,
    msgPaint = 0x000F,  // param: address of a PaintRequest
    msgClose = 0x0010,
    msgGetMinMaxInfo = 0x0024,  // param: address of a MinMaxInfo (outer sizes)
    msgNcDestroy = 0x0082,
    msgNcHitTest = 0x0084,  // param: screen point (x low, y high, signed); result a HitCode
    msgKeyDown = 0x0100,    // word: virtual key; param: KeyParam
    msgKeyUp = 0x0101,
    msgChar = 0x0102,  // word: character byte (cp1252)
    msgDeadChar = 0x0103,
    msgSysKeyDown = 0x0104,
    msgSysKeyUp = 0x0105,
    msgSysChar = 0x0106,
    msgSysDeadChar = 0x0107,
    msgCommand = 0x0111,    // word: identifier (low word); param: a value or an address
    msgTimer = 0x0113,      // word: timer identifier
    msgMouseMove = 0x0200,  // word: mouse-key flags; param: client point (x low, y high)
    msgLButtonDown = 0x0201,
    msgLButtonUp = 0x0202,
    msgLButtonDblClk = 0x0203,
    msgRButtonDown = 0x0204,
    msgRButtonUp = 0x0205,
    msgRButtonDblClk = 0x0206,
    msgMButtonDown = 0x0207,
    msgMButtonUp = 0x0208,
    msgMButtonDblClk = 0x0209,
    msgMouseWheel = 0x020A,
    msgMouseLeave = 0x02A3,
    msgUser = 0x0400,
};

// Mouse-key flags of the mouse messages.
enum MouseKey : std::uint32_t {
    mkLButton = 0x01,
    mkRButton = 0x02,
    mkShift = 0x04,
    mkControl = 0x08,
    mkMButton = 0x10,
};

enum HitCode : int {
    hitNowhere = 0,
    hitClient = 1,
    hitCaption = 2,
};

// Cursor shapes by their conventional system identifiers; 0 hides the cursor.
enum CursorId : int {
    cursorNone = 0,
    cursorArrow = 32512,
    cursorIBeam = 32513,
    cursorWait = 32514,
    cursorCross = 32515,
    cursorSizeNWSE = 32642,
    cursorSizeNESW = 32643,
    cursorSizeWE = 32644,
    cursorSizeNS = 32645,
    cursorSizeAll = 32646,
    cursorHelp = 32651,
};

// What the window does when it is shown.
enum class ShowCommand {
    hide,
    show,  // shown in its current state, activated
    minimize,
    maximize,
    restore,
};

// Window state of a placement.
enum class WindowState { normal = 0, minimized = 1, maximized = 2 };

// Outer sizes a window may take (frame included); filled by the handler of msgGetMinMaxInfo.
// A zero field means no limit.
struct MinMaxInfo {
    int minTrackWidth = 0;
    int minTrackHeight = 0;
    int maxTrackWidth = 0;
    int maxTrackHeight = 0;
};

// Parameter packing.
constexpr std::intptr_t MakeParam(int low, int high) {
    return static_cast<std::intptr_t>(
        static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr int LowWord(std::intptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HighWord(std::intptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
constexpr int SignedLowWord(std::intptr_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }
constexpr int SignedHighWord(std::intptr_t v) {
    return static_cast<std::int16_t>((v >> 16) & 0xFFFF);
}

// Key message parameter: repeat count, scan code (bits 16..23), extended key (bit 24), Alt held
// (bit 29), key was down before (bit 30), key is being released (bit 31).
constexpr std::intptr_t MakeKeyParam(int scanCode, bool extended, bool altHeld, bool wasDown,
                                     bool released) {
    std::uint32_t v = 1u | (static_cast<std::uint32_t>(scanCode & 0xFF) << 16);
    if (extended) v |= 1u << 24;
    if (altHeld) v |= 1u << 29;
    if (wasDown) v |= 1u << 30;
    if (released) v |= 1u << 31;
    return static_cast<std::intptr_t>(v);
}
constexpr int KeyParamScanCode(std::intptr_t v) { return static_cast<int>((v >> 16) & 0xFF); }

}  // namespace platform::ui
