// State that every graphic window shares on the core thread: the last pointer event that the
// window list handed on, the cursor that now follows the mouse, the pointer cursor itself, the
// depth of open sub-menus, the text cell size used for layout, and the one periodic timer whose
// expiry the window list turns into an event without motion.
#pragma once
#include <cstdint>
#include <memory>

class GrTrackable;
class Timer;

// Button bits of an event.
constexpr std::uint16_t kGrLeftDown = 0x100;
constexpr std::uint16_t kGrRightDown = 0x200;
constexpr std::uint16_t kGrLeftChanged = 0x1000;
constexpr std::uint16_t kGrRightChanged = 0x2000;

struct GrEventRecord {
    std::int16_t x = 0, y = 0;
    std::uint16_t buttons = 0;
    std::int16_t dx = 0, dy = 0;
};
extern GrEventRecord GrEventState;

// The pointer cursor (the list's arrow, or its busy form while the image device is entered) and
// the cursor that follows the mouse (the pointer cursor unless a window picked up a child).
extern GrTrackable* mouseCursor;
extern GrTrackable* trackedCursor;
extern std::int32_t openMenuDepth;
constexpr std::int16_t GrCharSize = 12;

class GrTimer {
public:
    // Makes the timer on first use and (re)starts it; clears expired and fired.
    static void Start(double seconds);
    // The expiry: sets expired and fired.
    static bool OnExpire();
    // Deletes the timer when there is one and clears the three flags.
    static void Stop();
    static bool Expired() { return expired_; }
    static bool Fired() { return fired_; }
    static bool Running() { return running_; }
    static void ClearExpired() { expired_ = false; }
    static bool HasTimer() { return timer_ != nullptr; }

private:
    static std::unique_ptr<Timer> timer_;
    static bool expired_, fired_, running_;
};
