#include "sim/model/positionsensors.h"

namespace sim::model {

void PositionSensors::Fit(bool on) {
    std::lock_guard g(lock_);
    fitted_ = on;
}

bool PositionSensors::Fitted() const {
    std::lock_guard g(lock_);
    return fitted_;
}

void PositionSensors::Displace(double xUm, double yUm) {
    std::lock_guard g(lock_);
    x_ += xUm * kCountsPerMicron;
    y_ += yUm * kCountsPerMicron;
}

void PositionSensors::SetNeverSettles(bool on) {
    std::lock_guard g(lock_);
    neverSettles_ = on;
}

void PositionSensors::SetLoopSetpoints(double x, double y) {
    std::lock_guard g(lock_);
    loopX_ = x;
    loopY_ = y;
}

void PositionSensors::Follow(double xUm, double yUm) {
    std::lock_guard g(lock_);
    const double tx = xUm * kCountsPerMicron - loopX_, ty = yUm * kCountsPerMicron - loopY_;
    ++ticks_;
    if (neverSettles_) {
        const double swing = ticks_ % 2 == 0 ? kRingCounts : -kRingCounts;
        x_ = tx + swing;
        y_ = ty - swing;
        return;
    }
    x_ += (tx - x_) * kSettleShare;
    y_ += (ty - y_) * kSettleShare;
}

SensorReading PositionSensors::Read() const {
    std::lock_guard g(lock_);
    return {x_, y_};
}

}  // namespace sim::model
