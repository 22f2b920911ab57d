// Qt key events as window messages (platform-internal; the tests use it too).
#pragma once
#include <cstdint>
#include <vector>

class QKeyEvent;

namespace platform::ui {

struct KeyMessage {
    std::uint32_t message = 0;
    std::uintptr_t word = 0;
    std::intptr_t param = 0;
};

// The virtual key of a Qt key event (0 when it has none).
int VirtualKeyOf(const QKeyEvent& event);
// Records the event in the key state and gives the messages it makes: a key down (or a system key
// down with Alt) and the character of the key, or a key up. `x11Codes` says that the native scan
// codes are X key codes.
std::vector<KeyMessage> KeyMessagesOf(const QKeyEvent& event, bool x11Codes);

}  // namespace platform::ui
