// Named heaps: slot heaps in a reserved range, growable heaps over malloc, and the front ends.
#include "heap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fatal.h"
#include "perfprofile.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/vmem.h"

#if defined(QUILL_PLAIN_HEAPS) && QUILL_PLAIN_HEAPS
constexpr bool kPlainHeaps = true;
#else
constexpr bool kPlainHeaps = false;
#endif

namespace {

constexpr std::uint16_t kSignature = 0x7F7F;
constexpr std::size_t kH = heap::kHeaderSize;
constexpr std::size_t kTailSlack = 4096;  // decommitted beyond an old top when the end moves down

// State shared by all heaps. Constant-initialised so that heaps work from any static constructor.
struct HeapState {
    std::atomic<bool> ready{false};
    heap* mainHeap = nullptr;
    heap* defaultHeap = nullptr;
    std::uintptr_t rangeStart = 0;  // the reserved range aligned up to the slot size
    heap* slots[heap::kMaxHeaps] = {};
    std::uint64_t caller = 0;  // creator of the next allocation; 0: none recorded
    std::int64_t startTime = 0;
    std::int64_t startSteady = 0;
};
constinit HeapState g;
constinit std::once_flag gInitOnce;
thread_local bool tInitialising = false;

// "main" of the plain build (no reserved range to hold it).
alignas(heap) unsigned char gPlainMainStorage[kPlainHeaps ? sizeof(heap) : 1];

platform::RecursiveMutex& HeapMutex() {
    // Never destroyed: blocks may be freed by static destructors that run after ours.
    alignas(
        platform::RecursiveMutex) static unsigned char storage[sizeof(platform::RecursiveMutex)];
    static platform::RecursiveMutex* mutex = ::new (storage) platform::RecursiveMutex();
    return *mutex;
}

struct HeapLockGuard {
    HeapLockGuard() { HeapMutex().lock(); }
    ~HeapLockGuard() { HeapMutex().unlock(); }
    HeapLockGuard(const HeapLockGuard&) = delete;
    HeapLockGuard& operator=(const HeapLockGuard&) = delete;
};

void EnsureInit() {
    if (!g.ready.load(std::memory_order_acquire) && !tInitialising) heap::Init();
}

void CommitRange(std::uintptr_t address, std::size_t length) {
    if (length == 0) return;
    if (!platform::VirtualCommit(reinterpret_cast<void*>(address), length)) sys_abort("");
}

void DecommitRange(std::uintptr_t address, std::size_t length) {
    if (length == 0) return;
    if (!platform::VirtualDecommit(reinterpret_cast<void*>(address), length)) sys_abort("");
}

std::size_t PageBytes() {
    static const std::size_t size = std::max(platform::PageSize(), std::size_t{4096});
    return size;
}

// The creator the next allocation records; consumed by it.
std::uint64_t TakeCaller() {
    const std::uint64_t c = g.caller;
    g.caller = 0;
    return c != 0 ? c : heap::kMarked;
}

// Holds the lock and records the front end's caller for the allocation it makes.
class CallerScope {
public:
    explicit CallerScope(void* returnAddress) {
        HeapMutex().lock();
        g.caller = reinterpret_cast<std::uint64_t>(returnAddress);
    }
    ~CallerScope() {
        g.caller = 0;
        HeapMutex().unlock();
    }
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;
};

}  // namespace

struct heap::GrowableBlocks {
    struct Entry {
        std::size_t size;
        std::uint64_t creator;
    };
    // Every allocation and free looks its block up here: hashed, not ordered. Walks that show
    // blocks sort them by address.
    std::unordered_map<std::uintptr_t, Entry> blocks;
};

// ---- start-up -----------------------------------------------------------------------------

