#include "platform/kernel/vmem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Linux cannot tell a committed page from a reserved one, so each reservation keeps a bitmap.
struct Reservation {
    std::size_t size;
    std::vector<bool> committed;  // one flag per page
};

struct Registry {
    std::mutex m;
    std::map<std::uintptr_t, Reservation> reservations;  // by base address
};

Registry& Reg() {
    static Registry* r = new Registry();  // never destroyed: memory may be released at exit
    return *r;
}

// The reservation wholly holding [a, a+size), or null. Caller holds the registry mutex.
std::pair<const std::uintptr_t, Reservation>* Find(std::uintptr_t a, std::size_t size) {
    auto& res = Reg().reservations;
    auto it = res.upper_bound(a);
    if (it == res.begin()) return nullptr;
    --it;
    if (a < it->first || a + size > it->first + it->second.size || a + size < a) return nullptr;
    return &*it;
}

}  // namespace

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void* VirtualReserve(std::size_t size) {
    if (size == 0) return nullptr;
    const std::size_t page = PageSize();
    size = (size + page - 1) / page * page;
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    std::lock_guard<std::mutex> l(Reg().m);
    Reg().reservations[reinterpret_cast<std::uintptr_t>(p)] =
        Reservation{size, std::vector<bool>(size / page, false)};
    return p;
}

void VirtualRelease(void* base, std::size_t size) {
    if (!base) return;
    std::lock_guard<std::mutex> l(Reg().m);
    auto& res = Reg().reservations;
    auto it = res.find(reinterpret_cast<std::uintptr_t>(base));
    if (it != res.end()) {
        // The whole reservation goes, whatever size the caller passed (as a release does).
        size = it->second.size;
        res.erase(it);
    } else if (size == 0) {
        return;
    }
    munmap(base, size);
}

bool VirtualCommit(void* address, std::size_t size) {
    if (size == 0) return true;
    const std::size_t page = PageSize();
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t first = a / page * page;
    const std::uintptr_t end = (a + size + page - 1) / page * page;
    std::lock_guard<std::mutex> l(Reg().m);
    auto* r = Find(first, end - first);
    if (!r) return false;
    if (mprotect(reinterpret_cast<void*>(first), end - first, PROT_READ | PROT_WRITE) != 0)
        return false;
    for (std::uintptr_t p = first; p < end; p += page)
        r->second.committed[(p - r->first) / page] = true;
    return true;
}

bool VirtualDecommit(void* address, std::size_t size) {
    const std::size_t page = PageSize();
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t first = (a + page - 1) / page * page;
    const std::uintptr_t end = (a + size) / page * page;
    std::lock_guard<std::mutex> l(Reg().m);
    if (!Find(a, size)) return false;
    if (end <= first) return true;  // no page lies wholly inside
    auto* r = Find(first, end - first);
    void* p = reinterpret_cast<void*>(first);
    // Dropping the pages makes them read back as zeros when committed again.
    if (madvise(p, end - first, MADV_DONTNEED) != 0) return false;
    if (mprotect(p, end - first, PROT_NONE) != 0) return false;
    for (std::uintptr_t q = first; q < end; q += page)
        r->second.committed[(q - r->first) / page] = false;
    return true;
}

std::size_t VirtualCommittedBytes(const void* address, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t page = PageSize();
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t first = a / page * page;
    const std::uintptr_t end = (a + size + page - 1) / page * page;
    std::lock_guard<std::mutex> l(Reg().m);
    auto* r = Find(first, end - first);
    if (!r) return 0;
    std::size_t pages = 0;
    for (std::uintptr_t p = first; p < end; p += page)
        pages += r->second.committed[(p - r->first) / page] ? 1 : 0;
    return pages * page;
}

}  // namespace platform
