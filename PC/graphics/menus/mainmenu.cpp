#include "PC/graphics/menus/mainmenu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "PC/automation/automation.h"
#include "PC/datafiles/filemgr.h"
#include "PC/graphics/access/access.h"
#include "PC/graphics/bitmaps/bitmaps.h"
#include "PC/graphics/dialogs/usersettings.h"
#include "PC/graphics/menus/offlinemenus.h"
#include "PC/params/equipplist.h"
#include "PC/params/dialogs/microscopeselect.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/engage.h"
#include "PC/realtime/rtscreen.h"
#include "PC/recipes/recipes.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "PC/vision/vision.h"
#include "System/debug.h"
#include "System/servicetrace.h"
#include "System/sysutil.h"

namespace {

std::string titleProduct = "Corvane";

bool Workstation() {
    return Psystem && Psystem->workstation_mode()->StoredIndex() == system_plist::kModeWorkstation;
}

bool RunelineOn() { return Psystem && Psystem->runeline()->StoredIndex() != 0; }

// The menu's commands in the form a menu entry runs.
int AboutCommand() {
    ShowAboutBox();
    return 1;
}
int EquipmentSelectCommand() { return EquipmentSelect() ? 1 : 0; }
int ScriptingCommand() { return ShowScriptingScreen() ? 1 : 0; }
int AccessControlCommand() { return opaccess::AdminPasswordControl() ? 1 : 0; }
int CustomizeCommand() { return ShowCustomizeDialog(); }
int ExitCommand() {
    if (const auto requestExit = GetGuiServiceHooks().requestExit) {
        requestExit();
        return 1;
    }
    Debug("E&xit: no exit service is bound\n");
    return 0;
}

MenuItem* Entry(const char* text, MenuFunction command) {
    return new (ToolkitHeap()) MenuItem(text, command, -1, 0);
}

// The program file's last-write time; empty when the file cannot be looked at.
std::string ProgramFileTime() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    struct stat st {};
    if (stat(path, &st) != 0) return {};
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    return AboutFileTimeText(local);
}

// A real-time screen that refuses to be left keeps the program in real time.
bool RealtimeScreenRefusesLeave() {
    rtScreen* screen = GetRtScreen();
    return screen && screen->RefusesLeave();
}

// The gui's current screen set switches to the off-line one (its index is the off-line
// screens'; until they exist the set is empty and nothing changes).
void SwitchToOfflineScreens() {
    if (guiObject) guiObject->SwitchScreen(GetScreenSet(kOfflineScreenSet), 1);
}

}  // namespace

// ---- The main pull-down --------------------------------------------------------------------------

MainPullDown::MainPullDown(int reduced)
    : PullDownItem(MainPullDownImages(GetMicroscope() == microscopeSeriesOrrin), -1, 0) {
    SetText("ot");
    HotKey('/');
    const bool r = reduced != 0;
    const bool w = Workstation();
    Add(Entry("&About...", &AboutCommand));
    Add(new (ToolkitHeap()) MenuSeparator);
    if (!w && (!r || DataContext::IsOffline())) Add(Entry("&Real-time", &ShowRealTimeCommand));
    if (r) return;
    Add(Entry("&Off-line", &GoOfflineCommand));
    if (!w) {
        Action* command = new (ToolkitHeap())
            FnAction(FnRef(&EquipmentSelectCommand), 1, ActionArgs::List(acInt));
        Add(new (ToolkitHeap()) MenuItem("&Microscope Select", command,
                                         new (ToolkitHeap()) IsWithdrawnAction, -1, 0));
    }
    if (RunelineOn()) Add(Entry("&Runeline", &ScriptingCommand));
    Add(Entry("Access &Control", &AccessControlCommand));
    if (DataContext::IsOffline()) Add(Entry("&Customize...", &CustomizeCommand));
    Add(new (ToolkitHeap()) MenuSeparator);
    Add(Entry("E&xit", &ExitCommand));
}

void IsWithdrawnAction::Do(const std::byte*, ActionValue& result) {
    result.SetType(acInt);
    result.SetInt(CurrentEngageType()->TipIsWithdrawn() ? 1 : 0);
}

void IsRealTimeAction::Do(const std::byte*, ActionValue& result) {
    result.SetType(acInt);
    result.SetInt(DataContext::IsRealtime() ? 1 : 0);
}

// ---- About box ----------------------------------------------------------------------------------

