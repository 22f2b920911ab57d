#include "platform/serial/serialport.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace serial {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left from now until a deadline, rounded up so a wait never ends just short of it.
int MsLeft(Clock::time_point now, Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<long long>(left, 1'000'000'000));
}

}  // namespace

bool Port::GetLine(LineSettings& line) {
    line = line_;
    return Done(0);
}

bool Port::SetLine(const LineSettings& line) {
    if (line.baud == 0 || line.byteSize < 5 || line.byteSize > 8 ||
        (line.parity != NoParity && line.parity != OddParity && line.parity != EvenParity) ||
        (line.stopBits != OneStopBit && line.stopBits != TwoStopBits))
        return Done(ErrorInvalidParameter);
    uint32_t error = DoSetLine(line);
    if (error == 0) line_ = line;
    return Done(error);
}

bool Port::GetTimeouts(Timeouts& timeouts) {
    timeouts = timeouts_;
    return Done(0);
}

bool Port::SetTimeouts(const Timeouts& timeouts) {
    // Both "return at once when something waits" constants at MaxDword are refused, as the
    // emulated system does.
    if (timeouts.readInterval == MaxDword && timeouts.readTotalMultiplier == MaxDword &&
        timeouts.readTotalConstant == MaxDword)
        return Done(ErrorInvalidParameter);
    timeouts_ = timeouts;
    return Done(0);
}

bool Port::Read(void* buffer, uint32_t count, uint32_t& moved) {
    moved = 0;
    return Done(ReadLoop(static_cast<uint8_t*>(buffer), count, moved));
}

bool Port::Write(const void* buffer, uint32_t count, uint32_t& moved) {
    moved = 0;
    return Done(WriteLoop(static_cast<const uint8_t*>(buffer), count, moved));
}

bool Port::Escape(uint32_t function) {
    if (function < EscSetRts || function > EscClrDtr) return Done(ErrorInvalidParameter);
    return Done(DoEscape(function));
}

bool Port::GetModemStatus(uint32_t& status) {
    status = 0;
    uint32_t error = DoModemStatus(status);
    if (error != 0) status = 0;
    status &= MsCtsOn | MsDsrOn | MsRingOn | MsRlsdOn;
    return Done(error);
}

bool Port::Purge(uint32_t flags) {
    if (flags & ~(PurgeTxAbort | PurgeRxAbort | PurgeTxClear | PurgeRxClear))
        return Done(ErrorInvalidParameter);
    return Done(DoPurge(flags));
}

uint32_t Port::ReadLoop(uint8_t* buffer, uint32_t count, uint32_t& moved) {
    if (count == 0) return 0;
    auto take = [&]() -> uint32_t {
        size_t got = 0;
        uint32_t error = DoReadSome(buffer + moved, count - moved, got);
        moved += static_cast<uint32_t>(got);
        return error;
    };
    const Timeouts& t = timeouts_;

    if (t.readInterval == MaxDword && t.readTotalMultiplier == 0 && t.readTotalConstant == 0)
        return take();

    if (t.readInterval == MaxDword && t.readTotalMultiplier == MaxDword &&
        t.readTotalConstant != 0) {
        if (uint32_t error = take(); error != 0 || moved > 0) return error;
        bool ready = false;
        if (uint32_t error = DoWaitReadable(static_cast<int>(t.readTotalConstant), ready))
            return error;
        return ready ? take() : 0;
    }

    std::optional<Clock::time_point> total;
    if (t.readTotalMultiplier != 0 || t.readTotalConstant != 0) {
        uint64_t ms = uint64_t{t.readTotalMultiplier} * count + t.readTotalConstant;
        total = Now() + std::chrono::milliseconds(std::min<uint64_t>(ms, 1ull << 40));
    }
    const bool useInterval = t.readInterval != 0 && t.readInterval != MaxDword;
    Clock::time_point lastByte{};

    for (;;) {
        uint32_t before = moved;
        if (uint32_t error = take()) return error;
        if (moved == count) return 0;
        const Clock::time_point now = Now();
        if (moved != before) lastByte = now;

        int wait = -1;
        if (total) wait = MsLeft(now, *total);
        if (useInterval && moved > 0) {
            int gap = MsLeft(now, lastByte + std::chrono::milliseconds(t.readInterval));
            wait = wait < 0 ? gap : std::min(wait, gap);
        }
        if (wait == 0) return 0;
        bool ready = false;
        if (uint32_t error = DoWaitReadable(wait, ready)) return error;
        // Not readable in time: one of the limits has passed, but take what may have slipped in.
        if (!ready) return take();
    }
}

uint32_t Port::WriteLoop(const uint8_t* buffer, uint32_t count, uint32_t& moved) {
    if (count == 0) return 0;
    std::optional<Clock::time_point> total;
    const Timeouts& t = timeouts_;
    if (t.writeTotalMultiplier != 0 || t.writeTotalConstant != 0) {
        uint64_t ms = uint64_t{t.writeTotalMultiplier} * count + t.writeTotalConstant;
        total = Now() + std::chrono::milliseconds(std::min<uint64_t>(ms, 1ull << 40));
    }
    for (;;) {
        size_t put = 0;
        uint32_t error = DoWriteSome(buffer + moved, count - moved, put);
        moved += static_cast<uint32_t>(put);
        if (error != 0 || moved == count) return error;
        int wait = total ? MsLeft(Now(), *total) : -1;
        if (wait == 0) return 0;
        bool ready = false;
        if (uint32_t werror = DoWaitWritable(wait, ready)) return werror;
        if (!ready) return 0;
    }
}

}  // namespace serial
