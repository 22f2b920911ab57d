#include "System/sysdebug/hidden.h"

#include <optional>

#include "PC/automation/automation.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/ui/dstbox.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/filename.h"
#include "System/servicetrace.h"
#include "System/sysdebug/sysdebug.h"
#include "platform/kernel/registry.h"

namespace {

constexpr const char* kSettingsKey = "Quill\\Developer";
constexpr const char* kEnhancedDefault = "qix";
constexpr const char* kDepartmentDefault = "the software department";
constexpr const char* kAddressDefault = "the bug-report address of the software department";

std::string settingsFile;

std::string SettingsFile() {
    return settingsFile.empty() ? platform::RegistryFilePath(InstrumentRoot()) : settingsFile;
}

std::optional<std::string> Stored(const char* name) {
    platform::Registry store(SettingsFile());
    if (!store.Load()) return std::nullopt;
    return store.GetValue(kSettingsKey, name);
}

// What the code's checker holds: the stored digest, kept as it is.
class StoredCode : public sys_password_parm {
public:
    explicit StoredCode(const std::string& digest) : sys_password_parm(nullptr) {
        parm_text::SetText(digest.c_str());
    }
};

bool Accepted(const char* title, const char* name, const char* fallback) {
    const std::optional<std::string> digest = Stored(name);
    if (digest && !digest->empty()) {
        StoredCode code(*digest);
        return AskPassword(title, &code);
    }
    return AskPassword(title, fallback);
}

template <class R>
Action* Run(R (*routine)()) {
    return new (ToolkitHeap()) FnAction(FnRef(routine), 1, ActionArgs::List(acInt));
}

int ShowGuiWindow() {
    CGuiManager::ShowWindow();
    return 0;
}
int MinimizeGuiWindow() {
    CGuiManager::MinimizeWindow();
    return 0;
}
int HideGuiWindow() {
    CGuiManager::HideWindow();
    return 0;
}
int SecpmSensitivity() {
    ServiceNoteOnce("sysdebug secpm",
                    "Test Features: the SECPM sensitivity test is not built yet\n");
    return 0;
}

}  // namespace

void SetDeveloperSettingsFile(const std::string& path) { settingsFile = path; }

std::string DeveloperSetting(const char* name, const char* fallback) {
    const std::optional<std::string> value = Stored(name);
    return value ? *value : fallback;
}

bool SetDeveloperSetting(const char* name, const std::string& value) {
    platform::Registry store(SettingsFile());
    if (!store.Load()) return false;
    store.SetValue(kSettingsKey, name, value);
    return store.Save();
}

bool SetDeveloperAccessCode(const char* name, const char* code) {
    if (!code || !*code) return SetDeveloperSetting(name, "");
    sys_password_parm digest(nullptr);
    digest.SetText(code);
    return SetDeveloperSetting(name, digest.GetText());
}

bool DeveloperAccessCodeMatches(const char* name, const char* fallback, const char* typed) {
    const std::optional<std::string> digest = Stored(name);
    if (digest && !digest->empty()) {
        StoredCode code(*digest);
        return system_plist::CheckPassword(&code, typed);
    }
    return PasswordTextsMatch(typed, fallback);
}

std::string BugReportDepartment() {
    return DeveloperSetting(kBugReportDepartment, kDepartmentDefault);
}
std::string BugReportAddress() { return DeveloperSetting(kBugReportAddress, kAddressDefault); }

void EnhancedFeaturesEntry() {
    if (!Accepted("Enhanced Features", kEnhancedFeaturesCode, kEnhancedDefault)) {
        SayMessage("Enhanced Features",
                   "Wrong password.\nDid you know that Cantilever Tune on the Surface\nis now "
                   "available from the drop-down menus without\nentering a password?");
        return;
    }
    EnhancedFeaturesOn = true;
    dadi_mgr.SetEnhancedFeatures(true);
    if (guiObject) guiObject->RequestRedisplay();
    SayMessage("Enhanced Features", "Welcome, foolish mortal!");
}

void TestFeaturesEntry() {
    if (!Accepted("Test Features", kTestFeaturesCode, "")) {
        SayMessage("Test Features", "Wrong password.\nThere is none.\nJust hit return.");
        return;
    }
    if (guiObject) guiObject->RequestRedisplay();
    auto* page = new (guiObject ? guiObject->GuiHeap() : ToolkitHeap()) TestFeaturesDialog;
    page->Show();
}

TestFeaturesDialog::TestFeaturesDialog() : Dialog("Test Features", DF_MODELESS, 0) {
    Add(new (ToolkitHeap()) Label("For testing features under development. (4k points, etc.)"));
    Add(new (ToolkitHeap()) Label("Add test functions calls here. Or access to specific dialogs."));
    auto* group = new (ToolkitHeap()) GroupBox(0u);
    Add(group);
    group->Add(new (ToolkitHeap()) PushButton("&DataSource...", Run(&DataSourceTestCommand)));
    group->Add(new (ToolkitHeap()) Label(""));
    group->Add(new (ToolkitHeap()) PushButton("Show MFC Window", Run(&ShowGuiWindow)));
    group->Add(new (ToolkitHeap()) PushButton("Minimize MFC Window", Run(&MinimizeGuiWindow)));
    group->Add(new (ToolkitHeap()) PushButton("Hide MFC Window", Run(&HideGuiWindow)));
    group->Add(new (ToolkitHeap()) PushButton("Test SECPM sensitivity", Run(&SecpmSensitivity)));
    Add(new (ToolkitHeap()) Label(""));
    Add(new (ToolkitHeap()) Label(""));
    Add(new (ToolkitHeap()) PushButton("&Close", 0, uibClose | uibDefault));
}
