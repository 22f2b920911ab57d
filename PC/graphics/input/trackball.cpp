#include "PC/graphics/input/trackball.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "PC/hardware/rs232.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/timer.h"

namespace {

// The one serial handle of the trackball; a new trackball replaces it, none deletes it. Each
// handle is numbered: a new one may sit where the old one was.
std::unique_ptr<SerComm> trackballPort;
std::uint64_t trackballPortNumber = 0;

constexpr std::uint8_t kSyncMask = 0xF0;
constexpr std::uint8_t kSync = 0x80;
constexpr std::int32_t kNoButtons = 7;

bool IsBadStatus(std::uint32_t status) {
    return status != 0 && status != TrackballPackets::kShortRead;
}

// Totals are 32-bit and wrap rather than overflow.
std::int32_t AddWrapped(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// ---- TrackballPackets -----------------------------------------------------------------------

TrackballPackets::TrackballPackets(Reader reader) : reader_(std::move(reader)) {}

void TrackballPackets::SetTotals(std::int32_t x, std::int32_t y) {
    totalX_ = x;
    totalY_ = y;
}

void TrackballPackets::Lost() {
    buttons_ = kNoButtons;
    packetDx_ = 0;
    packetDy_ = 0;
}

// One step of assembly; true when a packet is complete.
bool TrackballPackets::ReadPacket() {
    if (fill_ == 0) {
        int n = kPacketSize;
        const std::uint32_t status = reader_(packet_.data(), n);
        if (IsBadStatus(status)) {
            Debug("\n0:status = %d (%xH)", static_cast<int>(status), status);
            Lost();
            return false;
        }
        n = std::clamp(n, 0, kPacketSize);
        if (n == 0) return false;
        const auto* first = std::find_if(packet_.begin(), packet_.begin() + n,
                                         [](std::uint8_t b) { return (b & kSyncMask) == kSync; });
        if (first == packet_.begin() + n) {
            Debug("\n0: no sync");
            Lost();
            return false;
        }
        fill_ = static_cast<int>(packet_.begin() + n - first);
        std::memmove(packet_.data(), first, static_cast<std::size_t>(fill_));
    } else {
        // The bytes that complete a packet are taken as they come, sync-like or not.
        int n = kPacketSize - fill_;
        const std::uint32_t status = reader_(packet_.data() + fill_, n);
        if (IsBadStatus(status)) {
            Debug("\n1:status = %d (%xH)", static_cast<int>(status), status);
            Lost();
            fill_ = 0;
            return false;
        }
        fill_ += std::clamp(n, 0, kPacketSize - fill_);
    }
    if (fill_ < kPacketSize) return false;
    fill_ = 0;
    return true;
}

// Models that set bit 3 report the middle button only in packets that carry bit 3; once bit 3
// has been seen, a packet without it says nothing of that button, which then reads as pressed.
void TrackballPackets::Decode() {
    const auto status = static_cast<std::int8_t>(packet_[0]);
    const bool bit3 = (status & 0x08) != 0;
    if (bit3) bit3Latch_ = true;
    const int mask = bit3Latch_ && !bit3 ? 5 : 7;
    buttons_ = (status & mask) ^ 7;
    auto part = [this](int i) {
        return static_cast<std::int32_t>(static_cast<std::int8_t>(packet_[i]));
    };
    packetDx_ = part(1) + part(3);
    packetDy_ = part(2) + part(4);
}

int TrackballPackets::Poll() {
    int count = 0;
    int read = 0;
    std::int32_t sumX = 0;
    std::int32_t sumY = 0;
    std::int32_t remembered = 0;
    while (read < kMaxPacketsPerPoll && ReadPacket()) {
        Decode();
        if (read++ == 0) {
            remembered = buttons_;
        } else if (buttons_ != remembered) {
            remembered = buttons_;
            count = 0;
            sumX = sumY = 0;
        }
        ++count;
        sumX += packetDx_;
        sumY += packetDy_;
    }
    pollDx_ = count ? sumX : 0;
    pollDy_ = count ? sumY : 0;
    totalX_ = AddWrapped(totalX_, pollDx_);
    totalY_ = AddWrapped(totalY_, pollDy_);
    return count;
}

std::int32_t TrackballRate(std::int32_t moved, int packets, std::int32_t maxCount) {
    if (packets <= 0 || maxCount <= 0) return 0;
    const std::int64_t mean = std::clamp(moved / packets, -maxCount, maxCount);
    return static_cast<std::int32_t>(mean * 100 / maxCount);
}

// ---- Trackball ------------------------------------------------------------------------------

Trackball::Trackball(std::int32_t maxCount)
    : maxCount_(maxCount),
      packets_([this](std::uint8_t* buffer, int& count) { return Read(buffer, count); }) {
    if (maxCount_ < 1) {
        // The stage's "Max mouse count" is 1 to 128; anything less would divide by zero.
        Debug("\nTrackball: max count %d taken as 1", static_cast<int>(maxCount_));
        maxCount_ = 1;
    }
    trackballPort.reset();
    trackballPort = std::make_unique<SerComm>(kSerialEquipTrackBall);
    port_ = trackballPort.get();
    portNumber_ = ++trackballPortNumber;
    portIndex_ = port_->PortIndex();
    if (port_->Open(0)) {
        SayError("Error opening trackball port COM%d\nPlease verify configuration.",
                 portIndex_ + 1);
        return;
    }
    // Reads return at once with what has arrived; the trackball is powered from both lines.
    port_->SetRxTimeout(0);
    port_->SetDTR();
    SleepMs(20);
    port_->SetRTS();
    SleepMs(20);
    Flush();
    Poll();
}

Trackball::~Trackball() {
    if (!OwnsPort() || !port_->IsOpen()) return;
    port_->ClearRTS();
    port_->ClearDTR();
    port_->Close();
}

void Trackball::DeletePort() { trackballPort.reset(); }

bool Trackball::OwnsPort() const {
    return port_ != nullptr && trackballPort.get() == port_ && portNumber_ == trackballPortNumber;
}

std::uint32_t Trackball::Read(std::uint8_t* buffer, int& count) {
    // A closed port (or one a later trackball took over) has nothing to give.
    if (!IsOpen()) {
        count = 0;
        return 0;
    }
    if (!port_->Get(reinterpret_cast<char*>(buffer), count)) return 0;
    return static_cast<std::uint32_t>(port_->RxErrorCode());
}

bool Trackball::IsOpen() { return OwnsPort() && port_->IsOpen(); }

void Trackball::Flush() {
    if (OwnsPort()) port_->Flush();
}

int Trackball::Poll() { return packets_.Poll(); }

void Trackball::GetDelta(std::int32_t& x, std::int32_t& y) {
    Poll();
    x = packets_.PollDx();
    y = packets_.PollDy();
}

void Trackball::GetTotals(std::int32_t& x, std::int32_t& y) {
    Poll();
    x = packets_.TotalX();
    y = packets_.TotalY();
}

void Trackball::SetTotals(std::int32_t x, std::int32_t y) { packets_.SetTotals(x, y); }

void Trackball::GetRate(std::int32_t& x, std::int32_t& y) {
    const int n = Poll();
    x = TrackballRate(packets_.PollDx(), n, maxCount_);
    y = TrackballRate(packets_.PollDy(), n, maxCount_);
}