std::string AboutFileTimeText(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %u:%02u:%02u", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, static_cast<unsigned>(local.tm_hour),
                  static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec));
    return text;
}

Dialog* PutUpAboutBox() { return PutUpAboutBox(ProgramFileTime()); }

Dialog* PutUpAboutBox(const std::string& fileTime) {
    if (!guiObject) {
        Debug("ShowAboutBox: no gui; no About box\n");
        return nullptr;
    }
    auto* layout = new (ToolkitHeap()) DialogLayout();
    const int margin = 3 * guiObject->CellWidth();
    layout->SetMargin1(margin);
    layout->marginTop = margin;
    const std::string title = "About " + titleProduct;
    auto* box = new (ToolkitHeap()) Dialog(layout, title.c_str(), DF_MODELESS);
    const auto row = [] { return new (ToolkitHeap()) CenteredColumnLayout(LS_OBJECT, LS_OBJECT); };
    const std::string version = std::string("Version ") + IdentityString(IdentityVersion);
    box->Add(new (ToolkitHeap()) Label(row(), version.c_str()));
    box->Add(new (ToolkitHeap()) Label(row(), fileTime.c_str()));
    box->Add(new (ToolkitHeap()) PushButton(row(), "Ok", 1, uibDefault | uibClose));
    guiObject->PutUp(box);
    return box;
}

void ShowAboutBox() {
    TraceServiceCall("ShowAboutBox");
    PutUpAboutBox();
}

const char* TitleProductName() { return titleProduct.c_str(); }
void SetTitleProductName(const char* name) { titleProduct = name ? name : "Corvane"; }

// ---- Mode switching -----------------------------------------------------------------------------

int ShowRealTimeCommand() {
    ShowRealTime();
    return 1;
}

int GoOfflineCommand() {
    GoOffline();
    return 1;
}

void ShowRealTime() {
    TraceServiceCall("ShowRealTime");
    if (!DataContext::UiLoopEnabled()) return;
    if (DataContext::IsRealtime()) {
        // The real-time screens are the real-time start-up's; until it exists there are none.
        if (guiObject) guiObject->SwitchScreen(GetScreenSet(kRealtimeScreenSet), 1);
        return;
    }
    GoRealTime();
}

void GoRealTime() {
    TraceServiceCall("GoRealTime");
    if (Workstation()) {
        SayWarning("Real time not available in workstation mode");
        return;
    }
    const char* profile = Pequip ? Pequip->profile_name()->GetText() : "";
    if (GetMicroscope() == microscopeNone || !CheckProfile(profile)) {
        EquipmentSelect();
        return;
    }
    ActivateProfile();
    FileMgr::CloseFile();
    char identity[kIdentityTextMax + 1];
    const char* microscopeName = Pequip->microscope()->ItemText(GetMicroscope());
    std::snprintf(identity, sizeof identity, "%s (%s)", Pequip->GetDescription(),
                  microscopeName ? microscopeName : "");
    SetEquipmentDescription(identity);
    RequestContext(DataContext::RTCON);
    CGuiManager::SetView(1);
}

void GoOffline() {
    TraceServiceCall("GoOffline");
    if (!DataContext::UiLoopEnabled()) return;
    if (DataContext::IsOffline()) {
        SwitchToOfflineScreens();
        FileMgr::Open();
    } else {
        LeaveRealTime();
    }
    CGuiManager::SetView(7);
}

void LeaveRealTime() {
    TraceServiceCall("LeaveRealTime");
    if (RealtimeScreenRefusesLeave()) return;
    Vision::LeaveRealTime();
    DropContext();
    FileMgr::Start(1);
}

void GoOfflineTeach() {
    TraceServiceCall("GoOfflineTeach");
    if (!DataContext::UiLoopEnabled()) return;
    if (DataContext::IsOffline()) {
        SwitchToOfflineScreens();
    } else {
        Vision::LeaveRealTimeForTeach();
        CloseRealtimeScreen();
        if (RealtimeScreenRefusesLeave()) return;
        Vision::LeaveRealTime();
        DropContext();
    }
    FileMgr::Start(0);
}

void DropContext() {
    TraceServiceCall("DropContext");
    ReplaceDataContext();
}

int GetMicroscope() { return Pequip ? Pequip->GetMicroscope() : 0; }

int GetController() { return Pequip ? Pequip->GetController() : 0; }
