#include "sim/serial/trackballsim.h"

#include <algorithm>
#include <cstdlib>

namespace sim::serial {

namespace {

// One axis of a packet as its two signed parts.
void Split(int motion, uint8_t& first, uint8_t& second) {
    motion = std::clamp(motion, TrackballSim::kMinMotion, TrackballSim::kMaxMotion);
    const int a = motion / 2;
    const int b = motion - a;
    first = static_cast<uint8_t>(static_cast<int8_t>(a));
    second = static_cast<uint8_t>(static_cast<int8_t>(b));
}

}  // namespace

TrackballSim::TrackballSim() : SerialDeviceSim("trackball") {}

std::vector<uint8_t> TrackballSim::Encode(const Packet& packet) {
    std::vector<uint8_t> bytes(kPacketSize);
    bytes[0] = static_cast<uint8_t>(0x80 | (packet.bit3 ? 0x08 : 0) | (~packet.buttons & 7));
    Split(packet.dx, bytes[1], bytes[3]);
    Split(packet.dy, bytes[2], bytes[4]);
    return bytes;
}

void TrackballSim::SendPackets(const std::vector<Packet>& script) {
    std::vector<uint8_t> bytes;
    for (const Packet& p : script) {
        std::vector<uint8_t> one = Encode(p);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    SendRaw(bytes);
}

void TrackballSim::Move(int dx, int dy, int buttons, bool bit3) {
    std::vector<Packet> script;
    do {
        const int px = std::clamp(dx, kMinMotion, kMaxMotion);
        const int py = std::clamp(dy, kMinMotion, kMaxMotion);
        script.push_back({px, py, buttons, bit3});
        dx -= px;
        dy -= py;
    } while (dx != 0 || dy != 0);
    SendPackets(script);
}

void TrackballSim::SendRaw(const std::vector<uint8_t>& bytes) { SerialDeviceSim::Send(bytes); }

std::vector<std::string> TrackballSim::LineChanges() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

bool TrackballSim::Powered() const {
    std::lock_guard lock(mutex_);
    return dtr_ && rts_;
}

void TrackballSim::OnModemChange(uint32_t status) {
    const bool dtr = (status & ::serial::MsDsrOn) != 0;
    const bool rts = (status & ::serial::MsCtsOn) != 0;
    std::lock_guard lock(mutex_);
    // Both seen at once: listed in the order that powers up (DTR first) or down (RTS first).
    if (dtr != dtr_ && dtr) changes_.push_back("DTR on");
    if (rts != rts_) changes_.push_back(rts ? "RTS on" : "RTS off");
    if (dtr != dtr_ && !dtr) changes_.push_back("DTR off");
    dtr_ = dtr;
    rts_ = rts;
}

}  // namespace sim::serial
