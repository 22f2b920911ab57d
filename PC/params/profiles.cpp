#include "PC/params/profiles.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "PC/params/equipplist.h"
#include "PC/params/instrhandle.h"
#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/params/systemplist.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/panelstate.h"
#include "System/perfprofile.h"
#include "System/safefile.h"
#include "System/settingsfile.h"

namespace fs = std::filesystem;

// ------------------------------------------------------------------ panel-state files

namespace {

// Both walks recurse: the trees come from files read under the reader's nesting cap
// (kInstrDepthMax) plus the few levels the panel state enters itself.
void ToInstr(const PanelStateItem& from, InstrSection& to) {
    for (const PanelStateItem& item : from.items) {
        if (item.section) {
            auto* section = new InstrSection(item.key.c_str(), item.value.c_str());
            to.Append(section);
            ToInstr(item, *section);
        } else {
            to.Append(new InstrRecordElt(item.key.c_str(), item.value.c_str()));
        }
    }
}

void FromInstr(InstrSection& from, PanelStateItem& to) {
    for (DLlistElt* e = from.Head(); e != nullptr; e = e->Next()) {
        InstrRecord* record = InstrRecord::FromElt(e);
        PanelStateItem item{record->Key(), record->Value(), record->IsSection(), {}};
        if (record->IsSection()) FromInstr(*static_cast<InstrSection*>(record), item);
        to.items.push_back(std::move(item));
    }
}

// What identifies one version of a file on the disk.
struct FileVersion {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileVersion Of(const std::string& hostPath) {
        FileVersion v;
        struct stat st {};
        if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0) return v;
        v = FileVersion{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
        return v;
    }
    bool operator==(const FileVersion& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Panel-state trees kept in instruction files with the "Panel state" header. Every batch asks
// for its file's tree: the tree last read or written is kept with the version of the file it
// came from, and the file is read again only when it changed on the disk.
class InstrPanelStateStorage final : public PanelStateStorage {
public:
    bool Load(const std::string& path, PanelStateItem& root) override {
        const std::string host = HostPathOf(path.c_str());
        const FileVersion version = FileVersion::Of(host);
        if (auto it = kept_.find(path);
            it != kept_.end() && version.exists && it->second.version == version) {
            root = it->second.root;
            // Said again: the first reading may come before the debug log is set up.
            if (!it->second.whole) Debug("%s", it->second.fault.c_str());
            return it->second.whole;
        }
        kept_.erase(path);
        std::string fault;
        const bool whole = Read(path, host, root, fault);
        if (!whole) Debug("%s", fault.c_str());
        if (version.exists && FileVersion::Of(host) == version)
            kept_[path] = Kept{version, root, whole, fault};
        return whole;
    }

    bool Save(const std::string& path, const PanelStateItem& root) override {
        kept_.erase(path);
        InstrHandle h(path.c_str());
        h.SetHeader(kInstrPanelStateHeader);
        if (h.Error()) return false;
        ToInstr(root, *h.Root());
        if (!h.Write()) return false;
        const std::string host = HostPathOf(path.c_str());
        if (const FileVersion version = FileVersion::Of(host); version.exists)
            kept_[path] = Kept{version, root, true, {}};
        return true;
    }

private:
    struct Kept {
        FileVersion version;
        PanelStateItem root;
        bool whole = true;
        std::string fault;  // the debug line on why a file is not whole
    };

    static bool Read(const std::string& path, const std::string& host, PanelStateItem& root,
                     std::string& fault) {
        root = PanelStateItem{"", "", true, {}};
        if (SettingsFileTooLarge(host)) {
            fault = "PanelState: \"" + path +
                    "\" is larger than 4 MiB and is not read; the file is kept as it is\n";
            return false;
        }
        InstrHandle h(path.c_str());
        h.SetHeader(kInstrPanelStateHeader);
        if (h.Error()) {
            Debug("PanelState: \"%s\" is not a valid file name\n", path.c_str());
            return true;
        }
        // A missing file is an empty store. Of a damaged one what was read before the fault is
        // kept, and the file is left for the operator to look at: the caller does not write it.
        // An empty file has nothing to keep.
        const bool whole = h.Read(IHReadNone);
        if (h.Root() != nullptr) FromInstr(*h.Root(), root);
        if (whole) return true;
        if (h.ErrorText() == kInstrBadHeader && FileSizeOf(path.c_str()) == 0) return true;
        fault = "PanelState: \"" + path +
                "\": " + (h.ErrorText() != nullptr ? h.ErrorText() : "unreadable") + " at line " +
                std::to_string(h.LineNumber()) + "; the file is kept as it is\n";
        return false;
    }

    std::map<std::string, Kept> kept_;
};

}  // namespace

void InstallPanelStateFiles() { SetPanelStateStorage(std::make_unique<InstrPanelStateStorage>()); }

// ------------------------------------------------------------------ services

namespace {

ProfileServiceHooks& Hooks() {
    static ProfileServiceHooks hooks;
    return hooks;
}

void Say(const char* title, const char* text) {
    if (Hooks().sayMessage != nullptr)
        Hooks().sayMessage(title, text);
    else
        Debug("%s: %s\n", title, text);
}

void SayErr(const char* text) {
    if (Hooks().sayError != nullptr)
        Hooks().sayError(text);
    else
        Debug("Error: %s\n", text);
}

bool AskOkCancelBox(const char* title, const char* text) {
    if (Hooks().askOkCancel != nullptr) return Hooks().askOkCancel(title, text);
    Debug("%s: %s (answered OK)\n", title, text);
    return true;
}

template <typename... A>
void Call(void (*fn)(A...), A... args) {
    if (fn != nullptr) fn(args...);
}

}  // namespace

void SetProfileServiceHooks(const ProfileServiceHooks& hooks) { Hooks() = hooks; }
const ProfileServiceHooks& GetProfileServiceHooks() { return Hooks(); }

// ------------------------------------------------------------------ names and directories

namespace {

constexpr const char kDefaultProfile[] = "default";

// The active profile state.
struct ActiveProfile {
    std::unique_ptr<PanelState> panel;
    std::optional<std::string> bagFile;  // host path
    std::optional<std::string> dadiFiles;
    std::optional<std::string> name;  // "Name" of the panel state
};

ActiveProfile& Active() {
    static ActiveProfile active;
    return active;
}

DirName EquipmentDir() {
    DirName dir;
    if (Pequip != nullptr) {
        Pequip->Directory(dir);
        return dir;
    }
    const char* path =
        Psystem != nullptr ? Psystem->equipment_parameter_path()->GetText() : nullptr;
    if (path != nullptr && *path != '\0')
        dir.Set(path);
    else
        dir = DriveCurrentDir(CurrentDrive());
    return dir;
}

DirName UserDir() {
    DirName dir;
    const char* path = Psystem != nullptr ? Psystem->main_parameter_path()->GetText() : nullptr;
    if (path != nullptr && *path != '\0')
        dir.Set(path);
    else
        dir = DriveCurrentDir(CurrentDrive());
    return dir;
}

// "<dir>\<name>.<ext>"; invalid when the name is not a bare file stem.
FileName ProfileFile(const DirName& dir, const char* name, const char* ext) {
    if (!IsBareProfileName(name)) return FileName();
    const FileBase base((std::string(name) + "." + ext).c_str());
    if (!base.IsValid()) return FileName();
    return FileName(dir, base);
}

bool HostExists(const FileName& name) {
    if (!name.IsValid()) return false;
    const std::string host = name.HostPath();
    std::error_code ec;
    return !host.empty() && fs::is_regular_file(host, ec);
}

// The host path a new file of this name gets (its directory looked up without regard to case).
std::string HostTarget(const FileName& name) {
    const std::string dir = name.Dir().HostPath();
    if (dir.empty()) return {};
    return (fs::path(dir) / name.File().Name()).string();
}

bool CopyMasterToUser(const FileName& master, const FileName& user) {
    if (!HostExists(master) || HostExists(user)) return true;
    const std::string to = HostTarget(user);
    std::error_code ec;
    if (to.empty() || !fs::copy_file(master.HostPath(), to, ec)) {
        Debug("Profile: could not copy %s to %s\n", master.FullPath(), user.FullPath());
        return false;
    }
    return true;
}

void SaveEquipment() {
    if (Pequip == nullptr || Psystem == nullptr) return;
    const char* file = Psystem->equipment_file()->GetText();
    if (file == nullptr || *file == '\0') return;
    if (Pequip->Save(file) != 0)
        Debug("Profile: the equipment file %s could not be written\n", file);
}

void SetProfileName(const char* name) {
    if (Pequip == nullptr) return;
    Pequip->profile_name()->SetText(name);
}

std::string CurrentProfileName() {
    if (Pequip == nullptr) return kDefaultProfile;
    const char* text = Pequip->profile_name()->GetText();
    return text != nullptr && *text != '\0' ? text : kDefaultProfile;
}

bool HasVisibleText(const std::string& text) {
    for (unsigned char c : text)
        if (std::isgraph(c)) return true;
    return false;
}

}  // namespace

bool IsBareProfileName(const char* name) { return equip_plist::IsBareFileName(name); }

// ------------------------------------------------------------------ preparing and checking

bool ProfileMatchesEquipment(PanelState& panel) {
    if (Pequip == nullptr) return true;
    parm_select* const keys[] = {Pequip->controller(), Pequip->microscope(), Pequip->extender(),
                                 Pequip->sensor(), Pequip->ec_pot()};
    panel.Lock();
    bool ok = true;
    for (parm_select* p : keys) {
        const char* label = p->Label();
        const char* value = p->ItemText(p->get_value());
        ok = panel.MatchesRestriction(label, value);
        Debug("%s: %s: %s\n", label, value, ok ? "ok" : "no");
        if (!ok) break;
    }
    panel.Unlock();
    return ok;
}

bool PrepareProfile(const char* name) {
    if (!IsBareProfileName(name)) {
        Debug("Profile: \"%s\" refused: not a bare file name\n", name != nullptr ? name : "(null)");
        return false;
    }
    const DirName masterDir = EquipmentDir();
    const DirName userDir = UserDir();
    const FileName masterPan = ProfileFile(masterDir, name, "pan");
    const FileName userPan = ProfileFile(userDir, name, "pan");
    const FileName masterBag = ProfileFile(masterDir, name, "bag");
    const FileName userBag = ProfileFile(userDir, name, "bag");

    if (std::strcmp(name, kDefaultProfile) != 0 && HostExists(masterPan)) {
        PanelState master(masterPan.FullPath());
        master.Lock();
        const bool matches = ProfileMatchesEquipment(master);
        master.Unlock();
        if (!matches) return false;
    }
    CopyMasterToUser(masterPan, userPan);
    CopyMasterToUser(masterBag, userBag);
    return HostExists(userPan) || HostExists(userBag);
}

bool HardwareProfileUsable(const char* name) {
    if (!IsBareProfileName(name)) return false;
    const DirName masterDir = EquipmentDir();
    const DirName userDir = UserDir();
    const FileName masterPan = ProfileFile(masterDir, name, "pan");
    if (HostExists(masterPan)) {
        PanelState master(masterPan.FullPath());
        return ProfileMatchesEquipment(master);
    }
    return HostExists(ProfileFile(masterDir, name, "bag")) ||
           HostExists(ProfileFile(userDir, name, "pan")) ||
           HostExists(ProfileFile(userDir, name, "bag"));
}

bool CheckProfile(const char* name) {
    if (name == nullptr) name = "";
    // A name that is not a bare file name has no master: the operator is asked as for one missing.
    const bool bare = IsBareProfileName(name);
    if (!bare) Debug("Profile: \"%s\" refused: not a bare file name\n", name);
    const DirName masterDir = EquipmentDir();
    const FileName masterPan = bare ? ProfileFile(masterDir, name, "pan") : FileName();
    if (HostExists(masterPan)) {
        PanelState master(masterPan.FullPath());
        if (ProfileMatchesEquipment(master)) return true;
        Debug("microscope type is mtDefault type\n");
        if (!HostExists(ProfileFile(masterDir, kDefaultProfile, "pan"))) {
            char text[256];
            std::snprintf(
                text, sizeof text,
                "Invalid profile changed to default for microscope\nbut the profile %s does not exist",
                kDefaultProfile);
            SayErr(text);
            return false;
        }
        Debug("Attempting to set new profile_name %s value\n", kDefaultProfile);
        SetProfileName(kDefaultProfile);
        Debug("Value now is %s\n", CurrentProfileName().c_str());
        return true;
    }
    const std::string text = std::string("Master Profile ") + name +
                             " does not exist\nWould you like to continue anyway?";
    if (AskOkCancelBox("Error: Profile Not Found!", text.c_str())) {
        Say("Invalid Profile Selection",
            "Please use Microscope\\Select to\nchoose a valid profile");
        return true;
    }
    Say("Invalid Profile Selection",
        "1.  Check Paths\n2. Load Master Profiles in Equip directory\n3. Contact Technical support");
    return false;
}

// ------------------------------------------------------------------ the signal-configuration files

int AdjustControllerForClass(int c, int controllerClass) {
    switch (controllerClass) {
    case 1: return 1;
    case 2: return 0;
    case 3: return (c == 3 || c == 4 || c == 5 || c == 7 || c == 8 || c == 9 || c == 10) ? c : 2;
    case 4: return (c == 4 || c == 5 || c == 6) ? c : 2;
    default: return c;
    }
}

std::string BuildDadiFileList(const DadiSelection& s) {
    const int c = s.controller, m = s.microscope, x = s.extender, sensor = s.sensor, p = s.ecPot;
    const bool metrology = c == 7;
    const bool tubeLoop = c == 8;
    const bool currentSensor =
        x < 2 && (sensor == 5 || sensor == 6 || sensor == 7 || sensor == 8 || sensor == 11);
    const bool msm = (sensor == 2 || sensor == 4 || sensor == 10) && (c == 2 || c == 4 || c == 5);
    const char* oxide = currentSensor ? " &:\\oxide.iao" : "";

    std::string controllerPart;
    switch (c) {
    case 0:
    case 1: controllerPart = "&:\\con3.iao"; break;
    case 2:
    case 8: controllerPart = std::string("&:\\con3a.iao") + oxide; break;
    case 3: controllerPart = std::string("&:\\con3a_ad.iao") + oxide; break;
    case 4:
    case 5:
    case 6: controllerPart = std::string("&:\\con4.iao") + oxide; break;
    case 7: controllerPart = "&:\\conli.iao"; break;
    case 9: controllerPart = "&:\\contrv.iao"; break;
    case 10: controllerPart = "&:\\connsom.iao"; break;
    case 11: controllerPart = "&:\\con3a.iao &:\\oxide.iao"; break;
    default: break;
    }

    std::string microscopePart;
    if (m == 1) {
        microscopePart = "&:\\tube.iao &:\\stm.iao";
    } else if (m == 2) {
        microscopePart = "&:\\tube.iao &:\\afm.iao";
    } else if (m == 4 && metrology) {
        microscopePart = "&:\\metsim.iao &:\\mul.iao";
    } else if (m == 4 && tubeLoop) {
        microscopePart = "&:\\metube.iao &:\\mul.iao";
    } else if (m == 3 || m == 4) {
        if (x == 0)
            microscopePart =
                "&:\\tube.iao &:\\mul.iao &:\\anain1b.iao &:\\anain1c.iao &:\\anain1d.iao";
        else if (x == 1 && msm)
            microscopePart = "&:\\tube.iao &:\\mex.iao &:\\anain1b.iao &:\\anain1c.iao &:\\msm.iao";
        else if (x == 1)
            microscopePart = "&:\\tube.iao &:\\mex.iao &:\\anain1b.iao &:\\anain1c.iao";
        else if (x >= 2 && (c == 4 || c == 5 || c == 6))
            microscopePart = "&:\\tube.iao &:\\tnd.iao &:\\metermvl.iao";
        else if (x >= 2)
            microscopePart =
                "&:\\tube.iao &:\\tnd.iao &:\\anain1b.iao &:\\anain1c.iao &:\\metermvl.iao";
    } else {
        const char* head = metrology  ? "&:\\metro.iao"
                           : tubeLoop ? "&:\\metube.iao"
                                      : "&:\\tube.iao";
        if (x == 0)
            microscopePart = std::string(head) + " &:\\mul.iao &:\\meterdim.iao &:\\anain1d.iao";
        else if (x == 1 && msm)
            microscopePart = std::string(head) + " &:\\mex.iao &:\\meterdex.iao &:\\msm.iao";
        else if (x == 1)
            microscopePart = std::string(head) + " &:\\mex.iao &:\\meterdex.iao";
        else if (x >= 2)
            microscopePart = std::string(head) + " &:\\tnd.iao &:\\meterdvl.iao";
    }

    std::string inputPart;
    if (c == 4 || c == 5 || (c == 6 && x == 2))
        inputPart = "&:\\anainiv.iao";
    else if (c == 6)
        inputPart = "&:\\anain43m.iao";
    else if ((c == 2 || c == 3) && x == 2)
        inputPart = "&:\\anain3a.iao";

    std::string ecPart;
    if (p == 1 || p == 2)
        ecPart = "&:\\ecbase.iao";
    else if (p == 3)
        ecPart = "&:\\univpot.iao";

    std::string customPart;
    if (HasVisibleText(s.controllerDadi)) controllerPart = s.controllerDadi;
    if (HasVisibleText(s.microscopeDadi)) microscopePart = s.microscopeDadi;
    if (HasVisibleText(s.inputDadi)) inputPart = s.inputDadi;
    if (HasVisibleText(s.customDadi)) customPart = s.customDadi;

    std::string list = "&:\\dadi.iao";
    for (const std::string* part :
         {&controllerPart, &microscopePart, &inputPart, &ecPart, &customPart})
        if (!part->empty()) list += " " + *part;
    return list;
}

// ------------------------------------------------------------------ the active profile

void ReleaseProfile() {
    ActiveProfile& a = Active();
    a.panel.reset();
    a.bagFile.reset();
    a.dadiFiles.reset();
    a.name.reset();
}

const char* ActiveProfileName() {
    const ActiveProfile& a = Active();
    return a.panel && a.name ? a.name->c_str() : nullptr;
}

const char* ActiveBagFile() { return Active().bagFile ? Active().bagFile->c_str() : nullptr; }
const char* ActiveProfileDadiFiles() {
    return Active().dadiFiles ? Active().dadiFiles->c_str() : nullptr;
}
PanelState* ActiveProfilePanelState() { return Active().panel.get(); }

void ActivateProfile() {
    ActiveProfile& a = Active();
    if (a.panel) return;

    std::string name = CurrentProfileName();
    if (!PrepareProfile(name.c_str())) {
        name = kDefaultProfile;
        // Start-up prepared it already; again in case its user copy went since.
        PrepareProfile(kDefaultProfile);
        SetProfileName(kDefaultProfile);
        SaveEquipment();
    }

    const DirName userDir = UserDir();
    const FileName bag = ProfileFile(userDir, name.c_str(), "bag");
    const FileName pan = ProfileFile(userDir, name.c_str(), "pan");
    a.bagFile = bag.IsValid() ? HostTarget(bag) : std::string();
    a.panel = std::make_unique<PanelState>(pan.FullPath());
    a.name = a.panel->ReadProfileName();
    if (Hooks().showProfileName != nullptr) Hooks().showProfileName(ActiveProfileName());

    DadiSelection selection;
    if (Pequip != nullptr) {
        selection.controller = Pequip->GetController();
        if (Psystem != nullptr && Psystem->equip_check()->get_value() == system_plist::kYes) {
            const int controllerClass =
                Hooks().controllerClass != nullptr ? Hooks().controllerClass() : 0;
            const int adjusted = AdjustControllerForClass(selection.controller, controllerClass);
            if (adjusted != selection.controller) {
                Pequip->controller()->set_value(adjusted);
                selection.controller = Pequip->GetController();
            }
        }
        selection.microscope = Pequip->GetMicroscope();
        selection.extender = Pequip->GetExtender();
        selection.sensor = Pequip->GetSensor();
        selection.ecPot = Pequip->GetECPot();
        auto text = [](parm_text* p) {
            const char* t = p->GetText();
            return std::string(t != nullptr ? t : "");
        };
        selection.controllerDadi = text(Pequip->controller_dadi());
        selection.microscopeDadi = text(Pequip->microscope_dadi());
        selection.inputDadi = text(Pequip->input_dadi());
        selection.customDadi = text(Pequip->custom_dadi());
    }
    a.dadiFiles = BuildDadiFileList(selection);
    Debug("Dadi files loaded: %s\n", a.dadiFiles->c_str());
    Call(Hooks().setActiveDadiFiles, static_cast<const char*>(a.dadiFiles->c_str()));
    Call(Hooks().resetScanOperatingMode);
}

void DeleteUserProfileFiles(const char* name) {
    if (!IsBareProfileName(name)) return;
    const DirName userDir = UserDir();
    for (const char* ext : {"pan", "bag"}) {
        const FileName file = ProfileFile(userDir, name, ext);
        if (!HostExists(file)) continue;
        std::error_code ec;
        if (!fs::remove(file.HostPath(), ec))
            Debug("Profile: could not delete %s\n", file.FullPath());
    }
}

void SwitchProfile(const char* name, bool discard) {
    if (name == nullptr) return;
    if (!IsBareProfileName(name)) {
        Debug("Profile: \"%s\" refused: not a bare file name\n", name);
        return;
    }
    const ProfileServiceHooks& hooks = Hooks();
    Call(hooks.beginBusy);
    if (!discard) SaveProfileLists();
    Call(hooks.closeScreens);
    if (discard) DeleteUserProfileFiles(name);
    ReleaseProfile();
    SetProfileName(name);
    SaveEquipment();
    ActivateProfile();
    if (hooks.readRealtimeSettings != nullptr && ActiveBagFile() != nullptr)
        hooks.readRealtimeSettings(ActiveBagFile());
    Call(hooks.rebuildScreens);
    Call(hooks.endBusy);
    if (Pequip != nullptr && Pequip->HasMSM()) Call(hooks.msmProbeOff);
    const bool engaged = hooks.tipEngaged != nullptr && hooks.tipEngaged();
    if (!engaged && Pequip != nullptr && Pequip->GetMicroscope() > 5) Call(hooks.showMeterScreen);
}

void ResetDefaultProfile() {
    InstallPanelStateFiles();
    PrepareProfile(kDefaultProfile);
    const FileName pan = ProfileFile(UserDir(), kDefaultProfile, "pan");
    if (pan.IsValid()) panelState.SetPath(pan.FullPath());
}

// ------------------------------------------------------------------ the bag file

namespace {

std::vector<parmlist*> BagLists() {
    std::vector<parmlist*> lists;
    if (Hooks().profileLists != nullptr) Hooks().profileLists(lists);
    std::erase(lists, nullptr);
    return lists;
}

}  // namespace

void LoadProfileLists() {
    PerfProfile::Scope phase(16);
    const char* bag = ActiveBagFile();
    const std::vector<parmlist*> lists = BagLists();
    if (bag == nullptr || *bag == '\0' || lists.empty()) return;
    std::ifstream in(bag, std::ios::binary);
    if (!in) {
        Debug("Profile: no bag file %s\n", bag);
        return;
    }
    std::string text;
    if (!SettingsFileTooLarge(bag))
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    DropByteOrderMark(text);
    const char* start = text.c_str();
    const char* end = start + text.size();
    const char* cursor = start;
    for (parmlist* list : lists) {
        if (list->ReadFile(cursor, start, end) != 0) {
            Debug("Profile: %s of %s could not be read\n", list->KindName(), bag);
            // Saving the lists would write over what could not be read: it is kept aside first.
            if (const std::string kept = KeepUnreadableFile(bag); !kept.empty()) {
                const std::string note =
                    std::string(bag) + " could not be read; it is kept as " + kept + ".";
                Say("Warning", note.c_str());
            }
            break;
        }
    }
}

void SaveProfileLists() {
    const char* bag = ActiveBagFile();
    if (bag == nullptr || *bag == '\0') return;
    SaveProfileListsTo(bag);
}

bool SaveProfileListsTo(const std::string& hostBagFile) {
    const std::vector<parmlist*> lists = BagLists();
    if (hostBagFile.empty() || lists.empty()) return false;
    std::string text;
    // A list set writes the lists of its own file after it, as its reader expects them.
    for (parmlist* list : lists) text += list->FileForm();
    const FilePart parts[] = {{text.data(), 0, static_cast<std::uint32_t>(text.size())},
                              {nullptr, 0, 0}};
    if (SafeWriteFile(hostBagFile.c_str(), parts, 0)) return true;
    Debug("Profile: the bag file %s could not be written\n", hostBagFile.c_str());
    return false;
}

DirName ProfileMasterDirectory() { return EquipmentDir(); }
DirName ProfileUserDirectory() { return UserDir(); }
FileName ProfileFileName(const DirName& dir, const char* name, const char* ext) {
    return ProfileFile(dir, name, ext);
}
std::string ProfileHostPath(const FileName& file) {
    if (!file.IsValid()) return {};
    if (HostExists(file)) return file.HostPath();
    return HostTarget(file);
}
