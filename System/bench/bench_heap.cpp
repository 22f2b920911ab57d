// Allocate/free pairs of small blocks in the named heaps, against malloc.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "heap.h"

namespace {

// One 32-byte block allocated and freed through the front ends.
void BM_HeapNewFree(benchmark::State& state) {
    heap h("bench");
    for (auto _ : state) {
        void* p = HeapNew(32, &h);
        benchmark::DoNotOptimize(p);
        HeapFree(p);
    }
}
BENCHMARK(BM_HeapNewFree);

// The heap's own operations, without the owner search of the front ends.
void BM_HeapAllocDeallocate(benchmark::State& state) {
    heap h("bench", static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        void* p = h.Alloc(32);
        benchmark::DoNotOptimize(p);
        h.deallocator(p);
    }
}
BENCHMARK(BM_HeapAllocDeallocate)->Arg(0)->Arg(heap::NextFit)->Arg(heap::Growable);

// A pair behind many live blocks: first fit walks them, next fit starts at the rover.
void BM_HeapAllocFreeBehindLiveBlocks(benchmark::State& state) {
    heap h("bench", static_cast<std::uint32_t>(state.range(1)));
    std::vector<void*> live;
    for (int i = 0; i < state.range(0); ++i) live.push_back(h.Alloc(48));
    for (auto _ : state) {
        void* p = h.Alloc(32);
        benchmark::DoNotOptimize(p);
        h.deallocator(p);
    }
    state.counters["live"] = static_cast<double>(live.size());
}
BENCHMARK(BM_HeapAllocFreeBehindLiveBlocks)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({1000, heap::NextFit});

// Many small blocks allocated, then all freed, in a heap of mixed sizes.
void BM_HeapBatch(benchmark::State& state) {
    heap h("bench");
    std::vector<void*> blocks(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = HeapNew(16 + (i % 7) * 8, &h);
        for (std::size_t i = blocks.size(); i-- > 0;) HeapFree(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeapBatch)->Arg(256);

void BM_MallocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* p = std::malloc(32);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree);

}  // namespace
