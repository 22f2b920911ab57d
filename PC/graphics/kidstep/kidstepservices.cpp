#include "PC/graphics/kidstep/kidstepservices.h"

#include "PC/automation/rtcalls.h"
#include "PC/graphics/kidstep/tipwizard.h"
#include "PC/graphics/screens/screenselector.h"
#include "PC/hardware/dadimgr.h"
#include "PC/loader/robot.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/xyoffset.h"
#include "PC/stage/stage.h"
#include "PC/stage/stagemotion.h"
#include "PC/tipx/tipx.h"
#include "PC/toolkit/boxes/messageboxes.h"
#include "PC/toolkit/boxes/waitbox.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "System/actionvalue.h"
#include "System/servicetrace.h"

namespace {

bool (*debugModeSource)() = nullptr;

std::string Text(parm_text* p) {
    const char* t = p ? p->GetText() : nullptr;
    return t ? t : "";
}

// Runs a callable; the wait box's button.
class CallAction : public Action {
public:
    explicit CallAction(std::function<void()> f) : f_(std::move(f)) {}
    void Do(const std::byte* /*args*/, ActionValue& result) override {
        if (f_) f_();
        result.SetType(acInt);
        result.SetInt(1);
    }

private:
    std::function<void()> f_;
};

WaitBox*& CurrentWaitBox() {
    static WaitBox* box = nullptr;
    return box;
}

void WaitBoxUp(const char* title, const char* text, const char* button,
               std::function<void()> onAbort) {
    if (!guiObject) return;
    auto* box = new (guiObject->GuiHeap())
        WaitBox(title, text, new (ToolkitHeap()) CallAction(std::move(onAbort)), button);
    CurrentWaitBox() = box;
    guiObject->PutUp(box);
}

void WaitBoxDown() {
    WaitBox* box = CurrentWaitBox();
    CurrentWaitBox() = nullptr;
    if (!box || !guiObject) return;
    // Taking it down deletes it (a wait box is not kept).
    if (guiObject->IsShown(box))
        guiObject->TakeDown(box);
    else
        delete box;
}

// "CollectData": the operator adjusts the scan controls, then engages or gives up.
bool AskCollectData() {
    if (!guiObject) return false;
    auto* box = new (guiObject->GuiHeap()) ButtonBox("CollectData", DF_MODELESS | DF_KEEP, 0);
    box->AddCloseButton("Engage", 1, true);
    box->AddCloseButton("Abort", 0, false);
    return box->Show() == 1;
}

int Ask(const char* title, const char* text, const char* but1, const char* but2, const char* but3) {
    const int last = but3 ? 2 : but2 ? 1 : 0;
    return AskBut(title, text, 0, last, but1, but2, but3, nullptr, adtButtons);
}

Stage* TheStage() {
    if (!Cstage)
        ServiceNoteOnce("kidstep: Cstage", "kidstep: no stage object; stage steps skipped");
    return Cstage;
}

int LoadUnload(int which) {
    Stage* stage = TheStage();
    return stage ? stage->LoadUnload(which) : 1;
}

std::string StageErrorText() {
    Stage* stage = TheStage();
    return stage ? stage->ErrorText() : "Stage not initialized";
}

robot* Loader() { return Crobot; }

}  // namespace

