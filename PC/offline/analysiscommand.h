// The base of the offline analysis commands as the limits dialog and the configuration-file
// dialog use it: an analysis's limit table and the dialog rows made from it, and the settings
// file of an analysis that keeps one (its extension, its default name and its current name,
// which the offline list remembers between runs).
//
// A current name comes from offline.par, which anyone can edit, and becomes a path that the
// dialog loads, saves and deletes: only a bare file name in the settings folder is used. A name
// with a directory, a drive or ".." is replaced by the default name (and the debug log says so).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "PC/offline/limits.h"

class parm_text;

// An analysis's settings file.
struct SettingsFile {
    const char* extension;    // ".brg"
    const char* defaultName;  // "default.brg"
    std::int32_t entryTag;    // the offline-list entry that holds the current name
};

// The settings files of the analyses that keep one, in the offline list's order.
std::span<const SettingsFile> AnalysisSettingsFiles();

// True for a name that stays in its folder: not empty, no "/", "\" or ":", no "..", not ".".
bool IsBareFileName(const char* name);

// The name an offline-list text entry holds when it is a bare file name; else (or without the
// list or the entry) the default, and a debug-log line naming the refused text.
std::string BareFileNameOf(std::int32_t entryTag, const char* defaultName);

// The stage's auto-level program file ("Auto Level File", default "autlvl.prg"), by the rule
// above.
std::string AutoLevelFileName();

class AnalysisCommand {
public:
    AnalysisCommand() = default;
    virtual ~AnalysisCommand();
    AnalysisCommand(const AnalysisCommand&) = delete;
    AnalysisCommand& operator=(const AnalysisCommand&) = delete;

    // The command's limit table; none in the base.
    virtual std::span<const LimitEntry> LimitTable() { return {}; }
    // Makes the limits dialog's rows afresh, one per item of the table (none without a table:
    // the auto programs offer "Set Limits" only for a command with rows).
    const std::vector<LimitRow>& LimitRows();

    // The command's settings file; none in the base.
    virtual const SettingsFile* Settings() const { return nullptr; }
    // Null without a settings file.
    const char* Extension() const;
    const char* DefaultFileName() const;
    // The current name by the rule above; empty without a settings file.
    std::string CurrentFileName() const;
    // Remembers a bare file name as the current one; anything else is refused (false) and the
    // old name stays.
    bool SetCurrentFileName(const char* name);

private:
    std::vector<LimitRow> rows_;
};
