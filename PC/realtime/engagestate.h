// The engage state that the signal configuration reads: whether the tip is withdrawn, engaging
// or engaged, and the engager's status word.
//
// Header-only so that the hardware layer can read it without linking the real-time library. The
// engage code does not keep this state yet: it holds what the setters last stored (tests set it)
// and starts withdrawn, status 0.
#pragma once
#include "System/servicetrace.h"

namespace engagestate_detail {
struct State {
    bool withdrawn = true;
    bool falseEngaged = false;
    bool engaged = false;
    int status = 0;
};
inline State& Get() {
    static State state;
    static const bool noted = (ServiceNoteOnce("engagestate",
                                               "engage state: the engage code does not report its "
                                               "state yet; the flags hold what was last set"),
                               true);
    (void)noted;
    return state;
}
}  // namespace engagestate_detail

// The tip is fully withdrawn.
inline bool TipIsWithdrawn() { return engagestate_detail::Get().withdrawn; }
// The tip is engaging (the engage has started and has not yet reached the surface).
inline bool IsFalseEngaged() { return engagestate_detail::Get().falseEngaged; }
// The tip is engaged.
inline bool TipIsEngaged() { return engagestate_detail::Get().engaged; }
// Engager::Status: the engager's status word (1, 2 and 3 are its engage and withdraw motions).
inline int EngagerStatus() { return engagestate_detail::Get().status; }

// Setters; SetEngageState keeps the three flags consistent with one another.
enum class EngageState { withdrawn, engaging, engaged };
inline void SetEngageState(EngageState s) {
    auto& st = engagestate_detail::Get();
    st.withdrawn = s == EngageState::withdrawn;
    st.falseEngaged = s == EngageState::engaging;
    st.engaged = s == EngageState::engaged;
}
inline void SetEngagerStatus(int status) { engagestate_detail::Get().status = status; }
