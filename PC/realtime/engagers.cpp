#include "PC/realtime/engagers.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "PC/automation/automation.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadimode.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/params/equipplist.h"
#include "PC/params/meas.h"
#include "PC/params/units.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/scansetup.h"
#include "PC/realtime/xyoffset.h"
#include "PC/stage/headmotor.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/sysutil.h"

namespace {

EngageServices services;
EngageStatusBoxFactory boxFactory;
std::unique_ptr<AbortableEngager> current;
int currentKind = 0;

auto& State() { return engagestate_detail::Get(); }

// The wait box of the window toolkit; nothing while the toolkit does not run.
class GuiStatusBox : public EngageStatusBox {
public:
    ~GuiStatusBox() override { Close(); }
    void Open() override {
        if (guiObject == nullptr) return;
        if (box_ == nullptr)
            box_ = new (guiObject->GuiHeap()) WaitBox(
                "Engage Status", "", 35,
                new FnAction(FnRef(&RequestEngageAbort), ActionArgs::List(acNone)), "&Abort");
        guiObject->PutUp(box_);
    }
    void SetText(const char* text) override {
        if (box_ == nullptr || guiObject == nullptr) return;
        box_->SetField(text, 0);
        guiObject->PutUp(box_);
    }
    void Close() override {
        WaitBox* box = box_;
        box_ = nullptr;
        if (box == nullptr || guiObject == nullptr) return;
        // Taking a wait box down deletes it (it is not kept); one never put up is ours to delete.
        if (guiObject->IsShown(box))
            guiObject->TakeDown(box);
        else
            delete box;
    }

private:
    WaitBox* box_ = nullptr;
};

void Note(const char* name, const char* text) { ServiceNoteOnce(name, "engage: %s\n", text); }

bool Asked(const std::function<bool()>& f, bool absent, const char* name, const char* note) {
    if (f) return f();
    Note(name, note);
    return absent;
}

void Run(const std::function<void()>& f, const char* name, const char* note) {
    if (f) {
        f();
        return;
    }
    Note(name, note);
}

void StatusField(int field, const char* text) {
    if (services.statusField) {
        services.statusField(field, text);
        return;
    }
    ServiceNoteOnce("engage.statusField", "engage: no status bar; \"%s\" not shown\n", text);
}

void ClearShortWithdraw() {
    if (Pengage == nullptr) return;
    Debug(dtEngage, "\nclearing short withdraw");
    Pengage->short_withdraw()->SetValueRaw(0);
}

// The available Z range in volts: the Zlimit element's highest value (its half range) times
// its sensitivity parameter (1 without one).
double ZRangeVolts(DadiIO* z) {
    if (z == nullptr) return 0;
    const Units volts("V");
    Meas half(z->HalfRange(), z->Range().GetUnits());
    const double h = half.GetUnits().Compatible(volts) ? half.ValueIn(volts) : half.Value();
    return h * std::fabs(z->SensParmMeas().Value());
}

DadiElt* Element(int soft) { return DadiMainElt(soft); }
DadiIO* Io(int soft) { return DadiMainIO(soft); }

// The engage object of a type.
std::unique_ptr<AbortableEngager> Make(int kind, bool vitrel) {
    switch (kind) {
    case 1:
        if (vitrel) return std::make_unique<ManualAfmEngager>();
        return std::make_unique<AfmEngager>();
    case 2:
        if (vitrel) return std::make_unique<ManualTappingEngager>();
        return std::make_unique<TappingEngager>();
    case 3:
        if (vitrel) return std::make_unique<ManualAfmEngager>();
        return std::make_unique<StmEngager>();
    case 4: return std::make_unique<EcAfmEngager>();
    case 5: return std::make_unique<EcStmEngager>();
    case 6: return std::make_unique<ManualAfmEngager>();
    case 7: return std::make_unique<ManualTappingEngager>();
    case 8:
        Debug(dtEngage, "Selecting Engage Type = Four Pt. Probe\n");
        return std::make_unique<FourPointEngager>();
    default: sys_abort("Unknown engage type");
    }
}

}  // namespace

void SetEngageServices(EngageServices s) { services = std::move(s); }
const EngageServices& GetEngageServices() { return services; }
void SetEngageStatusBoxFactory(EngageStatusBoxFactory factory) { boxFactory = std::move(factory); }

// ---- the current object

