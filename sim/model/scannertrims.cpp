#include "sim/model/scannertrims.h"

namespace sim::model {

void ScannerTrims::Write(std::uint32_t value) {
    std::lock_guard g(lock_);
    const bool clock = (value & kClock) != 0;
    const bool rising = clock && !clock_;
    clock_ = clock;
    if (!rising) return;
    const int address = int(value & kAddress);
    if (address == 0) {
        shift_ = ((shift_ << 1) | ((value & kData) != 0 ? 1u : 0u)) & 0x3FF;
        ++bits_;
        return;
    }
    if (address <= kChannels) channels_[std::size_t(address - 1)] = shift_;
    latches_.push_back({address, shift_, bits_});
    bits_ = 0;
}

std::optional<std::uint32_t> ScannerTrims::Channel(int channel) const {
    std::lock_guard g(lock_);
    if (channel < 1 || channel > kChannels) return std::nullopt;
    return channels_[std::size_t(channel - 1)];
}

std::vector<TrimLatch> ScannerTrims::Latches() const {
    std::lock_guard g(lock_);
    return latches_;
}

void ScannerTrims::ClearLatches() {
    std::lock_guard g(lock_);
    latches_.clear();
}

}  // namespace sim::model
