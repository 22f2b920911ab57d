#include "platform/ui/qtkeys.h"

#include <QKeyEvent>

#include "platform/ui/cp1252.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/uitypes.h"

namespace platform::ui {

namespace {

// X key symbols that tell the two sides of a modifier apart.
constexpr std::uint32_t kXkShiftL = 0xFFE1, kXkShiftR = 0xFFE2, kXkControlL = 0xFFE3,
                        kXkControlR = 0xFFE4;
constexpr std::uint32_t kXkAltL = 0xFFE9, kXkAltR = 0xFFEA, kXkBreak = 0xFF6B;

bool IsModifierKey(int key) {
    switch (key) {
    case vk::shift:
    case vk::lshift:
    case vk::rshift:
    case vk::control:
    case vk::lcontrol:
    case vk::rcontrol:
    case vk::menu:
    case vk::lmenu:
    case vk::rmenu: return true;
    default: return false;
    }
}

// The generic modifiers follow what the event says is held (a release may have gone elsewhere).
void SyncModifiers(Qt::KeyboardModifiers mods) {
    auto sync = [](int generic, int left, int right, bool held) {
        if (!held && KeyIsDown(generic)) {
            SetKeyDown(left, false);
            SetKeyDown(right, false);
        } else if (held && !KeyIsDown(generic)) {
            SetKeyDown(left, true);
        }
    };
    sync(vk::shift, vk::lshift, vk::rshift, (mods & Qt::ShiftModifier) != 0);
    sync(vk::control, vk::lcontrol, vk::rcontrol, (mods & Qt::ControlModifier) != 0);
    sync(vk::menu, vk::lmenu, vk::rmenu, (mods & Qt::AltModifier) != 0);
}

}  // namespace

int VirtualKeyOf(const QKeyEvent& e) {
    switch (e.nativeVirtualKey()) {
    case kXkShiftL: return vk::lshift;
    case kXkShiftR: return vk::rshift;
    case kXkControlL: return vk::lcontrol;
    case kXkControlR: return vk::rcontrol;
    case kXkAltL: return vk::lmenu;
    case kXkAltR: return vk::rmenu;
    case kXkBreak: return vk::cancel;
    default: break;
    }
    const int key = e.key();
    const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk::letterA + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? vk::numpad0 : vk::digit0) + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::f1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vk::back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::enter;
    case Qt::Key_Escape: return vk::escape;
    case Qt::Key_Space: return vk::space;
    case Qt::Key_Pause: return (e.modifiers() & Qt::ControlModifier) ? vk::cancel : vk::pause;
    case Qt::Key_Cancel: return vk::cancel;
    case Qt::Key_PageUp: return vk::prior;
    case Qt::Key_PageDown: return vk::next;
    case Qt::Key_End: return vk::end;
    case Qt::Key_Home: return vk::home;
    case Qt::Key_Left: return vk::left;
    case Qt::Key_Up: return vk::up;
    case Qt::Key_Right: return vk::right;
    case Qt::Key_Down: return vk::down;
    case Qt::Key_Print:
    case Qt::Key_SysReq: return vk::snapshot;
    case Qt::Key_Insert: return vk::insert;
    case Qt::Key_Delete: return vk::del;
    case Qt::Key_Shift: return vk::lshift;
    case Qt::Key_Control: return vk::lcontrol;
    case Qt::Key_Alt: return vk::lmenu;
    case Qt::Key_AltGr: return vk::rmenu;
    case Qt::Key_CapsLock: return vk::capital;
    case Qt::Key_NumLock: return vk::numLock;
    case Qt::Key_ScrollLock: return vk::scroll;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
    }
}

std::vector<KeyMessage> KeyMessagesOf(const QKeyEvent& e, bool x11Codes) {
    std::vector<KeyMessage> out;
    const bool press = e.type() == QEvent::KeyPress;
    // Held keys repeat as further presses only.
    if (!press && e.isAutoRepeat()) return out;
    const int key = VirtualKeyOf(e);
    const bool wasDown = KeyIsDown(key);
    if (x11Codes) {
        // The X modifier mask tells the lock states as they were before this event.
        constexpr std::uint32_t kLockMask = 0x02, kNumLockMask = 0x10;
        SetKeyState(vk::capital, KeyIsDown(vk::capital), (e.nativeModifiers() & kLockMask) != 0);
        SetKeyState(vk::numLock, KeyIsDown(vk::numLock), (e.nativeModifiers() & kNumLockMask) != 0);
    }
    RecordKeyEvent(key, press, e.isAutoRepeat());
    if (!IsModifierKey(key)) SyncModifiers(e.modifiers());

    int scan = 0;
    if (x11Codes && !IsExtendedKey(key) && e.nativeScanCode() >= 8 &&
        e.nativeScanCode() - 8 < 0x59) {
        scan = static_cast<int>(e.nativeScanCode() - 8);
    } else {
        scan = StandardScanCode(key);
    }
    const bool alt = KeyIsDown(vk::menu);
    const bool system =
        alt || key == vk::f10 || key == vk::menu || key == vk::lmenu || key == vk::rmenu;
    const std::intptr_t param =
        MakeKeyParam(scan, IsExtendedKey(key), alt, press ? wasDown : true, !press);
    // The generic code of a modifier, as the key messages carry it.
    int word = key;
    if (key == vk::lshift || key == vk::rshift) word = vk::shift;
    if (key == vk::lcontrol || key == vk::rcontrol) word = vk::control;
    if (key == vk::lmenu || key == vk::rmenu) word = vk::menu;

    if (!press) {
        out.push_back({system ? msgSysKeyUp : msgKeyUp, static_cast<std::uintptr_t>(word), param});
        return out;
    }
    out.push_back({system ? msgSysKeyDown : msgKeyDown, static_cast<std::uintptr_t>(word), param});
    const QString text = e.text();
    if (!text.isEmpty()) {
        const int byte = UnicodeToCp1252(text.at(0).unicode());
        if (byte >= 0)
            out.push_back({alt ? msgSysChar : msgChar, static_cast<std::uintptr_t>(byte), param});
    }
    return out;
}

}  // namespace platform::ui
