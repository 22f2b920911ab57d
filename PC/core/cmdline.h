// The program's command line: the switch table and its usage text.
//
// A switch is an argument that starts with "-" or "/"; the letter after it counts in lower
// case ("/R" is "-r"). The flags go straight into the start-up globals of coremain.h; what only
// the start-up itself needs comes back in a CommandLine.
#pragma once
#include <optional>
#include <string>

// The usage text shown with the not-recognised warning.
extern const char* const kCommandLineUsage;

struct CommandLine {
    // -c: the instrument directory is the current directory, not the program's.
    bool useCurrentDir = false;
    // -d or -db: open the in-program debug window at start-up.
    bool debugWindow = false;
    // Something was not recognised (the warning shows after start-up; the program still runs).
    bool notRecognised = false;
    // -i1 or -i0: the virtual instrument on or off for this run; unset without the switch (the
    // panel state then decides, see virtualinstrument.h).
    std::optional<bool> virtualInstrument;
    // -m...: a script runs after start-up (its name may be empty); -me=: then exit.
    bool runScript = false;
    bool exitAfterScript = false;
    // -s<file>: the system file as a host path, resolved against the instrument directory as it
    // was known at that switch (the current directory after -c, else the program's); empty
    // without -s. It becomes SystemParFile once the instrument directory is in force.
    std::string systemParHostPath;
};

// Reads argv[1] to argv[argc-1]; sets AutomationStartup, DebugMode, CheckParFiles,
// PowerFailOverride, ConversionOverride, GoRealTimeAtStart, InstanceNumber and ScriptName.
// "-n..." prints "Create CorvInstance: %d\n" on standard output. `currentHostDir` and
// `programHostDir` are the host directories that -s resolves against.
CommandLine ParseCommandLine(int argc, char** argv, const std::string& currentHostDir,
                             const std::string& programHostDir);

// Clears the flags the command line sets (before reading it).
void ClearStartupFlags();
