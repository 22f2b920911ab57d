#include "sim/serial/cidreadersim.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace sim::serial {

namespace {

std::string Hex2(unsigned v) {
    char text[4];
    std::snprintf(text, sizeof text, "%.2X", v & 0xFF);
    return text;
}

// XOR and sum of the characters, as four hexadecimal digits.
std::string Checks(const std::string& s) {
    unsigned x = 0, sum = 0;
    for (unsigned char c : s) {
        x ^= c;
        sum += c;
    }
    return Hex2(x) + Hex2(sum);
}

bool IsHex(const std::string& s) {
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

CidReaderSim::CidReaderSim() : SerialDeviceSim("cidreader") {
    for (auto& p : pages_) p.assign(kPageSize, ' ');
}

std::string CidReaderSim::Frame(char letter, const std::string& data) {
    std::string f = "S" + Hex2(static_cast<unsigned>(data.size() + 2)) + letter + "0" + data + "\r";
    return f + Checks(f);
}

void CidReaderSim::SetPage(int page, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (page < 0 || page >= kPages) return;
    pages_[page] = text.substr(0, kPageSize);
    pages_[page].resize(kPageSize, ' ');
}

std::string CidReaderSim::Page(int page) const {
    std::lock_guard lock(mutex_);
    return page >= 0 && page < kPages ? pages_[page] : std::string();
}

void CidReaderSim::FailNext(char failure, int times) {
    std::lock_guard lock(mutex_);
    failNext_ = failure;
    failTimes_ = times;
}

void CidReaderSim::SetNoiseBeforeNext(const std::string& noise) {
    std::lock_guard lock(mutex_);
    noise_ = noise;
}

std::vector<std::string> CidReaderSim::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void CidReaderSim::OnBytes(const uint8_t* data, size_t n) {
    input_.append(reinterpret_cast<const char*>(data), n);
    for (;;) {
        size_t start = input_.find('S');
        if (start == std::string::npos) {
            input_.clear();
            return;
        }
        input_.erase(0, start);
        if (input_.size() < 3) return;
        std::string lengthText = input_.substr(1, 2);
        if (!IsHex(lengthText)) {
            ++badFrames_;
            input_.erase(0, 1);
            continue;
        }
        size_t length = std::strtoul(lengthText.c_str(), nullptr, 16);
        size_t total = length + 8;
        if (length < 2) {
            ++badFrames_;
            input_.erase(0, 1);
            continue;
        }
        if (input_.size() < total) return;
        std::string frame = input_.substr(0, total);
        input_.erase(0, total);
        std::string body = frame.substr(0, length + 4);
        if (body.back() != '\r' || frame.substr(length + 4) != Checks(body)) {
            ++badFrames_;
            continue;
        }
        Handle(frame[3], frame.substr(5, length - 2));
    }
}

void CidReaderSim::Handle(char command, const std::string& data) {
    char fail = 0;
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(command + data);
        if (failTimes_ > 0) {
            fail = failNext_;
            --failTimes_;
        }
    }
    if (fail) return Answer('e', std::string(1, fail));
    auto pageOf = [&](int& page) {
        if (data.size() < 2 || !std::isdigit(static_cast<unsigned char>(data[0])) ||
            !std::isdigit(static_cast<unsigned char>(data[1])))
            return false;
        page = (data[0] - '0') * 10 + (data[1] - '0');
        return page < kPages;
    };
    int page = 0;
    switch (command) {
    case 'P': return Answer('p', "");
    case 'N': return Answer('n', "");
    case 'H': {
        char id[8];
        std::snprintf(id, sizeof id, "%.4X", carrierId_.load());
        return Answer('h', id);
    }
    case 'X':
        if (!pageOf(page)) return Answer('e', "3");
        return Answer('x', data.substr(0, 2) + Page(page));
    case 'W':
        if (!pageOf(page) || data.size() != 2 + kPageSize) return Answer('e', "3");
        SetPage(page, data.substr(2));
        return Answer('w', data.substr(0, 2));
    default: return Answer('e', "1");
    }
}

void CidReaderSim::Answer(char letter, const std::string& data) {
    std::string noise;
    {
        std::lock_guard lock(mutex_);
        noise.swap(noise_);
    }
    Send(noise + Frame(letter, data));
}

}  // namespace sim::serial