AbortableEngager* GetEngager() { return current.get(); }
int CurrentEngageKind() { return currentKind; }

void SelectEngageType() {
    const int kind = dadi_mgr.IsLoaded() ? dadi_mgr.Engage() : 0;
    if (kind == currentKind || !TipIsWithdrawn()) return;
    if (kind == 0) {
        DeleteEngager();
        return;
    }
    const bool vitrel = Pequip != nullptr && Pequip->IsVitrel();
    SetCurrentEngageType(nullptr);
    current.reset();
    current = Make(kind, vitrel);
    currentKind = kind;
    SetCurrentEngageType(current.get());
}

void DeleteEngager() {
    if (!TipIsWithdrawn()) return;
    SetCurrentEngageType(nullptr);
    current.reset();
    currentKind = 0;
}

void InstallEngagers() {
    SetEngageTypeSelector(&SelectEngageType);
    SetEngageObjectDeleter(&DeleteEngager);
    InstallEngageListKind();
}

// ---- AbortableEngager

AbortableEngager::AbortableEngager() = default;

AbortableEngager::~AbortableEngager() {
    CloseStatusBox();
    CloseHotKeys();
}

bool AbortableEngager::TipIsWithdrawn() { return ::TipIsWithdrawn(); }

void AbortableEngager::Pause() { State().paused = true; }

bool AbortableEngager::Execute(int type) {
    State().paused = false;
    if (type == 0) return true;
    RequestEngageAbort();
    while (State().busy) YieldBusy();
    return true;
}

void AbortableEngager::SetStatusCode(int status) {
    status_ = status;
    SetEngagerStatus(status);
}

void AbortableEngager::SetEngaged(bool) { SetXYOffsetMode(1); }

void AbortableEngager::OpenStatusBox() {
    if (box_ == nullptr) box_ = boxFactory ? boxFactory() : std::make_unique<GuiStatusBox>();
    box_->Open();
}

void AbortableEngager::SetStatus(const char* text) {
    if (box_ != nullptr) box_->SetText(text);
    SetFailure(text);
}

void AbortableEngager::SetFailure(const char* text) {
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "Engage failed: %.50s", text);
    failure_ = buffer;
}

void AbortableEngager::CloseStatusBox() {
    if (box_ != nullptr) box_->Close();
}

void AbortableEngager::OpenHotKeys() {
    if (guiObject != nullptr) {
        guiObject->EnableHotKeys(true);
        guiObject->AddHotKeyFn(0x2106, &RequestSurfaceOverride);  // Ctrl+F
        guiObject->AddHotKeyFn(0x1F13, &RequestSkipFast);         // Ctrl+S
    }
    ++hotKeys_;
}

void AbortableEngager::CloseHotKeys() {
    for (; hotKeys_ > 0; --hotKeys_)
        if (guiObject != nullptr) guiObject->ClearHotKeys();
}

double AbortableEngager::ZRangeMicrometres() {
    double zmax = 0;
    if (DadiIO* z = Io(softZlimit)) {
        DadiIO* zs = Io(softZscan);
        Meas length = z->GetCurrent();
        if (z->HasSoftSens())
            length *= z->SoftSensMeas();
        else if (zs != nullptr && zs->HasSoftSens())
            length *= zs->SoftSensMeas();
        // "~m" is only how a text draws the micro sign; the units themselves are "um".
        if (length.GetUnits().Compatible(unitsUm)) zmax = length.ValueIn(unitsUm);
    }
    return zmax;
}

int AbortableEngager::TriggerLsb() {
    const double zmax = ZRangeMicrometres();
    Debug(dtEngage, "\nZmax = %.3f", zmax);
    const double d = Cmotor != nullptr ? Cmotor->BackoffDistance() : 0;
    int t = zmax > 0 ? static_cast<int>(d / 2 / zmax * 65536 + 0.5) : 0;
    if (t + 2235 > 32767) t = 30532;
    return t;
}

void AbortableEngager::ComputeZWindow() {
    const int t = TriggerLsb();
    zLimitPos_ = static_cast<std::int16_t>(t >= 30532 ? -32768 : -t);
    nearThreshold_ = static_cast<std::int16_t>(zLimitPos_ + zWindow_ / 4);
    farThreshold_ = static_cast<std::int16_t>(zLimitPos_ + zWindow_);
}

void AbortableEngager::EndEngage(int status) {
    State().engaging = State().busy = false;
    SetStatusCode(status);
}

