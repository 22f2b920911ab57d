// A deterministic synthetic sample: height z(x, y) in nm at any position in µm, made of a plane
// tilt, a sinusoidal grating, one straight step, a few grains, seeded noise and an optional
// placed feature. The same seed
// always gives the same surface.
#pragma once
#include <cstdint>
#include <vector>

namespace sim::model {

struct SurfaceParams {
    std::uint64_t seed = 1;
    double tiltX = 0.5;              // nm per µm
    double tiltY = 0.2;              // nm per µm
    double gratingPeriod = 10.0;     // µm
    double gratingAngle = 0.3;       // radians, direction of the grating vector
    double gratingAmplitude = 40.0;  // nm, peak
    double stepX = 20.0;             // µm, the step edge runs along y at this x
    double stepHeight = 25.0;        // nm, added for x >= stepX
    int grains = 6;
    double grainRadius = 2.0;   // µm
    double grainHeight = 15.0;  // nm
    double field = 100.0;       // µm, grains are placed in [-field/2, field/2]^2
    double noise = 1.0;         // nm, peak
    double noiseCell = 0.1;     // µm, lattice of the interpolated noise
    // One raised feature a test places: a round pillar with a vertical wall and a domed top,
    // highest at its centre (radius 0: none).
    double featureX = 0.0, featureY = 0.0;  // µm, its centre
    double featureRadius = 0.0;             // µm
    double featureWall = 0.0;               // nm, the wall's height
    double featureDome = 0.0;               // nm the top rises further at the centre
};

struct Grain {
    double x;       // µm
    double y;       // µm
    double radius;  // µm
    double height;  // nm
};

class SampleSurface {
public:
    explicit SampleSurface(SurfaceParams params = {});

    double Height(double x, double y) const;  // nm at (x, y) in µm

    const SurfaceParams& Params() const { return params_; }
    const std::vector<Grain>& Grains() const { return grains_; }

private:
    double Noise(double x, double y) const;
    double LatticeNoise(std::int64_t i, std::int64_t j) const;

    SurfaceParams params_;
    std::vector<Grain> grains_;
};

}  // namespace sim::model
