#include "System/debug.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System/bitset.h"
#include "System/debserver.h"
#include "System/panelstate.h"

// Everything here works before any static constructor or heap exists: constant-initialised
// atomics and stack buffers only.

namespace {

const char* const debugTypeNames[kDebugTypeCount + 1] = {
    "Never",    "Always",   "6811",        "Airtable",    "AutoProg",      "AutoTune",
    "Browse",   "DLL",      "DSP",         "Engage",      "FileInt",       "FileMan",
    "Gui",      "Help",     "Illuminator", "Lithography", "LogAllChecked", "LogDLL",
    "Mouse",    "Profiler", "SayError",    "Serial",      "SMIF",          "Stage",
    "TipQual",  "TipX",     "TipXMonitor", "Vision",      "Zoom",          "Fan",
    "QControl", nullptr,
};

constexpr std::uint32_t Bit(int n) { return 1u << n; }

// The debug filter, one bit per category; read by every thread without a lock.
constinit std::atomic<std::uint32_t> filterBits{Bit(dtAlways)};
constinit std::atomic<bool> consoleOutput{false};
constinit std::atomic<bool> settingsAvailable{false};
constinit std::atomic<bool> settingsLoaded{false};
constinit std::atomic<DebugOutputHook> outputHook{nullptr};

constexpr int kDebugBufferSize = 4096;

bool InFilterRange(int n) { return n >= 0 && n < kDebugTypeCount; }

bool Enabled(int n) {
    return InFilterRange(n) && (filterBits.load(std::memory_order_relaxed) & Bit(n)) != 0;
}

// Formats into `buffer`, cut at 4095 characters; the count of characters in it, or -1 when the
// format could not be used.
int FormatMessage(char (&buffer)[kDebugBufferSize], const char* format, va_list args) {
    if (format == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return -1;
    return std::min(n, kDebugBufferSize - 1);
}

BitSet FilterAsSet() {
    BitSet set(debugTypeNames, 0);
    const std::uint32_t bits = filterBits.load();
    for (int i = 0; i < kDebugTypeCount; ++i) set.Set(i, (bits & Bit(i)) != 0);
    return set;
}

void SetFilterFrom(const BitSet& set) {
    std::uint32_t bits = 0;
    for (int i = 0; i < kDebugTypeCount; ++i) {
        if (set.Test(i)) bits |= Bit(i);
    }
    bits &= ~Bit(dtNever);
    bits |= Bit(dtAlways);
    filterBits.store(bits);
}

// Exactly one decimal number (blanks around it allowed).
bool ReadDecimal(const char* text, int& value) {
    if (text == nullptr) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return false;
    value = static_cast<int>(v);
    return true;
}

void LoadSettings() {
    BitSet filter(debugTypeNames, 0);
    panelState.Lock();
    panelState.SelectSection("Debug");
    panelState.ReadFlags("Filter flags", filter);
    panelState.SelectSection(nullptr);

    panelState.SelectSection("Corvane Debug");
    Placement placement;
    if (panelState.ReadPlacement(placement)) {
        int columns = 80;
        int rows = 50;
        const char* text = nullptr;
        if (panelState.ReadString("Xb", text)) ReadDecimal(text, columns);
        if (panelState.ReadString("Yb", text)) ReadDecimal(text, rows);
        DebRecord record;
        record.w[0] = Deb_Console;
        record.w[1] = 1;
        record.w[2] = static_cast<std::uint32_t>(columns);
        record.w[3] = static_cast<std::uint32_t>(rows);
        record.w[4] = static_cast<std::uint32_t>(placement.X);
        record.w[5] = static_cast<std::uint32_t>(placement.Y);
        record.w[6] = static_cast<std::uint32_t>(placement.Xs);
        record.w[7] = static_cast<std::uint32_t>(placement.Ys);
        DebugServerSend(&record, nullptr);
    }
    panelState.SelectSection(nullptr);
    panelState.Unlock();
    SetFilterFrom(filter);
}

void SaveSettings() {
    panelState.Lock();
    panelState.SelectSection("Debug");
    panelState.WriteFlags("Filter flags", FilterAsSet());
    panelState.SelectSection(nullptr);

    DebRecord record;
    record.w[0] = Deb_Console;
    record.w[1] = 0;
    DebugServerSend(&record, nullptr);
    // The buffer size is a pair of 16-bit values.
    const int columns = static_cast<std::int16_t>(record.w[2] & 0xFFFFu);
    const int rows = static_cast<std::int16_t>(record.w[3] & 0xFFFFu);
    Placement placement;
    placement.X = static_cast<std::int32_t>(record.w[4]);
    placement.Y = static_cast<std::int32_t>(record.w[5]);
    placement.Xs = static_cast<std::int32_t>(record.w[6]);
    placement.Ys = static_cast<std::int32_t>(record.w[7]);

    panelState.SelectSection("Corvane Debug");
    panelState.WritePlacement(placement);
    char number[16];
    std::snprintf(number, sizeof number, "%d", columns);
    panelState.WriteString("Xb", number);
    std::snprintf(number, sizeof number, "%d", rows);
    panelState.WriteString("Yb", number);
    panelState.SelectSection(nullptr);
    panelState.Unlock();
}

}  // namespace

int DebugOutput(DebugType type, const char* format, va_list args) {
    const int t = static_cast<int>(type);
    char buffer[kDebugBufferSize];

    if (InFilterRange(t) &&
        ((Enabled(dtLogAllChecked) && Enabled(t)) || (Enabled(dtLogDLL) && t == dtDLL))) {
        const int n = FormatMessage(buffer, format, args);
        if (n < 0) return -1;
        WriteLogPipe(buffer);
        return n;
    }
    const bool console = consoleOutput.load(std::memory_order_relaxed);
    if (console && InFilterRange(t)) {
        if (!Enabled(t)) return -1;
        const int n = FormatMessage(buffer, format, args);
        if (n < 0) return -1;
        WriteConsolePipe(buffer);
        return n;
    }
    if (DebugOutputHook hook = outputHook.load()) {
        return hook(type, format, args);
    }
    if (console && (!InFilterRange(t) || Enabled(t))) {
        const int n = FormatMessage(buffer, format, args);
        if (n < 0) return -1;
        std::fwrite(buffer, 1, static_cast<std::size_t>(n), stdout);
        return n;
    }
    return -1;
}

int Debug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = DebugOutput(dtAlways, format, args);
    va_end(args);
    return n;
}

