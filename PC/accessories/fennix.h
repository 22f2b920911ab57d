// The force accessory's serial device: a controller board that takes 12-byte command packets
// (STX, origin 'C', destination 'X', count, lifetime, command, four data bytes, CRC-8/MAXIM over
// bytes 1 to 9, ETX). The force list's loop settings call its commands directly.
//
// Its serial line is not built yet: a command builds its packet and records it, and answers
// failure with the device's own "no serial port" status, as the device does without a port.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Fennix232 {
public:
    static constexpr std::size_t kPacketSize = 12;
    using Packet = std::array<std::uint8_t, kPacketSize>;

    // Command codes.
    static constexpr std::uint8_t kSetPGain = 1;
    static constexpr std::uint8_t kSetITime = 2;
    static constexpr std::uint8_t kSetLinearization = 11;
    static constexpr std::uint8_t kSetClosedLoop = 13;

    // The one device, made on first use.
    static Fennix232& Instance();

    Fennix232(const Fennix232&) = delete;
    Fennix232& operator=(const Fennix232&) = delete;
    virtual ~Fennix232() = default;

    // Each answers true on failure. Gain and time go as their low and high bytes.
    bool SetPGain(std::int32_t value);
    bool SetITime(std::int32_t value);
    bool SetLinearization(bool on);
    bool SetClosedLoop(bool on);
    bool SendCommand(std::uint8_t code, std::uint8_t data0, std::uint8_t data1, std::uint8_t data2,
                     std::uint8_t data3);

    const Packet& LastPacket() const { return lastPacket_; }
    const std::string& Status() const { return status_; }
    // Every packet built, oldest first.
    const std::vector<Packet>& Sent() const { return sent_; }
    void ClearRecord() { sent_.clear(); }

    // CRC-8/MAXIM (reflected polynomial 0x8C, initial 0, no final XOR).
    static std::uint8_t Crc8(const std::uint8_t* bytes, std::size_t n);

private:
    Fennix232() = default;

    Packet lastPacket_{};
    std::string status_;
    std::vector<Packet> sent_;
};
