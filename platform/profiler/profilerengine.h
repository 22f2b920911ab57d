// The profiler engine's entries as the program binds them from libprofiler.so beside the
// program. The engine itself (its profile analysis and drawing) is not ours: this stand-in
// accepts the same calls, records each one in a call log and shows an empty window where the
// program places it, so that the image screen's hand-over can be followed and tested.
#pragma once
#include <cstdint>

// The window placement the program passes to ProfSetWindowPos.
struct ProfWindowPlacement {
    std::int32_t x, y, width, height, flags;
};

extern "C" {
int ProfInitThread(int mode, void* window, int a, int b, int c);
int ProfKillThread();
int ProfInitProfile(void* data, std::uint8_t* busy);
int ProfBeginProfile(int captured);
int ProfEndProfile();
void* ProfGetWindow();
int ProfSetWindowPos(ProfWindowPlacement* placement);
int ProfGetImageWinMetrics(std::int32_t* xy);

// Not an engine entry: the calls so far, one line each ("ProfSetWindowPos 0 0 600 768 4"),
// and clearing them.
const char* ProfCallLog();
void ProfClearCallLog();
// Where ProfGetImageWinMetrics puts the image window (default 0, 0).
void ProfSetImageWindow(std::int32_t x, std::int32_t y);
}