void heap::Init() {
    std::call_once(gInitOnce, [] {
        tInitialising = true;
        HeapMutex();
        g.startTime = static_cast<std::int64_t>(std::time(nullptr));
        g.startSteady = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        if constexpr (kPlainHeaps) {
            g.mainHeap = ::new (static_cast<void*>(+gPlainMainStorage)) heap();
        } else {
            const std::size_t total = (kMaxHeaps + 1) * kSlotSize;
            void* reserved = platform::VirtualReserve(total);
            if (reserved == nullptr) sys_abort("Heap error");
            const auto start = reinterpret_cast<std::uintptr_t>(reserved);
            g.rangeStart = (start + kSlotSize - 1) & ~(kSlotSize - 1);
            CommitRange(g.rangeStart, sizeof(heap));
            g.mainHeap = ::new (reinterpret_cast<void*>(g.rangeStart)) heap();
            g.slots[0] = g.mainHeap;
        }
        HeapLockGuard lock;
        void* object = g.mainHeap->AllocFor(sizeof(heap), kMarked);
        g.defaultHeap = ::new (object) heap("default", heap::Growable);
        g.ready.store(true, std::memory_order_release);
        tInitialising = false;
    });
}

// Starts the heaps before any other static object of the program needs them.
[[maybe_unused]] static const bool gHeapsStarted = (heap::Init(), true);

heap* heap::Main() {
    EnsureInit();
    return g.mainHeap;
}

heap* heap::Default() {
    EnsureInit();
    return g.defaultHeap;
}

void heap::Lock() { HeapMutex().lock(); }
void heap::Unlock() { HeapMutex().unlock(); }

std::int64_t heap::StartTime() { return g.startTime; }

std::uint64_t heap::SecondsRunning() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, now - g.startSteady));
}

// ---- construction and destruction ---------------------------------------------------------

heap::heap() {
    std::strcpy(name_, "main");
    signature_ = kSignature;
    if constexpr (kPlainHeaps) {
        flags_ = Growable;
        limit_ = kSlotSize;
        growable_ = new GrowableBlocks;
    } else {
        const std::size_t self = RoundSize(sizeof(heap));
        base_ = reinterpret_cast<std::uintptr_t>(this) + self;
        limit_ = kSlotSize - self;
    }
    Reset();
}

heap::heap(const char* name, std::uint32_t flags) { Construct(name, kSlotSize, flags); }

heap::heap(const char* name, std::size_t size, std::uint32_t flags) {
    Construct(name, size, flags);
}

heap::heap(std::size_t limit) { Construct(nullptr, limit, 0); }

void heap::Construct(const char* name, std::size_t size, std::uint32_t flags) {
    EnsureInit();
    if (!(flags & Growable) && size > kSlotSize) sys_abort("Heap size requested is too large");
    HeapLockGuard lock;
    if (name != nullptr) std::strncpy(name_, name, sizeof(name_) - 1);
    flags_ = kPlainHeaps ? (flags | Growable) : flags;
    // The slot is taken before the heap joins the tree, so a failure leaves the tree untouched.
    if (IsGrowable())
        growable_ = new GrowableBlocks;
    else
        TakeSlot();
    heap* owner = OwnerLocked(this);
    parent_ = owner != nullptr ? owner : g.mainHeap;
    heap** link = &parent_->firstChild_;
    while (*link != nullptr) link = &(*link)->nextSibling_;
    *link = this;
    signature_ = kSignature;
    peak_ = 0;
    top_ = 0;
    limit_ = size;
    Reset();
}

heap::~heap() noexcept(false) {
    HeapLockGuard lock;
    DeleteChildren();
    if (parent_ != nullptr) {
        heap** link = &parent_->firstChild_;
        while (*link != nullptr && *link != this) link = &(*link)->nextSibling_;
        if (*link == this) *link = nextSibling_;
        parent_ = nullptr;
        nextSibling_ = nullptr;
    }
    signature_ = 0;
    if (IsGrowable()) {
        GrowableClear();
        delete growable_;
        growable_ = nullptr;
    } else {
        ReleaseSlot();
    }
}

std::uintptr_t heap::SlotStart() const { return this == g.mainHeap ? g.rangeStart : base_; }

void heap::TakeSlot() {
    for (int i = 0; i < kMaxHeaps; ++i) {
        if (g.slots[i] == nullptr) {
            g.slots[i] = this;
            base_ = g.rangeStart + static_cast<std::uintptr_t>(i) * kSlotSize;
            return;
        }
    }
    sys_abort("Too many heaps");
}