void AbortableEngager::Engage(bool interactive) {
    auto& s = State();
    if (s.busy) return;
    SetStatusCode(1);
    s.engaging = s.busy = true;
    if (!Asked(services.macroRunning, false, "engage.macro", "no automation programs run"))
        ClearShortWithdraw();
    if (!s.engaged &&
        !Asked(services.extenderStart, true, "engage.extender", "no controller extender")) {
        EndEngage(12);
        return;
    }
    interactive_ = interactive;
    DadiIO* zlimit = Io(softZlimit);
    const double range = ZRangeVolts(zlimit);
    if (interactive && !s.simulateRequest) {
        const double value = zlimit != nullptr ? zlimit->CurrentValue() : 0;
        if (zlimit != nullptr && value < 0.99 * range &&
            !AskYesNo("Engage", "Z limit has been reduced - continue?")) {
            EndEngage(5);
            return;
        }
        DadiElt* off = Element(softInterleaveOffMode);
        if (off != nullptr && !off->IsSelected() &&
            !AskYesNo("Engage", "Interleave mode is enabled - continue?")) {
            EndEngage(5);
            return;
        }
    }
    if (Asked(services.loaderDoorOpen, false, "engage.door", "no loader door")) {
        ShowMessage("Engage", "Closing the loader door");
        if (!services.closeLoaderDoor || !services.closeLoaderDoor()) {
            EraseMessage();
            if (Asked(services.macroRunning, false, "engage.macro", "no automation programs run")) {
                SayError("Engage Error: Failed to close loader door");
                EndEngage(13);
                throw ExAbortSoft();
            }
            if (!AskNoYes("Engage error",
                          "Failed to close loader door, continue anyway?\n\nSelect 'Yes' to "
                          "continue, select 'No' to abort engage.")) {
                SayError("Engage aborted, failed to closed loader door");
                EndEngage(13);
                return;
            }
        }
        EraseMessage();
    }
    RunEngage();
    if (!s.engaged) return;
    const int air = services.airTable ? services.airTable() : 0;
    if (air == 1) {
        Run(services.holdAirTable, "engage.air", "no air table");
    } else if (air == 2) {
        ShowMessage("Engage", "Waiting for air table to reach operating point");
        const bool reached = services.waitAirTable && services.waitAirTable();
        EraseMessage();
        if (reached) {
            Run(services.holdAirTable, "engage.air", "no air table");
        } else {
            SayError("Air table failed to reach operating point");
            if (Asked(services.macroRunning, false, "engage.macro", "no automation programs run")) {
                SayError("Engage Error: Air table failed to reach operating point");
                WithdrawTip(interactive_);
                SetStatusCode(14);
                throw ExAbortSoft();
            }
            if (!AskNoYes("Engage error",
                          "Air table failed to reach operating point, continue anyway?\n\nSelect "
                          "'Yes' to continue, select 'No' to abort engage.")) {
                SayError("Engage aborted: Air table failed to read operating point");
                WithdrawTip(interactive_);
                SetStatusCode(14);
                return;
            }
        }
    }
    if (services.fans) services.fans(true);
    SetStatusCode(0);
}

void AbortableEngager::RunEngage() {
    if (Approach()) {
        Run(services.capturedPlaneInvalid, "engage.plane", "no captured plane");
        StatusField(2, "Tip: Engaged");
    } else {
        if (State().abortRequest) {
            ClearShortWithdraw();
            if (SlowPhaseReached()) WithdrawTip(interactive_);
        }
        if (interactive_) EngageError(failure_.c_str());
    }
    passCount_ = 0;
}

// ---- StmEngager: engaged state and withdraw

void StmEngager::SetEngaged(bool engaged) {
    auto& s = State();
    if (engaged) {
        if (!s.engaged) Run(services.tipEngageCount, "engage.tipcount", "no tip records");
        s.engaged = true;
        Beep880();
        ApplyEngagedModes();
        MotorEngaged();
    } else {
        DspSync();
        if (Cmotor != nullptr) Cmotor->ReleaseMotor();
    }
    SetXYOffsetMode(1);
}

void StmEngager::ApplyEngagedModes() {
    DadiUpdateModes();
    SetZTrigger(false);
    UpdateScanHardware();
}

