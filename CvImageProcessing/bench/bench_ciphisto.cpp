// Grain-table histogram: a full table of 5000 grains binned into 256 bins.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "CvImageProcessing/ciphisto.h"

namespace {

void BM_CIPAreaHistogram5000Grains(benchmark::State& state) {
    std::vector<REGION> table(CIPAreaHistogram::kNumRegions);
    std::mt19937 rng(1);
    std::lognormal_distribution<double> area(3.0, 1.0);
    for (REGION& r : table) {
        r.inUse = 1;
        r.area = area(rng);
    }
    CIPAreaHistogram h(table.data(), nullptr, 256);
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.compute());
        benchmark::DoNotOptimize(h.data[0]);
    }
    state.counters["grains"] = h.numSamples;
}
BENCHMARK(BM_CIPAreaHistogram5000Grains)->Unit(benchmark::kMicrosecond);

}  // namespace