void heap::ReleaseSlot() {
    const std::uintptr_t start = SlotStart();
    const std::uintptr_t index = (start - g.rangeStart) / kSlotSize;
    if (start < g.rangeStart || index >= static_cast<std::uintptr_t>(kMaxHeaps) ||
        g.slots[index] != this)
        sys_abort("Heap error");
    g.slots[index] = nullptr;
    DecommitRange(start, kSlotSize);
}

// A child's object lives in its parent (or, for children of "main", possibly in no heap).
void heap::DeleteChildren() {
    while (firstChild_ != nullptr) {
        heap* child = firstChild_;
        heap* owner = OwnerLocked(child);
        child->~heap();
        if (owner != nullptr) owner->FreeLocked(child);
        if (firstChild_ == child) firstChild_ = child->nextSibling_;  // destructor unlinks; be sure
    }
}

// Commits the pages covering the range that are not committed yet, a run at a time.
void heap::CommitPages(std::uintptr_t address, std::size_t length) {
    if (length == 0) return;
    const std::size_t page = PageBytes();
    const std::uintptr_t slot = SlotStart();
    std::size_t i = (address - slot) / page;
    const std::size_t end = (address + length - slot + page - 1) / page;
    while (i < end) {
        if (committedPages_[i / 64] & (std::uint64_t{1} << (i % 64))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < end && !(committedPages_[j / 64] & (std::uint64_t{1} << (j % 64)))) {
            committedPages_[j / 64] |= std::uint64_t{1} << (j % 64);
            ++j;
        }
        CommitRange(slot + i * page, (j - i) * page);
        i = j;
    }
}

// Decommits the committed pages lying wholly inside the range.
void heap::DecommitPages(std::uintptr_t address, std::size_t length) {
    const std::size_t page = PageBytes();
    const std::uintptr_t slot = SlotStart();
    std::size_t i = (address - slot + page - 1) / page;
    const std::size_t end = (address + length - slot) / page;
    while (i < end) {
        if (!(committedPages_[i / 64] & (std::uint64_t{1} << (i % 64)))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < end && (committedPages_[j / 64] & (std::uint64_t{1} << (j % 64)))) {
            committedPages_[j / 64] &= ~(std::uint64_t{1} << (j % 64));
            ++j;
        }
        DecommitRange(slot + i * page, (j - i) * page);
        i = j;
    }
}

void heap::Reset() {
    HeapLockGuard lock;
    DeleteChildren();
    if (IsGrowable()) {
        GrowableClear();
        return;
    }
    const std::uintptr_t slotEnd = SlotStart() + kSlotSize;
    DecommitPages(base_, slotEnd - base_);
    CommitPages(base_, kH);
    *HeaderOf(reinterpret_cast<void*>(base_ + kH)) = BlockHeader{0, 0, 0};
    top_ = kH;
    rover_ = base_ + kH;
}

[[noreturn]] void heap::Fail(const char* text) const {
    if (name_[0] != '\0') sys_abortf("%s, heap: %s", text, name_);
    sys_abort(text);
}

// ---- owner --------------------------------------------------------------------------------

bool heap::Contains(const void* address) const {
    if (IsGrowable()) return GrowableHolds(address);
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    return a >= base_ && a < base_ + top_;
}

namespace {
heap* GrowableOwnerIn(heap* h, const void* address) {
    if ((h->Flags() & heap::Growable) && h->Contains(address)) return h;
    for (heap* c = h->FirstChild(); c != nullptr; c = c->NextSibling())
        if (!(c->Flags() & heap::Growable))
            if (heap* r = GrowableOwnerIn(c, address)) return r;
    for (heap* c = h->FirstChild(); c != nullptr; c = c->NextSibling())
        if (c->Flags() & heap::Growable)
            if (heap* r = GrowableOwnerIn(c, address)) return r;
    return nullptr;
}
}  // namespace

