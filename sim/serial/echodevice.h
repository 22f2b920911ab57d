// A small line-command device used to exercise the simulator base. Commands end with CR
// (LF is ignored); each gets one reply ending with CR:
//   "PING"      -> "PONG"
//   "ECHO text" -> "text"
//   "DSR?"      -> "DSR 1" or "DSR 0", the device's DSR input
//   anything else -> "ERR"
#pragma once

#include <atomic>
#include <string>

#include "sim/serial/serialdevicesim.h"

namespace sim::serial {

class EchoDevice final : public SerialDeviceSim {
public:
    EchoDevice() : SerialDeviceSim("echo") {}
    ~EchoDevice() override { Stop(); }

    // Commands handled so far.
    int Commands() const { return commands_; }
    // Sends an unsolicited line (any thread).
    void Announce(const std::string& text) { Send(text + "\r"); }

protected:
    void OnBytes(const uint8_t* data, size_t n) override;

private:
    std::string line_;
    std::atomic<int> commands_{0};
};

}  // namespace sim::serial
