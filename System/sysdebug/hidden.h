// The hidden developer features: "Enhanced Features" switches on experimental controls for the
// rest of the run once its access code was typed; "&Test Features..." opens a page of buttons for
// features under development behind an access code of its own (empty by default).
//
// The developer settings live in the registry store under "Quill\Developer": the two access codes
// as salted digests (never in clear, never logged) and the bug report's department and address.
#pragma once
#include <string>

#include "PC/toolkit/dialog/dialog.h"

void EnhancedFeaturesEntry();
void TestFeaturesEntry();

class TestFeaturesDialog : public Dialog {
public:
    TestFeaturesDialog();
};

// The registry store the settings are read from (the instrument directory's by default).
void SetDeveloperSettingsFile(const std::string& path);
// A text setting; `fallback` when unset.
std::string DeveloperSetting(const char* name, const char* fallback);
bool SetDeveloperSetting(const char* name, const std::string& value);
// Stores an access code as a salted digest ("" clears it).
bool SetDeveloperAccessCode(const char* name, const char* code);
// Whether a typed text opens the code, letter case not counted; an unset code is `fallback`.
bool DeveloperAccessCodeMatches(const char* name, const char* fallback, const char* typed);

constexpr const char* kEnhancedFeaturesCode = "Enhanced features code";
constexpr const char* kTestFeaturesCode = "Test features code";
constexpr const char* kBugReportDepartment = "Bug report department";
constexpr const char* kBugReportAddress = "Bug report address";
