// Which external monitor the sensor modes show, and what they write into it. The monitor is the
// always-on-top window of the monitor library (tools/Pellix, MonitorLink): the MSM head shows
// its sensor resistance, the HF-MFM head its HF current, the combined head both, and the
// four-point probe its four readings.
//
// The readings come from the sensor code (MSM, HF, four-point probe) through MonitorReadings;
// a reading that no one supplies leaves its lines alone and says so once in the debug log.
// Everything here runs on the core thread only: the library is never called from the I/O
// thread.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>

// The sensor modes of the microscope list that have a monitor.
struct MonitorKind {
    int mode;  // the mode element's keyword id
    const char* title;
    int lines;
};
// The kind for a mode; null for a mode without a monitor.
const MonitorKind* MonitorKindOf(int mode);

struct MonitorReadings {
    // The mode element selected in MicroscopeList (0: none).
    std::function<int()> selectedMode;
    // The MSM sensor's resistance in ohms; -1.0 over range.
    std::function<double()> msmResistance;
    // The HF current in milliamperes and the HF sensor's voltage; whether "HF display" is "Volt".
    std::function<double()> hfMilliamps;
    std::function<double()> hfVolts;
    std::function<bool()> hfShowsVolts;
    // The four-point probe's resistance, amplitude, phase and sensor temperature; none without
    // the probe's manager.
    std::function<std::optional<std::array<double, 4>>()> fourPoint;
    // The configuration defines MicroscopeList, and the equipment's microscope choice.
    std::function<bool()> microscopeListDefined;
    std::function<int()> microscope;
    // The library's absolute path; empty: the monitor library beside the program.
    std::string library;
};
// Unset members read the signal configuration (selectedMode, microscopeListDefined), the
// equipment (microscope) or nothing (the rest).
void SetMonitorReadings(MonitorReadings readings);

// Closes the current monitor and opens the one of the mode, if it has one; the four-point
// probe's only when `withFourPoint` (the "Sensor Controls" panel opens the first three only).
// The library is looked up beside the program only, and its path is written to the debug log.
void OpenSensorMonitor(int mode, bool withFourPoint = true);
// The real-time start-up's step: closes an open monitor and, when the configuration defines
// MicroscopeList and the microscope is at least 5, opens the one of the selected mode.
void StartupMonitor();
// Writes the monitor's lines for the selected mode; nothing while there is no monitor, and
// nothing from another thread than the core thread.
void UpdateMSMMonitor();
