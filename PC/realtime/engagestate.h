// The process-wide engage state: whether the tip is engaged, an engage runs, the tip is
// withdrawn, and the requests the approach polls between steps (abort, surface override, skip
// the fast phase, pause). It lives outside the engage objects so that it survives a change of
// engage object, and header-only so that the hardware layer reads it without linking the
// real-time library. The engager's status word is kept here for the same readers.
#pragma once

namespace engagestate_detail {
struct State {
    bool engaged = false;
    bool engaging = false;
    bool busy = false;  // the outer engage sequence runs (re-entry guard)
    bool withdrawn = true;
    bool simulateRequest = false;
    bool surfaceOverride = false;
    bool abortRequest = false;
    bool skipFastRequest = false;
    bool paused = false;
    int xyOffsetMode = 0;
    int status = 0;
};
inline State& Get() {
    static State state;
    return state;
}
}  // namespace engagestate_detail

// Withdrawn, and neither engaged nor engaging.
inline bool TipIsWithdrawn() {
    const auto& s = engagestate_detail::Get();
    return s.withdrawn && !s.engaged && !s.engaging;
}
// An engage runs (the exports call this "engaging"); the exports start an engage
// only while it is false.
inline bool IsFalseEngaged() { return engagestate_detail::Get().engaging; }
inline bool IsEngaging() { return engagestate_detail::Get().engaging; }
// Engaged and no engage running.
inline bool TipIsEngaged() {
    const auto& s = engagestate_detail::Get();
    return s.engaged && !s.engaging;
}
// Engager::Status: the status word (1 started, 2-4 the approach's phases, 0 success).
inline int EngagerStatus() { return engagestate_detail::Get().status; }
inline void SetEngagerStatus(int status) { engagestate_detail::Get().status = status; }
// The stage sets it after moving the head itself.
inline void SetWithdrawn(bool on) { engagestate_detail::Get().withdrawn = on; }

// The requests the approach polls.
inline bool EngageAborted() {
    const auto& s = engagestate_detail::Get();
    return s.abortRequest || s.surfaceOverride || s.skipFastRequest;
}
inline void RequestEngageAbort() { engagestate_detail::Get().abortRequest = true; }

// Puts the three flags into one of the states consistently (tests and the stage).
enum class EngageState { withdrawn, engaging, engaged };
inline void SetEngageState(EngageState state) {
    auto& s = engagestate_detail::Get();
    s.withdrawn = state == EngageState::withdrawn;
    s.engaging = state == EngageState::engaging;
    s.engaged = state == EngageState::engaged;
}
