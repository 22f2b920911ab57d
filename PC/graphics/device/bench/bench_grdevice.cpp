// The drawing device's image paths on a memory display: a 512 x 512 block of samples into
// colour indices, the same block equalised, and the repaint request that follows.
#include <benchmark/benchmark.h>

#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "System/panelstate.h"

namespace {

constexpr int kN = 512;

struct Scene {
    Scene() {
        panelState.SetPath(std::string());
        device.Open();
        device.Flush();
        for (int i = 0; i < kN * kN; ++i)
            samples[i] = static_cast<std::int16_t>((i * 37) % 65536 - 32768);
    }
    MemoryDisplay display;
    GrScreenDevice device{display};
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(kN * kN);
};

void BM_SamplesToBlock(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.device.SamplesToBlock(0, 0, s.samples.data(), kN, kN, 1 << 12);
        s.device.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kN * kN);
}
BENCHMARK(BM_SamplesToBlock)->Unit(benchmark::kMillisecond);

void BM_EqualizedToSquare(benchmark::State& state) {
    Scene s;
    std::vector<std::int32_t> histogram(4096);
    for (auto _ : state) {
        std::fill(histogram.begin(), histogram.end(), 0);
        s.device.EqualizedToSquare(0, 0, s.samples.data(), kN, histogram.data(), 4096);
        s.device.Flush();
    }
    state.SetItemsProcessed(state.iterations() * kN * kN);
}
BENCHMARK(BM_EqualizedToSquare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
