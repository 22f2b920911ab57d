#include "PC/accessories/rfgen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/rs232.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/timer.h"

namespace {

RFGeneratorMgr::Timing timing;
RFGeneratorMgr* theManager = nullptr;

// The controller's modulation signal goes to the generator through this bit.
constexpr int kRoutingRegister = 520;
constexpr std::int32_t kRoutingMask = 2;

std::string Format(const char* format, double value) {
    char text[80];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A query's value; a reply without a number reads as 0 and is logged.
float ReplyValue(const std::string& reply) {
    double value = 0;
    std::string why;
    if (!ParseRFReplyValue(reply, value, why)) Debug("%s\n", why.c_str());
    return static_cast<float>(value);
}

}  // namespace

bool ParseRFReplyValue(std::string_view reply, double& value, std::string& why) {
    value = 0;
    std::size_t at = 0;
    while (at < reply.size() && reply[at] == ' ') ++at;
    std::size_t end = at;
    while (end < reply.size() && end - at < 40 &&
           std::strchr("+-.0123456789eE", reply[end]) != nullptr && reply[end] != '\0')
        ++end;
    const std::string number(reply.substr(at, end - at));
    char* stop = nullptr;
    const double parsed = number.empty() ? 0 : std::strtod(number.c_str(), &stop);
    if (number.empty() || stop == number.c_str()) {
        why = "the generator's reply holds no number: \"" +
              std::string(reply.substr(0, std::min<std::size_t>(reply.size(), 40))) + "\"";
        return false;
    }
    value = parsed;
    return true;
}

void RFGeneratorMgr::SetTiming(const Timing& t) { timing = t; }
RFGeneratorMgr::Timing RFGeneratorMgr::CurrentTiming() { return timing; }

RFGeneratorMgr* GetRFGeneratorMgr() { return theManager; }
void SetRFGeneratorMgr(RFGeneratorMgr* manager) { theManager = manager; }

RFGeneratorMgr::RFGeneratorMgr() = default;

RFGeneratorMgr::~RFGeneratorMgr() {
    if (port_) port_->Close();
    if (theManager == this) theManager = nullptr;
}

bool RFGeneratorMgr::IsOpen() const { return port_ && port_->IsOpen(); }

void RFGeneratorMgr::startup() {
    port_ = std::make_unique<SerComm>(kSerialEquipRFGenerator);
    port_->Open(0);  // a closed port makes every command fail later
    Configure();
}

void RFGeneratorMgr::shutdown() {
    if (port_) port_->Close();
    port_.reset();
    DspSetRegisterMasked(kRoutingRegister, 0, kRoutingMask);
}

void RFGeneratorMgr::update() {
    auto selected = [](int id) {
        DadiElt* e = DadiGetElt(id);
        return e != nullptr && e->IsSelected();
    };
    const bool hf = dadi_mgr.IsLoaded() && (selected(softHFMFMMode) || selected(softHFMSMMode));
    DspSetRegisterMasked(kRoutingRegister, hf ? kRoutingMask : 0, kRoutingMask);
}

// The generator answers a raised line in its own time: the other fibers run at least once
// before each look.
bool RFGeneratorMgr::WaitFor(bool (SerComm::*line)(), double seconds) {
    Deadline deadline;
    deadline.Set(seconds);
    for (;;) {
        Yield();
        if ((port_.get()->*line)()) return true;
        if (deadline.Expired()) return false;
    }
}

void RFGeneratorMgr::DropLines() {
    port_->ClearDTR();
    port_->ClearRTS();
}

bool RFGeneratorMgr::SendCommand(const std::string& text) {
    if (!IsOpen()) return false;
    if (port_->CharReady()) {
        std::string scratch;
        ReadReply(scratch);
    }
    command_ = text.substr(0, 79);
    const std::string line = command_ + "\n";
    port_->SetDTR();
    port_->SetRTS();
    if (!WaitFor(&SerComm::DSR, timing.handshake) || !WaitFor(&SerComm::CTS, timing.handshake)) {
        DropLines();
        return false;
    }
    int count = static_cast<int>(line.size());
    const bool failed = port_->Put(line.data(), count);
    DropLines();
    return !failed && count == static_cast<int>(line.size());
}

bool RFGeneratorMgr::ReadReply(std::string& out) {
    out.clear();
    if (!IsOpen()) return false;
    std::string text;
    Deadline idle;
    idle.Set(timing.idle);
    while (!idle.Expired()) {
        port_->SetRTS();
        WaitSecondsBusy(timing.pause);
        port_->ClearRTS();
        port_->SetDTR();
        if (!WaitFor(&SerComm::DSR, timing.pause) || !WaitFor(&SerComm::DCD, timing.pause)) {
            port_->ClearDTR();
            return false;
        }
        while (port_->CharReady()) {
            if (idle.Expired()) {
                Debug("HP Comm error, reset Microscope");
                port_->ClearDTR();
                return false;
            }
            char c = 0;
            if (text.size() < kReplyLimit && !port_->GetChar(c)) {
                text += c;
                idle.Set(timing.idle);
            } else {
                Debug("no byte, error %x, ", static_cast<unsigned>(port_->RxErrorCode()));
                if (text.size() >= kReplyLimit) break;
            }
        }
        port_->ClearDTR();
        if (!text.empty() && text.back() == '\n') break;
        WaitSecondsBusy(timing.pause);
    }
    reply_ = text;
    out = text;
    return !text.empty();
}

bool RFGeneratorMgr::SetFrequency(float megahertz) {
    return SendCommand(Format(":FREQ:FIX %f MHZ", megahertz));
}

float RFGeneratorMgr::GetFrequency() {
    std::string reply;
    if (!SendCommand(":FREQ:FIX?") || !ReadReply(reply)) return 0;
    return ReplyValue(reply);
}

bool RFGeneratorMgr::SetPowerLevel(float dbm) {
    return SendCommand(Format(":POW:LEV:IMM:AMPL %f DBM", dbm));
}

float RFGeneratorMgr::GetPowerLevel() {
    std::string reply;
    if (!SendCommand(":POW:LEV:IMM:AMPL?") || !ReadReply(reply)) return 0;
    return ReplyValue(reply);
}

bool RFGeneratorMgr::SetOutput(int on) {
    return SendCommand(std::string(":OUTPUT:STATE ") + (on ? "ON" : "OFF"));
}

bool RFGeneratorMgr::SetModulation(int on) {
    return SendCommand(std::string(":OUTPUT:MOD:STATE ") + (on ? "ON" : "OFF"));
}

bool RFGeneratorMgr::Identify(std::string& out) {
    SendCommand("*IDN?");
    return ReadReply(out);
}

bool RFGeneratorMgr::QueryError(std::string& out) {
    out.clear();
    if (!SendCommand(":SYSTEM:ERROR?")) return false;
    return ReadReply(out);
}

bool RFGeneratorMgr::Configure() {
    if (Pscan != nullptr) Pscan->hf_rf()->set_value(0);
    char am[6][40];
    std::snprintf(am[0], sizeof am[0], ":AM%1.1d:DEPTH 100 PCT", kAmPath);
    std::snprintf(am[1], sizeof am[1], ":AM%1.1d:SOURCE EXT%1.1d", kAmPath, 1);
    std::snprintf(am[2], sizeof am[2], ":AM%1.1d:EXT%1.1d:COUPLING %s", kAmPath, 1, "DC");
    std::snprintf(am[3], sizeof am[3], ":AM%1.1d:DEPTH:TRACK OFF", kAmPath);
    const struct {
        std::string command;
        const char* label;
    } steps[] = {
        {"*RST", "*RST: %s, "},
        {":OUTPUT:STATE OFF", "RF Off: %s, "},
        {":OUTPUT:MOD:STATE ON", "Mod on: %s, "},
        {":AM:STATE ON", "AM Mod on: %s, "},
        {am[0], "AM Depth: %s, "},
        {am[1], "AM Source %s, "},
        {am[2], "AM Couple: %s, "},
        {am[3], "AM Depth couple: %s, "},
        {Format(":FREQ:FIX %f MHZ", 100.0), "Set freq: %s, "},
        {Format(":POW:LEV:IMM:AMPL %f DBM", -15.0), "Set ampl: %s, "},
    };
    for (const auto& step : steps) {
        if (SendCommand(step.command)) {
            std::string discard;
            ReadReply(discard);
            continue;
        }
        std::string error;
        QueryError(error);
        char line[160];
        std::snprintf(line, sizeof line, step.label, error.c_str());
        Debug("%s", line);
        SayWarning("HP Error");
        return false;
    }
    return true;
}
