#include "PC/loader/robot.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PC/loader/loaderboxes.h"
#include "PC/params/listkinds.h"
#include "PC/plists/cassette.h"
#include "PC/plists/robot.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/servicetrace.h"
#include "System/settingsfile.h"

robot* Crobot = nullptr;

namespace {

constexpr char kRobotFile[] = "robot.par";
constexpr char kCassetteFile[] = "cass1.par";
constexpr char kVersionTitle[] = "Possible Loader Data Corruption";
constexpr char kMessageTitle[] = "Wafer Loader Message";
constexpr char kCheckCalibration[] = "Check Loader Calibration Prior To Loading Wafers";
constexpr char kVersionError[] = "Robot Par File Version Error";

void NotBuilt(const char* what) {
    ServiceNoteOnce(what, "loader: no loader driver yet; %s does nothing\n", what);
}

// Whether the list's file is there at all (anything of that name, readable or not).
bool FileExists(parmlist& list, const char* name) {
    const std::string host = list.HostFileOf(name);
    if (host.empty()) return false;
    std::error_code ec;
    return std::filesystem::symlink_status(host, ec).type() !=
           std::filesystem::file_type::not_found;
}

// Loads the list's file. Anything of that name but a plain file (a directory) is left unread:
// the list reader only reads files.
int LoadFile(parmlist& list, const char* name) {
    const std::string host = list.HostFileOf(name);
    std::error_code ec;
    if (!host.empty() && std::filesystem::exists(host, ec) &&
        !std::filesystem::is_regular_file(host, ec))
        return 1;
    return list.Load(name);
}

// Why a list file that exists did not load.
std::string LoadFault(parmlist& list, const char* name) {
    const std::string host = list.HostFileOf(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host, ec)) return "it is not a file";
    if (SettingsFileTooLarge(host)) return "it is too large";
    std::ifstream in(host, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return "it cannot be read";
    if (text.empty()) return "it is empty";
    DropByteOrderMark(text);
    text = NormalizeSettingsText(std::move(text));
    if (ListKindOfHeader(text.c_str(), text.c_str() + text.size()) != list.Kind())
        return std::string("it does not hold a ") + list.KindName();
    return "its text cannot be read to the end";
}

// Writes the list under the name when it changed; a failed write ends the program.
void SaveIfModified(parmlist& list, const char* name, const char* failure) {
    if (list.IsModified() && list.Save(name) != 0) sys_abort(failure);
}

// The robot list's entries that seed a new cassette file, beside the cassette list's ones.
struct CassetteSeed {
    std::int32_t robotTag;
    std::int32_t cassetteTag;
};
constexpr CassetteSeed
    kCassetteSeeds
        [] =
            {
                {0x1056, 0x12341000},  // "Cassette Slots/Wafer Size"
                {0x1059, 0x12341001},  // "Current Slot"
                {0x105B, 0x12341002},  // "Next Wafer Select"
                {0x10EB, 0x12341003},  // the wafers per cassette of each size
                {0x10EC, 0x12341004}, {0x10ED, 0x12341005}, {0x10EE, 0x12341006},
                {0x10EF, 0x12341007}, {0x10F0, 0x12341008}, {0x10F1, 0x12341009},
                {0x1098, 0x1234100a},  // "Scan Start R", "Scan Start Theta", "Scan Start Z", "Scan Start w"
                {0x1099, 0x1234100b}, {0x109A, 0x1234100c}, {0x109B, 0x1234100d},
};

}  // namespace

robot::robot(LoaderSwitches switches, LoaderBoxes* boxes)
    : switches_(switches), boxes_(boxes != nullptr ? *boxes : ToolkitLoaderBoxes()) {}

robot::~robot() {
    if (Crobot == this) Crobot = nullptr;
}

bool robot::LoadWafer() {
    NotBuilt("robot::LoadWafer");
    return false;
}

bool robot::UnloadWafer() {
    NotBuilt("robot::UnloadWafer");
    return false;
}

bool robot::WaferOnStage(int /*input*/) {
    NotBuilt("robot::WaferOnStage");
    return false;
}

bool robot::Present() {
    NotBuilt("robot::Present");
    return false;
}

bool robot::Ask(const char* title, const char* line1, const char* line2, const char* first,
                const char* second) {
    return boxes_.Ask(title, line1, line2, first, second);
}

// ---- start-up ----------------------------------------------------------------------------------

bool robot::Startup() {
    if (parmsLoaded_) return true;
    if (!LoadRobotParms() || !LoadCassetteParms()) return false;
    CheckVersion();
    parmsLoaded_ = true;
    ServiceNoteOnce("robot::Startup",
                    "loader: no loader driver yet; start-up loads robot.par and cass1.par and "
                    "checks the version, and opens no port and initialises nothing\n");
    return true;
}

