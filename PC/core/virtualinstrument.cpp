#include "PC/core/virtualinstrument.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "PC/core/cmdline.h"
#include "PC/datafiles/datafiles.h"
#include "PC/params/systemplist.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/panelstate.h"
#include "System/safefile.h"
#include "platform/dsp/dspdriver.h"
#include "resources/instrumentresources.h"
#include "sim/controller/siminstrument.h"

namespace {

// The panel-state entry; nothing when it is missing.
std::optional<bool> SavedChoice() {
    std::optional<bool> choice;
    panelState.Lock();
    panelState.SelectSection(kControllerSection);
    const char* text = nullptr;
    if (panelState.ReadString(kVirtualInstrumentKey, text) && text) {
        if (strcasecmp(text, "On") == 0) {
            choice = true;
        } else if (strcasecmp(text, "Off") == 0) {
            choice = false;
        } else {
            Debug(
                "CoreMain: the panel state's \"%s\" is \"%s\", neither On nor Off; the virtual "
                "instrument stays on\n",
                kVirtualInstrumentKey, text);
        }
    }
    panelState.SelectSection(nullptr);
    panelState.Unlock();
    return choice;
}

// The equipment directory as the System list names it, relative to the current directory.
DirName EquipmentDirectory() {
    DirName dir = driveTable.CurrentDir();
    dir.Set(Psystem->equipment_parameter_path()->GetText());
    return dir;
}

std::string LowerCase(const char* name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Writes the built-in file under its lower-case name unless a file of that name is there.
bool WriteUnlessPresent(const DirName& dir, const BuiltinFile& file) {
    const FileName target(dir, FileBase(LowerCase(file.name).c_str()));
    const std::string host = target.HostPath();
    std::error_code ec;
    if (std::filesystem::exists(host, ec)) return true;
    const FilePart parts[] = {{file.data, 0, static_cast<std::uint32_t>(file.size)},
                              {nullptr, 0, 0}};
    if (SafeWriteFile(host.c_str(), parts, 0)) return true;
    Debug("CoreMain: the virtual instrument's %s could not be written to %s (%s)\n", file.name,
          host.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

bool SetUpVirtualInstrumentDirectory() {
    if (!Psystem) return false;
    const DirName dir = EquipmentDirectory();
    if (!dir.IsValid() || (!dir.Exists() && !MakeDirectory(dir))) {
        Debug("CoreMain: the equipment directory %s could not be made; no virtual instrument\n",
              dir.Str());
        return false;
    }
    for (int i = 0; i < InstrumentBuiltinFileCount(); ++i)
        if (!WriteUnlessPresent(dir, *InstrumentBuiltinFile(i))) return false;
    Psystem->equipment_file()->SetText(kVirtualEquipmentFile);
    Debug("CoreMain: %s is set up for the virtual instrument (%s)\n", dir.Str(),
          kVirtualEquipmentFile);
    return true;
}

bool VirtualInstrumentChosen(std::optional<bool> commandLine) {
    if (commandLine) return *commandLine;
    return SavedChoice().value_or(true);
}

void ChooseController(const CommandLine& cl) {
    if (platform::GetDspDriverBackend()) return;
    if (VirtualInstrumentChosen(cl.virtualInstrument)) {
        platform::SetDspDriverBackend(sim::ProgramInstrument().Controller());
        return;
    }
    Debug(
        "CoreMain: the virtual instrument is off (%s) and there is no board driver: this run has "
        "no controller\n",
        cl.virtualInstrument ? "-i0" : "panel state");
}
