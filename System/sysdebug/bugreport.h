// The bug report: a dialog that appends one record to "bug.txt" - a comma-separated line of kind,
// version, date, last and first name and computer, then a double-quoted free text over several
// lines. Opened from the developer menu, and at start-up with the abort dump the last run left.
//
// The record (bytes as written, CR LF where shown):
//   kind ("Feature" or "TBP") "," version "," MM/DD/YYYY "," last "," first ",," [" Computer name: " host]
//   CR LF '"' description (double quotes made single) CR LF CR LF
//   "AbortDump: " dump   or   "Report Version " version " MM/DD/YYYY hh:mm:ss" CR LF
//   CR LF '"' CR LF
#pragma once
#include <string>

#include "PC/toolkit/dialog/dialog.h"
#include "System/sysutil.h"

class CheckBox;
class TextField;
class UI_TEXT;

// What a record is made of besides the typed texts; the dialog fills it from the program.
struct BugReportContext {
    std::string version;
    DosTime today;
    DosTime programStamp;
    bool hasComputerName = false;
    std::string computerName;
};

// The record's bytes. The name is split at its last blank (trailing blanks removed first).
std::string BugReportRecord(const std::string& name, const std::string& description, bool feature,
                            const char* abortDump, const BugReportContext& context);

class BugReportDialog : public Dialog {
public:
    // With a dump the dialog shows it and has no "&Feature request" box; the text is copied.
    explicit BugReportDialog(const char* abortDump = nullptr);
    int OnOk();

    TextField* NameField() const { return name_; }
    UI_TEXT* DescriptionField() const { return description_; }
    CheckBox* FeatureBox() const { return feature_; }

private:
    TextField* name_ = nullptr;
    UI_TEXT* description_ = nullptr;
    CheckBox* feature_ = nullptr;
    std::string dump_;
    bool hasDump_ = false;
};

void ShowBugReport();
void ShowAbortBugReport(const char* dumpText);

// Where the department's name and the bug-report address come from (the developer settings).
std::string BugReportDepartment();
std::string BugReportAddress();
