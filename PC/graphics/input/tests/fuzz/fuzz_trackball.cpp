// Fuzz target: the trackball's packet decoder over a line that delivers the input. The first
// byte sets how the reads are cut (1 to 5 bytes each, and which reads fail) and the second the
// max count of the rate, so junk, sync bytes, split packets and read errors all come up.
#include <cstdint>
#include <cstdlib>

#include "PC/graphics/input/trackball.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned cut = data[0];
    const std::int32_t maxCount = 1 + data[1] % 128;
    std::size_t at = 2;
    unsigned reads = 0;
    TrackballPackets packets([&](std::uint8_t* buffer, int& count) -> std::uint32_t {
        ++reads;
        if ((cut & 0xC0) && reads % (1 + (cut >> 6) * 7) == 0) {
            count = 0;
            return 1117;
        }
        const int chunk = 1 + static_cast<int>((cut + reads) % 5);
        int n = 0;
        while (n < count && n < chunk && at < size) buffer[n++] = data[at++];
        const bool shortRead = n < count;
        count = n;
        return shortRead ? TrackballPackets::kShortRead : 0;
    });
    for (int polls = 0; polls < 100000 && (at < size || packets.Fill() != 0); ++polls) {
        const int n = packets.Poll();
        Check(n >= 0 && n <= TrackballPackets::kMaxPacketsPerPoll);
        Check(packets.Fill() >= 0 && packets.Fill() < TrackballPackets::kPacketSize);
        Check(packets.Buttons() >= 0 && packets.Buttons() <= 7);
        Check(packets.PacketDx() >= -256 && packets.PacketDx() <= 254);
        Check(packets.PacketDy() >= -256 && packets.PacketDy() <= 254);
        const std::int32_t rx = TrackballRate(packets.PollDx(), n, maxCount);
        const std::int32_t ry = TrackballRate(packets.PollDy(), n, maxCount);
        Check(rx >= -100 && rx <= 100 && ry >= -100 && ry <= 100);
        if (n == 0 && at >= size) break;
    }
    return 0;
}
