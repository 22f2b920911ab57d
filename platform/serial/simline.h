// A serial line inside the process: two ports joined back to back, with the modem lines of a
// null-modem cable (our DTR is the other end's DSR and DCD, our RTS its CTS), ring and any input
// line forced from outside, and scripted short writes and faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/serial/serialport.h"

namespace serial {

struct SimLineState;

class SimPort final : public Port {
public:
    enum class Op { SetLine, Read, Write, Escape, ModemStatus, Purge };

    ~SimPort() override;

    // Output lines as this end last set them.
    bool DtrOn() const;
    bool RtsOn() const;
    // Forces an input line (MsCtsOn, MsDsrOn, MsRingOn, MsRlsdOn) on, on top of the wiring.
    void ForceInput(uint32_t msBit, bool on);
    // Bytes waiting to be read at this end.
    size_t Pending() const;
    // How many bytes this end's input holds before the sender stalls (default 65536).
    void SetInputCapacity(size_t bytes);
    // The next write call through this end moves at most bytes and then ends as if timed out.
    void ScriptShortWrite(size_t bytes);
    // The next call of that kind through this end fails with error and moves nothing.
    void FailNext(Op op, uint32_t error);
    // The line settings this end last applied.
    LineSettings AppliedLine() const;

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
    friend std::pair<std::unique_ptr<SimPort>, std::unique_ptr<SimPort>> MakeSimLine();
    SimPort(std::shared_ptr<SimLineState> state, int side);
    uint32_t TakeFault(Op op);

    std::shared_ptr<SimLineState> state_;
    int side_;
};

// Two joined ends.
std::pair<std::unique_ptr<SimPort>, std::unique_ptr<SimPort>> MakeSimLine();

}  // namespace serial
