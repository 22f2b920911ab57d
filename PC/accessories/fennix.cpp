#include "PC/accessories/fennix.h"

#include <memory>

#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

constexpr std::uint8_t kStx = 2;
constexpr std::uint8_t kOrigin = 'C';
constexpr std::uint8_t kDestination = 'X';
constexpr std::uint8_t kLifetime = 4;
constexpr std::uint8_t kEtx = 3;

std::uint8_t Low(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t High(std::int32_t value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }

}  // namespace

Fennix232& Fennix232::Instance() {
    static std::unique_ptr<Fennix232> device(new Fennix232);
    return *device;
}

std::uint8_t Fennix232::Crc8(const std::uint8_t* bytes, std::size_t n) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8C)
                                 : static_cast<std::uint8_t>(crc >> 1);
    }
    return crc;
}

bool Fennix232::SendCommand(std::uint8_t code, std::uint8_t data0, std::uint8_t data1,
                            std::uint8_t data2, std::uint8_t data3) {
    TraceServiceCall("Fennix232::SendCommand");
    lastPacket_ = Packet{kStx,  kOrigin, kDestination, 0,     kLifetime, code,
                         data0, data1,   data2,        data3, 0,         kEtx};
    lastPacket_[10] = Crc8(lastPacket_.data() + 1, 9);
    sent_.push_back(lastPacket_);
    ServiceNoteOnce("Fennix232",
                    "Fennix232: the force accessory's serial line is not built yet; commands are "
                    "built and recorded, not sent\n");
    Debug("pSP = NULL, Flushing serial port\n");
    status_ = "Debug is on, or no Serial Port is selected";
    return true;
}

bool Fennix232::SetPGain(std::int32_t value) {
    return SendCommand(kSetPGain, Low(value), High(value), 0, 0);
}

bool Fennix232::SetITime(std::int32_t value) {
    return SendCommand(kSetITime, Low(value), High(value), 0, 0);
}

bool Fennix232::SetLinearization(bool on) {
    return SendCommand(kSetLinearization, on ? 0xFF : 0, 0, 0, 0);
}

bool Fennix232::SetClosedLoop(bool on) { return SendCommand(kSetClosedLoop, on ? 1 : 0, 0, 0, 0); }
