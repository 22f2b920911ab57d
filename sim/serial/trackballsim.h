// A serial trackball speaking the five-byte mouse protocol: a status byte 0x80..0x8F (bits 2..0
// the buttons, 0 while pressed; bit 3 as the model sets it), then x, y, x, y motion parts as
// signed bytes. Tests and the virtual instrument script its motion and buttons, send raw bytes
// (junk before a status byte, half packets), and read which of the program's output lines it
// saw raised and dropped: DTR arrives as its DSR, RTS as its CTS on a null-modem line. A pty has
// no modem lines, so over a pty no change is seen. The trackball answers nothing it receives.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sim/serial/serialdevicesim.h"

namespace sim::serial {

class TrackballSim final : public SerialDeviceSim {
public:
    static constexpr int kPacketSize = 5;
    // The most one packet carries on an axis: two parts of -128..127.
    static constexpr int kMinMotion = -256;
    static constexpr int kMaxMotion = 254;

    // buttons: bit set while pressed, as the program reads them. Motion beyond one packet's
    // range is cut to it.
    struct Packet {
        int dx = 0;
        int dy = 0;
        int buttons = 0;
        bool bit3 = false;
    };

    TrackballSim();
    ~TrackballSim() override { Stop(); }

    static std::vector<uint8_t> Encode(const Packet& packet);

    // Sends the packets in order, each as it is.
    void SendPackets(const std::vector<Packet>& script);
    // Moves by dx, dy with the buttons held, in as few packets as the motion needs (at least one).
    void Move(int dx, int dy, int buttons = 0, bool bit3 = false);
    // Sends bytes as they are: junk, or part of a packet.
    void SendRaw(const std::vector<uint8_t>& bytes);

    // The program's line changes in order: "DTR on", "RTS on", "RTS off", "DTR off". Changes seen
    // on one look at the lines are listed raising DTR before RTS and dropping RTS before DTR.
    std::vector<std::string> LineChanges() const;
    // Both lines up: the trackball has power.
    bool Powered() const;

protected:
    void OnBytes(const uint8_t*, size_t) override {}
    void OnModemChange(uint32_t status) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> changes_;
    bool dtr_ = false;
    bool rts_ = false;
};

}  // namespace sim::serial
