#include "sim/serial/serialdevicesim.h"

#include <algorithm>
#include <cstdio>

#include "platform/serial/termiosport.h"
#include "sim/serial/ptymaster.h"

namespace sim::serial {

namespace port = ::serial;

namespace {

// Longest the device loop waits for input, so that Stop, idle hooks and delayed replies are
// served promptly.
constexpr uint32_t kPassMs = 5;

}  // namespace

// ---- Transcript ----

void Transcript::Record(Direction dir, const uint8_t* data, size_t n) {
    if (n == 0) return;
    std::lock_guard lock(mutex_);
    entries_.push_back({Clock::now() - start_, dir, std::vector<uint8_t>(data, data + n)});
}

void Transcript::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    start_ = Clock::now();
}

std::vector<TranscriptEntry> Transcript::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::string Transcript::Bytes(Direction dir) const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& e : entries_)
        if (e.dir == dir) all.append(e.bytes.begin(), e.bytes.end());
    return all;
}

std::string Transcript::Escape(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
    }
    return out;
}

std::string Transcript::Format(bool withTimes, bool merged) const {
    std::vector<TranscriptEntry> entries = Entries();
    std::string text;
    for (size_t i = 0; i < entries.size();) {
        std::string bytes(entries[i].bytes.begin(), entries[i].bytes.end());
        size_t j = i + 1;
        if (merged)
            for (; j < entries.size() && entries[j].dir == entries[i].dir; ++j)
                bytes.append(entries[j].bytes.begin(), entries[j].bytes.end());
        if (withTimes) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(entries[i].at).count();
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "+%lld.%03lld ", static_cast<long long>(ms / 1000),
                          static_cast<long long>(ms % 1000));
            text += stamp;
        }
        text += entries[i].dir == Direction::Rx ? "RX \"" : "TX \"";
        text += Escape(bytes);
        text += "\"\n";
        i = j;
    }
    return text;
}

// ---- SerialDeviceSim ----

SerialDeviceSim::SerialDeviceSim(std::string name) : name_(std::move(name)) {}

SerialDeviceSim::~SerialDeviceSim() { Stop(); }

std::unique_ptr<port::SimPort> SerialDeviceSim::AttachSimLine() {
    auto [device, program] = port::MakeSimLine();
    AttachPort(std::move(device));
    return std::move(program);
}

bool SerialDeviceSim::AttachPtyMaster(std::string& slavePath, uint32_t& error) {
    auto master = PtyMasterPort::Open(slavePath, error);
    if (!master) return false;
    AttachPort(std::move(master));
    return true;
}

std::unique_ptr<port::Port> SerialDeviceSim::AttachPtySlave(uint32_t& error) {
    std::string path;
    auto master = PtyMasterPort::Open(path, error);
    if (!master) return nullptr;
    auto slave = port::TermiosPort::Open(path, error);
    if (!slave) return nullptr;
    AttachPort(std::move(slave));
    return master;
}

void SerialDeviceSim::AttachPort(std::unique_ptr<port::Port> p) {
    if (running_) return;
    std::lock_guard lock(portMutex_);
    port_ = std::move(p);
}

void SerialDeviceSim::Start() {
    if (running_ || !port_) return;
    port::Timeouts t;
    // A read returns at once with what is waiting, else on the first byte or after one pass.
    t.readInterval = port::MaxDword;
    t.readTotalMultiplier = port::MaxDword;
    t.readTotalConstant = kPassMs;
    t.writeTotalConstant = 1000;
    port_->SetTimeouts(t);
    uint32_t status = 0;
    port_->GetModemStatus(status);
    modem_ = status;
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void SerialDeviceSim::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    running_ = false;
}

void SerialDeviceSim::ScriptFault(uint64_t replyNumber, const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_[replyNumber] = fault;
}

void SerialDeviceSim::ScriptNextFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    uint64_t n = replies_ + 1;
    while (faults_.count(n)) ++n;
    faults_[n] = fault;
}

void SerialDeviceSim::SetSilent(bool silent) { silent_ = silent; }

uint64_t SerialDeviceSim::Replies() const {
    std::lock_guard lock(mutex_);
    return replies_;
}

bool SerialDeviceSim::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!running_) return out_.empty();
    // Idle must be seen on a pass that began after this call, so input already sent is read.
    uint64_t from = passes_;
    return idleCv_.wait_for(lock, timeout, [&] { return passes_ > from + 1 && idle_; });
}

bool SerialDeviceSim::Escape(uint32_t function) {
    std::lock_guard lock(portMutex_);
    return port_ && port_->Escape(function);
}

void SerialDeviceSim::Send(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    uint64_t number = ++replies_;
    Clock::time_point due = std::max(Clock::now(), holdUntil_);
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    if (auto it = faults_.find(number); it != faults_.end()) {
        Fault f = it->second;
        faults_.erase(it);
        switch (f.kind) {
        case Fault::Kind::Drop: return;
        case Fault::Kind::Silent: silent_ = true; return;
        case Fault::Kind::Delay:
            due += f.delay;
            holdUntil_ = due;
            break;
        case Fault::Kind::Garble:
            if (!data.empty()) data[std::min(f.byteIndex, data.size() - 1)] ^= f.mask;
            break;
        }
    }
    if (silent_ || data.empty()) return;
    out_.push_back({due, std::move(data)});
}

void SerialDeviceSim::FlushDue(Clock::time_point now) {
    for (;;) {
        Outgoing item;
        {
            std::lock_guard lock(mutex_);
            if (out_.empty() || out_.front().due > now) return;
            item = std::move(out_.front());
            out_.pop_front();
        }
        size_t done = 0;
        while (done < item.bytes.size() && !stop_) {
            uint32_t moved = 0;
            bool ok;
            {
                std::lock_guard lock(portMutex_);
                ok = port_->Write(item.bytes.data() + done,
                                  static_cast<uint32_t>(item.bytes.size() - done), moved);
            }
            transcript_.Record(Direction::Tx, item.bytes.data() + done, moved);
            done += moved;
            // Nobody at the other end (a pty without its peer): what is left is lost on the wire.
            if (!ok || moved == 0) break;
        }
    }
}

void SerialDeviceSim::Run() {
    uint8_t buffer[512];
    while (!stop_) {
        Clock::time_point now = Clock::now();
        FlushDue(now);
        OnIdle(now);

        uint32_t status = 0;
        bool ok;
        {
            std::lock_guard lock(portMutex_);
            ok = port_->GetModemStatus(status);
        }
        if (ok && status != modem_) {
            modem_ = status;
            OnModemChange(status);
        }

        uint32_t got = 0;
        {
            std::lock_guard lock(portMutex_);
            ok = port_->Read(buffer, sizeof buffer, got);
        }
        if (got > 0) {
            transcript_.Record(Direction::Rx, buffer, got);
            OnBytes(buffer, got);
        } else if (!ok) {
            // A pty master reads as failed while no one holds the slave: wait and look again.
            std::this_thread::sleep_for(std::chrono::milliseconds(kPassMs));
        }

        std::lock_guard lock(mutex_);
        ++passes_;
        idle_ = got == 0 && out_.empty();
        idleCv_.notify_all();
    }
}

}  // namespace sim::serial
