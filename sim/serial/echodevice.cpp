#include "sim/serial/echodevice.h"

namespace sim::serial {

void EchoDevice::OnBytes(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\n') continue;
        if (c != '\r') {
            line_ += c;
            continue;
        }
        std::string cmd = std::move(line_);
        line_.clear();
        ++commands_;
        if (cmd == "PING")
            Send("PONG\r");
        else if (cmd.rfind("ECHO ", 0) == 0)
            Send(cmd.substr(5) + "\r");
        else if (cmd == "DSR?")
            Send(ModemStatus() & ::serial::MsDsrOn ? "DSR 1\r" : "DSR 0\r");
        else
            Send("ERR\r");
    }
}

}  // namespace sim::serial
