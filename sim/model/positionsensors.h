// The position sensors of a closed-loop XY scanner, as the controller's sensor inputs read them:
// each measures where its piezo axis stands, in sensor counts (100 µm over the converter's 16
// bits). The piezo does not arrive at once: after a move it settles, closing a fixed share of
// the remaining distance every tick of the controller's clock, so a centring is seen to finish
// some ticks later. A never-settling scanner rings about its place and never comes within the
// centring tolerance.
//
// Shared between the test's thread and the stream producer's, so every access is locked.
#pragma once
#include <mutex>

namespace sim::model {

struct SensorReading {
    double x = 0.0, y = 0.0;  // counts
};

class PositionSensors {
public:
    static constexpr double kCountsPerMicron = 65536.0 / 100.0;
    static constexpr double kSettleShare = 0.25;  // of the remaining distance, per tick
    static constexpr double kRingCounts = 400.0;  // the never-settling scanner's swing

    // A scanner with sensors: the inputs carry them (unfitted: the inputs keep their signals).
    void Fit(bool on);
    bool Fitted() const;
    // The piezo crept away from where it was sent (µm from where it was sent).
    void Displace(double xUm, double yUm);
    void SetNeverSettles(bool on);
    // The closed loop's set-points (the signed registers 1039 and 1040): the loop holds the
    // sensors at their negatives.
    void SetLoopSetpoints(double x, double y);
    // One tick: the axes move toward the place sent, the open-loop offsets (µm) plus what the
    // closed loop holds.
    void Follow(double xUm, double yUm);
    SensorReading Read() const;

private:
    mutable std::mutex lock_;
    bool fitted_ = false;
    bool neverSettles_ = false;
    double x_ = 0.0, y_ = 0.0;  // where the axes stand, counts
    double loopX_ = 0.0, loopY_ = 0.0;
    int ticks_ = 0;
};

}  // namespace sim::model
