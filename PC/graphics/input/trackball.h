// The serial trackball that moves the stage, and the decoder of its line protocol.
//
// The trackball sends five-byte packets:
//   byte 0  status: high nibble 1000 (0x80..0x8F) marks a packet's first byte; bits 2..0 the
//           three buttons, 0 while pressed; bit 3 set by models that report it (see Decode)
//   byte 1  x motion, first part (signed)      byte 3  x motion, second part (signed)
//   byte 2  y motion, first part (signed)      byte 4  y motion, second part (signed)
// Reads never wait: a poll takes what has arrived, and a packet split across polls is completed
// by the later ones. Only the first byte of a packet is looked for; bytes before it are junk.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "PC/graphics/input/motiondevice.h"

class SerComm;

// The equipment type of the serial-port assignment that carries the trackball ("Track Ball").
constexpr int kSerialEquipTrackBall = 0;

// Packet assembly and decoding over a byte source, without a port of its own.
class TrackballPackets {
public:
    static constexpr int kPacketSize = 5;
    // The read status that only says fewer bytes than asked for had arrived.
    static constexpr std::uint32_t kShortRead = 21;
    // A poll stops after this many packets, so that a line that never goes quiet cannot hold
    // the caller for ever; the rest waits for the next poll.
    static constexpr int kMaxPacketsPerPoll = 1024;

    // Reads at most count bytes that have already arrived into buffer and sets count to the
    // number read; returns 0, kShortRead or an error number (the bytes then count as none).
    using Reader = std::function<std::uint32_t(std::uint8_t* buffer, int& count)>;

    explicit TrackballPackets(Reader reader);

    // Reads every complete packet now available. The motion of the packets read before a
    // change of the buttons within this poll is dropped; answers the packets that counted.
    int Poll();

    std::int32_t Buttons() const { return buttons_; }
    std::int32_t TotalX() const { return totalX_; }
    std::int32_t TotalY() const { return totalY_; }
    void SetTotals(std::int32_t x, std::int32_t y);
    // The motion the last poll added to the totals (0 when it found no packet).
    std::int32_t PollDx() const { return pollDx_; }
    std::int32_t PollDy() const { return pollDy_; }
    // The motion of the last decoded packet.
    std::int32_t PacketDx() const { return packetDx_; }
    std::int32_t PacketDy() const { return packetDy_; }
    // Bytes of a partial packet held for the next poll (0..4).
    int Fill() const { return fill_; }
    bool Bit3Latched() const { return bit3Latch_; }

private:
    bool ReadPacket();
    void Decode();
    void Lost();

    Reader reader_;
    std::array<std::uint8_t, kPacketSize> packet_{};
    int fill_ = 0;
    std::int32_t buttons_ = 0;
    std::int32_t totalX_ = 0;
    std::int32_t totalY_ = 0;
    std::int32_t pollDx_ = 0;
    std::int32_t pollDy_ = 0;
    std::int32_t packetDx_ = 0;
    std::int32_t packetDy_ = 0;
    bool bit3Latch_ = false;
};

// One axis of the trackball's rate: the mean motion per packet, limited to +-maxCount, as a
// percentage of maxCount (truncated toward zero). 0 when no packet came.
std::int32_t TrackballRate(std::int32_t moved, int packets, std::int32_t maxCount);

// The trackball on the serial port that the assignment list gives "Track Ball". The stage
// creates one at its start-up and polls it for its rate and its buttons.
class Trackball final : public MotionDevice {
public:
    // Opens the port, powers the trackball from DTR and RTS and empties the line; when the port
    // does not open the operator is told and the trackball stays closed. maxCount is the motion
    // per packet that GetRate reports as 100.
    explicit Trackball(std::int32_t maxCount);
    // Drops RTS, then DTR, and closes the port.
    ~Trackball() override;

    void Flush() override;
    void GetDelta(std::int32_t& x, std::int32_t& y) override;
    void GetTotals(std::int32_t& x, std::int32_t& y) override;
    void SetTotals(std::int32_t x, std::int32_t y) override;
    void GetRate(std::int32_t& x, std::int32_t& y) override;
    // The stage brackets its own state flag with these; the trackball keeps reading.
    void Disable() override {}
    void Enable() override {}
    bool IsAsync() override { return async_; }
    bool AsyncReady() override { return async_; }
    bool IsOpen() override;

    // The buttons of the last packet, bit set while pressed; 7 after a read error or junk.
    std::int32_t Buttons() const { return packets_.Buttons(); }
    // Reads every complete packet now available; answers how many counted.
    int Poll();

    // The 0-based COM port index, -1 when no port carries the trackball.
    int PortIndex() const { return portIndex_; }
    std::int32_t MaxCount() const { return maxCount_; }
    const TrackballPackets& Packets() const { return packets_; }

    // The serial handle outlives the trackball (the next one replaces it); this deletes it.
    static void DeletePort();

private:
    std::uint32_t Read(std::uint8_t* buffer, int& count);
    bool OwnsPort() const;

    std::int32_t portIndex_ = -1;
    std::int32_t maxCount_;
    TrackballPackets packets_;
    SerComm* port_ = nullptr;       // not owned: the handle this trackball made
    std::uint64_t portNumber_ = 0;  // which handle that was, to tell it from a later one
    bool async_ = false;
};
