// The toolkit's 16-bit key codes: the PC keyboard's scan code in the high byte and the character
// in the low byte (0xE0 for the grey cursor-block keys, 0xE1 with Shift, 0xD0 with Ctrl+Alt), the
// codes the native windows make themselves, and the shift-state word.
#pragma once
#include <cstdint>

enum ToolkitKeyCode : std::uint16_t {
    KEY_PRINT_SCREEN = 0xE101,
    KEY_PAUSE = 0xE102,
    KEY_CLOSE = 0xE103,
    KEY_ALT_ALONE = 0xE104,
    KEY_FOCUS_IN = 0xE106,
    KEY_FOCUS_OUT = 0xE107,
    KEY_COMMAND = 0xE108,
    KEY_FORWARDED = 0xE10B,
};

// Commands of other program windows relayed to the core (selector of a KEY_COMMAND entry).
constexpr std::uint16_t kCommandE109 = 0xE109;
constexpr std::uint16_t kCommandAutoProgram = 0xE10A;

// Bits of the shift-state word.
enum ShiftStateBit : std::uint16_t {
    SS_RIGHT_SHIFT = 0x0001,
    SS_LEFT_SHIFT = 0x0002,
    SS_CTRL = 0x0004,
    SS_ALT = 0x0008,
    SS_SCROLL_ON = 0x0010,
    SS_NUM_ON = 0x0020,
    SS_CAPS_ON = 0x0040,
    SS_INSERT_ON = 0x0080,
    SS_LEFT_CTRL = 0x0100,
    SS_LEFT_ALT = 0x0200,
    SS_SCROLL_DOWN = 0x1000,
    SS_NUM_DOWN = 0x2000,
    SS_CAPS_DOWN = 0x4000,
    SS_INSERT_DOWN = 0x8000,
};

// The current key state (as of the key message being handled).
bool KeyDown(int virtualKey);
bool KeyToggled(int virtualKey);
std::uint16_t ShiftState();

// A key as key code (high 16 bits) and character (low 16 bits); 0 when the key makes nothing.
// `scanCode` is the key's scan code from its message (0: the standard layout's).
std::uint32_t TranslateKey(int virtualKey, int scanCode = 0);
// A character message's byte in the same form.
std::uint32_t TranslateChar(std::uint8_t character);

// The text the core stops with after Ctrl+Break.
inline constexpr char kAbortedByUser[] = "Aborted by user";
