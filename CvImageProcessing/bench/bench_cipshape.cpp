// Scan-line fill of a large polygon.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipshape.h"

namespace {

// A star-like outline of n corners around (500, 500) with radii alternating 450 and 300:
// concave, so most rows cross the outline many times.
std::vector<CIPPoint> starCorners(int n) {
    std::vector<CIPPoint> c;
    c.reserve(static_cast<std::size_t>(n));
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * pi * i / n;
        const double r = (i % 2 == 0) ? 450.0 : 300.0;
        c.emplace_back(static_cast<int>(std::lround(500.0 + r * std::cos(a))),
                       static_cast<int>(std::lround(500.0 + r * std::sin(a))));
    }
    return c;
}

void BM_CIPShapeFillPolygon1000(benchmark::State& state) {
    std::vector<CIPPoint> c = starCorners(1000);
    int points = 0;
    for (auto _ : state) {
        CIPShape s(nullptr, c.data(), static_cast<int>(c.size()));
        points = s.grid->getNumPointsInGrid();
        benchmark::DoNotOptimize(points);
    }
    state.counters["pixels"] = points;
}
BENCHMARK(BM_CIPShapeFillPolygon1000)->Unit(benchmark::kMillisecond);

}  // namespace
