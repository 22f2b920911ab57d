// Cost of one raw fiber switch: the main fiber and a partner ping-pong, two switches a round.
#include "platform/kernel/fibercontext.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::FiberContext;

struct PingPong {
    FiberContext* main = nullptr;
    FiberContext* partner = nullptr;
};

void PartnerEntry(void* p) {
    auto* pp = static_cast<PingPong*>(p);
    for (;;) FiberContext::Switch(pp->partner, pp->main);
}

void BM_FiberSwitchRoundTrip(benchmark::State& state) {
    PingPong pp;
    std::unique_ptr<FiberContext> self(FiberContext::ConvertCurrentThread());
    FiberContext partner(&PartnerEntry, &pp);
    pp.main = self.get();
    pp.partner = &partner;
    for (auto _ : state) FiberContext::Switch(pp.main, pp.partner);
    // Two switches per iteration (there and back).
    state.SetItemsProcessed(state.iterations() * 2);
    // Seconds per single switch.
    state.counters["per_switch"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FiberSwitchRoundTrip);

void BM_FiberCreate(benchmark::State& state) {
    for (auto _ : state) {
        FiberContext f(&PartnerEntry, nullptr);
        benchmark::DoNotOptimize(f.StackHigh());
    }
}
BENCHMARK(BM_FiberCreate);

}  // namespace

BENCHMARK_MAIN();
