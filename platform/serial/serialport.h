// Serial ports: the COM-port calls of the emulated operating system (line settings, time-outs,
// modem lines, purge, read, write) over interchangeable backends. Results follow that system:
// calls return true on success and leave the error number in LastError().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace serial {

// Error numbers as the emulated system reports them (texts print them).
constexpr uint32_t ErrorSuccess = 0;
constexpr uint32_t ErrorInvalidFunction = 1;
constexpr uint32_t ErrorFileNotFound = 2;
constexpr uint32_t ErrorAccessDenied = 5;
constexpr uint32_t ErrorNotReady = 21;
constexpr uint32_t ErrorGenFailure = 31;
constexpr uint32_t ErrorInvalidParameter = 87;
constexpr uint32_t ErrorBusy = 170;
constexpr uint32_t ErrorIoDevice = 1117;
constexpr uint32_t ErrorDeviceNotConnected = 1167;

constexpr uint32_t MaxDword = 0xFFFFFFFFu;

// Parity and stop-bit codes of the line record.
constexpr uint8_t NoParity = 0;
constexpr uint8_t OddParity = 1;
constexpr uint8_t EvenParity = 2;
constexpr uint8_t OneStopBit = 0;
constexpr uint8_t TwoStopBits = 2;

// Escape functions for the output lines.
constexpr uint32_t EscSetRts = 3;
constexpr uint32_t EscClrRts = 4;
constexpr uint32_t EscSetDtr = 5;
constexpr uint32_t EscClrDtr = 6;

// Modem status bits.
constexpr uint32_t MsCtsOn = 0x10;
constexpr uint32_t MsDsrOn = 0x20;
constexpr uint32_t MsRingOn = 0x40;
constexpr uint32_t MsRlsdOn = 0x80;

// Purge flags.
constexpr uint32_t PurgeTxAbort = 0x1;
constexpr uint32_t PurgeRxAbort = 0x2;
constexpr uint32_t PurgeTxClear = 0x4;
constexpr uint32_t PurgeRxClear = 0x8;

// The line: no flow control of any kind, the output lines driven only by Escape.
struct LineSettings {
    uint32_t baud = 9600;
    uint8_t byteSize = 8;  // 5..8
    uint8_t parity = NoParity;
    uint8_t stopBits = OneStopBit;
    bool operator==(const LineSettings&) const = default;
};

// Time-outs in milliseconds, with the emulated system's meaning:
//  - read interval MaxDword and both read totals 0: a read returns at once with what has arrived;
//  - read interval and multiplier MaxDword, 0 < constant < MaxDword: a read returns at once when
//    anything is waiting, else as soon as one byte arrives or after the constant;
//  - otherwise a read ends when the count is full, when multiplier x count + constant has passed
//    (totals 0: no limit) or when more than interval passed between two bytes (0: no limit);
//  - a write ends when all went out or after multiplier x count + constant (both 0: no limit).
// A time-out is not an error: the call succeeds with fewer bytes moved.
struct Timeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
    bool operator==(const Timeouts&) const = default;
};

// One open port. The backend supplies non-blocking primitives; the time-out rules live here so
// that every backend keeps them alike. A port is used by one thread at a time.
class Port {
public:
    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    virtual ~Port() = default;

    bool GetLine(LineSettings& line);
    bool SetLine(const LineSettings& line);
    bool GetTimeouts(Timeouts& timeouts);
    bool SetTimeouts(const Timeouts& timeouts);
    bool Read(void* buffer, uint32_t count, uint32_t& moved);
    bool Write(const void* buffer, uint32_t count, uint32_t& moved);
    bool Escape(uint32_t function);
    bool GetModemStatus(uint32_t& status);
    bool Purge(uint32_t flags);

    uint32_t LastError() const { return lastError_; }

protected:
    // Each returns 0 or an error number. Waits take milliseconds, -1 for no limit, and report
    // through ready whether the port became readable (writable) in time.
    virtual uint32_t DoSetLine(const LineSettings& line) = 0;
    virtual uint32_t DoReadSome(uint8_t* buffer, size_t count, size_t& got) = 0;
    virtual uint32_t DoWaitReadable(int ms, bool& ready) = 0;
    virtual uint32_t DoWriteSome(const uint8_t* buffer, size_t count, size_t& put) = 0;
    virtual uint32_t DoWaitWritable(int ms, bool& ready) = 0;
    virtual uint32_t DoEscape(uint32_t function) = 0;
    virtual uint32_t DoModemStatus(uint32_t& status) = 0;
    virtual uint32_t DoPurge(uint32_t flags) = 0;

    // The line the backend was opened with (reported by GetLine until SetLine succeeds).
    void InitLine(const LineSettings& line) { line_ = line; }

    // The clock the time-outs are measured on: the steady clock, or a test backend's own.
    using Clock = std::chrono::steady_clock;
    virtual Clock::time_point Now() const { return Clock::now(); }

private:
    bool Done(uint32_t error) {
        lastError_ = error;
        return error == 0;
    }
    uint32_t ReadLoop(uint8_t* buffer, uint32_t count, uint32_t& moved);
    uint32_t WriteLoop(const uint8_t* buffer, uint32_t count, uint32_t& moved);

    LineSettings line_;
    Timeouts timeouts_;
    uint32_t lastError_ = 0;
};

}  // namespace serial
