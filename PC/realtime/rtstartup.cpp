#include "PC/params/listset.h"
#include "PC/realtime/rtstartup.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "PC/graphics/bars/bars.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/params/systemplist.h"
#include "PC/plists/force.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/forcelists.h"
#include "PC/realtime/rtcontext.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/scansetup.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"
#include "System/timer.h"

namespace {

RealtimeStartupServices services;

// The real-time lists: built at the first entry and again after an equipment change, kept
// across context switches.
struct RealtimeLists {
    ListSet set;
    scanner_plist scanner{&set};
    dadi_scan_plist scan{&set};
    RealtimeForceLists force;
};
std::unique_ptr<RealtimeLists> lists;

constexpr double kPiezoRampRate = 655360.0;
constexpr int kStatusFields = 6;
constexpr int kControllerWithBit = 5;
constexpr int kControllerRegister = 516;

// The box shows "One moment please" and the step under way.
void ShowStep(const char* step) { ShowMessage(kRealtimeStartupTitle, "One moment please%s", step); }

const char* EquipmentScannerFile() {
    parm_text* file = Pequip ? Pequip->scanner_file() : nullptr;
    return file ? file->GetText() : "";
}

std::int32_t OffsetOf(int soft) {
    auto* io = dynamic_cast<DadiIO*>(DadiGetElt(soft));
    return io ? static_cast<std::int32_t>(io->CurrentValue()) : 0;
}

void BuildLists() {
    lists = std::make_unique<RealtimeLists>();
    lists->scanner.InitDadiParms();
    lists->set.Place(&lists->scanner);
    lists->scan.InitParmsRealtime();
    lists->set.Place(&lists->scan);
    if (lists->scanner.Load(EquipmentScannerFile()) != 0)
        throw std::runtime_error("Error reading scanner parameter file");
    lists->force = CreateRealtimeForceLists(lists->set, nullptr, 1);
    ServiceNoteOnce("RealtimeStartup.lists",
                    "Realtime start-up: the image, sweep and engage lists and the real-time "
                    "parameter file are not built yet; the scanner, scan and force lists serve\n");
}

// Step 8: the lists; re-bound on later entries.
void LoadParameters() {
    if (!lists) {
        BuildLists();
    } else if (!TipIsEngaged()) {
        lists->scanner.Load(EquipmentScannerFile());
    }
    SetCurrentScannerList(&lists->scanner);
    SetCurrentScanList(&lists->scan);
}

// Step 9: the managers, made anew after an equipment change.
void SetUpManagers(bool equipmentChanged) {
    if (equipmentChanged) {
        if (services.createManagers)
            services.createManagers();
        else
            ServiceNoteOnce("RealtimeStartup.managers",
                            "Realtime start-up: no device-manager table; no manager is made\n");
        InstallScanSetup();
    } else if (lists->scan.operating_mode()->StoredIndex() != 1 && services.updateAllManagers) {
        services.updateAllManagers();
    }
}

// Step 12: on controller 5 the bit 0x20 of register 516 is set.
void SetControllerBit() {
    if (!Pequip || Pequip->GetController() != kControllerWithBit) return;
    const std::int32_t word = DspReadRegister(kControllerRegister);
    if ((word & 0x20) == 0) DspSetRegister(kControllerRegister, word | 0x20);
}

// Step 13: the status bar and the first live screen.
void StatusBarAndScreen() {
    StatusBar* bar = StatusBar::RealtimeBar();
    if (!bar) {
        bar = new (ToolkitHeap()) StatusBar(kStatusFields, StatusBar::kClock);
        StatusBar::SetRealtimeBar(bar);
    }
    if (guiObject) guiObject->PutUp(bar);
    bar->SetText(0, Pequip ? Pequip->GetDescription() : "");
    const char* profile = ActiveProfileName();
    bar->SetText(1, profile ? profile : "");
    if (TipIsEngaged()) {
        bar->SetText(2, "Tip: Engaged");
        ShowImageScreen();
        if (rtScreen* screen = GetRtScreen()) {
            screen->PrepareCaptureBuffers();
            const int state = screen->CaptureState();
            if (state == 1 || state == 2) SayWarning("Capture in progress");
        }
    } else {
        bar->SetText(2, "Tip: Secured");
        ShowMeterScreen();
    }
    bar->SetText(3, "Capture: Off");
    bar->ShowClock();
}

void Leave(const char* why) {
    (void)why;
    RequestContext(DataContext::TOP);
}

}  // namespace

void SetRealtimeStartupServices(RealtimeStartupServices s) { services = std::move(s); }

