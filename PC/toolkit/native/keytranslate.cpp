#include "PC/toolkit/native/keytranslate.h"

#include "System/sysman.h"
#include "platform/ui/keyboard.h"

namespace vk = platform::ui::vk;

namespace {

constexpr std::uint32_t Code(std::uint32_t keyCode, std::uint32_t character) {
    return (keyCode << 16) | character;
}

struct Held {
    bool alt;
    bool ctrl;
    bool shift;
};

Held Modifiers() { return {KeyDown(vk::menu), KeyDown(vk::control), KeyDown(vk::shift)}; }

// Special keys: none, Ctrl, Alt, Ctrl+Alt, Shift; other combinations give key code 0.
struct Special {
    int key;
    std::uint8_t character;
    std::uint16_t none, ctrl, alt, ctrlAlt, shift;
};
constexpr Special kSpecial[] = {
    {vk::back, 8, 0x0E08, 0x0E7F, 0x0E00, 0, 0}, {vk::tab, 9, 0x0F09, 0x9400, 0, 0, 0x0F00},
    {vk::enter, 13, 0x1C0D, 0, 0, 0, 0},         {vk::escape, 27, 0x011B, 0, 0x0100, 0x01D0, 0},
    {vk::space, 32, 0x3920, 0, 0, 0, 0},
};

// Cursor block: none, Shift, Ctrl, Alt.
struct Cursor {
    int key;
    std::uint16_t none, shift, ctrl, alt;
};
constexpr Cursor kCursor[] = {
    {vk::prior, 0x49E0, 0x49E1, 0x84E0, 0x9900},  {vk::next, 0x51E0, 0x51E1, 0x76E0, 0xA100},
    {vk::end, 0x4FE0, 0x4FE1, 0x75E0, 0x9F00},    {vk::home, 0x47E0, 0x47E1, 0x77E0, 0x9700},
    {vk::left, 0x4BE0, 0x4BE1, 0x73E0, 0x9B00},   {vk::up, 0x48E0, 0x48E1, 0x8DE0, 0x9800},
    {vk::right, 0x4DE0, 0x4DE1, 0x74E0, 0x9D00},  {vk::down, 0x50E0, 0x50E1, 0x91E0, 0xA000},
    {vk::insert, 0x52E0, 0x52E1, 0x92E0, 0xA200}, {vk::del, 0x53E0, 0x53E1, 0x93E0, 0xA300},
};

// Function keys F1..F12: none, Shift, Ctrl, Alt.
constexpr std::uint16_t kFunction[12][4] = {
    {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00}, {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000}, {0x4400, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00}, {0x8600, 0x8800, 0x8A00, 0x8C00},
};

const Cursor* CursorKey(int key) {
    for (const Cursor& c : kCursor) {
        if (c.key == key) return &c;
    }
    return nullptr;
}

std::uint32_t SpecialKey(int key, Held h) {
    if (key == vk::pause) return Code(KEY_PAUSE, 0);
    if (key == vk::f4 && h.alt && !h.ctrl && !h.shift) return Code(KEY_CLOSE, 0);
    for (const Special& s : kSpecial) {
        if (s.key != key) continue;
        std::uint16_t code = 0;
        if (!h.shift && !h.ctrl && !h.alt)
            code = s.none;
        else if (!h.shift && h.ctrl && !h.alt)
            code = s.ctrl;
        else if (!h.shift && !h.ctrl && h.alt)
            code = s.alt;
        else if (!h.shift && h.ctrl && h.alt)
            code = s.ctrlAlt;
        else if (h.shift && !h.ctrl && !h.alt)
            code = s.shift;
        return Code(code, s.character);
    }
    return 0;
}

}  // namespace

bool KeyDown(int virtualKey) { return platform::ui::KeyIsDown(virtualKey); }
bool KeyToggled(int virtualKey) { return platform::ui::KeyIsToggled(virtualKey); }