// Slots are disjoint and no growable block lies in the reserved range, so an address in the range
// is owned by its slot's heap or by none; others are searched among the growable heaps.
heap* heap::OwnerLocked(const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    if (g.rangeStart != 0 && a >= g.rangeStart && a < g.rangeStart + kMaxHeaps * kSlotSize) {
        heap* h = g.slots[(a - g.rangeStart) / kSlotSize];
        return h != nullptr && h->Contains(address) ? h : nullptr;
    }
    return g.mainHeap != nullptr ? GrowableOwnerIn(g.mainHeap, address) : nullptr;
}

heap* heap::Owner(const void* address) {
    EnsureInit();
    HeapLockGuard lock;
    return OwnerLocked(address);
}

// ---- allocation ---------------------------------------------------------------------------

void* heap::Alloc(std::size_t length) {
    HeapLockGuard lock;
    return AllocFor(length, TakeCaller());
}

void* heap::AllocFor(std::size_t length, std::uint64_t creator) {
    return IsGrowable() ? GrowableAlloc(length, creator) : SlotAlloc(length, creator);
}

void* heap::SlotAlloc(std::size_t length, std::uint64_t creator) {
    if (length > limit_) Fail("Heap size exceeds limit");
    const std::size_t n = RoundSize(length);
    const std::size_t newTop = top_ + n + kH;
    const std::uintptr_t end = base_ + top_;
    std::size_t passed = 0;
    // A free block fits exactly, or leaves room for a header and the smallest block behind it.
    auto search = [&](std::uintptr_t p) -> std::uintptr_t {
        while (p < end) {
            const BlockHeader* h = HeaderOf(reinterpret_cast<void*>(p));
            if (h->creator == 0 && (h->size == n || h->size >= n + 2 * kH)) return p;
            passed += h->size;
            p += RoundSize(h->size) + kH;
        }
        if (p != end) Fail("Heap consistency failure");
        return newTop <= limit_ ? p : 0;
    };
    std::uintptr_t found = 0;
    if (flags_ & NextFit) found = search(rover_);
    if (found == 0) found = search(base_ + kH);
    if (found == 0) Fail(length < passed ? "Heap fragmentation error" : "Heap size exceeds limit");

    rover_ = found;
    BlockHeader* h = HeaderOf(reinterpret_cast<void*>(found));
    const bool atEnd = found == end;
    if (atEnd) {
        top_ = newTop;
        peak_ = std::max(peak_, top_);
    }
    if (!atEnd && h->size == n) {
        CommitPages(found, n);
        h->creator = creator;
        h->size = static_cast<std::uint32_t>(length);
    } else {
        CommitPages(found, n + kH);
        const std::size_t oldSize = h->size;
        h->creator = creator;
        h->size = static_cast<std::uint32_t>(length);
        const std::uintptr_t rest = found + n + kH;
        BlockHeader* r = HeaderOf(reinterpret_cast<void*>(rest));
        r->creator = 0;
        r->size = atEnd ? 0 : static_cast<std::uint32_t>(oldSize - n - kH);
        r->previous = static_cast<std::uint32_t>(Offset(found));
        if (!atEnd) {
            const std::uintptr_t after = rest + r->size + kH;
            if (after <= base_ + top_)
                HeaderOf(reinterpret_cast<void*>(after))->previous =
                    static_cast<std::uint32_t>(Offset(rest));
        }
    }
    std::memset(reinterpret_cast<void*>(found), 0, n);
    return reinterpret_cast<void*>(found);
}

void heap::deallocator(void* address) {
    HeapLockGuard lock;
    FreeLocked(address);
}

void heap::FreeLocked(void* address) {
    if (IsGrowable()) {
        GrowableFree(address);
        return;
    }
    const auto p = reinterpret_cast<std::uintptr_t>(address);
    if (p < base_ + kH || p >= base_ + top_ || (p - base_) % kGranularity != 0 ||
        HeaderOf(address)->creator == 0)
        Fail("Memory deallocation failure");
    SlotFree(p);
}

