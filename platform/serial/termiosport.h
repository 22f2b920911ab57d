// Serial ports on terminal devices (real lines, USB adapters, pseudo-terminals).
#pragma once

#include <memory>
#include <string>

#include "platform/serial/serialport.h"

namespace serial {

class TermiosPort final : public Port {
public:
    // Opens path for exclusive use, raw, 9600 8N1 without flow control, DTR and RTS dropped.
    // Returns null and sets error (2 no such device, 5 in use or not permitted) on failure.
    static std::unique_ptr<TermiosPort> Open(const std::string& path, uint32_t& error);
    ~TermiosPort() override;

    int Fd() const { return fd_; }
    // True when the device has no modem lines (a pseudo-terminal): the output lines are then
    // remembered here and every input line reads as off.
    bool SoftModemLines() const { return softModem_; }

protected:
    uint32_t DoSetLine(const LineSettings& line) override;
    uint32_t DoReadSome(uint8_t* buffer, size_t count, size_t& got) override;
    uint32_t DoWaitReadable(int ms, bool& ready) override;
    uint32_t DoWriteSome(const uint8_t* buffer, size_t count, size_t& put) override;
    uint32_t DoWaitWritable(int ms, bool& ready) override;
    uint32_t DoEscape(uint32_t function) override;
    uint32_t DoModemStatus(uint32_t& status) override;
    uint32_t DoPurge(uint32_t flags) override;

private:
    explicit TermiosPort(int fd) : fd_(fd) {}

    int fd_ = -1;
    bool softModem_ = false;
    int softLines_ = 0;
};

// The terminal control flags (c_cflag: size, parity, stop bits, rate code, receiver on, modem
// lines ignored, no hardware flow control) that a line is set up with.
unsigned ControlFlagsFor(const LineSettings& line);

// The error number for an errno value.
uint32_t ErrorFromErrno(int err);

}  // namespace serial
