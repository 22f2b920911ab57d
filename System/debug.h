// The debug log: every subsystem writes its traces with Debug, optionally tagged with one of the
// 31 categories. A filter says which categories are wanted; text goes to the debug server's log
// pipe, its console pipe, or an output hook.
#pragma once
#include <cstdarg>
#include <cstdint>

enum DebugType : std::int32_t {
    dtNever = 0,
    dtAlways = 1,
    dt6811 = 2,
    dtAirtable = 3,
    dtAutoProg = 4,
    dtAutoTune = 5,
    dtBrowse = 6,
    dtDLL = 7,
    dtDSP = 8,
    dtEngage = 9,
    dtFileInt = 10,
    dtFileMan = 11,
    dtGui = 12,
    dtHelp = 13,
    dtIlluminator = 14,
    dtLithography = 15,
    dtLogAllChecked = 16,
    dtLogDLL = 17,
    dtMouse = 18,
    dtProfiler = 19,
    dtSayError = 20,
    dtSerial = 21,
    dtSMIF = 22,
    dtStage = 23,
    dtTipQual = 24,
    dtTipX = 25,
    dtTipXMonitor = 26,
    dtVision = 27,
    dtZoom = 28,
    dtFan = 29,
    dtQControl = 30,
};
constexpr int kDebugTypeCount = 31;

int Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Debug(DebugType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
int DebugV(const char* format, va_list args);
int DebugTypeV(DebugType type, const char* format, va_list args);
int DebugOutput(DebugType type, const char* format, va_list args);

void DebugFilterSet(int n, bool on);
bool DebugFilterIsSet(int n);
const char* DebugTypeName(int n);
// Every category off but Always (what the process entry does before anything else).
void DebugFilterInit();

using DebugOutputHook = int (*)(DebugType type, const char* format, va_list args);
void SetDebugOutputHook(DebugOutputHook hook);
void SetDebugSettingsAvailable(bool available);
// Loads the filter and the server console's geometry from the panel state once, switches
// console output on or off, and saves both when switching it off.
void DebugSettings(bool consoleOn);
// Makes the next DebugSettings load the settings again (after the panel state was pointed at
// another file).
void ForgetDebugSettings();

void OutputDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OutputDebugError(const char* format, ...) __attribute__((format(printf, 1, 2)));
