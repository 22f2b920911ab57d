// The analog trims of a closed-loop scanner (gain and linearity of X, Y and Z) as the controller
// sets them: six 10-bit converters behind one register, written a bit at a time. Bit 0x20 of the
// register is the clock, 0x10 the data, 0x0f a channel address. A rising clock edge with address
// 0 shifts the data bit in (most significant first); a rising edge with a channel's address
// latches the last ten bits into that channel. Every latch is recorded.
//
// Shared between the test's thread and the stream producer's, so every access is locked.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace sim::model {

struct TrimLatch {
    int channel = 0;  // 1..15
    std::uint32_t value = 0;
    int bits = 0;  // bits shifted in since the last latch
    bool operator==(const TrimLatch&) const = default;
};

class ScannerTrims {
public:
    static constexpr int kChannels = 6;
    static constexpr std::uint32_t kClock = 0x20, kData = 0x10, kAddress = 0x0f;

    // One write of the register (its 16-bit value).
    void Write(std::uint32_t value);
    // The value a channel (1..6) latched last; none before its first latch.
    std::optional<std::uint32_t> Channel(int channel) const;
    std::vector<TrimLatch> Latches() const;
    void ClearLatches();

private:
    mutable std::mutex lock_;
    bool clock_ = false;
    std::uint32_t shift_ = 0;
    int bits_ = 0;
    std::array<std::optional<std::uint32_t>, kChannels> channels_{};
    std::vector<TrimLatch> latches_;
};

}  // namespace sim::model
