// The pseudo-3-D renderers on a memory display: a 512 x 512 image of gratings and bumps as a
// shaded and a height-coloured surface at 30 degrees, and as a line plot of every profile.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/surfaceview.h"
#include "System/panelstate.h"

namespace {

constexpr int kN = 512;

struct Scene {
    Scene() {
        panelState.SetPath(std::string());
        device.Open();
        grDevice = &device;
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i)
                image[static_cast<std::size_t>(j * kN + i)] =
                    static_cast<std::int16_t>(2000 * std::sin(i * 0.06 + j * 0.02) +
                                              1500 * std::cos(j * 0.05) * std::sin(i * 0.013));
    }
    ~Scene() { grDevice = nullptr; }
    MemoryDisplay display;
    GrScreenDevice device{display};
    std::vector<std::int16_t> image = std::vector<std::int16_t>(kN * kN);
};

void BM_RenderSurface(benchmark::State& state) {
    Scene s;
    const bool colourMode = state.range(0) != 0;
    for (auto _ : state) {
        s.device.ClearAll(254);
        benchmark::DoNotOptimize(RenderSurface(s.image.data(), kN, 1, 30, colourMode));
    }
    state.SetItemsProcessed(state.iterations() * kN * kN);
}
BENCHMARK(BM_RenderSurface)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RenderLinePlot(benchmark::State& state) {
    Scene s;
    const auto spacing = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        s.device.ClearAll(254);
        benchmark::DoNotOptimize(RenderLinePlot(s.image.data(), kN, 30, true, spacing));
    }
    state.SetItemsProcessed(state.iterations() * kN * kN / spacing);
}
BENCHMARK(BM_RenderLinePlot)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
