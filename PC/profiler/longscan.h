// The long-scan analysis object of the profiler context (data context 20). The browser runs its
// display action with 0 before it opens there, and with 1 when it closes or opens a file, so
// that the long-scan display is drawn again over the analysis screen.
//
// The long-scan analysis is not built yet: the object never exists, and its users note that
// once in the debug log.
#pragma once

class Action;

struct LongScanAnalysis {
    // Run with one int: 0 before the browser takes the screen, 1 when it gives it back.
    Action* displayAction = nullptr;
};

// The one long-scan analysis object; null outside the profiler context.
inline LongScanAnalysis* AnLongScan = nullptr;
