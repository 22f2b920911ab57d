#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CvImageProcessing/cip2dobject.h"
#include "CvImageProcessing/cipcontext.h"

namespace {

std::vector<short> surface(int n) {
    std::vector<short> v(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            v[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] =
                static_cast<short>(800.0 * std::sin(0.05 * x) * std::cos(0.031 * y) +
                                   (x * 7 + y * 13) % 97);
    return v;
}

// PSD of a whole n x n image: mode 0 radial, 1 rows, 2 columns (region fill included).
void BM_CIPPsd2D(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    auto img = surface(n);
    CIPSingleProcessing ctx(img.data(), n, n);
    CIPPsd2D psd(&ctx, n, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(psd.compute(mode));
        benchmark::DoNotOptimize(psd.getPsdData());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_CIPPsd2D)
    ->Args({512, 0})
    ->Args({512, 1})
    ->Args({512, 2})
    ->Args({2048, 0})
    ->Args({2048, 1})
    ->Args({2048, 2})
    ->Unit(benchmark::kMillisecond);

// Autocorrelation of a whole n x n image, written back into it (refilled every round).
void BM_CIPAutoCorolation(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto source = surface(n);
    auto img = source;
    CIPSingleProcessing ctx(img.data(), n, n);
    CIPAutoCorolation a(&ctx, n, n);
    for (auto _ : state) {
        state.PauseTiming();
        img = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(a.compute());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_CIPAutoCorolation)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
