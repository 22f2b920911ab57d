#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipplanefit.h"

namespace {

// Automatic plane fit of a whole n x n image: surface fit over every pixel, subtraction through
// the float raster, rescale and write-back. Levelling an already levelled image costs the same,
// so the image is not restored between iterations.
void BM_CIPPlanefitAuto(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<short> img(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            img[static_cast<std::size_t>(y) * n + x] = static_cast<short>(
                3 * x - 2 * y + static_cast<int>(40.0 * std::sin(0.05 * (x + y))));
    CIPSingleProcessing ctx(img.data(), n, n);
    auto* lev = static_cast<CIPPlanefitAutoObject*>(
        ctx.adopt2DDataObject([&] { return std::make_unique<CIPPlanefitAutoObject>(&ctx, n, n); }));
    CIPShape* none = nullptr;
    for (auto _ : state) {
        float scale = 0.0f;
        benchmark::DoNotOptimize(lev->compute(2, 0.0f, 1, 0, 0.0f, 0.0f, 2, &none, scale));
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_CIPPlanefitAuto)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
