#include "PC/automation/automation.h"

#include <atomic>
#include <mutex>

#include "PC/realtime/datacontext.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/servicetrace.h"

Gem* gem = nullptr;

namespace {

std::mutex automationMutex;
ShutdownRequestHandler shutdownHandler;
CGuiManager::FrontEnd frontEnd;
bool frontEndSet = false;
std::atomic<int> currentView{0};

}  // namespace

void SetShutdownRequestHandler(ShutdownRequestHandler handler) {
    std::lock_guard<std::mutex> lock(automationMutex);
    shutdownHandler = std::move(handler);
}

void NotifyMFCToStartShutdown(int exitCode) {
    TraceServiceCall("NotifyMFCToStartShutdown");
    ShutdownRequestHandler handler;
    {
        std::lock_guard<std::mutex> lock(automationMutex);
        handler = shutdownHandler;
    }
    if (handler) {
        handler(exitCode);
    } else {
        Debug("NotifyMFCToStartShutdown(%d): no application shell to close\n", exitCode);
    }
}

void CGuiManager::SetFrontEnd(FrontEnd f) {
    std::lock_guard<std::mutex> lock(automationMutex);
    frontEnd = std::move(f);
    frontEndSet = true;
}

void CGuiManager::ClearFrontEnd() {
    std::lock_guard<std::mutex> lock(automationMutex);
    frontEnd = FrontEnd{};
    frontEndSet = false;
}

bool CGuiManager::GetGuiEnabled() {
    TraceServiceCall("CGuiManager::GetGuiEnabled");
    std::lock_guard<std::mutex> lock(automationMutex);
    return frontEndSet;
}

namespace {

void RunFrontEnd(std::function<void()> CGuiManager::FrontEnd::*which) {
    std::function<void()> op;
    {
        std::lock_guard<std::mutex> lock(automationMutex);
        op = frontEnd.*which;
    }
    if (op) op();
}

}  // namespace

void CGuiManager::ShowWindow() {
    TraceServiceCall("CGuiManager::ShowWindow");
    RunFrontEnd(&FrontEnd::show);
}

void CGuiManager::MinimizeWindow() {
    TraceServiceCall("CGuiManager::MinimizeWindow");
    RunFrontEnd(&FrontEnd::minimize);
}

void CGuiManager::HideWindow() {
    TraceServiceCall("CGuiManager::HideWindow");
    RunFrontEnd(&FrontEnd::hide);
}

void Secsshutdown() {
    TraceServiceCall("Secsshutdown");
    ServiceNoteOnce("Secsshutdown", "Secsshutdown: there is no SECS link yet; nothing to close\n");
}

bool RunScript(const char* file) {
    TraceServiceCall("RunScript");
    Debug("RunScript: scripting libraries cannot be loaded yet; %s was not run\n",
          file ? file : "");
    return false;
}

namespace {
ModeMenus modeMenus;
}  // namespace

void SetModeMenus(const ModeMenus& menus) { modeMenus = menus; }

void NormalMenuBar() {
    TraceServiceCall("NormalMenuBar");
    if (!modeMenus.realTime || !modeMenus.offLine || !modeMenus.top) {
        ServiceNoteOnce("NormalMenuBar",
                        "NormalMenuBar: the menus of the modes are not installed; no menu bar "
                        "restored\n");
        return;
    }
    // A dialog cancelled while the program starts comes back before the menus are up.
    while (!DataContext::UiLoopEnabled() && ProcessManager::IsCoreThread()) Yield();
    if (DataContext::IsRealtime())
        modeMenus.realTime();
    else if (DataContext::IsOffline())
        modeMenus.offLine();
    else
        modeMenus.top();
}

void BuildUserMenus() {
    TraceServiceCall("BuildUserMenus");
    ServiceNoteOnce("BuildUserMenus", "BuildUserMenus: automation programs cannot add menus yet\n");
}

bool IsRealTime() { return DataContext::IsRealtime(); }

void CGuiManager::SetView(int view) {
    TraceServiceCall("CGuiManager::SetView");
    if (view < 0 || view > 9) {
        OutputDebugPrintf("ERROR in CGuiManager::SetView() invalid _view: %d", view);
        return;
    }
    currentView.store(view);
    ServiceNoteOnce("CGuiManager::SetView",
                    "CGuiManager::SetView: the shell has no views yet; view %d is not shown\n",
                    view);
}

int CGuiManager::CurrentView() { return currentView.load(); }

void CGuiManager::GEMStatusDialog() {
    TraceServiceCall("CGuiManager::GEMStatusDialog");
    ServiceNoteOnce("CGuiManager::GEMStatusDialog",
                    "CGuiManager::GEMStatusDialog: the host-link status dialog is not built yet\n");
}

Gem::Gem(bool full) : full_(full) { TraceServiceCall("Gem::Gem"); }

void Gem::Start() {
    TraceServiceCall("Gem::Start");
    ServiceNoteOnce("Gem::Start", "Gem::Start: the host link is not built yet; nothing started\n");
}

Gem::~Gem() {
    TraceServiceCall("Gem::~Gem");
    if (gem == this) gem = nullptr;
}
