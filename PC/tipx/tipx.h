// The automatic tip exchanger. There is no exchanger driver yet: a change exchanges nothing,
// answers false, a notice reaches no exchanger, and each says so once in the debug log.
#pragma once

class TipX {
public:
    // Withdraws, puts the old tip back and fetches a new one (-1: the next free tip); true when
    // a new tip is mounted.
    static bool ChangeTip(int tip);
    // The notice that a capture ended (the exchanger counts the tip's use).
    static void CaptureEnded();
};
