// The display-rate paths: a 512 x 512 block of samples through the drawing device into colour
// indices (gain, and histogram equalisation), one live line through the filter, and the
// fixed-point transform of 1024 values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/raster/fixedfft.h"
#include "PC/graphics/raster/signal.h"

namespace {

constexpr std::int32_t kSide = 512;

std::vector<std::int16_t> NoisyBlock() {
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 4000.0);
    std::vector<std::int16_t> block(static_cast<std::size_t>(kSide) * kSide);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::int16_t>(std::clamp(
            noise(random) + static_cast<double>(i % kSide) * 20 - 5000, -32768.0, 32767.0));
    return block;
}

// A device over a memory display, opened: what the live image draws into.
struct OpenDevice {
    OpenDevice() { device.Open(); }
    ~OpenDevice() { device.Close(); }
    MemoryDisplay display;
    GrScreenDevice device{display};
};

void BM_SamplesToBlock512(benchmark::State& state) {
    OpenDevice open;
    const auto block = NoisyBlock();
    for (auto _ : state) {
        open.device.SamplesToBlock(100, 100, block.data(), kSide, kSide, 3 << 14);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_SamplesToBlock512)->Unit(benchmark::kMicrosecond);

void BM_EqualizedToSquare512(benchmark::State& state) {
    OpenDevice open;
    const auto block = NoisyBlock();
    std::vector<std::int32_t> histogram(4096);
    for (auto _ : state) {
        std::fill(histogram.begin(), histogram.end(), 0);
        open.device.EqualizedToSquare(100, 100, block.data(), kSide, histogram.data(), 4096);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_EqualizedToSquare512)->Unit(benchmark::kMicrosecond);

void BM_FilterLine512(benchmark::State& state) {
    const auto block = NoisyBlock();
    std::vector<std::int16_t> out(kSide);
    FilterState filter;
    std::int16_t mean1 = 0, mean2 = 0;
    std::size_t line = 0;
    for (auto _ : state) {
        FilterLine(out.data(), block.data() + line * kSide, kSide, 1, 0x8000, filter, 6, 2, mean1,
                   mean2);
        benchmark::DoNotOptimize(out.data());
        line = (line + 1) % kSide;
    }
    state.SetItemsProcessed(state.iterations() * kSide);
}
BENCHMARK(BM_FilterLine512)->Unit(benchmark::kMicrosecond);

void BM_FixedFFT1024(benchmark::State& state) {
    constexpr std::int32_t n = 1024;
    const auto factors = FftStageFactors(n, false);
    const auto block = NoisyBlock();
    std::vector<FixedComplex> data(n);
    for (std::int32_t i = 0; i < n; ++i)
        data[static_cast<std::size_t>(i)] = {block[static_cast<std::size_t>(i)], 0};
    // Transformed again and again in place: the values wrap, the work stays the same.
    for (auto _ : state) {
        FixedFFT(data.data(), factors.data(), n);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_FixedFFT1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
