#include "sim/model/detector.h"

namespace sim::model {

void Detector::Align(const LaserSpot& spot) {
    std::lock_guard g(lock_);
    spot_ = spot;
    script_.clear();
    next_ = 0;
}

void Detector::Script(std::vector<LaserSpot> steps) {
    std::lock_guard g(lock_);
    script_ = std::move(steps);
    next_ = 0;
}

LaserSpot Detector::Sample() {
    std::lock_guard g(lock_);
    if (next_ < script_.size()) spot_ = script_[next_++];
    return spot_;
}

LaserSpot Detector::Current() const {
    std::lock_guard g(lock_);
    return spot_;
}

bool Detector::ScriptRunning() const {
    std::lock_guard g(lock_);
    return next_ < script_.size();
}

}  // namespace sim::model
