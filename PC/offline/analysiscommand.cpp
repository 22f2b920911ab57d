#include "PC/offline/analysiscommand.h"

#include <cstring>

#include "PC/plists/offline.h"
#include "System/debug.h"

namespace {

constexpr SettingsFile kSettingsFiles[] = {
    {".kestor", "default.kestor", 0x10a2},  // bump
    {".dep", "default.dep", 0x10a3},        // depth
    {".brg", "default.brg", 0x10a4},        // bearing
    {".lda", "default.lda", 0x10a5},        // localized depth
    {".wid", "default.wid", 0x10a6},        // width
    {".trn", "default.trn", 0x10a7},        // trench and feature location
    {".grn", "default.grn", 0x10a8},        // grain
    {".prt", "default.prt", 0x10a9},        // grain and particle
    {".mfm", "default.mfm", 0x10aa},        // writer track width (magnetic force)
    {".msm", "default.msm", 0x10ab},        // track width (magnetic sensor)
    {".agr", "default.agr", 0x10ac},        // average grain size
    {".prf", "default.prf", 0x10ad},        // long scan (profiler)
    {".cdd", "default.cdd", 0x10ae},        // optical-disc pit and track
    {".stp", "default.stp", 0x10af},        // step
    {".ast", "default.ast", 0x10b0},        // automatic step height
    {".cal", "default.cal", 0x10b1},        // XY closed-loop calibration from images
};

constexpr std::int32_t kTagAutoLevelFile = 0x1130;

parm_text* TextEntry(std::int32_t tag) {
    return offlineParms != nullptr ? dynamic_cast<parm_text*>(offlineParms->search(tag, false))
                                   : nullptr;
}

}  // namespace

std::span<const SettingsFile> AnalysisSettingsFiles() { return kSettingsFiles; }

bool IsBareFileName(const char* name) {
    if (name == nullptr || *name == '\0' || std::strcmp(name, ".") == 0) return false;
    return std::strpbrk(name, "/\\:") == nullptr && std::strstr(name, "..") == nullptr;
}

std::string BareFileNameOf(std::int32_t entryTag, const char* defaultName) {
    parm_text* entry = TextEntry(entryTag);
    if (entry == nullptr) return defaultName;
    const char* name = entry->GetText();
    if (IsBareFileName(name)) return name;
    Debug("offline.par: \"%s\" of \"%s\" is not a bare file name; %s is used\n", name, entry->Tag(),
          defaultName);
    return defaultName;
}

std::string AutoLevelFileName() { return BareFileNameOf(kTagAutoLevelFile, "autlvl.prg"); }

// ---- AnalysisCommand ---------------------------------------------------------------------------

AnalysisCommand::~AnalysisCommand() = default;

const std::vector<LimitRow>& AnalysisCommand::LimitRows() {
    rows_.clear();
    for (const LimitEntry& entry : LimitTable()) rows_.emplace_back(entry);
    return rows_;
}

const char* AnalysisCommand::Extension() const {
    const SettingsFile* file = Settings();
    return file != nullptr ? file->extension : nullptr;
}

const char* AnalysisCommand::DefaultFileName() const {
    const SettingsFile* file = Settings();
    return file != nullptr ? file->defaultName : nullptr;
}

std::string AnalysisCommand::CurrentFileName() const {
    const SettingsFile* file = Settings();
    return file != nullptr ? BareFileNameOf(file->entryTag, file->defaultName) : std::string();
}

bool AnalysisCommand::SetCurrentFileName(const char* name) {
    const SettingsFile* file = Settings();
    parm_text* entry = file != nullptr ? TextEntry(file->entryTag) : nullptr;
    if (entry == nullptr) return false;
    if (!IsBareFileName(name)) {
        Debug("%s: \"%s\" is not a bare file name; the current settings file stays %s\n",
              entry->Tag(), name != nullptr ? name : "", entry->GetText());
        return false;
    }
    entry->SetText(name);
    return true;
}
