#include "PC/datafiles/diskfreeunits.h"

#include <limits>

#include "System/safefile.h"

namespace {

DiskFreeBytesSource freeBytes = nullptr;

}  // namespace

std::int64_t DiskFreeUnits(const char* path, std::uint64_t unitBytes) {
    if (unitBytes == 0 || path == nullptr) return 0;
    const std::uint64_t bytes = freeBytes != nullptr ? freeBytes(path) : DiskFreeBytes(path);
    const std::uint64_t units = bytes / unitBytes;
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(units < kMost ? units : kMost);
}

void SetDiskFreeBytesSource(DiskFreeBytesSource source) { freeBytes = source; }
