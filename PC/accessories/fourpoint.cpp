#include "PC/accessories/fourpoint.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "PC/accessories/fourpointsettings.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/rs232.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/timer.h"

namespace {

FourPointProbeMgr::Timing timing;
FourPointProbeMgr::ResetLine resetLine;
FourPointProbeMgr* theManager = nullptr;

constexpr std::size_t kReplyScanLimit = 100;

// The reply scan: a cursor that never passes the end of the reply or its 100th character.
struct ReplyCursor {
    std::string_view text;
    std::size_t at = 0;

    bool AtEnd() const { return at >= text.size() || at >= kReplyScanLimit || text[at] == '\0'; }
    bool AtBlank() const { return text[at] == ' ' || text[at] == '\t'; }
    // Moves to the start of the next field; false when there is none.
    bool NextField() {
        while (!AtEnd() && !AtBlank()) ++at;
        while (!AtEnd() && AtBlank()) ++at;
        return !AtEnd() && text[at] != '\r' && text[at] != '\n' && text[at] != '\v';
    }
    // The number `skip` characters into the field (0 when none is there, as atof gives).
    double Number(std::size_t skip) const {
        std::size_t from = at + skip;
        std::size_t to = from;
        while (to < text.size() && to < kReplyScanLimit && text[to] != ' ' && text[to] != '\t' &&
               text[to] != '\0')
            ++to;
        if (from >= to) return 0;
        return std::atof(std::string(text.substr(from, to - from)).c_str());
    }
    std::string From(std::size_t start) const {
        return std::string(text.substr(start < text.size() ? start : text.size()));
    }
};

std::string Line(const char* format, const std::string& rest) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, rest.c_str());
    return buffer;
}

}  // namespace

int ParseFourPointReply(std::string_view reply, FourPointReading& reading, std::string& why) {
    ReplyCursor c{reply, 0};
    reading.amplitude = c.Number(2);
    // The second field is looked for from the fourth character on.
    c.at = reply.size() < 4 ? reply.size() : 4;
    while (!c.AtEnd() && !c.AtBlank()) ++c.at;
    while (!c.AtEnd() && c.AtBlank()) ++c.at;
    if (c.AtEnd() || reply[c.at] == '\r' || reply[c.at] == '\n' || reply[c.at] == '\v') {
        why = Line("Failed on resistance input - %s\n", c.From(0));
        return 1;
    }
    const double mantissa = c.Number(2);
    std::size_t start = c.at;
    if (!c.NextField()) {
        why = Line("Failed on exponent input - %s\n", c.From(start));
        return 2;
    }
    const double exponent = c.Number(1);
    reading.resistance = mantissa * std::pow(10.0, exponent);
    start = c.at;
    if (!c.NextField()) {
        why = Line("Failed on exponent input - %s\n", c.From(start));
        return 3;
    }
    reading.phase = c.Number(2) * 0.0054931640625;
    start = c.at;
    if (!c.NextField()) {
        why = Line("Failed on temperature input - %s\n", c.From(start));
        return 4;
    }
    reading.temperature = c.Number(0);
    start = c.at;
    if (!c.NextField()) {
        why = Line("Failed on SL Bit input - %s\n", c.From(start));
        return 5;
    }
    reading.slBit = static_cast<int>(c.Number(2));
    return 6;
}

// ---- FourPointProbe232 ----

FourPointProbe232::FourPointProbe232() = default;

FourPointProbe232::~FourPointProbe232() { Debug(dtSerial, "Delete FourPointProbe232\n"); }

void FourPointProbe232::startup() {
    port_.reset();
    port_ = std::make_unique<SerComm>(kSerialEquipFourPointProbe);
    const bool failed = port_->Open(0);
    if (!failed) port_->SetRxTimeout(0.2f);
    Debug(dtSerial, "\nLeaving FourPointProbe232::startup() with m_pSerialPort = %i\n",
          failed ? 0 : 1);
    ready_ = !failed;
}

void FourPointProbe232::Close() {
    if (port_) port_->Close();
    port_.reset();
    ready_ = false;
}

bool FourPointProbe232::Write(const char* text, int count, int& written) {
    written = 0;
    if (!port_) return true;
    written = count;
    return port_->Put(text, written);
}

void FourPointProbe232::Flush() {
    if (port_) port_->Flush();
}

bool FourPointProbe232::GetChar(char& c) { return !port_ || port_->GetChar(c); }

// ---- FourPointProbeMgr ----

void FourPointProbeMgr::SetTiming(const Timing& t) { timing = t; }
FourPointProbeMgr::Timing FourPointProbeMgr::CurrentTiming() { return timing; }
void FourPointProbeMgr::SetResetLine(ResetLine line) { resetLine = std::move(line); }

