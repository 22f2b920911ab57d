#include "PC/params/equipconvert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "PC/params/dynparm.h"
#include "PC/params/equipplist.h"
#include "PC/params/listkinds.h"
#include "PC/params/scanstate.h"
#include "PC/params/meas.h"
#include "PC/params/parm.h"
#include "System/debug.h"
#include "System/filename.h"

namespace {

constexpr OldWord startContext[] = {
    {"STM", 1},       {"AFM", 2},       {"TM_AFM", 4},     {"301_STM", 5},    {"IS_SR_AFM", 6},
    {"ZS_SR_AFM", 8}, {"XY_SR_AFM", 9}, {"LS_SR_AFM", 12}, {"RS_SR_AFM", 11},
};
constexpr OldWord robotWords[] = {{"No", 0}, {"Yes", 1}, {"Genmark", 1}, {"Equipe", 2}};
constexpr OldWord yesNoWords[] = {{"No", 0}, {"Yes", 1}};

constexpr std::int32_t kMicroscopeLark = 12;
constexpr std::int32_t kMicroscopeFinch = 13;
constexpr std::int32_t kControllerDiduzodiv = 7;
constexpr std::int32_t kControllerIII = 1;
constexpr int kScannerNameTries = 100;
constexpr int kMoveAsideTries = 1000;
constexpr std::int32_t kMicroscopeKind = 3;
constexpr std::int32_t kScannerKind = 73;
constexpr std::int32_t kDadiMicroscopeKind = 74;
// The scanner and microscope entries the conversion reads.
constexpr std::int32_t kTagScannerType = 0x6000;
constexpr std::int32_t kTagSerialNumber = 0x6001;
constexpr std::int32_t kTagZSensitivity = 0x6044;
constexpr std::int32_t kTagIsFM = 0x6047;
constexpr std::int32_t kTagIsLinear = 0x6048;

EquipConvertHooks hooks;

bool Exists(const FileName& name) {
    std::error_code ec;
    return std::filesystem::exists(name.HostPath(), ec);
}

bool IEqualPrefix(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsDeviceName(const std::string& stem) {
    std::string upper;
    for (char c : stem) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    for (const char* f : fixed)
        if (upper == f) return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

// Lists of one conversion, in the default heap, freed on every path.
template <class T>
struct ListDeleter {
    void operator()(T* p) const { delete p; }
};
template <class T>
using Owned = std::unique_ptr<T, ListDeleter<T>>;

// A scanner or microscope list from the list library's maker (null when it is not installed).
Owned<ScannerCalibration> MakeScanner(std::int32_t kind) {
    Owned<parmlist> list(MakeListOfKind(kind, nullptr, nullptr));
    auto* scanner = dynamic_cast<ScannerCalibration*>(list.get());
    if (scanner != nullptr) (void)list.release();
    return Owned<ScannerCalibration>(scanner);
}

// A choice's index or a number; 0 when the list lacks the entry.
std::int32_t OldEntry(parmlist& list, std::int32_t tag) {
    parm* p = list.search(tag, false);
    return p != nullptr ? p->AsLong() : 0;
}

}  // namespace

const std::span<const OldWord> OldStartContextTable(startContext);
const std::span<const OldWord> OldRobotTable(robotWords);
const std::span<const OldWord> OldYesNoTable(yesNoWords);

void SetEquipConvertHooks(const EquipConvertHooks& h) { hooks = h; }

std::int32_t FindOldChoice(const char* text, const char* key, std::span<const OldWord> table) {
    const char* hit = std::strstr(text, key);
    if (hit == nullptr) return -1;
    const char* word = hit + std::strlen(key);
    while (*word == ' ' || *word == '\t') ++word;
    for (const OldWord& entry : table) {
        if (std::strncmp(word, entry.word, std::strlen(entry.word)) == 0) return entry.value;
    }
    return -1;
}

void ReadOldParmValue(parm* p, const char* text) {
    const char* tag = p->Tag();
    if (tag == nullptr) return;
    const std::string key = std::string("\\") + tag + ":";
    const char* hit = std::strstr(text, key.c_str());
    if (hit == nullptr) return;
    const char* value = hit + key.size();
    while (*value == ' ' || *value == '\t') ++value;
    p->ReadValue(value);
}

std::string ScannerStemFromSerial(const char* serial) {
    std::string word(serial != nullptr ? serial : "");
    word = word.substr(0, word.find(' '));
    if (IEqualPrefix(word, "SRLS-"))
        word.erase(0, 5);
    else if (IEqualPrefix(word, "SRLS"))
        word.erase(0, 4);
    if (word.empty() || word.size() > 32) return {};
    const bool plain = std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (!plain || IsDeviceName(word) || !FileBase(word.c_str()).IsValid()) return {};
    return word;
}

bool ConvertOldEquipFile(const FileName& file) {
    Debug("convert %s\n", file.FullPath());
    std::string text;
    {
        std::ifstream in(file.HostPath(), std::ios::binary);
        if (!file.IsValid() || !in) {
            Debug("failed opening old equip file\n");
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        text = text.c_str();  // the text ends at its first NUL
    }
    const char* const fileName = file.File().Name();

    std::int32_t oldKind = kMicroscopeKind;
    Owned<ScannerCalibration> micro = MakeScanner(kMicroscopeKind);
    if (micro == nullptr) {
        Debug("no microscope list to read old equip files into\n");
        return false;
    }
    micro->InitParms();
    if (micro->Load(fileName) != 0) {
        micro->SetKind(kDadiMicroscopeKind);
        oldKind = kDadiMicroscopeKind;
        if (micro->Load(fileName) != 0) {
            Debug("couldn't read old micro plist\n");
            return false;
        }
    }

    Owned<ScannerCalibration> scanner = MakeScanner(kScannerKind);
    if (scanner == nullptr) {
        Debug("no scanner list to convert into\n");
        return false;
    }
    scanner->SetKind(oldKind);
    scanner->InitParms();
    scanner->SetDynamic(true);
    if (scanner->Load(fileName) != 0) {
        Debug("couldn't read as new micro plist\n");
        return false;
    }
    scanner->SetKind(kScannerKind);

    Owned<equip_plist> equip(new equip_plist(nullptr));
    equip->InitParms();
    equip->controller()->set_value(OldEntry(*micro, kTagIsLinear) != 0 ? kControllerDiduzodiv
                                                                       : kControllerIII);
    if (const std::int32_t v =
            FindOldChoice(text.c_str(), "\\Start context:", OldStartContextTable);
        v >= 0)
        equip->microscope()->set_value(v);
    if (const std::int32_t v = FindOldChoice(text.c_str(), "\\Robot:", OldRobotTable); v >= 0)
        equip->robot()->set_value(v);
    if (const std::int32_t v = FindOldChoice(text.c_str(), "\\Is serial:", OldYesNoTable); v >= 0)
        equip->serial_stage()->set_value(v);
    equip->extender()->set_value(OldEntry(*micro, kTagIsFM) != 0 ? 1 : 0);
    ReadOldParmValue(equip->motor_sensitivity(), text.c_str());
    if (equip->GetMicroscope() == kMicroscopeLark && equip->HasRobot())
        equip->microscope()->set_value(kMicroscopeFinch);

    parm* z = micro->search(kTagZSensitivity, false);
    if (z != nullptr && oldKind == kMicroscopeKind) {
        auto* sens = new (Near(scanner.get())) ParmValue("Sens. Zscan", nullptr, scanner.get());
        scanner->pi_insert(0, sens, false);
        sens->SetRaw(Meas(static_cast<double>(z->AsFloat()), "nm/V"));
    }

    equip->Reconcile(false);
    equip->UpdateDescription();
    parm* type = scanner->search(kTagScannerType, true);
    type->SetLong(equip->RequiredScannerType());
    type->MarkChanged();

    // The scanner file's name comes from text inside the old file: only a plain bare name is
    // taken, and the file always lands in the equipment directory.
    char* serial = nullptr;
    scanner->search(kTagSerialNumber, true)->GetString(serial);
    Debug("serial number: %s\n", serial != nullptr ? serial : "");
    std::string base = ScannerStemFromSerial(serial);
    if (base.empty()) base = file.File().Stem();
    DirName dir;
    scanner->Directory(dir);
    FileBase part(base.c_str());
    part.SetExt("scn");
    FileName scannerName(dir, part);
    bool free = !Exists(scannerName);
    for (int i = 0; !free && i < kScannerNameTries; ++i) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "%.6s%.2d", base.c_str(), i);
        part.SetStem(stem);
        part.Update();
        scannerName = FileName(dir, part);
        free = !Exists(scannerName);
    }
    if (free) {
        Debug("write scanner file %s\n", scannerName.FullPath());
        scanner->Save(part.Name());
        equip->scanner_file()->SetText(part.Name());
    } else {
        Debug("no free scanner file name for %s\n", base.c_str());
    }

    if (equip->GetMicroscope() != 0) {
        const FileName equipName(dir, equip->DefaultFileName());
        if (!Exists(equipName)) {
            Debug("write equip file %s ", equipName.FullPath());
            equip->Save(equipName.File().Name());
        } else {
            Debug("equip file %s already exists\n", equipName.FullPath());
        }
    }
    return true;
}

void ConvertOldEquipFiles() {
    Owned<ScannerCalibration> scanner = MakeScanner(kScannerKind);
    if (scanner == nullptr) return;
    DirName dir;
    scanner->Directory(dir);
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.HostPath(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".par") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    bool shown = false;
    for (const std::string& name : names) {
        const FileName old(dir, FileBase(name.c_str()));
        if (!old.IsValid()) continue;
        if (!shown && hooks.showMessage != nullptr)
            hooks.showMessage("Equip converter", "Converting old equip files");
        shown = true;
        (void)ConvertOldEquipFile(old);
        // Moved aside whether or not it converted; never over an existing file.
        for (int i = 0; i < kMoveAsideTries; ++i) {
            char ext[8];
            std::snprintf(ext, sizeof ext, "%.3d", i);
            FileName target = old;
            target.SetExt(ext);
            if (Exists(target)) continue;
            std::filesystem::rename(old.HostPath(), target.HostPath(), ec);
            break;
        }
    }
    if (shown && hooks.eraseMessage != nullptr) hooks.eraseMessage();
}

bool PequipManager::VisionFailed(const char* message) {
    if (Pequip == nullptr) return true;
    parm_select* vision = Pequip->vision();
    if (vision->get_value() == 1) {
        const EquipServiceHooks& hooks = GetEquipServiceHooks();
        if (hooks.sayError != nullptr)
            hooks.sayError(message != nullptr ? message : "");
        else
            Debug("%s\n", message != nullptr ? message : "");
    }
    vision->set_value(visionNone);
    return true;
}
