// The base of every serial device simulator. A device runs on a wall-clock thread of its own
// and talks over one end of a line: an in-process simulated line, either end of a
// pseudo-terminal pair, or any port handed in. Every byte that crosses the device's end is
// kept with its time for golden tests, and replies can be dropped, delayed, garbled or
// silenced by script.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/serial/serialport.h"
#include "platform/serial/simline.h"

namespace sim::serial {

using Clock = std::chrono::steady_clock;

// Which way bytes went, seen from the device.
enum class Direction { Rx, Tx };

struct TranscriptEntry {
    Clock::duration at;  // since the transcript began
    Direction dir;
    std::vector<uint8_t> bytes;
};

// Every byte in both directions, in order; safe to read while the device runs.
class Transcript {
public:
    void Record(Direction dir, const uint8_t* data, size_t n);
    void Clear();
    std::vector<TranscriptEntry> Entries() const;
    // All bytes that went one way, joined.
    std::string Bytes(Direction dir) const;
    // One line per entry: ["+S.mmm "] "RX " or "TX " and the bytes quoted, with \r \n \\ \"
    // and \xNN escapes. Merged, runs of the same direction become one line, so that the text
    // does not depend on how the bytes were chunked in time.
    std::string Format(bool withTimes = false, bool merged = true) const;
    static std::string Escape(std::string_view bytes);

private:
    mutable std::mutex mutex_;
    Clock::time_point start_ = Clock::now();
    std::vector<TranscriptEntry> entries_;
};

// A scripted fault on one reply (one Send call).
struct Fault {
    enum class Kind {
        Drop,    // the reply never goes out
        Delay,   // the reply, and everything after it, goes out delay later
        Garble,  // byte byteIndex (clamped to the last) is xored with mask
        Silent,  // from this reply on nothing goes out until SetSilent(false)
    };
    Kind kind = Kind::Drop;
    std::chrono::milliseconds delay{0};
    size_t byteIndex = 0;
    uint8_t mask = 0xFF;
};

class SerialDeviceSim {
public:
    explicit SerialDeviceSim(std::string name);
    SerialDeviceSim(const SerialDeviceSim&) = delete;
    SerialDeviceSim& operator=(const SerialDeviceSim&) = delete;
    // Derived classes must call Stop() in their own destructor, before their members go.
    virtual ~SerialDeviceSim();

    const std::string& Name() const { return name_; }

    // Line attachment, before Start. Each replaces any earlier attachment.
    // The device takes one end of a new simulated line; the other end is the program's.
    std::unique_ptr<::serial::SimPort> AttachSimLine();
    // The device takes the master of a new pty pair; the program opens the returned slave path
    // (through TermiosPort). False with error set on failure.
    bool AttachPtyMaster(std::string& slavePath, uint32_t& error);
    // The device takes the slave of a new pty pair; the program gets the master port.
    std::unique_ptr<::serial::Port> AttachPtySlave(uint32_t& error);
    // The device takes a port opened elsewhere.
    void AttachPort(std::unique_ptr<::serial::Port> port);
    bool Attached() const { return port_ != nullptr; }

    // Runs the device thread; Stop joins it. Start without a line or twice does nothing.
    void Start();
    void Stop();
    bool Running() const { return running_; }

    Transcript& GetTranscript() { return transcript_; }
    const Transcript& GetTranscript() const { return transcript_; }

    // Applies fault to the replyNumber-th reply (1-based, counted over the device's life).
    void ScriptFault(uint64_t replyNumber, const Fault& fault);
    // Applies fault to the next reply not yet made.
    void ScriptNextFault(const Fault& fault);
    void SetSilent(bool silent);
    bool Silent() const { return silent_; }
    // Replies made so far (including dropped or silenced ones).
    uint64_t Replies() const;
    // Blocks until the device has been through its loop with nothing left to send and no
    // input waiting, or until timeout; true when it got there.
    bool WaitIdle(std::chrono::milliseconds timeout);

    // Drives the device's output lines (EscSetDtr ...), from any thread.
    bool Escape(uint32_t function);

protected:
    // Bytes the device received. Called on the device thread.
    virtual void OnBytes(const uint8_t* data, size_t n) = 0;
    // Called on every pass of the device loop (at least every few milliseconds).
    virtual void OnIdle(Clock::time_point /*now*/) {}
    // The device's input modem lines changed (MsCtsOn ... bits).
    virtual void OnModemChange(uint32_t /*status*/) {}

    // Queues one reply, subject to the scripted faults. Callable from any thread.
    void Send(std::string_view bytes);
    void Send(const std::vector<uint8_t>& bytes) {
        Send(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    uint32_t ModemStatus() const { return modem_; }

private:
    struct Outgoing {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };
    void Run();
    void FlushDue(Clock::time_point now);

    std::string name_;
    std::unique_ptr<::serial::Port> port_;
    std::mutex portMutex_;  // port calls from the device thread and Escape
    Transcript transcript_;

    mutable std::mutex mutex_;  // faults, output queue, idle state
    std::condition_variable idleCv_;
    std::map<uint64_t, Fault> faults_;
    std::deque<Outgoing> out_;
    Clock::time_point holdUntil_{};  // delayed replies keep later ones behind them
    uint64_t replies_ = 0;
    uint64_t passes_ = 0;
    bool idle_ = false;
    std::atomic<bool> silent_{false};

    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> modem_{0};
    std::thread thread_;
};

}  // namespace sim::serial