void InstallRealtimeStartup(RealtimeStartupServices s) {
    SetRealtimeStartupServices(std::move(s));
    RealtimeContextHooks hooks;
    hooks.start = &RealtimeStart;
    hooks.stop = &RealtimeStop;
    hooks.poll = [](RealtimeContext&) {
        rtScreen* screen = GetRtScreen();
        return screen ? screen->Update() : false;
    };
    SetRealtimeContextHooks(std::move(hooks));
}

int ExpectedScannerType() {
    const int microscope = Pequip ? Pequip->GetMicroscope() : 0;
    const int controller = Pequip ? Pequip->GetController() : 0;
    const bool tipExchanger = Pequip && Pequip->tip_exchange()->StoredIndex() == tipExchangeBasic;
    if (microscope <= 5) return microscope == 1 || microscope == 5 ? 1 : 2;
    if (controller == controllerDiduzodiv) return tipExchanger ? 6 : 5;
    if (controller == controllerDadiVuvi) return 7;
    return tipExchanger ? 4 : 3;
}

bool CheckScannerFile() {
    const char* name = EquipmentScannerFile();
    scanner_plist scanner;
    scanner.InitParms();
    if (scanner.Load(name) != 0) {
        EraseMessage();
        SayError("Invalid scanner file '%s'", name);
        return false;
    }
    const int expected = ExpectedScannerType();
    parm_select* type = scanner.scanner_type();
    const int found = type->StoredIndex();
    if (found == expected) return true;
    if (found != 0) {
        EraseMessage();
        SayError("Incompatible scanner file '%s'", name);
        return false;
    }
    type->set_value(expected);
    if (scanner.Save(name) != 0)
        Debug("Realtime start-up: the scanner file %s was not saved\n", name);
    return true;
}

void RestorePiezoOffsets() {
    const std::int32_t values[3] = {OffsetOf(softXoffset), OffsetOf(softYoffset),
                                    OffsetOf(softZoffset)};
    if (Psystem) {
        sys_piezo_parm* stored = Psystem->default_piezo_values();
        bool changed = false;
        for (int i = 0; i < 3; ++i) changed = changed || stored->value(i) != values[i];
        if (changed) {
            for (int i = 0; i < 3; ++i) stored->set_value(i, values[i]);
            std::string why;
            if (services.saveSystemList && !services.saveSystemList(why))
                SayError("The piezo offsets could not be saved in the System list: %s",
                         why.c_str());
        }
    }
    DspSync();
    DspRamp(512, 0, kPiezoRampRate);
    DspSetRegister(534, 0);
    DspRamp(533, values[2], kPiezoRampRate);
    DspRamp(513, 0, kPiezoRampRate);
    DspSetRegister(530, 0);
    DspRamp(528, values[0], kPiezoRampRate);
    DspRamp(514, 0, kPiezoRampRate);
    DspSetRegister(531, 0);
    DspRamp(529, values[1], kPiezoRampRate);
}

void RealtimeStart(RealtimeContext& context) {
    TraceServiceCall("RealtimeStartup");
    ShowStep("");
    const bool equipmentChanged = services.takeEquipmentChanged && services.takeEquipmentChanged();
    if (equipmentChanged) lists.reset();
    if (!CheckScannerFile()) return Leave("scanner");
    ShowStep("\n(Setting up Dadi)");
    if (!lists) {
        DadiLoad();
        if (const char* error = dadi_mgr.ErrorText()) {
            EraseMessage();
            if (services.engageError)
                services.engageError(error);
            else
                SayError("%s", error);
            return Leave("signal configuration");
        }
    }
    if (guiObject) guiObject->RequestRedisplay();
    ShowStep("\n(Loading parameters.)");
    const bool firstEntry = !lists || equipmentChanged;
    LoadParameters();
    ShowStep("\n(Setting up hardware control objects.)");
    SetUpManagers(firstEntry);
    ShowStep("\n(Setting up piezo voltages.)");
    if (TipIsWithdrawn()) RestorePiezoOffsets();
    SetControllerBit();
    ShowStep("\n(Setting up user interface.)");
    StatusBarAndScreen();
    if (services.initCaptureFileName) services.initCaptureFileName();
    if (services.putUpPanels) services.putUpPanels();
    EraseMessage();
    context.PollTimer().Start(1.0);
    context.SetStarted(true);
}

void RealtimeStop(RealtimeContext&) {
    TraceServiceCall("RealtimeStop");
    rtScreen* screen = GetRtScreen();
    if (screen && TipIsEngaged())
        screen->Hide();
    else
        CloseRealtimeScreen(true);
    if (guiObject) guiObject->ResetHotKeys();
    if (services.takeDownPanels) services.takeDownPanels();
    if (StatusBar* bar = StatusBar::RealtimeBar(); bar && guiObject) guiObject->TakeDown(bar);
}
