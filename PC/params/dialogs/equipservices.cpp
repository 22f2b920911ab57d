#include "PC/params/dialogs/equipservices.h"

#include <filesystem>
#include <system_error>

#include "PC/params/equipplist.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/filespec.h"
#include "System/processman.h"

namespace fs = std::filesystem;

namespace {

EquipDialogHooks& Hooks() {
    static EquipDialogHooks hooks;
    return hooks;
}

}  // namespace

void SetEquipDialogHooks(const EquipDialogHooks& hooks) { Hooks() = hooks; }
const EquipDialogHooks& GetEquipDialogHooks() { return Hooks(); }

bool PotentiostatCheck() {
    const EquipDialogHooks& h = Hooks();
    if (!h.potentiostatRunning || !h.potentiostatRunning()) return true;
    if (!AskYesNo("Warning", "Potentio must be stopped before continuing\nDo you want to stop?"))
        return false;
    if (h.stopPotentiostat) h.stopPotentiostat();
    return true;
}

bool EquipDialogsCanWait(const char* command) {
    const auto present = Hooks().operatorPresent;
    if (guiObject && present && present()) return true;
    Debug("%s: no screen or no operator to answer it; not shown\n", command);
    return false;
}

void RestartRealTime() {
    const EquipDialogHooks& h = Hooks();
    if (h.markDeviceRebuild) h.markDeviceRebuild();
    Yield();
    if (h.goRealTime)
        h.goRealTime();
    else
        Debug("Equipment: no real-time switch is bound\n");
}

void SaveSystemParameters() {
    if (Hooks().saveSystemPar)
        Hooks().saveSystemPar();
    else
        Debug("Equipment: system.par not saved (no service bound)\n");
}

DirName EquipmentDirectory() {
    DirName dir;
    if (Pequip) {
        Pequip->Directory(dir);
        return dir;
    }
    equip_plist list;
    list.Directory(dir);
    return dir;
}

std::vector<std::string> EquipmentDirectoryFiles(const char* pattern) {
    std::vector<std::string> names;
    const FileSpec spec(EquipmentDirectory(), FileBase(pattern));
    for (file_iter it(spec); it.Next().IsValid();)
        if (!it.IsDirectory()) names.emplace_back(it.Current().File().Name());
    return names;
}

FileName EquipmentFile(const std::string& name) {
    if (!equip_plist::IsBareFileName(name.c_str())) return FileName();
    return FileName(EquipmentDirectory(), FileBase(name.c_str()));
}

std::string EquipmentHostPath(const std::string& name) {
    const FileName file = EquipmentFile(name);
    if (!file.IsValid()) return {};
    std::error_code ec;
    if (const std::string host = file.HostPath(); !host.empty() && fs::exists(host, ec))
        return host;
    const std::string dir = file.Dir().HostPath();
    return dir.empty() ? std::string() : (fs::path(dir) / file.File().Name()).string();
}

bool EquipmentFileExists(const std::string& name) {
    const FileName file = EquipmentFile(name);
    if (!file.IsValid()) return false;
    const std::string host = file.HostPath();
    std::error_code ec;
    return !host.empty() && fs::is_regular_file(host, ec);
}

std::string SystemEquipmentFile() {
    const char* text = Psystem ? Psystem->equipment_file()->GetText() : nullptr;
    return text ? text : "";
}

void SetSystemEquipmentFile(const char* name) {
    if (Psystem) Psystem->equipment_file()->SetText(name);
}
