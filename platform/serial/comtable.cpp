#include "platform/serial/comtable.h"

#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/serial/termiosport.h"

namespace serial {

namespace {

std::mutex& FactoryMutex() {
    static std::mutex m;
    return m;
}

std::map<int, PortFactory>& Factories() {
    static std::map<int, PortFactory> f;
    return f;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace

ComTable ComTable::Parse(const std::string& text) {
    ComTable table;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        size_t eq = line.find('=');
        std::string key = Trim(line.substr(0, eq == std::string::npos ? line.size() : eq));
        std::string device = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
        bool ok = key.size() > 3 && key.size() <= 6 && device.size() > 0 &&
                  (key[0] == 'C' || key[0] == 'c') && (key[1] == 'O' || key[1] == 'o') &&
                  (key[2] == 'M' || key[2] == 'm');
        int number = 0;
        for (size_t i = 3; ok && i < key.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(key[i])))
                ok = false;
            else
                number = number * 10 + (key[i] - '0');
        }
        if (!ok || number < 1 || key[3] == '0') {
            ++table.badLines_;
            continue;
        }
        table.devices_[number] = device;
    }
    return table;
}

ComTable ComTable::Load(const std::string& instrumentRoot) {
    std::ifstream in(instrumentRoot + "/" + kComTableFile, std::ios::binary);
    if (!in) return ComTable{};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

std::string ComTable::DeviceOf(int comNumber) const {
    auto it = devices_.find(comNumber);
    return it == devices_.end() ? std::string() : it->second;
}

void SetComPortFactory(int comNumber, PortFactory factory) {
    std::lock_guard lock(FactoryMutex());
    if (factory)
        Factories()[comNumber] = std::move(factory);
    else
        Factories().erase(comNumber);
}

void ClearComPortFactories() {
    std::lock_guard lock(FactoryMutex());
    Factories().clear();
}

std::unique_ptr<Port> OpenComPort(const ComTable& table, int comNumber, uint32_t& error) {
    error = 0;
    PortFactory factory;
    {
        std::lock_guard lock(FactoryMutex());
        auto it = Factories().find(comNumber);
        if (it != Factories().end()) factory = it->second;
    }
    if (factory) {
        auto port = factory(error);
        if (!port && error == 0) error = ErrorFileNotFound;
        return port;
    }
    std::string device = table.DeviceOf(comNumber);
    if (device.empty()) {
        error = ErrorFileNotFound;
        return nullptr;
    }
    return TermiosPort::Open(device, error);
}

}  // namespace serial
