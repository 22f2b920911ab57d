// The timing profile. Meant for the core thread; other threads (the allocator runs on any) may
// touch it too, so the shared words are relaxed atomics: counts may be lost, memory is never
// overrun.
#include "perfprofile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include "heap.h"
#include "platform/kernel/clock.h"

namespace PerfProfile {
namespace {

constexpr std::size_t kTraceBytes = 400000;
constexpr std::size_t kRecordBytes = 6;
constexpr std::uint16_t kLeaveBit = 0x8000;
constexpr std::uint16_t kMarkBit = 0x4000;

constexpr const char* kPhaseNames[kPhaseCount] = {
    "Total",
    "Misc",
    "RTStart",
    "ScnCheck",
    "DadiInit",
    "RTStartPlists",
    "CallInit",
    "PiezoZero",
    "MiscRTGUI",
    "CapFileInit",
    "RTStartScreen",
    "PanelManInit",
    "NewPlists",
    "SelectParms",
    "GetDosFile",
    "PutDosFile",
    "ParmBagRead",
    "DadiReset",
    "CheckMaxMin",
    "DadiParmC",
    "RTStaticParmInit",
    "RTDadiParmInit",
    "PIInsert",
    "DataDadiParmInit",
    "ImageStaticParmInit",
    "ImageSelectParms",
    "Meas",
    "New",
    "Delete",
    "Quelt",
    "Win32Gen",
    "Win32Gui",
    "Win32Dsp",
    "Win32Dll",
};

struct Phase {
    std::atomic<std::uint64_t> cycles{0};
    std::atomic<std::uint64_t> entered{0};  // cycle count at the outermost entry
    std::atomic<std::int32_t> nesting{0};
};

constinit std::atomic<bool> gEnabled{false};
constinit std::atomic<Phase*> gTable{nullptr};
constinit std::atomic<std::uint8_t*> gTrace{nullptr};
constinit std::atomic<std::size_t> gTracePos{0};
constinit std::atomic<std::uint64_t> gResetTime{0};

bool Timed(int code) { return code >= 0 && code < kPhaseCount; }

}  // namespace

void Enable(bool on) {
    if (on) {
        Phase* table = gTable.load(std::memory_order_relaxed);
        if (table == nullptr) {
            table = static_cast<Phase*>(HeapNew(sizeof(Phase) * kPhaseCount, nullptr));
            for (int i = 0; i < kPhaseCount; ++i) ::new (&table[i]) Phase();
            gTable.store(table, std::memory_order_release);
        }
        for (int i = 0; i < kPhaseCount; ++i) {
            table[i].cycles.store(0, std::memory_order_relaxed);
            table[i].entered.store(0, std::memory_order_relaxed);
            table[i].nesting.store(0, std::memory_order_relaxed);
        }
        gEnabled.store(true, std::memory_order_release);
    } else {
        gEnabled.store(false, std::memory_order_release);
        if (Phase* table = gTable.exchange(nullptr)) HeapFree(table);
    }
}

void EnableTrace(bool on) {
    if (on) {
        if (gTrace.load(std::memory_order_relaxed) == nullptr)
            gTrace.store(static_cast<std::uint8_t*>(HeapNew(kTraceBytes, nullptr)),
                         std::memory_order_release);
        gTracePos.store(0, std::memory_order_relaxed);
        gEnabled.store(true, std::memory_order_release);
    } else {
        gEnabled.store(false, std::memory_order_release);
        if (std::uint8_t* trace = gTrace.exchange(nullptr)) HeapFree(trace);
    }
}

void SetEnabled(bool flag) { gEnabled.store(flag, std::memory_order_release); }

bool IsEnabled() { return gEnabled.load(std::memory_order_relaxed); }

void Reset() {
    gResetTime.store(platform::TimeStampCounter(), std::memory_order_relaxed);
    if (Phase* table = gTable.load(std::memory_order_acquire))
        for (int i = 0; i < kPhaseCount; ++i) table[i].cycles.store(0, std::memory_order_relaxed);
}

void Enter(int code) {
    if (!gEnabled.load(std::memory_order_relaxed)) return;
    if (gTrace.load(std::memory_order_relaxed) != nullptr)
        TracePush(static_cast<std::uint16_t>(code));
    if (!Timed(code)) return;
    if (Phase* table = gTable.load(std::memory_order_acquire)) {
        Phase& phase = table[code];
        const std::int32_t depth = phase.nesting.load(std::memory_order_relaxed);
        phase.nesting.store(depth + 1, std::memory_order_relaxed);
        if (depth == 0)
            phase.entered.store(platform::TimeStampCounter(), std::memory_order_relaxed);
    }
}

void Leave(int code) {
    if (!gEnabled.load(std::memory_order_relaxed)) return;
    if (gTrace.load(std::memory_order_relaxed) != nullptr)
        TracePush(static_cast<std::uint16_t>(static_cast<std::uint16_t>(code) | kLeaveBit));
    if (!Timed(code)) return;
    if (Phase* table = gTable.load(std::memory_order_acquire)) {
        Phase& phase = table[code];
        const std::int32_t depth = phase.nesting.load(std::memory_order_relaxed);
        if (depth <= 0) return;  // a leave without its enter (profile enabled in between)
        phase.nesting.store(depth - 1, std::memory_order_relaxed);
        if (depth == 1) {
            const std::uint64_t spent =
                platform::TimeStampCounter() - phase.entered.load(std::memory_order_relaxed);
            phase.cycles.store(phase.cycles.load(std::memory_order_relaxed) + spent,
                               std::memory_order_relaxed);
        }
    }
}

void Mark(int code) {
    if (!gEnabled.load(std::memory_order_relaxed) ||
        gTrace.load(std::memory_order_relaxed) == nullptr)
        return;
    TracePush(static_cast<std::uint16_t>(static_cast<std::uint16_t>(code) | kMarkBit));
}

void TracePush(std::uint16_t value) {
    std::uint8_t* trace = gTrace.load(std::memory_order_acquire);
    if (trace == nullptr) return;
    const std::size_t pos = gTracePos.load(std::memory_order_relaxed);
    if (pos >= kTraceBytes - 4) return;  // full: dropped without notice
    const auto stamp = static_cast<std::uint32_t>(platform::TimeStampCounter());
    std::uint8_t* r = trace + pos;
    r[0] = static_cast<std::uint8_t>(value);
    r[1] = static_cast<std::uint8_t>(value >> 8);
    for (int i = 0; i < 4; ++i) r[2 + i] = static_cast<std::uint8_t>(stamp >> (8 * i));
    gTracePos.store(pos + kRecordBytes, std::memory_order_relaxed);
}

double PhaseTime(int code) {
    if (!Timed(code)) return 0.0;
    Phase* table = gTable.load(std::memory_order_acquire);
    return table == nullptr
               ? 0.0
               : static_cast<double>(table[code].cycles.load(std::memory_order_relaxed));
}

const char* PhaseName(int code) { return Timed(code) ? kPhaseNames[code] : nullptr; }

// Whole records only: the file is the number of records times 6 bytes.
void WriteTrace() {
    const bool saved = gEnabled.exchange(false);
    const int fd = ::open("profile.dat", O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) {
        const std::uint8_t* trace = gTrace.load(std::memory_order_acquire);
        std::size_t length = trace != nullptr ? gTracePos.load(std::memory_order_relaxed) : 0;
        length -= length % kRecordBytes;
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd, trace + done, length - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    EnableTrace(true);
    gEnabled.store(saved, std::memory_order_release);
}

}  // namespace PerfProfile
