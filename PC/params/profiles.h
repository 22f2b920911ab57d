// Hardware profiles: the named operator settings that belong to an equipment configuration.
//
// A profile is two files with the profile name as stem: "<name>.pan", a panel-state file whose
// "Profiles:" section holds the description ("Name"), "Attributes" and the "Restriction" the
// profile puts on the configuration, and "<name>.bag", the real-time lists last used with it.
// Masters live in the equipment directory, the copies the program works on in the main
// parameter directory; a missing user copy is copied from the master.
//
// The profile in force is named by the equipment list's "Profile name". Names coming from files
// or from automation are accepted only as bare file names, so no profile file can be read or
// written outside those two directories.
//
// Everything here runs on the core thread.
#pragma once
#include <string>
#include <vector>

#include "System/filename.h"

class PanelState;
class parmlist;

// ---- services of other layers ----
// The parameter layer sits below the window toolkit, the hardware layer and the real-time
// screens, so what the profiles ask of them is bound at start-up (the core main binds these to
// SayMessage, SayError, AskOkCancel, ControllerClass, SetActiveDadiFiles and the rest). Unbound:
// the boxes go to the debug log and AskOkCancel answers OK, the controller class is 0, the file
// list is only kept here, there are no profile lists, and the screen steps of a switch are
// skipped.
struct ProfileServiceHooks {
    void (*sayMessage)(const char* title,
                       const char* text) = nullptr;  // SayMessage(title, "%s", text)
    void (*sayError)(const char* text) = nullptr;    // SayError("%s", text)
    bool (*askOkCancel)(const char* title,
                        const char* text) = nullptr;         // AskOkCancel(title, "%s", text)
    int (*controllerClass)() = nullptr;                      // ControllerClass()
    void (*setActiveDadiFiles)(const char* list) = nullptr;  // SetActiveDadiFiles(list)
    // The status bar's field 1 (StatusBar::ShowText(1, text)); absent without a status bar.
    void (*showProfileName)(const char* name) = nullptr;
    // Gui::BeginBusy / Gui::EndBusy(false).
    void (*beginBusy)() = nullptr;
    void (*endBusy)() = nullptr;
    // The screen selector: close all its screens; rebuild its screen set with a new panel state
    // and show its current screens again.
    void (*closeScreens)() = nullptr;
    void (*rebuildScreens)() = nullptr;
    // The screen selector's open screens store their state in the active panel state.
    void (*storeScreens)() = nullptr;
    // Reads the real-time settings from the bag file (host path).
    void (*readRealtimeSettings)(const char* bagFile) = nullptr;
    // Switches the MSM probe output off.
    void (*msmProbeOff)() = nullptr;
    // True while the tip is engaged.
    bool (*tipEngaged)() = nullptr;
    // Refreshes the image display, closes the real-time screen and shows the meter screen.
    void (*showMeterScreen)() = nullptr;
    // Sets the current scan list's "operating mode" to 0 when such a list exists.
    void (*resetScanOperatingMode)() = nullptr;
    // The lists a bag file holds, in file order: "Engage list", "EC Potentio list" (only when the
    // configuration has one), "File list", "Force file list", "File sweep list". Absent lists
    // are left out.
    void (*profileLists)(std::vector<parmlist*>& lists) = nullptr;
};
void SetProfileServiceHooks(const ProfileServiceHooks& hooks);
const ProfileServiceHooks& GetProfileServiceHooks();

// Makes the program's panel state (and every other) read and write real instruction files
// ("Panel state" files). ResetDefaultProfile installs it; tests may call it directly.
void InstallPanelStateFiles();

// --- preparing and checking

// Copies the master ".pan" and ".bag" of the profile to the user directory when the user copy is
// missing; a master whose restrictions do not admit the configuration in force stops it ("default"
// is never tested). True when the user directory then holds either file.
bool PrepareProfile(const char* name);

// The profile's restrictions admit the configuration in force ("Controller", "Microscope",
// "Extender", "Sensor", "EC Pot"); one debug line per key looked at.
bool ProfileMatchesEquipment(PanelState& panel);

// A profile that can be switched to: a bare name with a ".pan" or ".bag" in the equipment or the
// user directory, and a master ".pan", when there is one, that admits the configuration in force.
// Looks only; copies nothing.
bool HardwareProfileUsable(const char* name);

// The real-time start's check of the profile in force; looks only at the master. False: the
// caller lets the operator choose another configuration.
bool CheckProfile(const char* name);

// --- the active profile

// Activates the profile named by the equipment list's "Profile name" (falling back to "default"
// when it cannot be prepared) and chooses the signal-configuration files of the configuration.
// Does nothing while a profile is active.
void ActivateProfile();
// Forgets the active profile; the next ActivateProfile activates the one then in force.
void ReleaseProfile();
// Makes another profile the active one; discard drops the user copy so it is copied again from
// the master. A null name does nothing. Always ends with a profile active.
void SwitchProfile(const char* name, bool discard);
// Removes the profile's ".pan" and ".bag" from the user directory.
void DeleteUserProfileFiles(const char* name);
// Start-up: installs the panel-state files, prepares "default" and points the program's panel
// state at the user directory's "default.pan".
void ResetDefaultProfile();

// Reads / writes the real-time lists of the active profile's bag file.
void LoadProfileLists();
void SaveProfileLists();
// Writes the same lists, in the same order, to another bag file (host path); false when there
// are no lists or the file could not be written.
bool SaveProfileListsTo(const std::string& hostBagFile);

// --- where profiles live

// The masters' directory (the equipment directory) and the user copies' (the main parameter
// directory).
DirName ProfileMasterDirectory();
DirName ProfileUserDirectory();
// "<dir>\<name>.<ext>"; invalid when the name is not a bare file stem.
FileName ProfileFileName(const DirName& dir, const char* name, const char* ext);
// The host path a file of that name has, or would have once made; empty when invalid.
std::string ProfileHostPath(const FileName& file);

// The active profile's description text; null when none is active (or it has none).
const char* ActiveProfileName();
// The active profile's bag file (host path); null when none is active.
const char* ActiveBagFile();
// The signal-configuration file list chosen at activation (names separated by one blank, "&:"
// names are built-in files); null when no profile is active. Activation also hands it to the
// signal-configuration loader (SetActiveDadiFiles, through the hooks above).
const char* ActiveProfileDadiFiles();
// The active profile's panel state; null when none is active.
PanelState* ActiveProfilePanelState();

// --- choosing the signal-configuration files

// The configuration indices and override texts the file list is chosen from.
struct DadiSelection {
    int controller = 0;  // C
    int microscope = 0;  // M
    int extender = 0;    // X
    int sensor = 0;      // S
    int ecPot = 0;       // P
    // "Controller dadi", "Microscope dadi", "Input dadi", "Custom dadi": used when they hold a
    // printable character other than a blank.
    std::string controllerDadi;
    std::string microscopeDadi;
    std::string inputDadi;
    std::string customDadi;
};

// The signal-configuration file list for a configuration: "&:\dadi.iao" followed by the
// controller, microscope, input, EC and custom parts that exist, joined by one blank.
std::string BuildDadiFileList(const DadiSelection& selection);

// The "Controller" index after the controller class the DSP link detected (1 to 4; others leave
// it alone).
int AdjustControllerForClass(int controller, int controllerClass);

// A profile name usable as a file stem: non-empty, no directory separator, drive, "." or "..".
bool IsBareProfileName(const char* name);
