// How many captures of a given size still fit on a drive: the capture code and the scan list's
// "Auto number" ask it before they plan a series of captures. Free space comes from the file
// layer; tests put a fixed figure in its place.
#pragma once
#include <cstdint>

// The number of whole units of `unitBytes` bytes that fit in the free space of the drive holding
// `path` (a stored path such as "!:\\", the capture directory); 0 when the drive cannot be asked
// or the unit size is 0.
std::int64_t DiskFreeUnits(const char* path, std::uint64_t unitBytes);

// Where the free bytes come from: the file layer's free-space call unless replaced (null puts
// it back).
using DiskFreeBytesSource = std::uint64_t (*)(const char* path);
void SetDiskFreeBytesSource(DiskFreeBytesSource source);
