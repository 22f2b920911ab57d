#include "PC/core/servicehooks.h"

#include "System/sysdebug/debugwindow.h"
#include "System/sysdebug/sysdebug.h"

#include "PC/graphics/bars/bars.h"
#include "PC/graphics/graphics.h"
#include "PC/graphics/imagedevice.h"
#include "PC/graphics/kidstep/kidstepservices.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/dspscan.h"
#include "PC/hardware/rs232.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/datafiles/legacyheader.h"
#include "PC/params/dialogs/equipservices.h"
#include "PC/params/equipplist.h"
#include "PC/profiler/profiler.h"
#include "PC/core/devicemgr.h"
#include "PC/params/profiles.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/engage.h"
#include "PC/realtime/capturedplane.h"
#include "PC/realtime/closedloop.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtscreen.h"
#include "PC/accessories/accessories.h"
#include "PC/accessories/fourpoint.h"
#include "PC/accessories/rfgen.h"
#include "PC/toolkit/boxes/messageboxes.h"
#include "PC/toolkit/controls/controls.h"
#include "PC/toolkit/display/inputdevices.h"
#include "PC/toolkit/display/uiwin32display.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/manager/windowmanager.h"
#include "PC/toolkit/menus/popupmenu.h"
#include "PC/toolkit/native/displayrequest.h"
#include "PC/core/coremain.h"
#include "System/debug.h"
#include "platform/ui/guithread.h"
#include "PC/toolkit/messages.h"
#include "PC/plists/install.h"
#include "PC/plists/robot.h"
#include "PC/plists/scanner.h"
#include "PC/tune/tune.h"
#include "PC/automation/automation.h"
#include "PC/datafiles/diskfreeunits.h"
#include "PC/graphics/dialogs/capturename.h"
#include "PC/plists/scan/interleave.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/meterscreen.h"
#include "PC/realtime/rtimagescreen.h"
#include "PC/realtime/scopescreen.h"
#include "PC/realtime/screenbox.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/rtstartup.h"
#include "PC/realtime/sensitivities.h"
#include "PC/params/scanstate.h"
#include "PC/stage/steppermotor.h"

#include <cstring>

// The managers the equipment asks for: the scanner trims of a closed-loop controller, the
// four-point probe's, the head motor and the RF generator of the HF head (the other managers
// come with their devices). Each global is set, null when its device is absent.
void CreateDeviceManagers() {
    DeleteDeviceManagers();
    if (ClosedLoopController()) ScannerTrimMgrPtr = new ScannerTrimMgr();
    if (Pequip && Pequip->IsFourPointProbe()) {
        auto* probe = new FourPointProbeMgr();
        FourPointProbeMgrPtr = probe;
        SetFourPointProbeMgr(probe);
    }
    Cmotor = new StepperMotor();
    HeadMotorPtr = Cmotor;
    if (Pequip && Pequip->HasHFMFM()) {
        auto* generator = new RFGeneratorMgr();
        RFGeneratorMgrPtr = generator;
        SetRFGeneratorMgr(generator);
    }
    deviceMgrTable.StartupAll();
    deviceMgrTable.ResetAll();
    deviceMgrTable.PostStartupAll();
}

void DeleteDeviceManagers() {
    deviceMgrTable.ShutdownAll();
    // The table deleted the motor with its slot.
    if (HeadMotorPtr == nullptr) Cmotor = nullptr;
}