int Debug(DebugType type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = DebugOutput(type, format, args);
    va_end(args);
    return n;
}

int DebugV(const char* format, va_list args) { return DebugOutput(dtAlways, format, args); }

int DebugTypeV(DebugType type, const char* format, va_list args) {
    return DebugOutput(type, format, args);
}

void DebugFilterSet(int n, bool on) {
    if (!InFilterRange(n)) return;
    if (on)
        filterBits.fetch_or(Bit(n));
    else
        filterBits.fetch_and(~Bit(n));
}

bool DebugFilterIsSet(int n) { return Enabled(n); }

const char* DebugTypeName(int n) { return InFilterRange(n) ? debugTypeNames[n] : nullptr; }

void DebugFilterInit() { filterBits.store(Bit(dtAlways)); }

void SetDebugOutputHook(DebugOutputHook hook) { outputHook.store(hook); }

void SetDebugSettingsAvailable(bool available) { settingsAvailable.store(available); }

void DebugSettings(bool consoleOn) {
    const bool available = settingsAvailable.load();
    // The loaded filter replaces the whole filter at once, so that other threads never see
    // it half read.
    if (available && !settingsLoaded.exchange(true)) LoadSettings();
    consoleOutput.store(consoleOn);
    if (available && !consoleOn) SaveSettings();
}

void ForgetDebugSettings() { settingsLoaded.store(false); }

namespace {

constexpr int kHostDebugLimit = 100;

void PassToDebugger(const char* text) {
    std::fputs(text, stderr);
    std::fputs("\n", stderr);
    Debug("%s\n", text);
}

}  // namespace

// The factory-host call-backs report through these; each message is cut at 100 characters.
void OutputDebugPrintf(const char* format, ...) {
    char buffer[kHostDebugLimit + 4] = {};
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, kHostDebugLimit + 1, format, args);
        va_end(args);
    }
    PassToDebugger(buffer);
}

void OutputDebugError(const char* format, ...) {
    static constexpr char kPrefix[] = "ERROR: ";
    constexpr int kPrefixLength = sizeof kPrefix - 1;
    char buffer[kHostDebugLimit + 4] = {};
    std::memcpy(buffer, kPrefix, kPrefixLength);
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer + kPrefixLength, kHostDebugLimit + 1 - kPrefixLength, format, args);
        va_end(args);
    }
    PassToDebugger(buffer);
}