FourPointProbeMgr* GetFourPointProbeMgr() { return theManager; }
void SetFourPointProbeMgr(FourPointProbeMgr* manager) { theManager = manager; }

FourPointProbeMgr::FourPointProbeMgr() : device_(std::make_unique<FourPointProbe232>()) {
    Debug(dtSerial, "\nLeaving FourPointProbeMgr::FourPointProbeMgr() with m_pFS232 = %i", 1);
    ClearReadings();
    needsReset_ = false;
}

FourPointProbeMgr::~FourPointProbeMgr() {
    // Unregistered first: a refresh the monitor queued and that has not started finds no manager;
    // one that has started holds this one, so it is waited for.
    if (theManager == this) theManager = nullptr;
    StopMonitor();
    while (refreshRunning_) Yield();
    device_.reset();
    Debug(dtSerial, "Delete FourPointProbeMgr\n");
}

void FourPointProbeMgr::startup() {
    device_->startup();
    reset();
    polling_ = true;
    started_ = true;
}

void FourPointProbeMgr::shutdown() { device_->Close(); }

void FourPointProbeMgr::reset() {
    if (suspended_) return;
    polling_ = false;
    ResetSensor();
    Refresh();
    polling_ = true;
}

void FourPointProbeMgr::ClearReadings() {
    {
        std::lock_guard<std::mutex> hold(readingMutex_);
        reading_ = FourPointReading{};
    }
    needsReset_ = true;
}

void FourPointProbeMgr::SetSensorDescriptionText(const char* text) {
    description_ = std::string(text ? text : "").substr(0, 255);
}

void FourPointProbeMgr::PauseMonitor() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    polling_ = false;
}
void FourPointProbeMgr::ResumeMonitor() { polling_ = true; }
void FourPointProbeMgr::Suspend() {
    suspended_ = true;
    PauseMonitor();
}
void FourPointProbeMgr::Continue() {
    suspended_ = false;
    ResumeMonitor();
}

FourPointReading FourPointProbeMgr::Readings() const {
    std::lock_guard<std::mutex> hold(readingMutex_);
    return reading_;
}

void FourPointProbeMgr::StartMonitor() {
    StopMonitor();
    stopMonitor_ = false;
    monitorEnded_ = false;
    monitor_ = std::thread([this] { Monitor(); });
}

void FourPointProbeMgr::StopMonitor() {
    if (!monitor_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(monitorMutex_);
        stopMonitor_ = true;
    }
    monitorWake_.notify_all();
    // Not holding the port lock: a round waiting for it can still finish.
    while (!monitorEnded_) Yield();
    monitor_.join();
}

namespace {

// The refresh talks to the probe with yielding waits, so it runs in a fiber of its own, which the
// monitor thread has the core thread start.
void RefreshFiber() {
    if (FourPointProbeMgr* probe = GetFourPointProbeMgr()) probe->RefreshFromMonitor();
}

void StartRefreshFiber(std::uintptr_t) { new (processman.ProcessHeap()) fiber(&RefreshFiber); }

}  // namespace

void FourPointProbeMgr::Monitor() {
    while (!stopMonitor_) {
        if (polling_ && !suspended_ && !Query()) ClearReadings();
        if (needsReset_ && ++failures_ >= 3) {
            failures_ = 0;
            if (!refreshQueued_.exchange(true)) QueueCoreApc(&StartRefreshFiber, 0);
        }
        std::unique_lock<std::mutex> hold(monitorMutex_);
        monitorWake_.wait_for(hold, std::chrono::duration<double>(timing.monitorPeriod),
                              [this] { return stopMonitor_.load(); });
    }
    monitorEnded_ = true;
}

void FourPointProbeMgr::StartMotorEngage() { Suspend(); }
void FourPointProbeMgr::EndMotorEngage() { Continue(); }
void FourPointProbeMgr::Release() { polling_ = true; }

bool FourPointProbeMgr::NeedsNoReply(std::string_view command) const {
    if (command.empty()) return false;
    const char first = command[0];
    if (first == 'Z' || first == 'P' || first == 'U') return true;
    return command.substr(0, 2) == "RE" || command.substr(0, 2) == "IT" ||
           command.substr(0, 2) == "TE";
}

// One line: LF, the command, CR LF (the text gives the CR LF).
bool FourPointProbeMgr::SendLine(const std::string& line) {
    device_->Flush();
    Deadline limit;
    limit.Set(timing.linePause);
    std::size_t sent = 0;
    while (sent < line.size()) {
        int written = 0;
        const int count = static_cast<int>(line.size() - sent);
        const bool failed = device_->Write(line.data() + sent, count, written);
        if (written > 0) sent += static_cast<std::size_t>(written);
        if (sent >= line.size()) break;
        if ((failed && written <= 0) || limit.Expired()) {
            Debug("\n4 Pt Probe comport FAILURE (%s)\n", line.c_str() + 1);
            return false;
        }
        Debug("Only sent %d bytes of %d, Remaining string is %s of %s\n", static_cast<int>(sent),
              static_cast<int>(line.size()), line.c_str() + sent, line.c_str());
        Yield();
    }
    return true;
}

