// The controller the program runs with. There is no board driver yet, so the only backend is
// the virtual instrument (sim/); it can be switched off, and the program then has no controller
// and runs as it does when none answers (workstation mode for that run).
//
// The choice: -i1 or -i0 on the command line when given, else the panel state's entry
// "Virtual instrument" ("On" or "Off") in its section "Controller", else on. Only read: the
// entry is written by hand, and a missing one leaves the panel-state file as it is.
#pragma once
#include <optional>

struct CommandLine;

inline constexpr const char* kControllerSection = "Controller";
inline constexpr const char* kVirtualInstrumentKey = "Virtual instrument";

// Whether the virtual instrument is chosen: `commandLine` when set, else the panel-state entry
// (an entry that is neither "On" nor "Off" is reported in the debug log and counts as on).
bool VirtualInstrumentChosen(std::optional<bool> commandLine);

// Installs the controller backend for this run unless one is installed already (by a test or a
// tool): the program's virtual instrument when chosen; when not, none, and the debug log says
// that this run has no controller.
void ChooseController(const CommandLine& cl);

// A new instrument directory is the virtual instrument's: its equipment list, its scanner file and
// the masters of the "default" hardware profile (its panel state and its real-time parameter file,
// which the profile's activation copies into the main parameter directory) are written into the
// equipment directory (a file already there is kept), and the System list names that equipment
// list, so that real time can be entered and scans the model without any set-up. False (with the reason in the debug log) when the directory could
// not be made or a file not written; the System list then names no equipment file.
bool SetUpVirtualInstrumentDirectory();
