// Named heaps: block layout, fit rules, merging, reallocation, the heap tree and the front ends.
#include "System/tests/testsupport.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fatal.h"
#include "heap.h"
#include "platform/kernel/vmem.h"

namespace {

#if defined(QUILL_PLAIN_HEAPS) && QUILL_PLAIN_HEAPS
constexpr bool kPlain = true;
#else
constexpr bool kPlain = false;
#endif
// Layout tests need the slot heaps; the plain build maps every heap onto malloc.
#define SLOT_HEAPS_ONLY() \
    if (kPlain) GTEST_SKIP() << "every heap is growable in this build"

constexpr std::size_t kH = heap::kHeaderSize;

std::uintptr_t U(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
void* P(std::uintptr_t a) { return reinterpret_cast<void*>(a); }
heap::BlockHeader& Hdr(const void* user) { return *heap::HeaderOf(user); }
heap::BlockHeader& Hdr(std::uintptr_t user) { return *heap::HeaderOf(P(user)); }
std::uint32_t Off(const heap& h, const void* user) {
    return static_cast<std::uint32_t>(U(user) - h.Base());
}

int SlotHeapsIn(const heap* h) {
    int n = (h->Flags() & heap::Growable) ? 0 : 1;
    for (const heap* c = h->FirstChild(); c != nullptr; c = c->NextSibling()) n += SlotHeapsIn(c);
    return n;
}
int SlotHeapsInUse() { return SlotHeapsIn(heap::Main()); }

__attribute__((noinline)) void* NewFromHere(std::size_t n, heap* h) {
    void* p = HeapNew(n, h);
    asm volatile("" ::: "memory");  // keeps the call from becoming a tail jump
    return p;
}

struct Node : HeapAllocated {
    int value = 7;
};

__attribute__((noinline)) Node* NodeFromHere(heap* h) {
    Node* n = new (h) Node;
    asm volatile("" ::: "memory");
    return n;
}

struct Throws : HeapAllocated {
    Throws() { throw std::runtime_error("ctor"); }
};

bool AllZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

// ---- the start-up heaps -------------------------------------------------------------------

TEST(HeapStartup, MainAndDefault) {
    heap* m = heap::Main();
    heap* d = heap::Default();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(m->Name(), "main");
    EXPECT_STREQ(d->Name(), "default");
    EXPECT_EQ(m->Parent(), nullptr);
    EXPECT_EQ(d->Parent(), m);
    EXPECT_EQ(heap::Owner(d), m);  // "default" is built inside "main"
    heap::Init();                  // later calls change nothing
    EXPECT_EQ(heap::Main(), m);
    EXPECT_EQ(heap::Default(), d);
    if (kPlain) return;
    // "main" sits at the start of slot 0, its area right behind it; "default" is growable.
    EXPECT_EQ(U(m) % heap::kSlotSize, 0u);
    EXPECT_EQ(m->Base() % 16, 0u);
    EXPECT_GE(m->Base(), U(m) + sizeof(heap));
    EXPECT_EQ(m->Base() + m->Limit(), U(m) + heap::kSlotSize);
    EXPECT_TRUE(d->Flags() & heap::Growable);
    EXPECT_EQ(heap::Owner(m), nullptr);
}

// ---- block layout -------------------------------------------------------------------------

TEST(SlotHeap, EmptyHeapAndFirstBlocks) {
    SLOT_HEAPS_ONLY();
    heap h("first");
    EXPECT_EQ(h.Top(), 16u);
    EXPECT_EQ(h.Base() % heap::kSlotSize, 0u);

    void* a = h.Alloc(1);
    EXPECT_EQ(U(a), h.Base() + 16);
    EXPECT_EQ(Hdr(a).creator, heap::kMarked);  // no front end recorded a caller
    EXPECT_EQ(Hdr(a).size, 1u);
    EXPECT_EQ(Hdr(a).previous, 0u);
    EXPECT_EQ(h.Top(), 48u);

    void* b = h.Alloc(0);  // reserves 16
    EXPECT_EQ(U(b), U(a) + 32);
    EXPECT_EQ(Hdr(b).size, 0u);
    EXPECT_EQ(Hdr(b).previous, 16u);
    EXPECT_EQ(h.Top(), 80u);
    EXPECT_EQ(U(b) % 16, 0u);

    const heap::BlockHeader& end = Hdr(h.Base() + h.Top());
    EXPECT_EQ(end.creator, 0u);
    EXPECT_EQ(end.size, 0u);
    EXPECT_EQ(end.previous, Off(h, b));
    EXPECT_EQ(h.Peak(), 80u);
}

TEST(SlotHeap, FrontEndsRecordTheirCaller) {
    SLOT_HEAPS_ONLY();
    heap h("creator");
    const auto site = reinterpret_cast<std::uintptr_t>(&NewFromHere);
    void* p = NewFromHere(8, &h);
    EXPECT_GT(Hdr(p).creator, site);
    EXPECT_LT(Hdr(p).creator, site + 64);

    const auto nodeSite = reinterpret_cast<std::uintptr_t>(&NodeFromHere);
    Node* n = NodeFromHere(&h);
    EXPECT_GT(Hdr(n).creator, nodeSite);
    EXPECT_LT(Hdr(n).creator, nodeSite + 96);
    EXPECT_EQ(n->value, 7);

    // The recorded caller is used once: a direct allocation afterwards records none.
    EXPECT_EQ(Hdr(h.Alloc(4)).creator, heap::kMarked);
}

TEST(SlotHeap, FreeingTheOnlyBlockEmptiesAndDecommits) {
    SLOT_HEAPS_ONLY();
    heap h("free1");
    void* a = h.Alloc(100000);
    std::memset(a, 0xAB, 100000);
    heap::FreeBytes(&h);
    EXPECT_GE(h.CommittedBytes(), 100000u);

    h.deallocator(a);
    EXPECT_EQ(h.Top(), 16u);
    EXPECT_EQ(h.Rover(), h.Base() + 16);
    EXPECT_EQ(Hdr(h.Base() + 16).size, 0u);
    heap::FreeBytes(&h);
    EXPECT_LE(h.CommittedBytes(), platform::PageSize());
    EXPECT_EQ(h.Peak(), 16u + 100000u + 16u);
}

TEST(SlotHeap, FreeBetweenTwoFreeBlocksMergesAllThree) {
    SLOT_HEAPS_ONLY();
    heap h("merge");
    void* a = h.Alloc(40);
    void* b = h.Alloc(40);
    void* c = h.Alloc(40);
    void* d = h.Alloc(40);
    h.deallocator(a);
    h.deallocator(c);
    EXPECT_EQ(Hdr(c).size, 48u);
    h.deallocator(b);
    EXPECT_EQ(Hdr(a).creator, 0u);
    EXPECT_EQ(Hdr(a).size, 3 * 48u + 2 * kH);
    EXPECT_EQ(Hdr(d).previous, Off(h, a));
    EXPECT_NO_THROW(heap::Check());
    EXPECT_EQ(heap::FreeBytes(&h), 3 * 48u + 2 * kH - 16);

    // Freeing the last block folds everything back into the end.
    h.deallocator(d);
    EXPECT_EQ(h.Top(), 16u);
}

struct FitCase {
    std::size_t freeLength;  // the free block left in front of a guard block
    std::size_t request;
    bool reused;
    std::uint32_t remainder;  // size of the free block split off behind it (0: none)
};

class SlotHeapFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(SlotHeapFit, FreeBlockIsReusedOnlyWhenItFits) {
    SLOT_HEAPS_ONLY();
    const FitCase c = GetParam();
    heap h("fit");
    void* a = h.Alloc(c.freeLength);
    void* guard = h.Alloc(16);
    h.deallocator(a);
    void* x = h.Alloc(c.request);
    if (!c.reused) {
        EXPECT_EQ(U(x), U(guard) + 32);
        EXPECT_EQ(Hdr(a).creator, 0u);
        return;
    }
    EXPECT_EQ(x, a);
    EXPECT_EQ(Hdr(x).size, c.request);
    if (c.remainder == 0) {
        EXPECT_EQ(Hdr(guard).previous, Off(h, x));
    } else {
        const std::uintptr_t rest = U(x) + ((c.request + 15) & ~std::size_t{15}) + kH;
        EXPECT_EQ(Hdr(rest).creator, 0u);
        EXPECT_EQ(Hdr(rest).size, c.remainder);
        EXPECT_EQ(Hdr(rest).previous, Off(h, x));
        EXPECT_EQ(Hdr(guard).previous, Off(h, P(rest)));
    }
    EXPECT_NO_THROW(h.Validate());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SlotHeapFit,
    ::testing::Values(FitCase{64, 64, true, 0},   // exact
                      FitCase{64, 49, true, 0},   // rounds to the same size
                      FitCase{80, 64, false, 0},  // 16 larger: no room for a split
                      FitCase{96, 64, true, 16},  // split off the smallest block
                      FitCase{200, 16, true, 176}, FitCase{64, 65, false, 0}),
    [](const ::testing::TestParamInfo<FitCase>& info) {
        return "free" + std::to_string(info.param.freeLength) + "_request" +
               std::to_string(info.param.request);
    });

TEST(SlotHeap, NextFitStartsAtTheRover) {
    SLOT_HEAPS_ONLY();
    for (std::uint32_t flags : {0u, std::uint32_t{heap::NextFit}}) {
        heap h("rover", flags);
        void* a = h.Alloc(32);
        h.Alloc(32);
        void* c = h.Alloc(32);
        EXPECT_EQ(h.Rover(), U(c));
        h.deallocator(a);
        void* x = h.Alloc(32);
        if (flags == 0) {
            EXPECT_EQ(x, a);
        } else {
            EXPECT_EQ(U(x), U(c) + 48);
        }
        EXPECT_EQ(h.Rover(), U(x));
    }
    // When the end does not fit, next fit starts over from the first block.
    heap w("wrap", 16 + 3 * 48, heap::NextFit);
    void* a = w.Alloc(32);
    w.Alloc(32);
    w.Alloc(32);
    w.deallocator(a);
    EXPECT_EQ(w.Alloc(32), a);
}

TEST(SlotHeap, LimitsAndSearchFailures) {
    SLOT_HEAPS_ONLY();
    EXPECT_EQ(SysAbortText([] { heap big("big", heap::kSlotSize + 1, 0); }),
              "Heap size requested is too large");
    EXPECT_NO_THROW({ heap exact("exact", heap::kSlotSize, 0); });
    EXPECT_NO_THROW({ heap grows("grows", heap::kSlotSize + 1, heap::Growable); });

    heap small("small", 256, 0);
    EXPECT_EQ(SysAbortText([&] { small.Alloc(300); }), "Heap size exceeds limit, heap: small");
    void* a = small.Alloc(200);  // top 240
    EXPECT_EQ(small.Top(), 240u);
    // Shorter than what the search passed over: reported as fragmentation.
    EXPECT_EQ(SysAbortText([&] { small.Alloc(100); }), "Heap fragmentation error, heap: small");
    small.deallocator(a);

    heap unnamed(256);
    EXPECT_STREQ(unnamed.Name(), "");
    EXPECT_EQ(SysAbortText([&] { unnamed.Alloc(1000); }), "Heap size exceeds limit");

    // Many small holes, none of them big enough.
    heap holes("holes", 16 + 10 * 32, 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(holes.Alloc(16));
    for (int i = 0; i < 10; i += 2) holes.deallocator(blocks[i]);
    EXPECT_EQ(SysAbortText([&] { holes.Alloc(32); }), "Heap fragmentation error, heap: holes");
}

TEST(SlotHeap, CorruptChainIsAConsistencyFailure) {
    SLOT_HEAPS_ONLY();
    heap h("cons");
    void* a = h.Alloc(16);
    Hdr(a).size = 48;  // now claims to run past the top
    EXPECT_EQ(SysAbortText([&] { h.Alloc(16); }), "Heap consistency failure, heap: cons");
    Hdr(a).size = 16;
    EXPECT_NO_THROW(h.Alloc(16));
}

TEST(SlotHeap, BadFreesAreFatal) {
    HeapFree(nullptr);  // does nothing
    int local = 0;
    EXPECT_EQ(SysAbortText([&] { HeapFree(&local); }), "Memory deallocation failure");
    EXPECT_EQ(SysAbortText([&] { HeapRealloc(&local, 8); }), "Memory reallocation failure");
    EXPECT_EQ(SysAbortText([&] { HeapBlockSize(&local); }), "Get size failure");
    if (kPlain) return;

    heap h("dbl");
    void* a = HeapNew(32, &h);
    void* b = HeapNew(32, &h);
    HeapFree(a);
    EXPECT_EQ(SysAbortText([&] { HeapFree(a); }), "Memory deallocation failure, heap: dbl");
    EXPECT_EQ(SysAbortText([&] { h.Reallocate(a, 8); }), "Memory reallocation failure, heap: dbl");
    EXPECT_EQ(SysAbortText([&] { h.deallocator(static_cast<char*>(b) + 8); }),
              "Memory deallocation failure, heap: dbl");
    HeapFree(b);
    EXPECT_EQ(h.Top(), 16u);
    // Past the top no heap owns it any more.
    EXPECT_EQ(SysAbortText([&] { HeapFree(b); }), "Memory deallocation failure");
}

// ---- reallocation -------------------------------------------------------------------------

TEST(SlotHeap, ReallocateAtTheTopKeepsTheAddress) {
    SLOT_HEAPS_ONLY();
    heap h("retop");
    auto* a = static_cast<unsigned char*>(h.Alloc(10));
    for (int i = 0; i < 10; ++i) a[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(h.Reallocate(a, 10000), a);
    EXPECT_EQ(Hdr(a).size, 10000u);
    EXPECT_EQ(h.Top(), 16u + 10000u + 16u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i], i + 1);
    EXPECT_TRUE(AllZero(a + 10, 10000 - 10));

    EXPECT_EQ(h.Reallocate(a, 20), a);
    EXPECT_EQ(h.Top(), 16u + 32u + 16u);
    EXPECT_EQ(h.Peak(), 16u + 10000u + 16u);
    EXPECT_EQ(Hdr(h.Base() + h.Top()).previous, Off(h, a));
    EXPECT_NO_THROW(h.Validate());
    heap::FreeBytes(&h);
    EXPECT_LE(h.CommittedBytes(), platform::PageSize());
}

TEST(SlotHeap, ReallocateBehindAnAllocatedBlockMoves) {
    SLOT_HEAPS_ONLY();
    heap h("remove");
    auto* a = static_cast<unsigned char*>(HeapNew(20, &h));
    void* b = HeapNew(16, &h);
    for (int i = 0; i < 20; ++i) a[i] = static_cast<unsigned char>(0xA0 + i);
    const std::uint64_t creator = Hdr(a).creator;
    auto* r = static_cast<unsigned char*>(HeapRealloc(a, 200));
    EXPECT_NE(r, a);
    EXPECT_EQ(heap::Owner(r), &h);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r[i], 0xA0 + i);
    EXPECT_TRUE(AllZero(r + 20, 180));
    EXPECT_EQ(Hdr(a).creator, 0u);
    EXPECT_NE(Hdr(r).creator, creator);  // recorded by this call
    EXPECT_EQ(HeapBlockSize(r), 200u);
    EXPECT_EQ(Hdr(b).previous, Off(h, a));
    EXPECT_NO_THROW(h.Validate());

    // Directly, with no front end, the moved block keeps its creator.
    void* c = h.Alloc(16);
    h.Alloc(16);
    void* moved = h.Reallocate(c, 64);
    EXPECT_NE(moved, c);
    EXPECT_EQ(Hdr(moved).creator, heap::kMarked);
}

TEST(SlotHeap, ReallocateAbsorbsAFreeSuccessor) {
    SLOT_HEAPS_ONLY();
    heap h("absorb");
    auto* x = static_cast<unsigned char*>(h.Alloc(16));
    void* y = h.Alloc(100);  // 112 bytes
    void* z = h.Alloc(16);
    std::memset(x, 0x5A, 16);
    h.deallocator(y);
    // 16 + 16 + 112 available; 64 leaves a free block of 144 - 64 - 16 = 64.
    EXPECT_EQ(h.Reallocate(x, 64), x);
    EXPECT_EQ(Hdr(x).size, 64u);
    EXPECT_TRUE(AllZero(x + 16, 48));
    const std::uintptr_t rest = U(x) + 64 + kH;
    EXPECT_EQ(Hdr(rest).creator, 0u);
    EXPECT_EQ(Hdr(rest).size, 64u);
    EXPECT_EQ(Hdr(z).previous, Off(h, P(rest)));
    // Taking the whole capacity leaves no free block.
    EXPECT_EQ(h.Reallocate(x, 144), x);
    EXPECT_EQ(Hdr(z).previous, Off(h, x));
    EXPECT_NO_THROW(h.Validate());
    // Shrinking splits the tail off again.
    EXPECT_EQ(h.Reallocate(x, 16), x);
    EXPECT_EQ(Hdr(U(x) + 16 + kH).size, 112u);
    EXPECT_NO_THROW(h.Validate());
}

TEST(SlotHeap, ReallocOfNullAllocatesInDefault) {
    void* p = HeapRealloc(nullptr, 24);
    EXPECT_EQ(heap::Owner(p), heap::Default());
    EXPECT_EQ(HeapBlockSize(p), 24u);
    HeapFree(p);
}

// ---- zero fill, owner, front ends ---------------------------------------------------------

TEST(SlotHeap, BlocksAreZeroFilledOnAllocationAndOnFree) {
    for (std::uint32_t flags : {0u, std::uint32_t{heap::Growable}}) {
        heap h("zero", flags);
        auto* a = static_cast<unsigned char*>(h.Alloc(64));
        void* b = h.Alloc(64);
        EXPECT_TRUE(AllZero(a, 64));
        std::memset(a, 0xCD, 64);
        std::memset(b, 0xCD, 64);
        h.deallocator(a);
        if (!(h.Flags() & heap::Growable)) {
            EXPECT_TRUE(AllZero(a, 64));  // still committed: no whole page inside it
            EXPECT_EQ(h.Alloc(64), a);
        }
        void* c = h.Alloc(64);
        EXPECT_TRUE(AllZero(c, 64));
    }
}

TEST(SlotHeap, OwnerFindsTheHeapOfAnAddress) {
    heap s("own");
    heap g("owngrow", heap::Growable);
    void* a = s.Alloc(8);
    void* b = g.Alloc(8);
    int local = 0;
    EXPECT_EQ(heap::Owner(a), &s);
    EXPECT_EQ(heap::Owner(b), &g);
    EXPECT_TRUE(g.Contains(b));
    EXPECT_FALSE(g.Contains(static_cast<char*>(b) + 1));  // a growable heap knows block starts only
    EXPECT_EQ(heap::Owner(static_cast<char*>(b) + 1), nullptr);
    EXPECT_EQ(heap::Owner(&local), nullptr);
    EXPECT_EQ(heap::Owner(nullptr), nullptr);
    if (!kPlain) {
        EXPECT_EQ(heap::Owner(static_cast<char*>(a) + 4), &s);  // anywhere below the top
        EXPECT_EQ(heap::Owner(P(s.Base() + s.Top())), nullptr);
    }
}

TEST(SlotHeap, StrDupAndStrDupNear) {
    heap h("strings");
    void* anchor = h.Alloc(8);
    char* s = StrDup("abc");
    char* t = StrDupNear(anchor, "hello");
    int local = 0;
    char* u = StrDupNear(&local, "x");
    EXPECT_STREQ(s, "abc");
    EXPECT_STREQ(t, "hello");
    EXPECT_EQ(heap::Owner(s), heap::Default());
    EXPECT_EQ(heap::Owner(t), &h);
    EXPECT_EQ(heap::Owner(u), heap::Default());
    EXPECT_EQ(HeapBlockSize(s), 4u);
    EXPECT_EQ(HeapBlockSize(t), 6u);
    EXPECT_EQ(StrDup(nullptr), nullptr);
    HeapFree(s);
    HeapFree(t);
    HeapFree(u);
}

TEST(SlotHeap, HeapAllocatedClasses) {
    heap h("objects");
    Node* n = new (&h) Node;
    Node* m = new (Near{n}) Node;
    Node* d = new Node;
    EXPECT_EQ(heap::Owner(n), &h);
    EXPECT_EQ(heap::Owner(m), &h);
    EXPECT_EQ(heap::Owner(d), heap::Default());
    EXPECT_EQ(m->value, 7);
    delete n;
    delete m;
    delete d;
    if (!kPlain) {
        EXPECT_EQ(h.Top(), 16u);
    }

    // A constructor that throws gives its block back.
    EXPECT_THROW(new (&h) Throws, std::runtime_error);
    if (!kPlain) {
        EXPECT_EQ(h.Top(), 16u);
    }
    EXPECT_EQ(heap::UsedBytes(&h), 0u);
}

TEST(GrowableHeap, BlocksSizesAndFailures) {
    heap g("winheap", heap::Growable);
    auto* p = static_cast<unsigned char*>(g.Alloc(100));
    EXPECT_TRUE(AllZero(p, 100));
    EXPECT_EQ(HeapBlockSize(p), 100u);
    std::memset(p, 0x11, 100);
    auto* q = static_cast<unsigned char*>(HeapRealloc(p, 5000));
    EXPECT_EQ(heap::Owner(q), &g);
    EXPECT_EQ(HeapBlockSize(q), 5000u);
    EXPECT_EQ(q[99], 0x11);
    EXPECT_TRUE(AllZero(q + 100, 4900));
    int local = 0;
    EXPECT_EQ(SysAbortText([&] { g.deallocator(&local); }), "heap::deallocator - not on winHeap");
    EXPECT_EQ(SysAbortText([&] { g.Reallocate(&local, 4); }),
              "Memory reallocation failure, heap: winheap");
    EXPECT_EQ(heap::UsedBytes(&g), 5000u);
    g.Reset();
    EXPECT_EQ(heap::Owner(q), nullptr);
    EXPECT_EQ(heap::UsedBytes(&g), 0u);
}

// ---- the heap tree ------------------------------------------------------------------------

TEST(HeapTree, ChildrenAreDeletedWithTheirParent) {
    const int before = SlotHeapsInUse();
    auto* parent = new heap("parent");  // its object lives in "default"
    EXPECT_EQ(parent->Parent(), heap::Default());
    heap* child = new (parent) heap("child");
    heap* grandchild = new (child) heap("grandchild", heap::Growable);
    heap* second = new (parent) heap("second");
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(grandchild->Parent(), child);
    EXPECT_EQ(parent->FirstChild(), child);
    EXPECT_EQ(child->NextSibling(), second);
    void* block = grandchild->Alloc(10);
    EXPECT_EQ(heap::Owner(block), grandchild);

    parent->Reset();
    EXPECT_EQ(parent->FirstChild(), nullptr);
    EXPECT_EQ(heap::Owner(block), nullptr);
    EXPECT_EQ(SlotHeapsInUse(), before + (kPlain ? 0 : 1));
    if (!kPlain) {
        EXPECT_EQ(parent->Top(), 16u);
    }

    heap* again = new (parent) heap("again");
    new (again) heap("inner");
    delete parent;
    EXPECT_EQ(SlotHeapsInUse(), before);
}

TEST(HeapTree, SixtyFiveSlotHeapsAreTooMany) {
    SLOT_HEAPS_ONLY();
    auto* parent = new heap("many");
    const int room = heap::kMaxHeaps - SlotHeapsInUse();
    std::vector<heap*> kids;
    for (int i = 0; i < room; ++i)
        kids.push_back(new (parent) heap(("k" + std::to_string(i)).c_str()));
    EXPECT_EQ(SlotHeapsInUse(), heap::kMaxHeaps);
    EXPECT_EQ(SysAbortText([&] { new (parent) heap("onetoomany"); }), "Too many heaps");
    // The failed heap left neither its object nor a place in the tree.
    EXPECT_EQ(heap::UsedBytes(parent), kids.size() * sizeof(heap));
    int count = 0;
    for (heap* c = parent->FirstChild(); c != nullptr; c = c->NextSibling()) ++count;
    EXPECT_EQ(count, room);
    EXPECT_NO_THROW({ heap grows("grows", heap::Growable); });  // no slot needed

    delete parent;
    EXPECT_NO_THROW({ heap fresh("fresh"); });
}

TEST(HeapTree, ThreadsShareAHeap) {
    heap h("mt");
    auto work = [&h](unsigned seed) {
        std::vector<void*> live;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1103515245u + 12345u;
            if (live.size() < 20 && (seed & 0x100)) {
                void* p = HeapNew((seed >> 16) % 300, &h);
                live.push_back(p);
            } else if (!live.empty()) {
                HeapFree(live.back());
                live.pop_back();
            }
        }
        for (void* p : live) HeapFree(p);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) threads.emplace_back(work, t + 1);
    for (auto& t : threads) t.join();
    EXPECT_NO_THROW(heap::Check());
    EXPECT_EQ(heap::UsedBytes(&h), 0u);
    if (!kPlain) {
        EXPECT_EQ(h.Top(), 16u);
    }
}

}  // namespace
