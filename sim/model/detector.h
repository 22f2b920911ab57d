// The photodetector of the optical lever, as its outputs reach the controller's inputs: where
// the laser spot falls (vertical and horizontal difference signals), how much light arrives
// (the sum) and, when a test fixes it, the lock-in amplitude. The operator aligns laser and
// detector with the tip withdrawn; a test does the same through an alignment script, one
// position per input sample, holding the last one.
//
// Shared between the test's thread and the stream producer's, so every access is locked.
#pragma once
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace sim::model {

// One alignment, in volts at the detector's outputs.
struct LaserSpot {
    double vertical = 0.0;            // (A+B)-(C+D): the lever's bend adds to it in contact
    double horizontal = 0.0;          // (A+C)-(B+D): friction adds to it in contact
    double sum = 6.103515625;         // a well-aligned laser: 20000 counts
    std::optional<double> amplitude;  // unset: the lock-in's own reading
};

class Detector {
public:
    // Every input converter reads +-10 V over 16 bits.
    static constexpr double kCountsPerVolt = 65536.0 / 20.0;

    // Holds one alignment from now on (ends a running script).
    void Align(const LaserSpot& spot);
    // Steps through the positions, one per input sample, then holds the last one.
    void Script(std::vector<LaserSpot> steps);
    // The alignment of this input sample (advances a running script).
    LaserSpot Sample();
    // The alignment as it stands, without advancing.
    LaserSpot Current() const;
    bool ScriptRunning() const;

private:
    mutable std::mutex lock_;
    LaserSpot spot_;
    std::vector<LaserSpot> script_;
    std::size_t next_ = 0;
};

}  // namespace sim::model
