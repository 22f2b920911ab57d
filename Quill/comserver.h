// The local server's registration: the command-line switch that asks for it, and the two
// registration scripts applied to the file-backed registry.
//
// The server object itself (the program's one class, served to other processes) is not offered
// on this platform yet; only its registry entries are written and removed.
#pragma once
#include <string>

namespace platform {
class Registry;
}

enum class ServerCommand { None, RegServer, UnregServer };

// Looks through the arguments for a token after "-" or "/" that is "RegServer" or "UnregServer"
// in any case; the first such token counts.
ServerCommand ScanServerCommand(int argc, char** argv);
// True when an argument after "-" or "/" is "Embedding" or "Automation" (any case): the program
// was started to serve other processes only.
bool StartedAsServer(int argc, char** argv);

// Script 102 (the application id) and script 104 (the class with its prog ids).
void RegisterServer(platform::Registry& reg, const std::string& modulePath);
// Removes what RegisterServer wrote, except the keys that are never removed ("AppID" and
// "CLSID" themselves).
void UnregisterServer(platform::Registry& reg);

// The instrument directory as the program finds it before the core starts: $QUILL_ROOT, or
// ~/.local/share/quill; "-c" among the arguments means the current directory, "-s<file>" the
// directory of that file.
std::string InstrumentDirForArgs(int argc, char** argv);

// Applies `command` to the registry in the instrument directory; false when the registry could
// not be read or written (told on standard error).
bool ApplyServerCommand(ServerCommand command, const std::string& instrumentDir,
                        const std::string& modulePath);
