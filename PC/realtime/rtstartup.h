// The real-time start-up: what entering the real-time context does, in order. It checks the
// scanner file against the equipment, loads the signal configuration, builds the real-time
// parameter lists once (the image set, which becomes the capture set, the sweep and force sets
// and the engage list, then the profile's real-time parameter file into them), brings the device
// managers up after an equipment change, drives the piezo offsets back to the values the System
// list keeps, puts up the real-time status bar and the first live screen, sets up the potentiostat
// when one is configured, tests the signal tower's lamps, makes the signal-access extender's
// choices and runs the automation start (-a). A box titled "  Realtime Startup  " shows the step
// under way.
//
// What lives in the program's start-up layer (the device-manager table, the System list's save,
// the panels of real time) comes through RealtimeStartupServices; an unset service does the least
// and says so once in the debug log.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RealtimeContext;
class parmlist;

struct RealtimeStartupServices {
    // Reads and clears the device table's equipment-changed flag.
    std::function<bool()> takeEquipmentChanged;
    // Deletes every device manager and makes them anew, then runs their start-up, reset and
    // post-start-up; and every manager's update.
    std::function<void()> createManagers;
    std::function<void()> updateAllManagers;
    // Saves the System list; false (with the reason) when it could not be written.
    std::function<bool(std::string& why)> saveSystemList;
    // Shows a signal-configuration error (the engage error box).
    std::function<void(const char* text)> engageError;
    // The real-time panels (screen selector, menu bar, context status bar) and their removal.
    std::function<void()> putUpPanels;
    std::function<void()> takeDownPanels;
    // The next capture file's name into the status bar.
    std::function<void()> initCaptureFileName;
    // Whether the program was started for automation (-a), and the switch cleared once the
    // start-up has run its step (stage initialisation, password level, recipe control).
    std::function<bool()> automationStart;
    std::function<void()> clearAutomationStart;
    // The real-time mode refresh, run when a potentiostat is configured and the configuration's
    // AFM or STM mode flag changed while the managers were set up.
    std::function<void()> realtimeModeRefresh;
    // A text into a field of the context status bar (the potentiostat's ramping state).
    std::function<void(int field, const char* text)> contextStatusText;
};
void SetRealtimeStartupServices(RealtimeStartupServices services);

// Installs the real-time context's start, stop and poll.
void InstallRealtimeStartup(RealtimeStartupServices services = {});

// The box's title and texts.
inline constexpr const char* kRealtimeStartupTitle = "  Realtime Startup  ";

// The start-up steps the tests drive one by one.
// "Scanner type" the equipment expects (0 "None", 1 "STM", 2 "AFM" ...).
int ExpectedScannerType();
// Loads the equipment's scanner file and checks its type: a type "None" becomes the expected one
// and the file is saved; another type is refused. False (after the error box) when refused or
// not readable.
bool CheckScannerFile();
// The steps after the live screen: the signal tower's lamp test; with the signal-access extender
// the feedback drive off and the auxiliary board chosen; the automation start (-a).
void AccessorySteps();
// With a potentiostat: the potentiostat program over its list, the cell and feedback passed to
// the potentiostat controller, and the cell potentials set from the list (tip withdrawn).
void PotentiostatSetUp(RealtimeContext& context);
// The sensitivity parameters of the default group set again, then the sensor's own set-up.
void ReapplySensitivities();
void SensorSetUp();

// Drives the piezo offsets from the signal configuration's Xoffset, Yoffset and Zoffset; stores
// them in the System list and saves it only when they changed (a failed save is told, the run
// goes on with the values in memory).
void RestorePiezoOffsets();

// The lists the real-time parameter file holds, in file order: the engage list, the image set,
// the force set and the sweep set; none before the first start.
void RealtimeParameterLists(std::vector<parmlist*>& lists);

// Lets the real-time lists go (the capture set and the current lists with them); the next start
// builds them anew.
void DropRealtimeLists();

// The whole start and the stop, as the context runs them.
void RealtimeStart(RealtimeContext& context);
void RealtimeStop(RealtimeContext& context);