KidstepServices DefaultKidstepServices() {
    KidstepServices s;
    s.mainParameterPath = [] { return Psystem ? Text(Psystem->main_parameter_path()) : ""; };
    s.kidstepConfigName = [] { return Psystem ? Text(Psystem->kidstep_config()) : ""; };
    s.userInterface = [] { return Psystem ? Psystem->user_interface()->get_value() : 0; };
    s.profileName = [] {
        const std::string name = Pequip ? Text(Pequip->profile_name()) : "";
        return name.empty() ? std::string("default") : name;
    };
    s.profileExists = [](const char* name) { return HardwareProfileUsable(name); };
    s.selectHardwareProfile = [](const char* name) { SwitchProfile(name, false); };
    s.hasMotorizedStage = [] { return Pequip && Pequip->HasMotorizedStage(); };
    s.hasTipExchange = [] { return Pequip && Pequip->HasTipExchange(); };
    s.isPeckModeFlag = [] { return IsPeckModeFlag(); };
    s.debugMode = [] {
        if (debugModeSource) return debugModeSource();
        ServiceNoteOnce("kidstep: debug mode",
                        "kidstep: no debug switch is bound; the laser check runs");
        return false;
    };

    s.tipIsWithdrawn = [] { return TipIsWithdrawn(); };
    s.tipIsEngaged = [] { return TipIsEngaged(); };
    s.setXYOffsetMode = [](int mode) { SetXYOffsetMode(mode); };

    s.stageLoadUnload = &LoadUnload;
    s.stageErrorText = &StageErrorText;
    s.moveToTipReplacePosition = [](int ask) {
        if (Stage* st = TheStage()) st->MoveToTipReplacePosition(ask);
    };
    s.tipReplaceZMove = [] {
        if (Stage* st = TheStage()) st->TipReplaceZMove();
    };
    s.tipReplaceSetup = [] {
        if (Stage* st = TheStage()) st->TipReplaceSetup();
    };
    s.liftForTipFocus = [](double d) {
        if (Stage* st = TheStage()) st->LiftForTipFocus(d);
    };
    s.moveToTipFocus = [] {
        if (Stage* st = TheStage()) st->MoveToTipFocus();
    };
    s.laserSignalGood = [] {
        Stage* st = TheStage();
        return st && st->LaserSignalGood();
    };
    s.stageMoveTo = [] {
        if (stageMotion)
            stageMotion->MoveTo();
        else
            ServiceNoteOnce("kidstep: stageMotion", "kidstep: no stage motion control; no Move To");
    };
    s.locateTip = [] {
        // No vision system is built yet.
        if (stageMotion) return stageMotion->LocateTip(false, 0, 0);
        ServiceNoteOnce("kidstep: locate",
                        "kidstep: no stage motion control; the tip is not located");
        return 0;
    };

    s.loaderExists = [] { return LoaderExists(); };
    s.loadWafer = [] { return Loader() && Loader()->LoadWafer(); };
    s.unloadWafer = [] { return Loader() && Loader()->UnloadWafer(); };
    s.waferOnStage = [] { return Loader() && Loader()->WaferOnStage(1); };
    s.changeTip = [] { TipX::ChangeTip(-1); };

    s.engage = [] { return Engage(); };
    s.withdraw = [] { Withdraw(); };
    s.isEngaged = [] { return IsEngaged(); };
    s.capture = [] { return Capture(0, 0); };
    s.autoCantileverTune = [] { return AutoCantileverTune(); };
    s.offLine = [] { OffLine(); };
    s.openScreens = [] { screenSelector.OpenScreens(); };
    s.closeScreens = [] { screenSelector.CloseScreens(); };
    s.requestUpdate = [] {
        if (guiObject) guiObject->RequestUpdate();
    };

    s.wizardPage = &WizardPage::Run;
    s.askBut = &Ask;
    s.askCollectData = &AskCollectData;
    s.waitBoxUp = &WaitBoxUp;
    s.waitBoxDown = &WaitBoxDown;
    s.showMessage = [](const char* title, const char* text) { ShowMessage(title, "%s", text); };
    s.eraseMessage = [] { EraseMessage(); };
    s.sayMessage = [](const char* title, const char* text) { SayMessage(title, "%s", text); };
    s.sayError = [](const char* text) { SayError("%s", text); };
    return s;
}

KidstepServices& GetKidstepServices() {
    static KidstepServices services = DefaultKidstepServices();
    return services;
}

void SetKidstepDebugModeSource(bool (*isDebugMode)()) { debugModeSource = isDebugMode; }

void SetKidstepServices(KidstepServices services) { GetKidstepServices() = std::move(services); }