namespace {

void BindRealtimeServices() {
    InstallEngagers();
    EngageServices engage;
    engage.showImageScreen = &ShowImageScreen;
    engage.statusField = [](int field, const char* text) { StatusBar::ShowText(field, text); };
    engage.capturedPlaneInvalid = [] { SetCapturedPlaneValid(false); };
    engage.requestWindowUpdate = [] {
        if (guiObject) guiObject->RequestRedisplay();
    };
    SetEngageServices(std::move(engage));
    RealtimeStartupServices startup;
    startup.takeEquipmentChanged = [] { return deviceMgrTable.TakeRebuild(); };
    startup.createManagers = &CreateDeviceManagers;
    startup.updateAllManagers = [] { deviceMgrTable.UpdateAll(); };
    startup.saveSystemList = [](std::string& why) {
        const int error = TrySaveSystemPar();
        if (error != 0) why = std::strerror(error);
        return error == 0;
    };
    startup.initCaptureFileName = &InitCaptureFileName;
    startup.automationStart = [] { return AutomationStartup != 0; };
    startup.clearAutomationStart = [] { AutomationStartup = 0; };
    InstallRealtimeStartup(std::move(startup));

    RealtimeModeServices modes;
    modes.operatingMode = []() -> int {
        dadi_scan_plist* scan = CurrentScanList();
        return scan ? scan->operating_mode()->StoredIndex() : -1;
    };
    modes.setOperatingMode = [](int mode) {
        if (dadi_scan_plist* scan = CurrentScanList()) scan->operating_mode()->set_value(mode);
    };
    modes.updateAllManagers = [] { deviceMgrTable.UpdateAll(); };
    modes.setView = &CGuiManager::SetView;
    modes.makeImageScreen = []() -> std::unique_ptr<rtScreen> { return NewRtImageScreen(); };
    modes.makeScopeScreen = []() -> std::unique_ptr<rtScreen> { return NewRtScopeScreen(); };
    modes.makeMeterScreen = &NewMeterScreen;
    modes.meterWanted = &MeterScreenWanted;
    MeterServices meters;
    meters.meterDisabled = [] { return MeterUpdatesDisabled; };
    SetMeterServices(std::move(meters));
    InstallSensorMonitorReadings();
    // Where no meters are possible the meter mode shows the blank screen.
    modes.makeBlankScreen = []() -> std::unique_ptr<rtScreen> {
        auto blank = std::make_unique<screenBox>();
        blank->StartData(0);
        blank->Redisplay();
        return blank;
    };
    modes.redisplayStatus = [] {
        if (guiObject) guiObject->RequestRedisplay();
    };
    modes.captureUnitsFree = [](std::uint64_t bytes) -> std::int64_t {
        return DiskFreeUnits("!:\\", bytes);
    };
    modes.engage = &EngageWithObject;
    modes.engageRunning = &IsEngaging;
    modes.heightEngageChosen = &HeightEngageChosen;
    modes.withdraw = [] {
        WithdrawWithObject();
        ShowMeterScreen();
    };
    SetRealtimeModeServices(std::move(modes));
    CaptureServices capture;
    capture.profilerPresent = [] { return GetProfilerMgr() != nullptr; };
    capture.msmResistance = [](float& ohms) {
        ohms = MSMResistance();
        return true;
    };
    capture.hfCurrent = [](float& milliamps) {
        milliamps = HFCurrentMilliamps();
        return true;
    };
    SetCaptureServices(std::move(capture));
}

}  // namespace

void BindParameterLayerServices() {
    BindRealtimeServices();
    InstallScanListKinds();
    InstallScannerListKinds();
    InstallDataListKinds();
    InstallLegacyHeaders();
    InstallLoaderListKinds();
    EquipServiceHooks equip;
    equip.sayMessage = [](const char* title, const char* text) { SayMessage(title, "%s", text); };
    equip.sayError = [](const char* text) { SayError("%s", text); };
    equip.findComPortForEquip = &FindComPortForEquip;
    SetDebugModeSource([] { return DebugMode != 0; });
    SetKidstepDebugModeSource([] { return DebugMode != 0; });
    SetEquipServiceHooks(equip);
    // Register 516's geometry bit is raised only for controllers before generation 4.
    SetDspGeometryBitHook([] { return Pequip != nullptr && !Pequip->IsControllerGen4(); });

    ProfileServiceHooks profile;
    profile.sayMessage = [](const char* title, const char* text) { SayMessage(title, "%s", text); };
    profile.sayError = [](const char* text) { SayError("%s", text); };
    profile.profileLists = &RealtimeParameterLists;
    profile.askOkCancel = [](const char* title, const char* text) -> bool {
        return AskOkCancel(title, "%s", text);
    };
    profile.controllerClass = &ControllerClass;
    profile.setActiveDadiFiles = &SetActiveDadiFiles;
    profile.showProfileName = [](const char* name) { StatusBar::ShowText(1, name); };
    profile.beginBusy = [] {
        if (guiObject) guiObject->BeginBusy();
    };
    profile.endBusy = [] {
        if (guiObject) guiObject->EndBusy(false);
    };
    profile.closeScreens = [] { screenSelector.CloseScreens(); };
    profile.rebuildScreens = [] {
        screenSelector.Rebuild();
        screenSelector.ShowCurrent();
    };
    profile.readRealtimeSettings = [](const char* bagFile) { ReadRtParSettings(bagFile); };
    profile.msmProbeOff = [] { UserSetMSMProbe(false); };
    profile.tipEngaged = []() -> bool {
        EngageType* engage = CurrentEngageType();
        return engage && !engage->TipIsWithdrawn();
    };
    profile.showMeterScreen = &ShowMeterScreen;
    profile.storeScreens = [] { screenSelector.StoreScreens(); };
    SetProfileServiceHooks(profile);
    tip_serial_number_scan::SetStatusShow([](const char* text) {
        if (StatusBar::RealtimeBar() != nullptr) StatusBar::ShowText(4, text);
    });

    // No potentiostat manager exists yet: its check finds nothing running.
    EquipDialogHooks dialogs;
    dialogs.goRealTime = &GoRealTime;
    dialogs.markDeviceRebuild = [] { deviceMgrTable.MarkRebuild(); };
    dialogs.saveSystemPar = &SaveSystemPar;
    dialogs.profilingStaysOn = []() -> bool {
        ProfilerMgr* profiler = GetProfilerMgr();
        return profiler && !profiler->DisableProfilingOnExit();
    };
    // Headless runs (no window system, or Qt's offscreen platform): nobody could answer.
    dialogs.operatorPresent = []() -> bool {
        return platform::ui::GuiAvailable() && platform::ui::DisplayAttached();
    };
    SetEquipDialogHooks(dialogs);
    SetProfilerMgrLookup([]() -> ProfilerMgr* { return GetProfilerMgr(); });
}

