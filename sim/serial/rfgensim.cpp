#include "sim/serial/rfgensim.h"

#include <cstdlib>

namespace sim::serial {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The number after a header, and whether its unit word followed it.
bool Value(const std::string& command, const char* header, const char* unit, double& value) {
    if (!StartsWith(command, header)) return false;
    const std::string rest = command.substr(std::string(header).size());
    char* end = nullptr;
    value = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) return false;
    while (*end == ' ') ++end;
    return std::string(end) == unit;
}

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f\n", value);
    return text;
}

const char* const kOutOfRange = "-222,\"Data out of range\"";

}  // namespace

RfGeneratorSim::RfGeneratorSim() : SerialDeviceSim("rfgenerator") {}

void RfGeneratorSim::SetReady(bool ready) {
    Escape(ready ? ::serial::EscSetDtr : ::serial::EscClrDtr);
    Escape(ready ? ::serial::EscSetRts : ::serial::EscClrRts);
}

void RfGeneratorSim::RefuseNext(int attempts, const std::string& error,
                                std::chrono::milliseconds giveUp) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        refusals_ = attempts;
        giveUp_ = giveUp;
        attempt_ = false;
        if (attempts > 0) errors_.push_back(error);
    }
    if (attempts > 0) Escape(::serial::EscClrRts);
}

// While refusing: an attempt is the host's DTR and RTS both up; it counts as refused once they
// have been up for the give-up time.
void RfGeneratorSim::OnIdle(Clock::time_point now) {
    const uint32_t status = ModemStatus();
    const bool both = (status & ::serial::MsDsrOn) && (status & ::serial::MsCtsOn);
    bool release = false;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (refusals_ == 0) return;
        if (!both) {
            attempt_ = false;
            return;
        }
        if (!attempt_) {
            attempt_ = true;
            attemptStart_ = now;
            return;
        }
        if (now - attemptStart_ < giveUp_) return;
        attempt_ = false;
        release = --refusals_ == 0;
    }
    if (release) Escape(::serial::EscSetRts);
}

std::vector<std::string> RfGeneratorSim::Commands() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return commands_;
}

void RfGeneratorSim::ClearCommands() {
    std::lock_guard<std::mutex> hold(mutex_);
    commands_.clear();
}

size_t RfGeneratorSim::QueuedErrors() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return errors_.size();
}

void RfGeneratorSim::QueueError(const std::string& error) {
    std::lock_guard<std::mutex> hold(mutex_);
    errors_.push_back(error);
}

void RfGeneratorSim::OnBytes(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r') continue;
        if (c != '\n') {
            line_ += c;
            continue;
        }
        std::string command = std::move(line_);
        line_.clear();
        if (!command.empty()) Handle(command);
    }
}

void RfGeneratorSim::Handle(const std::string& command) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        commands_.push_back(command);
    }
    double value = 0;
    if (command == "*RST") {
        frequency_ = 100;
        power_ = -15;
        output_ = false;
        modulation_ = false;
    } else if (command == ":FREQ:FIX?") {
        Send(Number(frequency_));
    } else if (command == ":POW:LEV:IMM:AMPL?") {
        Send(Number(power_));
    } else if (command == "*IDN?") {
        Send("RFSIM,SG-1,0,1.0\n");
    } else if (command == ":SYSTEM:ERROR?") {
        std::string error = "+0,\"No error\"";
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (!errors_.empty()) {
                error = errors_.front();
                errors_.pop_front();
            }
        }
        Send(error + "\n");
    } else if (Value(command, ":FREQ:FIX ", "MHZ", value)) {
        if (value < 0.1 || value > 1000)
            QueueError(kOutOfRange);
        else
            frequency_ = value;
    } else if (Value(command, ":POW:LEV:IMM:AMPL ", "DBM", value)) {
        if (value < -140 || value > 10)
            QueueError(kOutOfRange);
        else
            power_ = value;
    } else if (command == ":OUTPUT:STATE ON" || command == ":OUTPUT:STATE OFF") {
        output_ = command.back() == 'N';
    } else if (command == ":OUTPUT:MOD:STATE ON" || command == ":OUTPUT:MOD:STATE OFF") {
        modulation_ = command.back() == 'N';
    } else if (command == ":AM:STATE ON" || command == ":AM1:DEPTH 100 PCT" ||
               command == ":AM1:SOURCE EXT1" || command == ":AM1:EXT1:COUPLING DC" ||
               command == ":AM1:DEPTH:TRACK OFF") {
        // The external amplitude modulation path: accepted, nothing to model.
    } else {
        QueueError("-113,\"Undefined header\"");
    }
}

}  // namespace sim::serial
