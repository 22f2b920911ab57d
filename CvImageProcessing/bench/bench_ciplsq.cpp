#include <benchmark/benchmark.h>

#include "CvImageProcessing/ciplsq.h"

#include <cmath>
#include <vector>

namespace {

// Least-squares plane through every pixel of an n x n image (the plane-levelling workload).
void BM_CIPLeastSquaresPlaneFit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> img(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            img[static_cast<size_t>(y) * n + x] =
                0.01f * x - 0.02f * y + 3.0f * std::sin(0.05f * static_cast<float>(x + y));
    CIPNoCrossSurface plane;
    plane.init(2);
    for (auto _ : state) {
        plane.initLeastSquares(0);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                plane.addPoint(static_cast<float>(x), static_cast<float>(y),
                               img[static_cast<size_t>(y) * n + x]);
        benchmark::DoNotOptimize(plane.solveLeastSquares());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_CIPLeastSquaresPlaneFit)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
