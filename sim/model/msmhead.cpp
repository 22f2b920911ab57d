#include "sim/model/msmhead.h"

#include <algorithm>
#include <cmath>

namespace sim::model {

void MsmHead::SetResistance(double ohms) {
    std::lock_guard g(lock_);
    ohms_ = ohms;
}

double MsmHead::Resistance() const {
    std::lock_guard g(lock_);
    return ohms_;
}

void MsmHead::SetSensor(MsmSensor state) {
    std::lock_guard g(lock_);
    state_ = state;
    script_.clear();
    next_ = 0;
}

void MsmHead::Script(std::vector<MsmSensor> states) {
    std::lock_guard g(lock_);
    script_ = std::move(states);
    next_ = 0;
}

void MsmHead::SetHfVolts(double volts) {
    std::lock_guard g(lock_);
    hfVolts_ = volts;
}

double MsmHead::ProbeVolts(double biasMilliamps) {
    std::lock_guard g(lock_);
    if (next_ < script_.size()) state_ = script_[next_++];
    const double amps = std::abs(biasMilliamps) / 1000.0;
    switch (state_) {
    case MsmSensor::open: return 5.0;
    case MsmSensor::shortCircuit: return 0.0;
    case MsmSensor::overRange: return kPreampGain * ohms_ * kOverRangeFactor * amps;
    case MsmSensor::good: break;
    }
    return kPreampGain * ohms_ * amps;
}

std::uint8_t MsmHead::Convert(double volts) {
    return static_cast<std::uint8_t>(std::clamp(std::round(volts / kVoltsPerStep), 0.0, 255.0));
}

std::uint8_t MsmHead::Reading(int channel, double biasVolts) {
    if (channel == kProbeChannel) return Convert(ProbeVolts(biasVolts * kMilliampsPerBiasVolt));
    if (channel == kHfChannel) {
        std::lock_guard g(lock_);
        return Convert(hfVolts_);
    }
    return 0;
}

}  // namespace sim::model
