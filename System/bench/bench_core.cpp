// Costs of the core's scheduling: a fiber switch by Yield, a call queued to the core thread and
// back, a fiber's whole life. Run: system_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "System/actionvalue.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "platform/kernel/sync.h"

namespace {

struct Partner {
    std::atomic<bool> stop{false};
    static void Main(Partner* p) {
        while (!p->stop) Yield();
    }
};

// Yield between two fibers: every other fiber of the ring (the harness loop, the idle fiber) is
// suspended meanwhile, so each Yield is one switch and one after-switch step.
void BM_FiberSwitchByYield(benchmark::State& state) {
    coretest::RunOnCore([&] {
        Partner partner;
        const action_detail::Packed<Partner*> args(&partner);
        fiber* p = new (processman.ProcessHeap())
            fiber(nullptr, FnRef(&Partner::Main), args.bytes, args.size);
        fiber* me = ProcessManager::Current();
        std::vector<fiber*> others;
        for (fiber* f = me->RingNext(); f != me; f = f->RingNext())
            if (f != p) others.push_back(f);
        for (fiber* f : others) f->suspend();
        for (auto _ : state) Yield();  // me -> partner -> me: two switches
        for (fiber* f : others) f->resume();
        partner.stop = true;
        while (processman.IsLive(p)) Yield();
    });
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["ns_per_switch"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FiberSwitchByYield)->UseRealTime();

void ReleaseSemaphore(std::uintptr_t sem) {
    reinterpret_cast<platform::Semaphore*>(sem)->Release();
}

// A call queued to the core thread from another thread, which waits until it has run.
void BM_QueuedCallToCoreRoundTrip(benchmark::State& state) {
    coretest::StartRuntime();
    platform::Semaphore done(0);
    for (auto _ : state) {
        QueueCoreApc(&ReleaseSemaphore, reinterpret_cast<std::uintptr_t>(&done));
        done.Wait(-1);
    }
}
BENCHMARK(BM_QueuedCallToCoreRoundTrip)->UseRealTime();

void Nothing() {}

// Creating a fiber on the core thread and running it to its end (and freeing).
void BM_FiberLifeOnCore(benchmark::State& state) {
    coretest::RunOnCore([&] {
        for (auto _ : state) {
            new (processman.ProcessHeap()) fiber(&Nothing);
            Yield();
        }
    });
}
BENCHMARK(BM_FiberLifeOnCore)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
