// Named heaps: a tree of heaps, each confined to its own 8 MiB slot of one reserved address
// range (at most 64), or a growable heap (flag 4). Every block is returned zero-filled, records
// the code address that allocated it, and every failure is fatal; no allocation returns null.
// Resetting or destroying a heap frees everything in it, the heaps created in it included.
//
// Global operator new is not replaced: code allocates in a heap explicitly, with
// `new (someHeap) T(...)` on a class derived from HeapAllocated, or with HeapNew/HeapFree.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

class heap;

// Allocation in the heap next to an address, e.g. `new (Near(this)) Node`.
struct Near {
    // A constructor, not an aggregate: clang 14 has no parenthesised aggregate initialisation.
    explicit Near(const void* at) : address(at) {}
    const void* address;
};

// Base of classes that live in named heaps: `new (h) T(...)`, `new T(...)` ("default"),
// `new (Near(p)) T(...)`, and `delete p` frees in the owning heap.
struct HeapAllocated {
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, heap* h);
    static void* operator new(std::size_t size, Near n);
    static void operator delete(void* p);
    static void operator delete(void* p, heap* h);
    static void operator delete(void* p, Near n);
};

// A heap object lives in a heap too: `new (parentHeap) heap("name")` makes a child heap that is
// deleted with its parent; `new heap(...)` puts it in "default".
class heap : public HeapAllocated {
public:
    enum Flags : std::uint32_t { NextFit = 1, NoValidate = 2, Growable = 4 };
    static constexpr std::size_t kSlotSize = 8u << 20;
    static constexpr int kMaxHeaps = 64;
    static constexpr std::size_t kHeaderSize = 16;   // block header in front of every block
    static constexpr std::size_t kGranularity = 16;  // block sizes round up to this

    heap(const char* name, std::uint32_t flags = 0);
    heap(const char* name, std::size_t size, std::uint32_t flags);
    explicit heap(std::size_t limit);
    virtual ~heap() noexcept(false);
    heap(const heap&) = delete;
    heap& operator=(const heap&) = delete;

    void* Alloc(std::size_t length);
    void deallocator(void* address);
    virtual void* Reallocate(void* address, std::size_t length);
    void Reset();

    const char* Name() const { return name_; }
    std::uint32_t Flags() const { return flags_; }
    heap* Parent() const { return parent_; }
    heap* FirstChild() const { return firstChild_; }
    heap* NextSibling() const { return nextSibling_; }
    std::uintptr_t Base() const { return base_; }
    std::size_t Top() const { return top_; }
    std::size_t Limit() const { return limit_; }
    std::size_t Peak() const { return peak_; }
    std::uintptr_t Rover() const { return rover_; }
    bool Contains(const void* address) const;
    // The recorded length of a block of this heap.
    std::size_t BlockSize(const void* address) const;

    // The 16-byte header in front of every block of a slot heap. creator: the allocating code
    // address, 0 for a free block, all ones once marked or when no caller was recorded; size: the
    // requested length (free: the usable length; 0 marks the end); previous: offset from the
    // heap's base of the previous block's user address (0: none).
    struct BlockHeader {
        std::uint64_t creator;
        std::uint32_t size;
        std::uint32_t previous;
    };
    static_assert(sizeof(BlockHeader) == kHeaderSize);
    static constexpr std::uint64_t kMarked = ~std::uint64_t{0};
    static BlockHeader* HeaderOf(const void* user) {
        return reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(user) - kHeaderSize);
    }

    // Validation and statistics (heap validation and dumps).
    void Validate();
    static void Check();
    static std::size_t UsedBytes(heap* h);
    static std::size_t FreeBytes(heap* h);
    static std::size_t LargestFree(heap* h);
    std::size_t CommittedBytes() const { return committedBytes_; }
    std::size_t LargestFreeBlock() const { return largestFreeBlock_; }
    std::size_t LargestFreePiece() const { return largestFreePiece_; }
    std::size_t FreeBytesStat() const { return freeBytes_; }
    std::size_t UsedBytesStat() const { return usedBytes_; }

    static heap* Owner(const void* address);
    static heap* Main();
    static heap* Default();
    // Start the heaps (reserve the range, build "main" and "default"); later calls do nothing.
    static void Init();
    // The recursive lock held around every heap operation.
    static void Lock();
    static void Unlock();

