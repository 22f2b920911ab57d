#include "PC/params/listset.h"
#include "PC/realtime/rtstartup.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PC/accessories/accessories.h"
#include "PC/accessories/celerix.h"
#include "PC/accessories/potentiostat.h"
#include "PC/datafiles/captureset.h"
#include "PC/graphics/bars/bars.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/params/dynparm.h"
#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listkinds.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/params/systemplist.h"
#include "PC/plists/force.h"
#include "PC/plists/imagelist.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/forcelists.h"
#include "PC/realtime/monitorwindow.h"
#include "PC/realtime/rtcontext.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/scansetup.h"
#include "PC/recipes/recipes.h"
#include "PC/stage/stage.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/heap.h"
#include "System/servicetrace.h"
#include "System/timer.h"

namespace {

RealtimeStartupServices services;

// The real-time lists, grouped as the data files carry them: the image set (the capture set of the
// live screens), the sweep set and the force set, and the engage list. Built at the first entry
// and again after an equipment change, kept across context switches. The sets own none of their
// lists; the lists live here.
struct RealtimeLists {
    ListSet set;
    scanner_plist scanner{&set};
    dadi_scan_plist scan{&set};
    // With a potentiostat: its list and the current and voltage plot lists, in the form of the
    // microscope (AFM or STM).
    std::vector<std::unique_ptr<parmlist>> potentiostat;
    std::vector<std::unique_ptr<parmlist>> images;
    ListSet sweepSet;
    sweep_plist sweep{&sweepSet};
    std::vector<std::unique_ptr<parmlist>> sweepImages;
    ListSet forceSet;
    RealtimeForceLists force;
    engage_plist engage;

