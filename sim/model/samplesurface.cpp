#include "sim/model/samplesurface.h"

#include <cmath>
#include <numbers>

namespace sim::model {
namespace {

std::uint64_t Mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Uniform in [0, 1) from a hash.
double Unit(std::uint64_t h) { return static_cast<double>(h >> 11) * 0x1.0p-53; }

}  // namespace

SampleSurface::SampleSurface(SurfaceParams params) : params_(params) {
    std::uint64_t state = Mix(params_.seed ^ 0x5a5a5a5aULL);
    auto next = [&state] {
        state = Mix(state);
        return Unit(state);
    };
    for (int i = 0; i < params_.grains; ++i) {
        Grain g{};
        g.x = (next() - 0.5) * params_.field;
        g.y = (next() - 0.5) * params_.field;
        g.radius = params_.grainRadius * (0.6 + 0.8 * next());
        g.height = params_.grainHeight * (0.6 + 0.8 * next());
        grains_.push_back(g);
    }
}

double SampleSurface::LatticeNoise(std::int64_t i, std::int64_t j) const {
    std::uint64_t h = Mix(params_.seed);
    h = Mix(h ^ static_cast<std::uint64_t>(i));
    h = Mix(h ^ static_cast<std::uint64_t>(j));
    return (2.0 * Unit(h) - 1.0) * params_.noise;
}

// Bilinear between lattice values, so the surface stays continuous for the feedback loop.
double SampleSurface::Noise(double x, double y) const {
    if (params_.noise == 0.0 || params_.noiseCell <= 0.0) return 0.0;
    const double u = x / params_.noiseCell;
    const double v = y / params_.noiseCell;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const auto i = static_cast<std::int64_t>(fu);
    const auto j = static_cast<std::int64_t>(fv);
    const double a = u - fu;
    const double b = v - fv;
    const double n00 = LatticeNoise(i, j);
    const double n10 = LatticeNoise(i + 1, j);
    const double n01 = LatticeNoise(i, j + 1);
    const double n11 = LatticeNoise(i + 1, j + 1);
    return (n00 * (1 - a) + n10 * a) * (1 - b) + (n01 * (1 - a) + n11 * a) * b;
}

double SampleSurface::Height(double x, double y) const {
    const SurfaceParams& p = params_;
    double z = p.tiltX * x + p.tiltY * y;
    if (p.gratingPeriod > 0.0) {
        const double along = x * std::cos(p.gratingAngle) + y * std::sin(p.gratingAngle);
        z += p.gratingAmplitude * std::sin(2.0 * std::numbers::pi * along / p.gratingPeriod);
    }
    if (x >= p.stepX) z += p.stepHeight;
    for (const Grain& g : grains_) {
        const double r2 = ((x - g.x) * (x - g.x) + (y - g.y) * (y - g.y)) / (g.radius * g.radius);
        if (r2 < 1.0) z += g.height * (1.0 - r2) * (1.0 - r2);
    }
    if (p.featureRadius > 0.0) {
        const double dx = x - p.featureX, dy = y - p.featureY;
        const double r2 = (dx * dx + dy * dy) / (p.featureRadius * p.featureRadius);
        if (r2 < 1.0) z += p.featureWall + p.featureDome * (1.0 - r2);
    }
    return z + Noise(x, y);
}

}  // namespace sim::model
