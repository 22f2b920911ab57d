#include "PC/core/cmdline.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "PC/core/coremain.h"

const char* const kCommandLineUsage =
    "\nUsage:  quill [-options]\n"
    "    -a               : automation startup\n"
    "    -c               : use system.par from current directory\n"
    "    -d               : debug mode (simulated stage, etc.)\n"
    "    -db              : debug box showing\n"
    "    -f               : check if par files are up to date\n"
    "    -i0 / -i1        : virtual instrument off / on\n"
    "    -m=<filename>    : Run Runeline dll after startup.\n"
    "    -me=<filename>   : Run Runeline dll after startup. Then exit.\n"
    "    -o               : override power fail system shutdown\n"
    "    -r               : go directly to real-time\n"
    "    -s<filename>     : use a specified file instead of system.par\n"
    "    -v               : override image file conversion verification\n";

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A file text of -s taken against a base directory: a host path as it is when absolute, else
// relative to the base; backslashes count as separators.
std::string ResolveAgainst(const std::string& base, const char* text) {
    std::string file(text);
    for (char& c : file) {
        if (c == '\\') c = '/';
    }
    std::filesystem::path p(file);
    if (p.is_absolute()) return p.lexically_normal().string();
    return (std::filesystem::path(base) / p).lexically_normal().string();
}

}  // namespace

void ClearStartupFlags() {
    AutomationStartup = 0;
    DebugMode = 0;
    CheckParFiles = 0;
    PowerFailOverride = 0;
    ConversionOverride = 0;
    GoRealTimeAtStart = 0;
    InstanceNumber = 0;
    SystemParMissing = 0;
}

CommandLine ParseCommandLine(int argc, char** argv, const std::string& currentHostDir,
                             const std::string& programHostDir) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || (arg[0] != '-' && arg[0] != '/')) {
            cl.notRecognised = true;
            continue;
        }
        const char* rest = arg[1] ? arg + 2 : arg + 1;
        switch (Lower(arg[1])) {
        case 'a': AutomationStartup = 1; break;
        case 'c': cl.useCurrentDir = true; break;
        case 'd':
            if (rest[0] == '0') {
                DebugMode = 1;
            } else if (Lower(rest[0]) == 'b') {
                cl.debugWindow = true;
                DebugMode = 0;
            } else {
                DebugMode = 1;
                cl.debugWindow = true;
            }
            break;
        case 'f': CheckParFiles = 1; break;
        case 'i':
            if ((rest[0] == '0' || rest[0] == '1') && rest[1] == 0) {
                cl.virtualInstrument = rest[0] == '1';
            } else {
                cl.notRecognised = true;
            }
            break;
        case 'j': break;
        case 'm':
            cl.runScript = true;
            if (rest[0] == '=') {
                ScriptName = rest + 1;
            } else if (Lower(rest[0]) == 'e' && rest[1] == '=') {
                ScriptName = rest + 2;
                cl.exitAfterScript = true;
            }
            break;
        case 'n':
            if (rest[0] == '1' && rest[1] == 0) InstanceNumber = 1;
            if (rest[0] == '2' && rest[1] == 0) InstanceNumber = 2;
            std::printf("Create CorvInstance: %d\n", static_cast<int>(InstanceNumber));
            std::fflush(stdout);
            break;
        case 'o': PowerFailOverride = 1; break;
        case 'r': GoRealTimeAtStart = 1; break;
        case 's':
            cl.systemParHostPath =
                ResolveAgainst(cl.useCurrentDir ? currentHostDir : programHostDir, rest);
            break;
        case 'v': ConversionOverride = 1; break;
        default: cl.notRecognised = true; break;
        }
    }
    return cl;
}