    ~RealtimeLists() {
        if (PFimage == &set) SetCaptureSet(nullptr);
    }
};
std::unique_ptr<RealtimeLists> lists;

constexpr std::int32_t kFileListKind = 20;
constexpr std::int32_t kEcFileListKind = 49;
// "EC Potentio AFM list" and its plots of current and voltage against time; then the STM forms.
constexpr std::int32_t kPotentiostatAfmKinds[3] = {11, 46, 48};
constexpr std::int32_t kPotentiostatStmKinds[3] = {10, 45, 47};
constexpr int kMicroscopeAfm = 2;
constexpr std::int32_t kFileSweepListKind = 21;
constexpr std::int32_t kForceFileListKind = 52;
constexpr std::int32_t kImageListKind = 35;
constexpr std::int32_t kSweepImageListKind = 36;
constexpr int kImageChannels = 3;

constexpr double kPiezoRampRate = 655360.0;
constexpr int kStatusFields = 6;
constexpr int kControllerWithBit = 5;
constexpr int kControllerRegister = 516;
// The auxiliary board the signal-access extender uses when no fast-scan module is fitted.
constexpr int kExtenderAuxBoard = 304;
// The stage's readiness query: initialised.
constexpr int kStageInitialised = -3;
constexpr std::int32_t kPasswordLevelAutomation = 2;
// The scan list's "MSM resistance" (-1.0: not measured) and "HF current" (the sensor item).
constexpr std::int32_t kTagMsmResistance = 0x207d;
constexpr std::int32_t kTagHfCurrent = 0x2085;

std::unique_ptr<EcProgram> ecProgram;
std::unique_ptr<PotentiostatController> potentiostatController;
constexpr std::int32_t kRampingOff = 5;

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

// A step the virtual instrument has nothing for: said once in the debug log.
void Skipped(const char* key, const char* what) {
    ServiceNoteOnce(key, "Realtime start-up: %s; the step is skipped\n", what);
}

bool SweepImageKind(std::int32_t kind) { return kind == 35 || (kind >= 41 && kind <= 48); }

bool HasPotentiostat() { return Pequip && Pequip->GetECPot() > 0; }

// The potentiostat list and its two plot lists, in the form of the microscope.
void BuildPotentiostatLists(RealtimeLists& l) {
    const bool afm = Pequip->GetMicroscope() == kMicroscopeAfm;
    for (std::int32_t kind : afm ? kPotentiostatAfmKinds : kPotentiostatStmKinds) {
        std::unique_ptr<parmlist> made(MakeListOfKind(kind, nullptr, &l.set));
        if (!made) continue;
        made->InitParmsRealtime();
        l.set.Place(made.get());
        l.set.AddOwnFileList(made.get());
        l.potentiostat.push_back(std::move(made));
    }
}

parmlist* PotentiostatList() {
    return lists && !lists->potentiostat.empty() ? lists->potentiostat.front().get() : nullptr;
}

// The image set: the file list over the equipment, scanner and scan lists and the three channels'
// image lists; it becomes the capture set.
void BuildImageSet(RealtimeLists& l) {
    l.set.SetKind(HasPotentiostat() ? kEcFileListKind : kFileListKind);
    l.set.InitParms();
    if (Pequip) l.set.Place(Pequip);
    l.scanner.InitDadiParms();
    l.set.Place(&l.scanner);
    l.scan.InitParmsRealtime();
    l.set.Place(&l.scan);
    l.set.AddOwnFileList(&l.scan);
    if (HasPotentiostat()) BuildPotentiostatLists(l);
    for (int i = 0; i < kImageChannels; ++i) {
        auto image = std::make_unique<dadi_image_plist>(&l.set, kImageListKind);
        image->InitParmsRealtime();
        l.set.Place(image.get());
        l.set.AddOwnFileList(image.get());
        l.images.push_back(std::move(image));
    }
    SetCaptureSet(&l.set);
}

// The sweep set: a sweep list and a sweep image list for each image channel of the image set.
void BuildSweepSet(RealtimeLists& l) {
    l.sweepSet.SetKind(kFileSweepListKind);
    l.sweepSet.InitParms();
    if (Pequip) l.sweepSet.Place(Pequip);
    l.sweepSet.Place(&l.scanner);
    l.sweepSet.Place(&l.scan);
    l.sweepSet.Place(&l.sweep);
    l.sweepSet.AddOwnFileList(&l.sweep);
    for (const auto& image : l.images) {
        if (!SweepImageKind(image->Kind())) continue;
        std::unique_ptr<parmlist> made(MakeListOfKind(kSweepImageListKind, nullptr, &l.sweepSet));
        if (!made) {
            Skipped("RealtimeStartup.sweepimage", "no sweep image list kind is installed");
            break;
        }
        made->InitParmsRealtime();
        l.sweepSet.Place(made.get());
        l.sweepSet.AddOwnFileList(made.get());
        l.sweepImages.push_back(std::move(made));
    }
}

// The force set over the same equipment, scanner and scan lists.
void BuildForceSet(RealtimeLists& l) {
    l.forceSet.SetKind(kForceFileListKind);
    l.forceSet.InitParms();
    if (Pequip) l.forceSet.Place(Pequip);
    l.forceSet.Place(&l.scanner);
    l.forceSet.Place(&l.scan);
    l.force = CreateRealtimeForceLists(l.forceSet, nullptr, 1);
    if (l.force.force) l.forceSet.AddOwnFileList(l.force.force.get());
    for (const auto& image : l.force.images) l.forceSet.AddOwnFileList(image.get());
}

void BuildEngageList(RealtimeLists& l) {
    l.engage.InitParms();
    Pengage = &l.engage;
}

// The scanner list's file is the equipment's.
void LoadScannerList(RealtimeLists& l) {
    const char* name = EquipmentScannerFile();
    if (l.scanner.Load(name) != 0) throw std::runtime_error("Error reading scanner parameter file");
}

// The element Zlimit reaches at most the scanner's Z travel, in units of its sensitivity (its
// range: a travel equal to the range allows the whole range).
void LimitZ(RealtimeLists& l) {
    auto* z = dynamic_cast<DadiIO*>(DadiGetElt(softZlimit));
    if (!z) return;
    const double sensitivity = std::fabs(z->GetSens().Value());
    if (sensitivity == 0) return;
    z->SetMaximum((l.scanner.z_max()->get_value(1) - l.scanner.z_min()->get_value(1)) /
                  sensitivity);
}

// The list steps after the build: the real-time parameter file, the signal modes re-evaluated,
// every set's limits, and the Z limit's travel.
void SettleLists(RealtimeLists& l) {
    LoadProfileLists();
    if (dadi_mgr.IsLoaded()) DadiForceUpdateModes();
    l.set.CheckAll();
    l.sweepSet.CheckAll();
    l.forceSet.CheckAll();
    ReapplySensitivities();
    SensorSetUp();
    LimitZ(l);
}

void BuildLists() {
    lists = std::make_unique<RealtimeLists>();
    RealtimeLists& l = *lists;
    BuildImageSet(l);
    LoadScannerList(l);
    BuildSweepSet(l);
    BuildForceSet(l);
    BuildEngageList(l);
    SettleLists(l);
}

// Step 8: the lists; re-bound on later entries.
void LoadParameters() {
    if (HasPotentiostat()) MakeEcProgramStore(DataContextHeap());
    if (!lists) {
        BuildLists();
    } else if (!TipIsEngaged()) {
        lists->scanner.Load(EquipmentScannerFile());
    }
    SetCurrentScannerList(&lists->scanner);
    SetCurrentScanList(&lists->scan);
}

void PotentiostatManager();

// Step 9: the managers, made anew after an equipment change.
void SetUpManagers(bool equipmentChanged) {
    if (equipmentChanged) {
        if (services.createManagers)
            services.createManagers();
        else
            ServiceNoteOnce("RealtimeStartup.managers",
                            "Realtime start-up: no device-manager table; no manager is made\n");
        PotentiostatManager();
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

// With the signal-access extender: no feedback drive, and the auxiliary board when no fast-scan
// module takes its place.
void ExtenderChoice() {
    if (!Pequip || Pequip->GetExtender() < extenderLattix) return;
    if (lists) lists->scan.drive_feedback()->set_value(0);
    if (CCelerixMgr != nullptr || !dadi_mgr.IsLoaded() || !DadiDefined(softAuxBoardType)) return;
    DadiElt* board = DadiGetElt(softAuxBoardType);
    auto* io = dynamic_cast<DadiIO*>(board);
    parm* bound = io != nullptr && io->BoundParm() != nullptr ? io->BoundParm() : board->Parm();
    if (auto* select = dynamic_cast<parm_select*>(bound))
        select->set_value(kExtenderAuxBoard);
    else
        Debug("Realtime start-up: AuxBoardType has no selection parameter\n");
    if (guiObject) guiObject->RequestUpdate();
}

// The automation start (-a): the stage initialised, the automation password level, the recipe
// control window; then the switch is cleared.
void AutomationStart() {
    if (!services.automationStart || !services.automationStart()) return;
    if (Cstage == nullptr || !Cstage->Ready(kStageInitialised)) StageInitialize();
    if (Psystem) Psystem->password_level()->SetLong(kPasswordLevelAutomation);
    UserRecipeControl();
    if (services.clearAutomationStart) services.clearAutomationStart();
}

void ContextStatusText(int field, const char* text) {
    if (services.contextStatusText)
        services.contextStatusText(field, text);
    else
        Skipped("RealtimeStartup.contextbar", "no context status bar");
}

// A selection or value of the potentiostat list by its tag text.
parm* PotentiostatItem(const char* tag) {
    parmlist* list = PotentiostatList();
    parm* p = list ? list->find(tag, 0) : nullptr;
    if (!p) Debug("Realtime start-up: the potentiostat list has no \"%s\"\n", tag);
    return p;
}

std::int32_t SelectionOf(const char* tag) {
    auto* p = dynamic_cast<parm_select*>(PotentiostatItem(tag));
    return p ? p->get_value() : 0;
}

// A potential of the list in volts; false when the list lacks it.
bool Potential(const char* tag, double& volts) {
    auto* p = dynamic_cast<ParmValue*>(PotentiostatItem(tag));
    if (!p) return false;
    Meas m;
    p->Get(m, 1);
    volts = m.GetUnits().Compatible(Units("V")) ? m.ValueIn(Units("V")) : m.Value();
    return true;
}

void SetPotential(const char* tag, double volts) {
    if (auto* p = dynamic_cast<ParmValue*>(PotentiostatItem(tag))) p->Set(Meas(volts, "V"));
}

void SetElementVolts(int soft, double volts) {
    // The bound parameter follows, so that the panels show what was driven.
    if (auto* io = dynamic_cast<DadiIO*>(dadi_mgr.IsLoaded() ? DadiGetElt(soft) : nullptr)) {
        io->Set(Meas(volts, "V"));
        io->UpdateParm();
    }
}

// With a potentiostat its controller over the potentiostat list (kept when one is installed),
// the cell switched off, the ramping off unless a program runs, and the feedback kind noted;
// without one, DSP command 18.
void PotentiostatManager() {
    if (!HasPotentiostat()) {
        if (Cpotentiostat == potentiostatController.get()) Cpotentiostat = nullptr;
        potentiostatController.reset();
        DspCmd18();
        return;
    }
    if (Cpotentiostat == nullptr) {
        potentiostatController = std::make_unique<PotentiostatController>();
        Cpotentiostat = potentiostatController.get();
    }
    if (auto* cell = dynamic_cast<parm_select*>(PotentiostatItem("Cell [On/Off]")))
        cell->set_value(0);
    const bool running = ecProgram != nullptr && ecProgram->Running();
    if (auto* ramping = dynamic_cast<parm_select*>(PotentiostatItem("Ramping"));
        ramping && !running)
        ramping->set_value(kRampingOff);
    Cpotentiostat->SetGalvanostatMode(SelectionOf("Mode [Pot/Gal]") == 1);
}

// The cell potentials of a withdrawn start: STM sets the work potential from the tip and bias
// potentials and drives Ebias and E; AFM drives E from the work potential.
void ApplyCellPotentials(bool stm) {
    double work = 0;
    if (stm) {
        double tip = 0, bias = 0;
        if (!Potential("Tip potential", tip) || !Potential("Bias potential", bias)) return;
        work = tip - bias;
        SetPotential("Work potential", work);
        SetElementVolts(softEbias, -bias);
        SetElementVolts(softE, Pequip->GetECPot() > 1 ? -work : -tip);
    } else {
        if (!Potential("Work potential", work)) return;
        SetElementVolts(softE, -work);
    }
    SetPotential("Cell potential", work);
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
        const bool drew = screen ? screen->Update() : false;
        // The companion scope beside the live screen draws its lines too.
        if (rtScreen* scope = CompanionScopeScreen()) scope->Update();
        return drew;
    };
    SetRealtimeContextHooks(std::move(hooks));
}

void RealtimeParameterLists(std::vector<parmlist*>& out) {
    out.clear();
    if (!lists) return;
    out = {&lists->engage, &lists->set, &lists->forceSet, &lists->sweepSet};
}

void DropRealtimeLists() {
    if (!lists) return;
    if (CurrentScanList() == &lists->scan) SetCurrentScanList(nullptr);
    if (CurrentScannerList() == &lists->scanner) SetCurrentScannerList(nullptr);
    lists.reset();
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
    const bool potentiostat = HasPotentiostat();
    if (!CheckScannerFile()) return Leave("scanner");
    if (potentiostat) CreateRealtimeEC();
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
    const bool stmMode = dadi_mgr.IsLoaded() && IsStmModeFlag();
    const bool afmMode = dadi_mgr.IsLoaded() && IsAfmModeFlag();
    if (guiObject) guiObject->RequestRedisplay();
    ShowStep("\n(Loading parameters.)");
    const bool firstEntry = !lists || equipmentChanged;
    LoadParameters();
    ShowStep("\n(Setting up hardware control objects.)");
    SetUpManagers(firstEntry);
    if (potentiostat && dadi_mgr.IsLoaded() &&
        (IsStmModeFlag() != stmMode || IsAfmModeFlag() != afmMode)) {
        if (services.realtimeModeRefresh)
            services.realtimeModeRefresh();
        else
            Skipped("RealtimeStartup.moderefresh", "no real-time mode refresh");
    }
    ShowStep("\n(Setting up piezo voltages.)");
    if (TipIsWithdrawn()) RestorePiezoOffsets();
    SetControllerBit();
    ShowStep("\n(Setting up user interface.)");
    StatusBarAndScreen();
    if (services.initCaptureFileName) services.initCaptureFileName();
    if (xmasTree) xmasTree->BulbTest();
    if (services.putUpPanels) services.putUpPanels();
    if (potentiostat) ContextStatusText(1, "Ramping: Off");
    if (potentiostat) PotentiostatSetUp(context);
    EraseMessage();
    AccessorySteps();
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
    // What the operator set in real time is there at the next start, in this run or the next.
    SaveProfileLists();
}

void AccessorySteps() {
    StartupMonitor();
    ExtenderChoice();
    AutomationStart();
}

void PotentiostatSetUp(RealtimeContext& context) {
    ecProgram = std::make_unique<EcProgram>(PotentiostatList());
    context.PollTimer().Start(1.0);
    if (!TipIsEngaged()) {
        if (Cpotentiostat != nullptr) {
            Cpotentiostat->SetCell(SelectionOf("Cell [On/Off]"));
            Cpotentiostat->SetFeedback(SelectionOf("Mode [Pot/Gal]"));
        }
        if (ecProgram->Running())
            ShowImageScreen();
        else if (dadi_mgr.IsLoaded())
            ApplyCellPotentials(IsStmModeFlag());
    }
    const std::string ramping = "Ramping: " + ecProgram->RampingText();
    ContextStatusText(1, ramping.c_str());
}

void ReapplySensitivities() {
    if (!dadi_mgr.IsLoaded()) return;
    for (DadiIOIter it(softDefaultGroup, classRealSens); it; it.Next()) {
        DadiIO* io = it.CurrentIO();
        // Set again in its own units (scale 1), so that the element takes the value the
        // parameter file gave, quantised to what its register holds.
        if (auto* p = io != nullptr ? io->BoundParm() : nullptr) {
            Meas now;
            p->Get(now, 1);
            p->SetScaled(now, 1);
        }
    }
}

void SensorSetUp() {
    if (!Pequip || !lists) return;
    if (Pequip->HasMSM()) {
        Skipped("RealtimeStartup.msm", "no MSM set-up is built");
        if (auto* r = dynamic_cast<parm_float*>(lists->scan.search(kTagMsmResistance, false)))
            r->set_value(-1.0f, 1, 0);
    }
    if (Pequip->HasKOVA() || Pequip->HasExtKOVA())
        Skipped("RealtimeStartup.kova", "no current-module set-up is built");
    if (Pequip->HasHFMFM()) {
        DirName dir;
        Pequip->Directory(dir);
        FileName file(dir, FileBase("sensor.ins"));
        if (auto* hf = dynamic_cast<hf_current_scan*>(lists->scan.search(kTagHfCurrent, false)))
            hf->LoadSensorFile(file);
    }
    if (Pequip->IsPotentioSensor() && dadi_mgr.IsLoaded()) {
        DadiElt* mode = DadiGetElt(softCorvPotMode);
        if (mode != nullptr && mode->IsSelected())
            Skipped("RealtimeStartup.potentiometry", "no potentiometry set-up is built");
    }
}