namespace {

UI_WIN32_DISPLAY* ScreenDisplayOfGui() {
    return guiObject ? dynamic_cast<UI_WIN32_DISPLAY*>(guiObject->Display()) : nullptr;
}

bool NativeDisplayRequest(DisplayRequestRecord& request) {
    switch (request.code) {
    case kDisplayInitialize: {
        RequestRecord start{};
        start.code = DR_THREAD_START;
        // 0 also when the hand-shake was done before: only a GUI thread that never answers fails.
        DisplayRequest(&start);
        return GuiThreadRunning();
    }
    case kDisplayMainWindow: {
        // The screen window takes the keyboard.
        UI_WIN32_DISPLAY* display = ScreenDisplayOfGui();
        if (!display || !display->screenHandle) return true;
        RequestRecord focus{};
        focus.code = DR_FOCUS;
        focus.window = display->screenHandle;
        DisplayRequest(&focus);
        return true;
    }
    case kDisplayPointerCapture: {
        UI_WIN32_DISPLAY* display = ScreenDisplayOfGui();
        if (!display || !display->screenHandle) return true;
        CaptureRecord capture{};
        capture.code = DR_CAPTURE;
        capture.window = display->screenHandle;
        capture.begin = request.args[0];
        DisplayRequest(&capture);
        return true;
    }
    default: Debug("DisplayRequest: unknown request %d\n", request.code); return false;
    }
}

}  // namespace

void BindDisplayServices() {
    InstallControlHooks();
    InstallMenuHooks();
    MessageBoxServices boxes;
    boxes.automationStartup = [] { return AutomationStartup != 0; };
    boxes.guiLoopRunning = &CoreMainLoopRunning;
    SetMessageBoxServices(boxes);
    GuiServiceHooks hooks = GetGuiServiceHooks();
    hooks.microscope = []() -> int { return Pequip ? Pequip->GetMicroscope() : 0; };
    hooks.requestExit = &RequestExit;
    hooks.showSystemDebugDialog = &ShowSystemDebug;
    hooks.showDebugWindow = [] { debugWindowControl.Show(); };
    if (platform::ui::GuiAvailable()) {
        // Headless runs (no window system, or Qt's offscreen platform) keep the logged boxes
        // with their default answers: nobody could answer.
        if (platform::ui::DisplayAttached()) InstallMessageBoxes();
        SetDisplayDriverHook(&NativeDisplayRequest);
        hooks.makeDisplay = [](const char* title) -> UI_DISPLAY* {
            return new UI_WIN32_DISPLAY(title);
        };
        hooks.makeKeyboardDevice = []() -> UI_DEVICE* { return new KeyboardDevice(); };
        hooks.makePointerReader = []() -> void* { return new PointerReader(); };
        hooks.deletePointerReader = [](void* reader) {
            delete static_cast<PointerReader*>(reader);
        };
        hooks.pointReaderAt = [](void* reader, void* target) {
            static_cast<PointerReader*>(reader)->target = static_cast<MouseScaler*>(target);
        };
        hooks.makeImageDevice = [](void* reader) -> GuiImageDevice* {
            static DisplayPointerHost host([]() -> NativeHandle {
                UI_WIN32_DISPLAY* display = ScreenDisplayOfGui();
                return display ? display->screenHandle : 0;
            });
            return new ImageDevice(static_cast<PointerReader*>(reader), host);
        };
        displayResetHooks.windowManagerEvent = [](const UI_EVENT& event) {
            return windowManager ? windowManager->Event(event) : 0;
        };
        displayResetHooks.setScreenSize = [](int width, int height) {
            if (windowManager) windowManager->SetScreenSize(width, height);
        };
    }
    SetGuiServiceHooks(hooks);
}