bool robot::LoadRobotParms() {
    robotList_ = std::make_unique<robot_plist>();
    robotParms = robotList_.get();
    robotList_->InitParms();
    if (LoadFile(*robotList_, kRobotFile) == 0) return true;
    Debug("robot::robot: Failed to get robot.par file\n");
    if (FileExists(*robotList_, kRobotFile)) {
        RefuseUnreadable(kRobotFile, LoadFault(*robotList_, kRobotFile).c_str());
        // What was read of it must never be written back over it.
        robotList_.reset();
        return false;
    }
    if (robotList_->Save(kRobotFile) != 0) {
        Debug("robot::robot: Failed to put robot.par file\n");
        sys_abort("Error creating robot.par file");
    }
    // The defaults are written; the next start-up loads them.
    return false;
}

bool robot::LoadCassetteParms() {
    cassetteList_ = std::make_unique<cassette_plist>();
    cassetteParms = cassetteList_.get();
    cassetteList_->InitParms();
    if (LoadFile(*cassetteList_, kCassetteFile) == 0) return true;
    if (FileExists(*cassetteList_, kCassetteFile)) {
        RefuseUnreadable(kCassetteFile, LoadFault(*cassetteList_, kCassetteFile).c_str());
        DeleteCassette();
        return false;
    }
    CopyCassetteParmsFromRobotPar();
    if (cassetteList_->Save(kCassetteFile) != 0) {
        Debug("robot::robot: Failed to put cass1.par file\n");
        sys_abort("Error creating cass1.par file");
    }
    return true;
}

void robot::RefuseUnreadable(const char* file, const char* why) {
    const std::string text = std::string("Error reading ") + file + " file: " + why +
                             ". The file is kept and the loader is not started.";
    boxes_.Error(text.c_str());
}

void robot::CopyCassetteParmsFromRobotPar() {
    for (const CassetteSeed& seed : kCassetteSeeds) {
        parm* from = robotList_->search(seed.robotTag, true);
        parm* to = cassetteList_->search(seed.cassetteTag, true);
        auto* fromChoice = dynamic_cast<parm_select*>(from);
        auto* toChoice = dynamic_cast<parm_select*>(to);
        if (fromChoice != nullptr && toChoice != nullptr) {
            toChoice->set_value(fromChoice->get_value());
            continue;
        }
        auto* fromNumber = dynamic_cast<parm_long*>(from);
        auto* toNumber = dynamic_cast<parm_long*>(to);
        if (fromNumber == nullptr || toNumber == nullptr)
            sys_abortf("robot: %s cannot seed the cassette list", from->Tag());
        toNumber->set_value(fromNumber->get_value(1), 1, 1);
    }
}

void robot::CheckVersion() {
    parm_long* version = robotList_->robot_version();
    const int read = version->get_value(1);
    if (!switches_.checkParFiles && read < kRobotParVersion) {
        if (!Ask(kVersionTitle,
                 "Robot Par File Version Older Than Expected, Additional Parameters Will Receive "
                 "Default Values",
                 "Select 'Continue' To Continue, Select 'Abort' To Abort Now", "Continue", "Abort"))
            sys_abort(kVersionError);
        boxes_.Say(kMessageTitle, kCheckCalibration);
        version->set_value(kRobotParVersion, 1, 1);
    } else if (read > kRobotParVersion) {
        if (Ask(kVersionTitle,
                "Robot Par File Version Newer Than Expected, Possible Corruption Of Existing "
                "Parameters",
                "Select 'Abort' To Abort Now, Select 'Continue' To Continue", "Abort", "Continue"))
            sys_abort(kVersionError);
        boxes_.Say(kMessageTitle, "Loader Parameter Corruption Is Probable");
        version->set_value(kRobotParVersion, 1, 1);
    } else if (switches_.checkParFiles) {
        boxes_.Say(kMessageTitle, kCheckCalibration);
    }
}

// ---- shutdown and saving -----------------------------------------------------------------------

void robot::Shutdown() {
    if ((parmsLoaded_ || switches_.debugMode) && robotList_ != nullptr) {
        robotList_->logger()->set_value(0);
        SaveIfModified(*robotList_, kRobotFile, "Error writing robot.par file");
        SaveCassetteParms();
    }
    parmsLoaded_ = false;
    DeleteCassette();
}

void robot::SaveParms() {
    if (robotList_ != nullptr)
        SaveIfModified(*robotList_, kRobotFile, "Error writing robot.par file");
    SaveCassetteParms();
}

void robot::SaveCassetteParms() {
    if (cassetteList_ != nullptr)
        SaveIfModified(*cassetteList_, kCassetteFile, "Error writing cass1.par file");
}

void robot::DeleteCassette() { cassetteList_.reset(); }

void SaveRobotParIfModified() {
    if (robotParms != nullptr)
        SaveIfModified(*robotParms, kRobotFile, "Error writing robot.par file");
}
