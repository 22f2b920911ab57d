// The four-point probe: a sensor head with its own controller on a serial line (equipment type
// 24). The controller takes one command per line and answers most of them with a line that
// begins with "OK"; the 'U' query answers with the sensor's readings:
//
//   <2 chars>amplitude  <2 chars>mantissa  <1 char>exponent  <2 chars>phase-count  temperature
//   <2 chars>SL-bit
//
// fields separated by one or more blanks, the line ended by CR (or VT). The resistance is
// mantissa x 10^exponent, the phase 360/65536 degrees per count; an SL bit of 0 means the sensor
// asks to be set up again.
//
// The manager polls the sensor once a second on a monitor thread of its own; the port is shared
// with the core thread's fibers under one lock, and the readings are published under a lock of
// their own. When the sensor keeps asking to be set up, the monitor has the core thread refresh
// it (the refresh reads the scan list, which belongs to the core thread). Not built: the panel
// library's test wizard.
#pragma once
#include <cstddef>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "PC/core/devicemgr.h"

class SerComm;

constexpr int kSerialEquipFourPointProbe = 24;

// What a 'U' reply carries.
struct FourPointReading {
    double amplitude = 0;
    double resistance = 0;
    double phase = 0;  // degrees
    double temperature = 0;
    int slBit = 1;
};

// Parses a 'U' reply (at most its first 100 characters). Answers the number of fields read, 0 to
// 6; the fields read are stored in `reading`, the rest are left alone. When a field is missing,
// `why` gets the log line that names it, with the rest of the reply.
int ParseFourPointReply(std::string_view reply, FourPointReading& reading, std::string& why);

// The serial device that owns the probe's port.
class FourPointProbe232 {
public:
    FourPointProbe232();
    ~FourPointProbe232();
    FourPointProbe232(const FourPointProbe232&) = delete;
    FourPointProbe232& operator=(const FourPointProbe232&) = delete;

    // (Re)creates and opens the port, receive time-out 0.2 s.
    void startup();
    void Close();
    bool Ready() const { return ready_; }
    void SetReady(bool on) { ready_ = on; }

    // Each answers true on failure.
    bool Write(const char* text, int count, int& written);
    void Flush();
    bool GetChar(char& c);

private:
    std::unique_ptr<SerComm> port_;
    bool ready_ = false;
};

class FourPointProbeMgr : public DeviceMgr {
public:
    // Waits of the exchange, in seconds; tests shorten them.
    struct Timing {
        double linePause = 0.15;     // after each line sent, and the limit of a partial write
        double resetPulse = 0.2;     // each level of the reset pulse
        double resetSettle = 0.5;    // after the last rising edge
        double monitorPeriod = 1.0;  // between the monitor's rounds
    };
    static void SetTiming(const Timing& timing);
    static Timing CurrentTiming();

    FourPointProbeMgr();
    ~FourPointProbeMgr() override;

    void startup() override;
    void shutdown() override;
    void reset() override;

    // Sends a command text line by line (each LF of the text ends a line; what follows the last
    // LF is not sent) and checks each reply; true when every checked reply began with "OK".
    bool Send(const char* text);
    // One reply line into `line` (ending in LF); false on a time-out or overflow.
    bool ReadLine(std::string& line, std::size_t size = 255);
    // Sends 'U' and stores the readings it answers; false when it could not.
    bool Query();
    // A fresh reading: Query, then the amplitude.
    double FreshReading();
    // Pulses the reset line and reads the sensor's identification.
    void ResetSensor();
    // Sends the set-up command "SL1" and the scan list's present settings again.
    void Refresh();
    // The refresh the monitor thread asks of the core thread (one waits at a time).
    void RefreshFromMonitor();
    void ClearReadings();

    FourPointReading Readings() const;
    double Amplitude() const { return Readings().amplitude; }
    double Phase() const { return Readings().phase; }
    double Resistance() const { return Readings().resistance; }
    double Temperature() const { return Readings().temperature; }
    const std::string& SensorDescription() const { return description_; }
    void SetSensorDescriptionText(const char* text);
    bool NeedsReset() const { return needsReset_; }
    bool Started() const { return started_; }
    bool Polling() const { return polling_; }
    bool Suspended() const { return suspended_; }

    void PauseMonitor();
    void ResumeMonitor();
    void Suspend();
    void Continue();
    // The monitor thread: started afresh (a running one is stopped first); the stop waits,
    // yielding, until the thread has finished its round.
    void StartMonitor();
    void StopMonitor();
    bool MonitorRunning() const { return monitor_.joinable(); }

    // Engage's bracket around its own sensor work, and the release at its end.
    void StartMotorEngage();
    void EndMotorEngage();
    void Release();

    FourPointProbe232& Device() { return *device_; }

    // The sensor's reset line (bit 7 of the controller's general output 1): called with the
    // level to set. Unset, a reset writes nothing and says why in the debug log.
    using ResetLine = std::function<void(bool high)>;
    static void SetResetLine(ResetLine line);

private:
    bool SendLine(const std::string& line);
    bool NeedsNoReply(std::string_view command) const;
    void Monitor();

    std::recursive_mutex lock_;  // the port: core fibers and the monitor thread
    std::unique_ptr<FourPointProbe232> device_;
    mutable std::mutex readingMutex_;
    FourPointReading reading_;
    std::string description_;
    std::atomic<bool> suspended_{false};
    std::atomic<bool> polling_{false};
    std::atomic<bool> needsReset_{false};
    bool started_ = false;

    std::thread monitor_;
    std::mutex monitorMutex_;
    std::condition_variable monitorWake_;
    std::atomic<bool> stopMonitor_{false};
    std::atomic<bool> monitorEnded_{true};
    std::atomic<bool> refreshQueued_{false};
    std::atomic<bool> refreshRunning_{false};
    int failures_ = 0;
};

// The probe's manager (not owned); null when the equipment has no four-point probe.
FourPointProbeMgr* GetFourPointProbeMgr();
void SetFourPointProbeMgr(FourPointProbeMgr* manager);
