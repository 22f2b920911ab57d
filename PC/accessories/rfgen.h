// The RF signal generator that drives the high-frequency head, on a serial line (equipment type
// 9). It takes SCPI commands ended by a line feed, with a handshake on the modem lines: we raise
// DTR and RTS and send only when the generator answers with DSR and CTS; to read a reply we raise
// RTS briefly, then DTR, and take characters while DSR and DCD are up, until a line feed or until
// the line has been quiet for the idle time. Its error queue is read with ":SYSTEM:ERROR?".
//
// Every bool operation answers true when the generator took the command (success).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "PC/core/devicemgr.h"

class SerComm;

constexpr int kSerialEquipRFGenerator = 9;

class RFGeneratorMgr : public DeviceMgr {
public:
    // Waits of the exchange, in seconds; tests shorten them.
    struct Timing {
        double handshake = 1.0;  // for DSR, then for CTS, before a command
        double pause = 0.1;      // the reply read's RTS pulse and its pause between looks
        double idle = 0.2;       // a reply ends after this long without a character
    };
    static void SetTiming(const Timing& timing);
    static Timing CurrentTiming();

    static constexpr int kAmPath = 1;
    static constexpr std::size_t kReplyLimit = 80;

    RFGeneratorMgr();
    ~RFGeneratorMgr() override;

    // Opens the port and puts the generator into its start-up state.
    void startup() override;
    // Closes the port and takes the modulation signal off the generator.
    void shutdown() override;
    // Routes the controller's modulation signal to the generator in the two HF modes only.
    void update() override;

    bool SendCommand(const std::string& text);
    // The reply (line feed kept) into `out`; true when at least one character came.
    bool ReadReply(std::string& out);

    bool SetFrequency(float megahertz);
    float GetFrequency();
    bool SetPowerLevel(float dbm);
    float GetPowerLevel();
    bool SetOutput(int on);
    bool SetModulation(int on);
    bool Identify(std::string& out);
    bool QueryError(std::string& out);
    // The start-up state: output off, external AM, 100 MHz, -15 dBm; stops at the first refusal.
    bool Configure();

    bool IsOpen() const;
    const std::string& LastCommand() const { return command_; }

private:
    bool WaitFor(bool (SerComm::*line)(), double seconds);
    void DropLines();

    std::unique_ptr<SerComm> port_;
    std::string command_;
    std::string reply_;
};

// The number at the start of a query's reply (an SCPI number, blanks before it allowed, the line
// feed after it). False with the reason in `why` when the reply does not start with one; the
// value is then 0.
bool ParseRFReplyValue(std::string_view reply, double& value, std::string& why);

// The generator's manager (not owned); null when the equipment has no HF head.
RFGeneratorMgr* GetRFGeneratorMgr();
void SetRFGeneratorMgr(RFGeneratorMgr* manager);
