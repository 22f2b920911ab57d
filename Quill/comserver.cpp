#include "Quill/comserver.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/kernel/registry.h"

namespace {

constexpr char kRoot[] = "HKEY_CLASSES_ROOT";
constexpr char kAppId[] = "{5B1E0A11-3C2D-4E8F-9A61-7D2C4B8E0F31}";
constexpr char kClsid[] = "{5B1E0A13-3C2D-4E8F-9A61-7D2C4B8E0F31}";
constexpr char kTypeLib[] = "{5B1E0A10-3C2D-4E8F-9A61-7D2C4B8E0F31}";
constexpr char kClassName[] = "ATL1 Class";
constexpr char kProgId[] = "Quill.ATL1.1";
constexpr char kIndependentProgId[] = "Quill.ATL1";

std::string Key(const char* a, const char* b = nullptr, const char* c = nullptr) {
    std::string k = std::string(kRoot) + '\\' + a;
    if (b) k += std::string("\\") + b;
    if (c) k += std::string("\\") + c;
    return k;
}

// The switch token of an argument ("-x" or "/x"), or null.
const char* SwitchToken(const char* arg) {
    if (arg == nullptr || (arg[0] != '-' && arg[0] != '/')) return nullptr;
    return arg + 1;
}

bool HasSwitch(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        const char* token = SwitchToken(argv[i]);
        if (token && strcasecmp(token, name) == 0) return true;
    }
    return false;
}

}  // namespace

ServerCommand ScanServerCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* token = SwitchToken(argv[i]);
        if (token == nullptr) continue;
        if (strcasecmp(token, "UnregServer") == 0) return ServerCommand::UnregServer;
        if (strcasecmp(token, "RegServer") == 0) return ServerCommand::RegServer;
    }
    return ServerCommand::None;
}

bool StartedAsServer(int argc, char** argv) {
    return HasSwitch(argc, argv, "Embedding") || HasSwitch(argc, argv, "Automation");
}

void RegisterServer(platform::Registry& reg, const std::string& modulePath) {
    // Script 102: the application id.
    reg.SetValue(Key("AppID", kAppId), "", "Quill");
    reg.SetValue(Key("AppID", "Quill.EXE"), "AppID", kAppId);
    // Script 104: the class and its prog ids.
    reg.SetValue(Key(kProgId), "", kClassName);
    reg.SetValue(Key(kProgId, "CLSID"), "", kClsid);
    reg.SetValue(Key(kIndependentProgId), "", kClassName);
    reg.SetValue(Key(kIndependentProgId, "CLSID"), "", kClsid);
    reg.SetValue(Key(kIndependentProgId, "CurVer"), "", kProgId);
    reg.SetValue(Key("CLSID", kClsid), "", kClassName);
    reg.SetValue(Key("CLSID", kClsid), "AppID", kAppId);
    reg.SetValue(Key("CLSID", kClsid, "ProgID"), "", kProgId);
    reg.SetValue(Key("CLSID", kClsid, "VersionIndependentProgID"), "", kIndependentProgId);
    reg.CreateKey(Key("CLSID", kClsid, "Programmable"));
    reg.SetValue(Key("CLSID", kClsid, "LocalServer32"), "", modulePath);
    reg.SetValue(Key("CLSID", kClsid, "TypeLib"), "", kTypeLib);
}

void UnregisterServer(platform::Registry& reg) {
    reg.DeleteKey(Key("AppID", kAppId));
    reg.DeleteKey(Key("AppID", "Quill.EXE"));
    reg.DeleteKey(Key(kProgId));
    reg.DeleteKey(Key(kIndependentProgId));
    reg.DeleteKey(Key("CLSID", kClsid));
}

std::string InstrumentDirForArgs(int argc, char** argv) {
    const std::string cwd = std::filesystem::current_path().string();
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        if (std::strcmp(argv[i], "-c") == 0) return cwd;
        // -s<file>: the directory of that system file.
        if (std::strncmp(argv[i], "-s", 2) == 0 && argv[i][2] != '\0') {
            std::string file(argv[i] + 2);
            for (char& c : file) {
                if (c == '\\') c = '/';
            }
            std::filesystem::path p(file);
            if (p.is_relative()) p = std::filesystem::path(cwd) / p;
            return p.parent_path().string();
        }
    }
    if (const char* root = std::getenv("QUILL_ROOT"); root && *root) return root;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/quill";
}

bool ApplyServerCommand(ServerCommand command, const std::string& instrumentDir,
                        const std::string& modulePath) {
    if (command == ServerCommand::None) return true;
    platform::Registry reg(platform::RegistryFilePath(instrumentDir));
    if (!reg.Load()) {
        std::fprintf(stderr, "Quill: cannot read the registry %s\n", reg.FilePath().c_str());
        return false;
    }
    if (command == ServerCommand::RegServer)
        RegisterServer(reg, modulePath);
    else
        UnregisterServer(reg);
    if (!reg.Save()) {
        std::fprintf(stderr, "Quill: cannot write the registry %s\n", reg.FilePath().c_str());
        return false;
    }
    return true;
}
