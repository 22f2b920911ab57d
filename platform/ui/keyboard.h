// Keyboard: virtual key codes, the key state that the window layer keeps from the key events it
// delivers (down and toggled per key), and the PC scan codes of keys.
#pragma once
#include <cstdint>

namespace platform::ui {

// Virtual key codes (conventional numbering).
namespace vk {
constexpr int cancel = 0x03;  // Ctrl+Break
constexpr int back = 0x08;
constexpr int tab = 0x09;
constexpr int enter = 0x0D;
constexpr int shift = 0x10;
constexpr int control = 0x11;
constexpr int menu = 0x12;  // Alt
constexpr int pause = 0x13;
constexpr int capital = 0x14;  // Caps Lock
constexpr int escape = 0x1B;
constexpr int space = 0x20;
constexpr int prior = 0x21;  // Page Up
constexpr int next = 0x22;   // Page Down
constexpr int end = 0x23;
constexpr int home = 0x24;
constexpr int left = 0x25;
constexpr int up = 0x26;
constexpr int right = 0x27;
constexpr int down = 0x28;
constexpr int snapshot = 0x2C;  // Print Screen
constexpr int insert = 0x2D;
constexpr int del = 0x2E;
constexpr int digit0 = 0x30;   // '0'..'9' are 0x30..0x39
constexpr int letterA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr int numpad0 = 0x60;
constexpr int f1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr int f4 = 0x73;
constexpr int f10 = 0x79;
constexpr int f12 = 0x7B;
constexpr int numLock = 0x90;
constexpr int scroll = 0x91;
constexpr int lshift = 0xA0;
constexpr int rshift = 0xA1;
constexpr int lcontrol = 0xA2;
constexpr int rcontrol = 0xA3;
constexpr int lmenu = 0xA4;
constexpr int rmenu = 0xA5;
}  // namespace vk

// The key state as of the key event being handled: down (held) and toggled (the lock keys and
// Insert flip on each press). Any thread may read it.
bool KeyIsDown(int virtualKey);
bool KeyIsToggled(int virtualKey);
// Sets one key's state; a left or right modifier also sets its generic key (Shift, Ctrl, Alt).
void SetKeyState(int virtualKey, bool down, bool toggled);
void SetKeyDown(int virtualKey, bool down);
// Every key up and untoggled (tests); ReleaseAllKeys keeps the toggles (focus lost).
void ClearKeyState();
void ReleaseAllKeys();
// Records a press or release the way the window layer sees it: down state, the toggles of Caps
// Lock, Num Lock, Scroll Lock and Insert on a fresh press, the generic modifier from its sides.
void RecordKeyEvent(int virtualKey, bool press, bool autoRepeat);

// The PC scan code of a key on the standard layout (letters, digits, function, editing and
// modifier keys); 0 for other keys.
int StandardScanCode(int virtualKey);
// Keys that the PC keyboard reports as extended (the grey cursor block, right Ctrl and Alt).
bool IsExtendedKey(int virtualKey);

}  // namespace platform::ui
