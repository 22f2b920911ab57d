// The core main: what the boot fiber runs (command line, instrument directory, system.par, the
// program's singletons in their fixed order, the main loop), the one way to ask for the end of
// the program, and the core's half of the shutdown.
//
// Instrument directory: where system.par lives. It is $QUILL_ROOT or, when that is unset,
// ~/.local/share/quill (made, with a default system.par, when missing); -c takes the current
// directory instead, -s<file> the directory of that file. Every drive letter maps to it. The
// start-up locks it for this process (a second plain start ends with kExitInstrumentDirInUse),
// removes the program's stale temporary files and sets a directory holding nothing of the
// operator's up as a new one; settings files that cannot be read are kept as "<name>.bad".
#pragma once
#include <cstdint>
#include <string>

#include "System/filename.h"

class semaphore;
class EngageType;

// ---- start-up state, set by CoreMain and read program-wide ----
extern std::uint8_t AutomationStartup;   // -a: started for automation
extern std::int32_t DebugMode;           // -d, -d0: hardware simulated or disabled
extern std::int32_t CheckParFiles;       // -f: the robot checks its parameter files
extern std::uint8_t PowerFailOverride;   // -o: a power-fail request does not shut the host down
extern std::uint8_t ConversionOverride;  // -v: old-format lists skip their conversion check
extern std::uint8_t GoRealTimeAtStart;   // -r: real-time once the user interface is up
extern std::int32_t InstanceNumber;      // -n1, -n2: one of the automated-processing pair
extern std::uint8_t SystemParMissing;    // the system file did not load
extern FileName SystemParFile;           // -s, or the instrument directory's "system.par"
extern DirName LogDir;                   // the system parameter "Log directory"
extern std::string ScriptName;           // -m=, -me=: the scripting library run after start-up

// Body of the boot fiber; ends its own fiber rather than returning.
int CoreMain(int argc, char** argv);
// What CoreMain does before it ends its fiber: the whole start-up, the main-loop fiber started.
int CoreBoot(int argc, char** argv);

// Asks for the end of the program: confirms first when a capture runs or the tip is engaged,
// then asks the shell to close (whose exit handler runs CoreShutdown). Any fiber; a refusal
// leaves the program running, and the next call asks again.
void RequestExit();
bool CoreExiting();

// Runs once on the core thread (later calls do nothing), in a fiber of its own; `done` (may be
// null) is released before the core thread ends.
void CoreShutdown(semaphore* done);
bool CoreShuttingDown();

// Whether the main-loop fiber has started its loop.
bool CoreMainLoopRunning();

// Writes Psystem to the file part of SystemParFile, in its own directory; a failed write stops
// the program quietly ("\nError opening %s\n\n"). At close CoreShutdown reports a failed
// write instead (debug log and standard error, with the system's reason) and the program ends
// with kExitSettingsNotSaved. A system.par that could not be read and could not be kept aside
// is never written.
void SaveSystemPar();
// The same write without ending the program: 0 when written, else the system's error number.
int TrySaveSystemPar();

// The program's own exit statuses (beside 0, and 255 for the fatal path).
constexpr int kExitInstrumentDirInUse = 3;  // another Quill holds the instrument directory
constexpr int kExitSettingsNotSaved = 4;    // system.par could not be written at close
// The status the shutdown asks the process to end with (0 unless a save failed).
int CoreExitStatus();

// With the in-program debug window open: the text on its own line, or with pause the text and
// " - Hit a key"; without the window nothing.
void DebugNote(const char* text, bool pause);

// The host instrument directory CoreMain uses when neither -c nor -s says otherwise.
std::string DefaultInstrumentHostDir();

// The user-interface flag of the current data context, which the main loop polls for input.
bool UiLoopEnabled();
void SetUiLoopEnabled(bool on);

// Free form of DirName::Exists.
bool DirNameExists(const DirName& dir);

// The current engage-type object.
EngageType* GetEngage();
// Entering and leaving the image window (nested; the first level shows the busy pointer and
// the graphic list's busy cursor, a forced leave ends every level).
void ImageWindowEnter();
void ImageWindowLeave(bool force = false);
// The image window's mode (0, 1 or 2).
void ImageWindowSetMode(int mode);
// Writes a controller register at once.
void DspWriteRegister(int reg, std::int32_t value);

// Clears the run-once flags of RequestExit and CoreShutdown and closes the debug window (tests).
void ResetCoreMainForTest();