void StmEngager::SetZTrigger(bool armed) {
    std::int32_t level = armed ? static_cast<std::int16_t>(TriggerLsb()) : -32768;
    std::int32_t sign = 0;
    DadiIO* out = nullptr;
    if (auto* fb = dynamic_cast<DadiSPMFeedback*>(Element(softSPMFb)))
        out = dynamic_cast<DadiIO*>(fb->Output());
    if (out != nullptr && out->LSBFactor() < 0) {
        sign = -1;
        level = -level;
    }
    DspCommand c;
    c.Push(2);
    c.Push(static_cast<std::uint32_t>(level * 256) & 0xFFFFFF);
    c.Push(static_cast<std::uint32_t>(sign));
    c.Expect(0x300);
}

bool StmEngager::MotorStep() { return Cmotor == nullptr || Cmotor->EngageStep(); }

void StmEngager::MotorEngaged() {
    if (Cmotor != nullptr) Cmotor->ReleaseMotor();
}

void StmEngager::Engage(bool interactive) {
    AbortableEngager::Engage(interactive);
    if (TipIsEngaged()) Run(services.showImageScreen, "engage.image", "no image screen");
}

void StmEngager::WithdrawTip(bool interactive) {
    auto& s = State();
    interactive_ = interactive;
    if (s.engaged) {
        DspHaltScan();
        DspSync();
        if (auto* fb = dynamic_cast<DadiSPMFeedback*>(Element(softSPMFb)))
            if (auto* out = dynamic_cast<DadiIO*>(fb->Output()))
                out->RampLSB(32767, kOffsetRampRate);
    }
    Note("engage.hf", "no HF generator; no RF to switch off");
    MsmWithdraw();
    DspSetRegisterMasked(0x208, 1, 0);
    if (Cmotor != nullptr) Cmotor->RaiseHead();
    const bool wasWithdrawn = ::TipIsWithdrawn();
    s.engaging = s.engaged = false;
    s.withdrawn = true;
    MsmAfterWithdraw();
    SetXYOffsetMode(1);
    Note("engage.fastscan", "no fast-scan module; no withdraw hooks");
    if (!wasWithdrawn && services.runAirTable) {
        ShowMessage("Engage", "Activating the air table");
        services.runAirTable();
        EraseMessage();
    }
    if (services.fans) services.fans(false);
}

void StmEngager::WithdrawRealtime(bool interactive) {
    WithdrawTip(interactive);
    ShowMeterScreen();
    StatusField(2, "Tip: Secured");
}

void EcStmEngager::Engage(bool interactive) {
    AbortableEngager::Engage(interactive);
    StatusField(3, "Capture: Off");
    if (TipIsEngaged()) Run(services.showImageScreen, "engage.image", "no image screen");
}

void EcStmEngager::WithdrawRealtime(bool interactive) {
    WithdrawTip(interactive);
    StatusField(2, "Tip: Secured");
}

void EcAfmEngager::ShowTipState() {
    auto* fb = dynamic_cast<DadiSPMFeedback*>(Element(softSPMFb));
    auto* in = fb != nullptr ? dynamic_cast<DadiIO*>(fb->Input()) : nullptr;
    if (in == nullptr) return;
    char text[40];
    // A reading now, in the input's volts (its LSB count is no voltage).
    std::snprintf(text, sizeof text, "Tip: %5.1f V", in->SampleMeas().Value());
    StatusField(3, text);
}

// ---- exports and mode switches

void EngageError(const char* text) { SayError("%s", text); }
void RequestSurfaceOverride() { State().surfaceOverride = true; }
void RequestSkipFast() { State().skipFastRequest = true; }

namespace {
void UpdateWindows() { Run(services.requestWindowUpdate, "engage.windows", "no value windows"); }
}  // namespace

int EngageWithObject(bool heightEngage, bool falseEngage) {
    AbortableEngager* e = GetEngager();
    if (e == nullptr || IsEngaging()) return -1;
    if (falseEngage) State().simulateRequest = true;
    e->SetHeightEngage(heightEngage);
    e->Engage(true);
    UpdateWindows();
    e->SetHeightEngage(false);
    return e->Status();
}

void WithdrawWithObject() {
    if (AbortableEngager* e = GetEngager()) e->WithdrawRealtime(true);
    UpdateWindows();
}

bool HeightEngageChosen() {
    auto* scan = dynamic_cast<dadi_scan_plist*>(CurrentScanList());
    return scan != nullptr && scan->height_engage()->get_value() == 1;
}
