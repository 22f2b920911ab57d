// The cantilever-tune state that the signal configuration reads.
//
// Header-only so that the hardware layer can read it without linking the tune library. The tune
// does not keep this state yet: each value holds what was last set (tests set it) and starts at
// 0 / false.
#pragma once
#include "System/servicetrace.h"

class TuneState {
public:
    // The Q-control setting: 0 off, 1 and 2 the two Q-control modes.
    static int QControlMode() { return Get().qControl; }
    static void SetQControlMode(int mode) { Get().qControl = mode; }
    // The torsion-resonance tune kind: 0 none, 1 tapping, 2 torsion.
    static int TorsionTuneKind() { return Get().torsionKind; }
    static void SetTorsionTuneKind(int kind) { Get().torsionKind = kind; }
    // The tune switched the fast-scan module off for its sweep (it selects CelerixOn again and
    // clears this when the sweep stops).
    static bool CelerixSwitchedOff() { return Get().celerixOff; }
    static void SetCelerixSwitchedOff(bool on) { Get().celerixOff = on; }

private:
    struct State {
        int qControl = 0;
        int torsionKind = 0;
        bool celerixOff = false;
    };
    static State& Get() {
        static State state;
        static const bool noted =
            (ServiceNoteOnce("tunestate",
                             "tune state: the cantilever tune does not set its state "
                             "yet; Q control, torsion tune kind and Celerix switch "
                             "hold what was last set"),
             true);
        (void)noted;
        return state;
    }
};