bool FourPointProbeMgr::Send(const char* text) {
    if (!device_->Ready() || text == nullptr) return false;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const bool wasPolling = polling_;
    polling_ = false;
    bool result = true;
    std::string line = "\n";
    for (const char* p = text; *p; ++p) {
        line += *p;
        if (*p != '\n') continue;
        if (line.size() > 2) {
            if (!SendLine(line)) {
                polling_ = wasPolling;
                return false;
            }
            WaitSeconds(timing.linePause);
            // The command without its LF in front and its CR LF behind, for the log.
            std::string command = line.substr(1);
            while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
                command.pop_back();
            if (!NeedsNoReply(command)) {
                std::string reply;
                if (!ReadLine(reply) || reply.compare(0, 2, "OK") != 0) {
                    result = false;
                    Debug("\n%s ERROR - %s", command.c_str(), reply.c_str());
                    needsReset_ = true;
                    Debug("Marking need for reset\n");
                } else {
                    Debug("\n%s OK\n", command.c_str());
                }
            }
        }
        line = "\n";
    }
    polling_ = wasPolling;
    return result;
}

bool FourPointProbeMgr::ReadLine(std::string& line, std::size_t size) {
    line.clear();
    if (!device_->Ready()) return false;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const bool wasPolling = polling_;
    polling_ = false;
    bool ok = false;
    for (;;) {
        char c = 0;
        if (device_->GetChar(c)) break;
        if (line.size() + 2 >= size) {
            Debug(
                "\nThere is not a big enough buffer to read the entire result from the 4 point "
                "probe sensor\n");
            break;
        }
        line += c;
        if (c == '\r' || c == '\v') {
            ok = true;
            break;
        }
    }
    line += '\n';
    polling_ = wasPolling;
    return ok;
}

bool FourPointProbeMgr::Query() {
    Send("\nU\r\n");
    std::string reply;
    if (!ReadLine(reply, 100)) {
        Debug("No result from 'U' command\n");
        needsReset_ = true;
        return false;
    }
    Debug("COMMAND - U:\n%s\n", reply.c_str());
    std::string why;
    FourPointReading reading = Readings();
    const int fields = ParseFourPointReply(reply, reading, why);
    {
        std::lock_guard<std::mutex> hold(readingMutex_);
        reading_ = reading;
    }
    if (fields < 6) {
        Debug("%s", why.c_str());
        return false;
    }
    if (reading.slBit == 0) needsReset_ = true;
    return true;
}

double FourPointProbeMgr::FreshReading() {
    if (!Query()) ClearReadings();
    return Amplitude();
}

void FourPointProbeMgr::RefreshFromMonitor() {
    refreshRunning_ = true;
    refreshQueued_ = false;
    Refresh();
    refreshRunning_ = false;
}

void FourPointProbeMgr::Refresh() {
    if (suspended_) return;
    const bool wasPolling = polling_;
    polling_ = false;
    Send("SL1\r\n");
    needsReset_ = false;
    SendFourPointProbeSettings();
    polling_ = wasPolling;
}

void FourPointProbeMgr::ResetSensor() {
    if (!resetLine) {
        if (!dadi_mgr.IsLoaded() || !DadiDefined(softGenOut1)) {
            Debug("Unable to reset the Four Point Probe Sensor because dadi was not ready.\n");
            return;
        }
        ServiceNoteOnce("FourPointResetLine",
                        "FourPointProbeMgr: writing the sensor's reset line on the general output "
                        "is not built; the sensor is not reset\n");
        return;
    }
    device_->SetReady(false);
    const bool levels[] = {false, true, false, true};
    for (std::size_t i = 0; i < 4; ++i) {
        resetLine(levels[i]);
        WaitSeconds(i == 3 ? timing.resetSettle : timing.resetPulse);
    }
    device_->SetReady(true);
    std::string line;
    ReadLine(line);
    if (ReadLine(line)) {
        for (std::size_t i = 25; i <= 27 && i < line.size(); ++i) line[i] = ' ';
    } else if (!ReadLine(line)) {
        Debug("Reset Error - no response from sensor after reset\n");
        description_ = "No sensor detected.";
        device_->SetReady(false);
        return;
    }
    description_ = line.substr(0, 255);
    Debug("Reset - Four Point Probe Sensor.\n%s", description_.c_str());
}
