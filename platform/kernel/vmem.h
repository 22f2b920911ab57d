// Virtual memory: reserve an address range, commit and decommit pages in it, count what is
// committed. Decommitted pages are inaccessible and read back as zeros once committed again.
#pragma once
#include <cstddef>

namespace platform {

std::size_t PageSize();
// Reserves `size` bytes of address space with no access; null on failure.
void* VirtualReserve(std::size_t size);
void VirtualRelease(void* base, std::size_t size);
// Commits the pages covering [address, address+size) read/write.
bool VirtualCommit(void* address, std::size_t size);
// Decommits the pages lying wholly inside [address, address+size).
bool VirtualDecommit(void* address, std::size_t size);
// Committed bytes among the pages covering [address, address+size) of a reservation.
std::size_t VirtualCommittedBytes(const void* address, std::size_t size);

}  // namespace platform
