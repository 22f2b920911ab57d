// The master end of a pseudo-terminal pair as a port. Every master is opened through the one
// multiplexer device, so it cannot take the exclusive lock a terminal port takes; this port
// opens it without one. A pty has no modem lines: the output lines are remembered and every
// input line reads as off.
#pragma once

#include <memory>
#include <string>

#include "platform/serial/serialport.h"

namespace sim::serial {

class PtyMasterPort final : public ::serial::Port {
public:
    // Opens a new pair with a raw line; slavePath is the end to hand to the other side.
    static std::unique_ptr<PtyMasterPort> Open(std::string& slavePath, uint32_t& error);
    ~PtyMasterPort() override;

    int Fd() const { return fd_; }
    const std::string& SlavePath() const { return slavePath_; }
    bool DtrOn() const { return dtr_; }
    bool RtsOn() const { return rts_; }

protected:
    uint32_t DoSetLine(const ::serial::LineSettings& line) override;
    uint32_t DoReadSome(uint8_t* buffer, size_t count, size_t& got) override;
    uint32_t DoWaitReadable(int ms, bool& ready) override;
    uint32_t DoWriteSome(const uint8_t* buffer, size_t count, size_t& put) override;
    uint32_t DoWaitWritable(int ms, bool& ready) override;
    uint32_t DoEscape(uint32_t function) override;
    uint32_t DoModemStatus(uint32_t& status) override;
    uint32_t DoPurge(uint32_t flags) override;

private:
    explicit PtyMasterPort(int fd) : fd_(fd) {}

    int fd_ = -1;
    std::string slavePath_;
    bool dtr_ = false;
    bool rts_ = false;
};

}  // namespace sim::serial