std::uint16_t ShiftState() {
    std::uint16_t s = 0;
    if (KeyDown(vk::insert)) s |= SS_INSERT_DOWN;
    if (KeyDown(vk::capital)) s |= SS_CAPS_DOWN;
    if (KeyDown(vk::numLock)) s |= SS_NUM_DOWN;
    if (KeyDown(vk::scroll)) s |= SS_SCROLL_DOWN;
    if (KeyDown(vk::lmenu)) s |= SS_LEFT_ALT;
    if (KeyDown(vk::lcontrol)) s |= SS_LEFT_CTRL;
    if (KeyToggled(vk::insert)) s |= SS_INSERT_ON;
    if (KeyToggled(vk::capital)) s |= SS_CAPS_ON;
    if (KeyToggled(vk::numLock)) s |= SS_NUM_ON;
    if (KeyToggled(vk::scroll)) s |= SS_SCROLL_ON;
    if (KeyDown(vk::menu)) s |= SS_ALT;
    if (KeyDown(vk::control)) s |= SS_CTRL;
    if (KeyDown(vk::lshift)) s |= SS_LEFT_SHIFT;
    if (KeyDown(vk::rshift)) s |= SS_RIGHT_SHIFT;
    return s;
}

std::uint32_t TranslateKey(int key, int scanCode) {
    // Ctrl+Break stops the program at the core's next pass.
    if (key == vk::cancel) {
        PendingAbortText.store(kAbortedByUser);
        return 0;
    }
    const Held h = Modifiers();
    if (const std::uint32_t special = SpecialKey(key, h); special != 0) return special;

    if (key >= vk::digit0 && key <= vk::digit0 + 9) {
        const std::uint32_t ch = static_cast<std::uint32_t>(key);
        if (!h.alt && !h.ctrl) return 0;
        if (h.alt && !h.shift) {
            const std::uint32_t code =
                key == vk::digit0
                    ? 0x8100
                    : 0x7800 + 0x100 * static_cast<std::uint32_t>(key - vk::digit0 - 1);
            return Code(code + (h.ctrl ? 0xD0 : 0), ch);
        }
        return Code(0, ch);
    }

    if (key >= vk::letterA && key < vk::letterA + 26) {
        const std::uint32_t s = static_cast<std::uint32_t>(
            scanCode != 0 ? scanCode : platform::ui::StandardScanCode(key));
        const std::uint32_t c = static_cast<std::uint32_t>(key - vk::letterA + 1);
        std::uint32_t lower = static_cast<std::uint32_t>('a' + (key - vk::letterA));
        std::uint32_t upper = static_cast<std::uint32_t>(key);
        if (KeyToggled(vk::capital) && !h.ctrl) std::swap(lower, upper);
        if (h.shift && h.ctrl) return Code(0, c);
        if (h.shift && h.alt) return Code(0, upper);
        if (h.shift) return Code(0, upper);
        if (h.ctrl && h.alt) return Code(s * 256 + 0xD0, c);
        if (h.ctrl) return Code(s * 256 + c, c);
        if (h.alt) return Code(s * 256, lower);
        return Code(0, lower);
    }

    const Cursor* cursor = CursorKey(key);
    if (cursor != nullptr && !h.alt && !h.ctrl)
        return Code(h.shift ? cursor->shift : cursor->none, 0);
    if (cursor != nullptr && h.ctrl && !h.alt && !h.shift) return Code(cursor->ctrl, 0);

    if (key >= vk::f1 && key <= vk::f12) {
        const auto& row = kFunction[key - vk::f1];
        if (h.shift && (h.ctrl || h.alt)) return 0;
        if (h.alt) return Code(row[3] + (h.ctrl ? 0xD0 : 0), 0);
        if (h.ctrl) return Code(row[2], 0);
        if (h.shift) return Code(row[1], 0);
        return Code(row[0], 0);
    }

    if (cursor != nullptr && h.alt && !h.shift) return Code(cursor->alt + (h.ctrl ? 0xD0 : 0), 0);
    return 0;
}

std::uint32_t TranslateChar(std::uint8_t c) {
    // Made by their key-down messages already.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 1 && c <= 26) || c == 27 ||
        c == ' ')
        return 0;
    const Held h = Modifiers();
    struct AltChar {
        std::uint8_t character;
        std::uint16_t code;
    };
    static constexpr AltChar kAlt[] = {
        {'+', 0x8300}, {'-', 0x8200}, {'.', 0x3400}, {'/', 0x3500}, {'`', 0x2900}};
    for (const AltChar& a : kAlt) {
        if (a.character != c || !h.alt) continue;
        if (h.shift) return 0;
        return Code(a.code + (h.ctrl ? 0xD0 : 0), c);
    }
    if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5F) ||
        (c >= 0x7B && c <= 0x7E)) {
        return Code(0, c);
    }
    if (c >= '0' && c <= '9') return (h.alt || h.ctrl) ? 0 : Code(0, c);
    return 0;
}