private:
    friend struct HeapInternals;
    friend struct HeapFrontEnd;
    struct GrowableBlocks;
    using BlockVisitor = void (*)(void* context, std::uintptr_t address, std::size_t size,
                                  std::uint64_t creator);

    heap();  // "main" only
    void Construct(const char* name, std::size_t size, std::uint32_t flags);
    static std::size_t RoundSize(std::size_t n) {
        return n == 0 ? kGranularity : (n + kGranularity - 1) & ~(kGranularity - 1);
    }
    bool IsGrowable() const { return (flags_ & Growable) != 0; }
    std::uintptr_t SlotStart() const;
    std::uintptr_t Offset(std::uintptr_t address) const { return address - base_; }
    // The *Locked and AllocFor operations expect the caller to hold the lock.
    void* AllocFor(std::size_t length, std::uint64_t creator);
    void FreeLocked(void* address);
    void* SlotAlloc(std::size_t length, std::uint64_t creator);
    void SlotFree(std::uintptr_t user);
    void* SlotReallocate(std::uintptr_t user, std::size_t length);
    void* GrowableAlloc(std::size_t length, std::uint64_t creator);
    void GrowableFree(void* address);
    void* GrowableReallocate(void* address, std::size_t length);
    void GrowableClear();
    bool GrowableHolds(const void* address) const;
    void ForEachGrowableBlock(BlockVisitor visit, void* context) const;
    void CommitPages(std::uintptr_t address, std::size_t length);
    void DecommitPages(std::uintptr_t address, std::size_t length);
    void TakeSlot();
    void ReleaseSlot();
    void DeleteChildren();
    [[noreturn]] void Fail(const char* text) const;
    static heap* OwnerLocked(const void* address);
    static std::int64_t StartTime();        // seconds since the epoch when the heaps started
    static std::uint64_t SecondsRunning();  // since the heaps started

    std::uint16_t signature_ = 0;
    char name_[13] = {};
    std::uint32_t flags_ = 0;
    heap* parent_ = nullptr;
    heap* firstChild_ = nullptr;
    heap* nextSibling_ = nullptr;
    std::uintptr_t base_ = 0;
    std::uintptr_t rover_ = 0;  // user address where the last allocation or search ended
    std::size_t top_ = 0;       // offset from base_ of the end marker's user address
    std::size_t limit_ = 0;
    std::size_t peak_ = 0;
    std::size_t freeBytes_ = 0;
    std::size_t largestFreeBlock_ = 0;
    std::size_t largestFreePiece_ = 0;
    std::size_t usedBytes_ = 0;
    std::size_t committedBytes_ = 0;
    GrowableBlocks* growable_ = nullptr;  // block bookkeeping of a growable heap (flag 4)
    // Which pages of the slot are committed, so that only changes reach the system.
    static constexpr std::size_t kMinPageSize = 4096;
    std::uint64_t committedPages_[kSlotSize / kMinPageSize / 64] = {};
};

// The front ends. Each records its caller's code address as the block's creator.
void* HeapNew(std::size_t size, heap* h);                  // h null: "default"
void* HeapNewNear(std::size_t size, const void* address);  // in the heap that owns address
void HeapFree(void* address);                              // null does nothing
void* HeapRealloc(void* address, std::size_t length);
std::size_t HeapBlockSize(const void* address);
char* StrDup(const char* text);
char* StrDupNear(const void* address, const char* text);

void HeapMark();
void HeapDump();
// The heap table: returns a block from "default" holding the text (free with HeapFree).
char* HeapReport();