void heap::SlotFree(std::uintptr_t p) {
    const std::uintptr_t end = base_ + top_;
    BlockHeader* h = HeaderOf(reinterpret_cast<void*>(p));
    h->creator = 0;
    h->size = static_cast<std::uint32_t>(RoundSize(h->size));
    std::memset(reinterpret_cast<void*>(p), 0, h->size);

    auto relinkAfter = [&](std::uintptr_t block) {
        const std::uintptr_t after = block + HeaderOf(reinterpret_cast<void*>(block))->size + kH;
        HeaderOf(reinterpret_cast<void*>(after))->previous =
            static_cast<std::uint32_t>(Offset(block));
    };

    // Merge with a free successor; the end marker makes this block the new end.
    const std::uintptr_t next = p + h->size + kH;
    bool isEnd = false;
    if (next == end) {
        isEnd = true;
        if (rover_ == next) rover_ = p;
    } else if (HeaderOf(reinterpret_cast<void*>(next))->creator == 0) {
        h->size += HeaderOf(reinterpret_cast<void*>(next))->size + kH;
        relinkAfter(p);
        if (rover_ == next) rover_ = p;
    }

    // Merge into a free predecessor.
    std::uintptr_t block = p;
    if (h->previous != 0) {
        const std::uintptr_t prev = base_ + h->previous;
        BlockHeader* ph = HeaderOf(reinterpret_cast<void*>(prev));
        if (ph->creator == 0) {
            if (!isEnd) {
                ph->size += h->size + kH;
                relinkAfter(prev);
            }
            if (rover_ == p) rover_ = prev;
            block = prev;
        }
    }

    BlockHeader* bh = HeaderOf(reinterpret_cast<void*>(block));
    if (!isEnd) {
        DecommitPages(block, bh->size);
        return;
    }
    const std::size_t oldTop = top_;
    bh->size = 0;
    top_ = Offset(block);
    const std::uintptr_t from = block;
    const std::uintptr_t to = std::min(base_ + oldTop + kTailSlack, SlotStart() + kSlotSize);
    if (to > from) DecommitPages(from, to - from);
}

void* heap::Reallocate(void* address, std::size_t length) {
    HeapLockGuard lock;
    if (IsGrowable()) return GrowableReallocate(address, length);
    const auto p = reinterpret_cast<std::uintptr_t>(address);
    if (p < base_ + kH || p >= base_ + top_ || (p - base_) % kGranularity != 0 ||
        HeaderOf(address)->creator == 0)
        Fail("Memory reallocation failure");
    return SlotReallocate(p, length);
}

void* heap::SlotReallocate(std::uintptr_t p, std::size_t length) {
    BlockHeader* h = HeaderOf(reinterpret_cast<void*>(p));
    const std::size_t oldLength = h->size;
    if (length <= limit_) {
        const std::size_t cur = RoundSize(oldLength);
        const std::size_t n = RoundSize(length);
        const std::uintptr_t end = base_ + top_;
        const std::uintptr_t next = p + cur + kH;
        const BlockHeader* nh = HeaderOf(reinterpret_cast<void*>(next));
        auto zeroGrowth = [&] {
            if (length > oldLength)
                std::memset(reinterpret_cast<void*>(p + oldLength), 0, length - oldLength);
        };

        // The last block grows or shrinks in place, moving the end marker.
        if (next == end && Offset(p) + n + kH <= limit_) {
            CommitPages(p, n + kH);
            zeroGrowth();
            h->size = static_cast<std::uint32_t>(length);
            *HeaderOf(reinterpret_cast<void*>(p + n + kH)) =
                BlockHeader{0, 0, static_cast<std::uint32_t>(Offset(p))};
            const std::size_t oldTop = top_;
            top_ = Offset(p) + n + kH;
            peak_ = std::max(peak_, top_);
            const std::uintptr_t from = base_ + top_;
            const std::uintptr_t to =
                std::min(base_ + oldTop + kTailSlack, SlotStart() + kSlotSize);
            if (to > from) DecommitPages(from, to - from);
            if (rover_ > p) rover_ = p;
            return reinterpret_cast<void*>(p);
        }

        // In place, absorbing a free successor and splitting off what is left over.
        const bool nextFree = next != end && nh->creator == 0;
        const std::size_t capacity = cur + (nextFree ? nh->size + kH : 0);
        if (next != end && (n == capacity || capacity >= n + 2 * kH)) {
            if (rover_ == next) rover_ = p;
            const std::uintptr_t after = p + capacity + kH;
            if (n == capacity) {
                CommitPages(p, n);
                zeroGrowth();
                h->size = static_cast<std::uint32_t>(length);
                HeaderOf(reinterpret_cast<void*>(after))->previous =
                    static_cast<std::uint32_t>(Offset(p));
            } else {
                CommitPages(p, n + kH);
                zeroGrowth();
                h->size = static_cast<std::uint32_t>(length);
                const std::uintptr_t rest = p + n + kH;
                BlockHeader* r = HeaderOf(reinterpret_cast<void*>(rest));
                *r = BlockHeader{0, static_cast<std::uint32_t>(capacity - n - kH),
                                 static_cast<std::uint32_t>(Offset(p))};
                if (cur > n + kH) std::memset(reinterpret_cast<void*>(rest), 0, cur - n - kH);
                HeaderOf(reinterpret_cast<void*>(after))->previous =
                    static_cast<std::uint32_t>(Offset(rest));
                DecommitPages(rest, r->size);
            }
            return reinterpret_cast<void*>(p);
        }
    }

    // Move: a new block with the old creator unless a front end recorded one.
    const std::uint64_t creator = g.caller != 0 ? TakeCaller() : h->creator;
    void* q = AllocFor(length, creator);
    std::memcpy(q, reinterpret_cast<void*>(p), std::min(length, oldLength));
    SlotFree(p);
    return q;
}

