// An RF signal generator with a SCPI command set, commands ended by LF. Its modem lines are
// those of a null-modem cable: it holds DTR (the host's DSR and DCD) and RTS (the host's CTS)
// up while it is ready. Set commands answer nothing; a query (":FREQ:FIX?",
// ":POW:LEV:IMM:AMPL?", "*IDN?", ":SYSTEM:ERROR?") answers one line. An unknown command or a
// value out of range puts an error on the error queue, which ":SYSTEM:ERROR?" reads oldest first
// ("+0,\"No error\"" when empty).
//
// The error scenario: RefuseNext makes the generator hold CTS down through the host's next
// command attempts and queues the error text. The generator cannot see an attempt end (the host
// drops and raises its lines again faster than a modem line is watched), so it takes an attempt
// as over once the host has held DTR and RTS up for the give-up time, which the test sets above
// the host's handshake time-out and below twice it.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "sim/serial/serialdevicesim.h"

namespace sim::serial {

class RfGeneratorSim final : public SerialDeviceSim {
public:
    RfGeneratorSim();
    ~RfGeneratorSim() override { Stop(); }

    // Raises (or drops) the generator's DTR and RTS; call after Start.
    void SetReady(bool ready);
    // The host's next `attempts` command attempts find CTS down; `error` goes on the queue.
    void RefuseNext(int attempts, const std::string& error, std::chrono::milliseconds giveUp);

    std::vector<std::string> Commands() const;
    void ClearCommands();
    double FrequencyMHz() const { return frequency_; }
    double PowerDbm() const { return power_; }
    bool Output() const { return output_; }
    bool Modulation() const { return modulation_; }
    size_t QueuedErrors() const;

protected:
    void OnBytes(const uint8_t* data, size_t n) override;
    void OnIdle(Clock::time_point now) override;

private:
    void Handle(const std::string& command);
    void QueueError(const std::string& error);

    std::string line_;
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::deque<std::string> errors_;
    int refusals_ = 0;
    std::chrono::milliseconds giveUp_{0};
    bool attempt_ = false;
    Clock::time_point attemptStart_{};
    std::atomic<double> frequency_{100};
    std::atomic<double> power_{-15};
    std::atomic<bool> output_{false};
    std::atomic<bool> modulation_{false};
};

}  // namespace sim::serial
