#include "platform/ui/keyboard.h"

#include <atomic>

namespace platform::ui {

namespace {

constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kToggled = 0x01;

std::atomic<std::uint8_t> keyState[256];

bool Valid(int key) { return key >= 0 && key < 256; }

void Store(int key, bool down, bool toggled) {
    if (!Valid(key)) return;
    keyState[key].store(static_cast<std::uint8_t>((down ? kDown : 0) | (toggled ? kToggled : 0)));
}

void StoreDown(int key, bool down) {
    if (!Valid(key)) return;
    const std::uint8_t old = keyState[key].load();
    keyState[key].store(static_cast<std::uint8_t>((old & kToggled) | (down ? kDown : 0)));
}

// The generic modifier follows its two sides.
void SyncGeneric(int generic, int left, int right) {
    StoreDown(generic, KeyIsDown(left) || KeyIsDown(right));
}

void AfterSideChange(int key) {
    switch (key) {
    case vk::lshift:
    case vk::rshift: SyncGeneric(vk::shift, vk::lshift, vk::rshift); break;
    case vk::lcontrol:
    case vk::rcontrol: SyncGeneric(vk::control, vk::lcontrol, vk::rcontrol); break;
    case vk::lmenu:
    case vk::rmenu: SyncGeneric(vk::menu, vk::lmenu, vk::rmenu); break;
    default: break;
    }
}

int LeftSideOf(int generic) {
    switch (generic) {
    case vk::shift: return vk::lshift;
    case vk::control: return vk::lcontrol;
    case vk::menu: return vk::lmenu;
    default: return 0;
    }
}

}  // namespace

bool KeyIsDown(int virtualKey) {
    return Valid(virtualKey) && (keyState[virtualKey].load() & kDown) != 0;
}

bool KeyIsToggled(int virtualKey) {
    return Valid(virtualKey) && (keyState[virtualKey].load() & kToggled) != 0;
}

void SetKeyState(int virtualKey, bool down, bool toggled) {
    if (const int side = LeftSideOf(virtualKey); side != 0) {
        // A generic modifier without a side stands for its left key.
        if (!down) {
            StoreDown(side, false);
            StoreDown(side + 1, false);
        } else if (!KeyIsDown(side) && !KeyIsDown(side + 1)) {
            StoreDown(side, true);
        }
        Store(virtualKey, down, toggled);
        return;
    }
    Store(virtualKey, down, toggled);
    AfterSideChange(virtualKey);
}

void SetKeyDown(int virtualKey, bool down) {
    SetKeyState(virtualKey, down, KeyIsToggled(virtualKey));
}

void ClearKeyState() {
    for (auto& k : keyState) k.store(0);
}

void ReleaseAllKeys() {
    for (auto& k : keyState) k.store(static_cast<std::uint8_t>(k.load() & kToggled));
}

void RecordKeyEvent(int virtualKey, bool press, bool autoRepeat) {
    if (!Valid(virtualKey) || virtualKey == 0) return;
    bool toggled = KeyIsToggled(virtualKey);
    if (press && !autoRepeat &&
        (virtualKey == vk::capital || virtualKey == vk::numLock || virtualKey == vk::scroll ||
         virtualKey == vk::insert)) {
        toggled = !toggled;
    }
    SetKeyState(virtualKey, press, toggled);
}

int StandardScanCode(int key) {
    static constexpr std::uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (key >= vk::letterA && key < vk::letterA + 26) return letters[key - vk::letterA];
    if (key >= vk::digit0 + 1 && key <= vk::digit0 + 9) return 0x02 + (key - vk::digit0 - 1);
    if (key == vk::digit0) return 0x0B;
    if (key >= vk::f1 && key < vk::f1 + 10) return 0x3B + (key - vk::f1);
    if (key == vk::f1 + 10) return 0x57;
    if (key == vk::f12) return 0x58;
    switch (key) {
    case vk::escape: return 0x01;
    case vk::back: return 0x0E;
    case vk::tab: return 0x0F;
    case vk::enter: return 0x1C;
    case vk::control:
    case vk::lcontrol:
    case vk::rcontrol: return 0x1D;
    case vk::shift:
    case vk::lshift: return 0x2A;
    case vk::rshift: return 0x36;
    case vk::menu:
    case vk::lmenu:
    case vk::rmenu: return 0x38;
    case vk::space: return 0x39;
    case vk::capital: return 0x3A;
    case vk::numLock: return 0x45;
    case vk::scroll: return 0x46;
    case vk::home: return 0x47;
    case vk::up: return 0x48;
    case vk::prior: return 0x49;
    case vk::left: return 0x4B;
    case vk::right: return 0x4D;
    case vk::end: return 0x4F;
    case vk::down: return 0x50;
    case vk::next: return 0x51;
    case vk::insert: return 0x52;
    case vk::del: return 0x53;
    case vk::snapshot: return 0x37;
    case vk::pause: return 0x45;
    case vk::cancel: return 0x46;
    default: return 0;
    }
}

bool IsExtendedKey(int key) {
    switch (key) {
    case vk::prior:
    case vk::next:
    case vk::end:
    case vk::home:
    case vk::left:
    case vk::up:
    case vk::right:
    case vk::down:
    case vk::insert:
    case vk::del:
    case vk::rcontrol:
    case vk::rmenu:
    case vk::snapshot:
    case vk::cancel: return true;
    default: return false;
    }
}

}  // namespace platform::ui
