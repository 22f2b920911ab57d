// Turns what the controller's DSP program is told into settings of the microscope model: the
// scan set-up gives pixels, lines and the line time, the scan registers the area, the feedback
// registers the loop, and the scan commands start and halt the raster. The controller calls in
// with its lock held, so the link only notes the changes; the stream producer applies them to
// the model before each line, under its own lock.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "sim/controller/simcontroller.h"
#include "sim/model/instrumentmodel.h"

namespace sim {

struct SimStreamSource;

// Register numbers the model listens to.
inline constexpr int kSimRegXOffset = 528;
inline constexpr int kSimRegYOffset = 529;
inline constexpr int kSimRegXSize = 530;
inline constexpr int kSimRegYSize = 531;
inline constexpr int kSimRegSamplePeriod = 518;  // the sample period in 0.1 µs
inline constexpr int kSimRegFbInput = 1026;      // the input the loop follows
inline constexpr int kSimRegFbSet = 1027;
inline constexpr int kSimRegFbIgain = 1029;
inline constexpr int kSimRegFbPgain = 1030;
inline constexpr int kSimRegFbAccum = 1032;  // the loop's integrator
inline constexpr int kSimRegZlimit = 1059;   // MDAC0: the Z range multiplier
inline constexpr int kSimRegMotor = 0x204;   // motor output bits 11-14
inline constexpr int kSimRegZscan = 0x200;   // the loop's Z output
inline constexpr int kSimRegTrim = 520;      // the scanner trims' clocked bits
inline constexpr int kSimRegLoopX = 1039;    // the closed loop's X and Y set-points
inline constexpr int kSimRegLoopY = 1040;

// What the producer does with the next line.
// A Z ramp with raw capture (commands 11 and 12): Z from `start` to `end` (Zscan LSB) over
// `samples` samples of the input register `input`, one raw block: the samples from its start,
// status word 3 (a line's direction) set to kRampDirection.
inline constexpr std::int16_t kRampDirection = 2;
struct SimRawRamp {
    std::int32_t start = 0, end = 0;
    int samples = 0;
    int input = 0;
};

struct SimLineOrder {
    bool restart = false;            // a scan was started: back to line 0
    bool scanning = false;           // lines advance; otherwise the tip stays on its line
    std::optional<SimRawRamp> ramp;  // a started ramp: the next raw block is its capture
};

class SimModelLink : public SimControllerObserver {
public:
    // SimControllerObserver (under the controller's lock)
    void OnCommand(const DspCommandRecord& command) override;
    void OnRegister(int reg, std::uint32_t word) override;

    // Applies the changes noted since the last call to the model and the stream's geometry.
    SimLineOrder Apply(model::InstrumentModel& model, SimStreamSource& source);

    bool Scanning() const;
    // The lift of the interleave pass (command 24's scan height) in Zscan steps; none while no
    // second pass is set.
    std::optional<std::int32_t> LiftHeight() const;

private:
    struct SetupWords;
    model::RasterSetup RasterOf(const SetupWords& words, const SimStreamSource& source) const;
    // The shaping words of a loaded scan set-up: the four amplitudes and the final word.
    struct SetupWords {
        double shares[4] = {};
        bool yDisable = false;
    };
    struct Pending {
        std::optional<int> pixels, lines, samplesPerPoint;
        std::optional<SetupWords> setup;
        std::optional<std::uint32_t> xSize, ySize, xOffset, yOffset, samplePeriod;
        std::optional<std::uint32_t> setpoint, igain, pgain, accum, zLimit, loopInput;
        std::optional<bool> interleave;
        bool start = false;
        bool halt = false;
        std::vector<int> motorBits;             // every write of the motor output bits, in order
        std::vector<std::uint32_t> trimWrites;  // every write of the trim register, in order
        std::optional<std::uint32_t> loopX, loopY;
        std::optional<std::int16_t> zHold;
        std::optional<std::pair<std::int32_t, std::int32_t>> trigger;  // level, sign
        bool rampStart = false;
        // The sampling sweep of the stand-alone scope: samples and period in 20 us ticks.
        std::optional<std::pair<int, int>> sweep;
    };

    mutable std::mutex lock_;  // a leaf: nothing else is taken under it
    Pending pending_;
    bool scanning_ = false;
    // What the line time is made of, kept across calls.
    int points_ = 0, samples_ = 1;
    std::uint32_t period_ = 0;
    std::optional<SetupWords> setup_;         // the last set-up, once one was loaded
    double sizes_[2] = {}, offsets_[2] = {};  // X and Y geometry registers as they stand
    double loop_[2] = {};                     // the closed-loop set-points as they stand
    std::optional<std::int32_t> lift_;        // under lock_
    std::optional<SimRawRamp> ramp_;          // the last ramp set up, under lock_
};

}  // namespace sim
