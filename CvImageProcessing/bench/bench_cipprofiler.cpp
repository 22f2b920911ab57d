#include <benchmark/benchmark.h>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipprofiler.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSamples = 100000;

// A long scan line: a slow wave, a fine texture and a small tilt.
void fillProfile(CIPProfilerObject& p) {
    for (int i = 0; i < p.numValues; ++i)
        p.data[i] = 800.0f * std::sin(0.0002f * static_cast<float>(i)) +
                    60.0f * std::sin(0.9f * static_cast<float>(i)) + 0.01f * static_cast<float>(i);
}

struct Profile {
    std::vector<short> pixels = std::vector<short>(4, 0);
    CIPSingleProcessing ctx{pixels.data(), 2, 2};
    CIPProfilerObject profile{&ctx, kSamples};
    Profile() { fillProfile(profile); }
};

// Roughness (Ra, Rq, TIR) and waviness of the whole profile: lambda c 800 samples, lambda s 5.
void BM_CIPProfilerRoughnessWaviness(benchmark::State& state) {
    Profile p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.profile.computeRoughnessTIR(0, kSamples - 1, 800, 5));
        benchmark::DoNotOptimize(p.profile.computeWaviness(0, kSamples - 1, 800));
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CIPProfilerRoughnessWaviness)->Unit(benchmark::kMillisecond);

// Mean line of the whole profile through a 2048-entry work object.
void BM_CIPProfilerLowPassFilter(benchmark::State& state) {
    Profile p;
    CIPProfilerObject out(&p.ctx, kSamples);
    CIPProfilerObject work(&p.ctx, CIPProfilerObject::GetMaxReducedSize());
    for (auto _ : state) benchmark::DoNotOptimize(p.profile.lowPassFilter(&out, &work, 800.0));
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_CIPProfilerLowPassFilter)->Unit(benchmark::kMillisecond);

}  // namespace