// ---- growable heaps -----------------------------------------------------------------------

void* heap::GrowableAlloc(std::size_t length, std::uint64_t creator) {
    void* block = std::calloc(1, length != 0 ? length : 1);
    if (block == nullptr) Fail("Heap size exceeds limit");
    growable_->blocks[reinterpret_cast<std::uintptr_t>(block)] = {length, creator};
    return block;
}

void heap::GrowableFree(void* address) {
    const auto it = growable_->blocks.find(reinterpret_cast<std::uintptr_t>(address));
    if (it == growable_->blocks.end()) sys_abort("heap::deallocator - not on winHeap");
    std::memset(address, 0, it->second.size);
    growable_->blocks.erase(it);
    std::free(address);
}

void* heap::GrowableReallocate(void* address, std::size_t length) {
    const auto it = growable_->blocks.find(reinterpret_cast<std::uintptr_t>(address));
    if (it == growable_->blocks.end()) Fail("Memory reallocation failure");
    const GrowableBlocks::Entry old = it->second;
    // A fresh block and a copy, so that the old block is zeroed before it goes back.
    void* block = std::calloc(1, length != 0 ? length : 1);
    if (block == nullptr) Fail("Memory reallocation failure");
    std::memcpy(block, address, std::min(length, old.size));
    std::memset(address, 0, old.size);
    growable_->blocks.erase(it);
    std::free(address);
    growable_->blocks[reinterpret_cast<std::uintptr_t>(block)] = {length, old.creator};
    return block;
}

void heap::GrowableClear() {
    for (auto& [address, entry] : growable_->blocks) {
        std::memset(reinterpret_cast<void*>(address), 0, entry.size);
        std::free(reinterpret_cast<void*>(address));
    }
    growable_->blocks.clear();
}

bool heap::GrowableHolds(const void* address) const {
    return growable_ != nullptr &&
           growable_->blocks.count(reinterpret_cast<std::uintptr_t>(address)) != 0;
}

std::size_t heap::BlockSize(const void* address) const {
    HeapLockGuard lock;
    if (!IsGrowable()) return HeaderOf(address)->size;
    const auto it = growable_->blocks.find(reinterpret_cast<std::uintptr_t>(address));
    return it == growable_->blocks.end() ? 0 : it->second.size;
}

void heap::ForEachGrowableBlock(BlockVisitor visit, void* context) const {
    std::vector<std::pair<std::uintptr_t, GrowableBlocks::Entry>> sorted(growable_->blocks.begin(),
                                                                         growable_->blocks.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [address, entry] : sorted) visit(context, address, entry.size, entry.creator);
}

// ---- front ends ---------------------------------------------------------------------------

