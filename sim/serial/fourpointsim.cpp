#include "sim/serial/fourpointsim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sim::serial {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool OneOf(const std::string& value, std::initializer_list<const char*> values) {
    return std::any_of(values.begin(), values.end(), [&](const char* v) { return value == v; });
}

}  // namespace

FourPointSim::FourPointSim() : SerialDeviceSim("fourpoint") {}

void FourPointSim::SetGapSource(std::function<double()> source) {
    std::lock_guard<std::mutex> hold(mutex_);
    gapSource_ = std::move(source);
}

double FourPointSim::Gap() const {
    std::function<double()> source;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        source = gapSource_;
    }
    return source ? source() : gap_.load();
}

double FourPointSim::Amplitude() const {
    if (noDrop_) return base_;
    const double gap = std::max(0.0, Gap());
    if (gap >= range_) return base_;
    // Falls smoothly from the base at the edge of the range to half of it at contact.
    return base_ * (0.5 + 0.5 * gap / range_);
}

void FourPointSim::SetResetLine(bool high) {
    const bool wasHigh = resetHigh_.exchange(high);
    if (high && !wasHigh) PowerUp();
}

void FourPointSim::PowerUp() {
    slBit_ = false;
    Send("RESET\r");
    Send(std::string(kBanner) + "\r");
}

std::vector<std::string> FourPointSim::Commands() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return commands_;
}

void FourPointSim::ClearCommands() {
    std::lock_guard<std::mutex> hold(mutex_);
    commands_.clear();
}

std::string FourPointSim::Setting(const std::string& key) const {
    std::lock_guard<std::mutex> hold(mutex_);
    for (auto it = settings_.rbegin(); it != settings_.rend(); ++it)
        if (it->first == key) return it->second;
    return {};
}

void FourPointSim::OnBytes(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c != '\r' && c != '\n') {
            line_ += c;
            continue;
        }
        if (line_.empty()) continue;
        std::string command = std::move(line_);
        line_.clear();
        Handle(command);
    }
}

// Stores a setting that the controller knows; false for anything else.
bool FourPointSim::Accept(const std::string& command) {
    std::string key, value;
    auto split = [&](size_t at) {
        key = command.substr(0, at);
        value = command.substr(at);
    };
    bool known = false;
    if (StartsWith(command, "IA")) {
        split(2);
        known = value.size() == 2 &&
                ((value[0] >= '1' && value[0] <= '3') && value[1] >= '0' && value[1] <= '7');
    } else if (StartsWith(command, "IRS")) {
        split(3);
        known = OneOf(value, {"0", "1"});
    } else if (StartsWith(command, "GA")) {
        split(2);
        known = OneOf(value, {"0", "2", "4", "6", "8"});
    } else if (command == "MUX0") {
        split(3);
        known = true;
    } else if (StartsWith(command, "MUX") && command.size() == 5) {
        split(4);
        known = command[3] >= 'A' && command[3] <= 'D' && value[0] >= '1' && value[0] <= '4';
    } else if (command == "VS" || command == "VE") {
        split(1);
        known = true;
    } else if (StartsWith(command, "FGR")) {
        split(3);
        known = OneOf(value, {"0", "1"});
    } else if (StartsWith(command, "OG")) {
        split(2);
        known = OneOf(value, {"0", "1", "2", "3"});
    } else if (StartsWith(command, "FQ")) {
        split(2);
        known = OneOf(value, {"1", "2", "3", "4", "5"});
    } else if (StartsWith(command, "SL")) {
        split(2);
        known = OneOf(value, {"0", "1"});
        if (known) slBit_ = value == "1";
    }
    if (known) {
        std::lock_guard<std::mutex> hold(mutex_);
        settings_.emplace_back(key, value);
    }
    return known;
}

void FourPointSim::Handle(const std::string& command) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        commands_.push_back(command);
    }
    if (command == "U") {
        Send(Reading());
        return;
    }
    if (StartsWith(command, "IT")) {
        const std::string value = command.substr(2);
        if (OneOf(value, {"1", "2"})) {
            std::lock_guard<std::mutex> hold(mutex_);
            settings_.emplace_back("IT", value);
        }
        return;
    }
    if (StartsWith(command, "Z") || StartsWith(command, "P") || StartsWith(command, "RE") ||
        StartsWith(command, "TE"))
        return;
    Send(Accept(command) ? "OK\r" : "ERR " + command + "\r");
}

std::string FourPointSim::Reading() const {
    const double amplitude = Amplitude();
    // A sample of 1.23 kohm measured at the base amplitude; the resistance follows the reading.
    const double resistance = 1230.0 * amplitude / base_;
    int exponent = resistance > 0 ? static_cast<int>(std::floor(std::log10(resistance))) : 0;
    const double mantissa = resistance > 0 ? resistance / std::pow(10.0, exponent) : 0;
    char text[120];
    std::snprintf(text, sizeof text, "AM%.4f RM%.4f E%d PH%d 25.1 SL%d\r", amplitude, mantissa,
                  exponent, 16384, slBit_ ? 1 : 0);
    return text;
}

}  // namespace sim::serial
