#include <benchmark/benchmark.h>

#include "CvImageProcessing/cipmath.h"

#include <cmath>
#include <vector>

namespace {

std::vector<float> wave(size_t n) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(std::sin(0.013 * static_cast<double>(i)) +
                                  0.25 * std::cos(0.7 * static_cast<double>(i)));
    return v;
}

// Forward real transform of n samples (plan made and destroyed on every call, as in use).
void BM_CIPReal1DFft(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto src = wave(static_cast<size_t>(n));
    std::vector<float> dst(static_cast<size_t>(n));
    CIPMath& m = cipMath();
    for (auto _ : state) {
        m.real1DFft(src.data(), dst.data(), n);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CIPReal1DFft)->Arg(512)->Arg(1024)->Arg(4096);

// Forward 2-D real transform of an n x n raster.
void BM_CIPReal2DFft(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto src = wave(static_cast<size_t>(n) * static_cast<size_t>(n));
    std::vector<double> spec(static_cast<size_t>(n) * static_cast<size_t>(n / 2 + 1) * 2);
    CIPMath& m = cipMath();
    for (auto _ : state) {
        m.real2DFft(src.data(), spec.data(), n, n);
        benchmark::DoNotOptimize(spec.data());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_CIPReal2DFft)->Arg(512)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