// Each front end takes the lock once and records the return address its public entry passes.
struct HeapFrontEnd {
    static void* Alloc(heap* h, std::size_t size, void* returnAddress) {
        PerfProfile::Scope phase(PerfProfile::kPhaseNew);
        EnsureInit();
        HeapLockGuard lock;
        return (h != nullptr ? h : g.defaultHeap)
            ->AllocFor(size, reinterpret_cast<std::uint64_t>(returnAddress));
    }

    static void* AllocNear(const void* address, std::size_t size, void* returnAddress) {
        PerfProfile::Scope phase(PerfProfile::kPhaseNew);
        EnsureInit();
        HeapLockGuard lock;
        heap* h = heap::OwnerLocked(address);
        return (h != nullptr ? h : g.defaultHeap)
            ->AllocFor(size, reinterpret_cast<std::uint64_t>(returnAddress));
    }

    static void Free(void* address) {
        if (address == nullptr) return;
        PerfProfile::Scope phase(PerfProfile::kPhaseDelete);
        EnsureInit();
        HeapLockGuard lock;
        heap* h = heap::OwnerLocked(address);
        if (h == nullptr) sys_abort("Memory deallocation failure");
        h->FreeLocked(address);
    }

    static void* Realloc(void* address, std::size_t length, void* returnAddress) {
        if (address == nullptr) return Alloc(nullptr, length, returnAddress);
        PerfProfile::Scope phase(PerfProfile::kPhaseNew);
        EnsureInit();
        CallerScope caller(
            returnAddress);  // Reallocate is virtual: the creator goes by the global word
        heap* h = heap::OwnerLocked(address);
        if (h == nullptr) sys_abort("Memory reallocation failure");
        return h->Reallocate(address, length);
    }

    // A copy in "default", or with `near` in the heap that owns `address`.
    static char* Dup(bool near, const void* address, const char* text, void* returnAddress) {
        if (text == nullptr) return nullptr;
        const std::size_t length = std::strlen(text) + 1;
        void* block = near ? AllocNear(address, length, returnAddress)
                           : Alloc(nullptr, length, returnAddress);
        std::memcpy(block, text, length);
        return static_cast<char*>(block);
    }
};

__attribute__((noinline)) void* HeapNew(std::size_t size, heap* h) {
    return HeapFrontEnd::Alloc(h, size, __builtin_return_address(0));
}

__attribute__((noinline)) void* HeapNewNear(std::size_t size, const void* address) {
    return HeapFrontEnd::AllocNear(address, size, __builtin_return_address(0));
}

void HeapFree(void* address) { HeapFrontEnd::Free(address); }

__attribute__((noinline)) void* HeapRealloc(void* address, std::size_t length) {
    return HeapFrontEnd::Realloc(address, length, __builtin_return_address(0));
}

std::size_t HeapBlockSize(const void* address) {
    EnsureInit();
    HeapLockGuard lock;
    heap* h = heap::Owner(address);
    if (h == nullptr) sys_abort("Get size failure");
    return h->BlockSize(address);
}

__attribute__((noinline)) char* StrDup(const char* text) {
    return HeapFrontEnd::Dup(false, nullptr, text, __builtin_return_address(0));
}

__attribute__((noinline)) char* StrDupNear(const void* address, const char* text) {
    return HeapFrontEnd::Dup(true, address, text, __builtin_return_address(0));
}

__attribute__((noinline)) void* HeapAllocated::operator new(std::size_t size) {
    return HeapFrontEnd::Alloc(nullptr, size, __builtin_return_address(0));
}

__attribute__((noinline)) void* HeapAllocated::operator new(std::size_t size, heap* h) {
    return HeapFrontEnd::Alloc(h, size, __builtin_return_address(0));
}

__attribute__((noinline)) void* HeapAllocated::operator new(std::size_t size, Near n) {
    return HeapFrontEnd::AllocNear(n.address, size, __builtin_return_address(0));
}

void HeapAllocated::operator delete(void* p) { HeapFrontEnd::Free(p); }
void HeapAllocated::operator delete(void* p, heap*) { HeapFrontEnd::Free(p); }
void HeapAllocated::operator delete(void* p, Near) { HeapFrontEnd::Free(p); }
