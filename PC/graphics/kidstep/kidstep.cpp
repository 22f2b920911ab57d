#include "PC/graphics/kidstep/kidstep.h"

#include <strings.h>

#include "PC/graphics/kidstep/kidstepservices.h"
#include "PC/graphics/kidstep/tipwizard.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/menus/menubar.h"
#include "PC/toolkit/window/layout.h"
#include "System/action.h"
#include "System/actionvalue.h"
#include "System/debug.h"
#include "System/filename.h"

namespace {

constexpr char kPanelTitle[] = "Ve Zorod OZE";

KidstepServices& S() { return GetKidstepServices(); }

// The enable condition of one of the panel's buttons.
class StepEnabled : public Action {
public:
    StepEnabled(const KidstepScreen* screen, KidstepStep step) : screen_(screen), step_(step) {}
    void Do(const std::byte* /*args*/, ActionValue& result) override {
        result.SetType(acInt);
        result.SetInt(screen_->Enabled(step_) ? 1 : 0);
    }

private:
    const KidstepScreen* screen_;
    KidstepStep step_;
};

FileName ConfigFile() {
    const std::string path = S().mainParameterPath();
    DirName dir;
    if (path.empty())
        dir = DriveCurrentDir(CurrentDrive());
    else
        dir.Set(path.c_str());
    return FileName(dir, FileBase("kidstep.par"));
}

std::unique_ptr<KidstepScreen>& Instance() {
    static std::unique_ptr<KidstepScreen> screen;
    return screen;
}

}  // namespace

KidstepScreen::KidstepScreen() = default;

KidstepScreen::~KidstepScreen() {
    if (guiObject) {
        screenSet_.DeleteWindows();
    } else {
        delete screenSet_.menuBar;
        delete panel_;
    }
}

// ---- Showing ------------------------------------------------------------------------------------

void KidstepScreen::Build() {
    const KidstepConfig config =
        ReadKidstepConfig(ConfigFile(), S().kidstepConfigName().c_str(), S().profileExists);
    profileShortName_ = config.profileShortName;
    loading_ = config.loading;
    navigation_ = config.navigation;
    preEngageAdjust_ = config.preEngageAdjust;
    CheckEquipment();
    navigated_ = navigation_ == KidstepNavigation::none;
    collected_ = false;
    if (guiObject) {
        auto* bar = new (ToolkitHeap()) ScreenMenuBar();
        bar->Add(new (ToolkitHeap()) MainPullDown(1));
        screenSet_.SetMenuBar(bar);
    }
    built_ = true;
}

void KidstepScreen::CheckEquipment() {
    const bool motorized = S().hasMotorizedStage();
    if (loading_ == KidstepLoading::loader && !S().loaderExists())
        loading_ = KidstepLoading::shuttle;
    if (loading_ == KidstepLoading::shuttle && !motorized) loading_ = KidstepLoading::none;
    if (!motorized) navigation_ = KidstepNavigation::none;
    switch (loading_) {
    case KidstepLoading::loader: loadState_ = S().waferOnStage() ? kLoadIn : kLoadOut; break;
    case KidstepLoading::none: loadState_ = kLoadIn; break;
    case KidstepLoading::shuttle: loadState_ = kLoadUnknown; break;
    }
}

void KidstepScreen::Show() {
    if (!built_) Build();
    if (strcasecmp(S().profileName().c_str(), profileShortName_.c_str()) != 0)
        S().selectHardwareProfile(profileShortName_.c_str());
    S().closeScreens();
    if (!guiObject) return;
    if (!panel_) MakePanel();
    guiObject->SwitchScreen(screenSet_, 0);
    PanelUp();
    Refresh();
    if (!exitLocked_) {
        guiObject->LockExit();
        exitLocked_ = true;
    }
    shown_ = true;
}

void KidstepScreen::MakePanel() {
    // Kept: the screen takes it down and puts it up again.
    panel_ = new (ToolkitHeap()) Dialog(kPanelTitle, DF_MODELESS | DF_KEEP);
    const auto add = [&](KidstepStep step, int (KidstepScreen::*member)()) {
        if (!Has(step)) return;
        auto* action = new (ToolkitHeap())
            FnAction(static_cast<void*>(this), FnRef(member), 1, ActionArgs::List(acInt));
        auto* button = new (ToolkitHeap())
            PushButton(new (ToolkitHeap()) ColumnLayout(LS_FILL, LS_OBJECT), " ", action,
                       new (ToolkitHeap()) StepEnabled(this, step), static_cast<int>(step));
        panel_->Add(button);
        buttons_.emplace_back(step, button);
    };
    add(KidstepStep::load, &KidstepScreen::OnLoad);
    add(KidstepStep::navigate, &KidstepScreen::OnNavigate);
    add(KidstepStep::collect, &KidstepScreen::OnCollect);
    add(KidstepStep::analyse, &KidstepScreen::OnAnalyse);
    add(KidstepStep::replaceTip, &KidstepScreen::OnReplaceTip);
    // The panel is laid out for the longest texts the buttons take; Show sets the real ones.
    for (auto& [step, button] : buttons_) {
        if (step == KidstepStep::load) button->SetText("Unload Sample");
        if (step == KidstepStep::navigate) button->SetText("Navigate");
        if (step == KidstepStep::collect) button->SetText("Abort Data Collection");
        if (step == KidstepStep::analyse) button->SetText("Analyze Data");
        if (step == KidstepStep::replaceTip) button->SetText("Replace Tip");
    }
    screenSet_.SetMainWindow(panel_);
}

void KidstepScreen::PanelUp() {
    if (guiObject && panel_) guiObject->PutUp(panel_);
}

void KidstepScreen::PanelDown() {
    if (guiObject && panel_ && guiObject->IsShown(panel_)) guiObject->TakeDown(panel_);
    shown_ = false;
}

// ---- The buttons ---------------------------------------------------------------------------------

bool KidstepScreen::Has(KidstepStep step) const {
    switch (step) {
    case KidstepStep::load: return loading_ != KidstepLoading::none;
    case KidstepStep::navigate: return navigation_ != KidstepNavigation::none;
    default: return true;
    }
}

bool KidstepScreen::Enabled(KidstepStep step) const {
    switch (step) {
    case KidstepStep::load: return S().tipIsWithdrawn();
    case KidstepStep::navigate: return loadState_ == kLoadIn && S().tipIsWithdrawn();
    case KidstepStep::collect: return navigated_;
    default: return true;
    }
}

std::string KidstepScreen::LoadText() const {
    const char* what = loading_ == KidstepLoading::loader ? " Wafer" : " Sample";
    return std::string(loadState_ == kLoadOut ? "Load" : "Unload") + what;
}

std::string KidstepScreen::CollectText() const {
    return S().tipIsWithdrawn() ? "Collect Data" : "Abort Data Collection";
}

std::vector<KidstepButton> KidstepScreen::Buttons() const {
    std::vector<KidstepButton> out;
    const auto add = [&](KidstepStep step, std::string text) {
        if (Has(step)) out.push_back({step, std::move(text), Enabled(step)});
    };
    add(KidstepStep::load, LoadText());
    add(KidstepStep::navigate, "Navigate");
    add(KidstepStep::collect, CollectText());
    add(KidstepStep::analyse, "Analyze Data");
    add(KidstepStep::replaceTip, "Replace Tip");
    return out;
}

void KidstepScreen::Refresh() {
    if (!panel_) return;
    for (auto& [step, button] : buttons_) {
        if (step == KidstepStep::load) button->SetText(LoadText().c_str());
        if (step == KidstepStep::collect) button->SetText(CollectText().c_str());
    }
    panel_->Event(UI_EVENT(msgUpdate, 0));
}

// ---- The steps -------------------------------------------------------------------------------------

void KidstepScreen::LoadByShuttle() {
    S().showMessage("Stage", "Stage is in motion...");
    const bool loading = loadState_ == kLoadOut;
    if (S().stageLoadUnload(loading ? 1 : 2) != 0) {
        S().sayError(S().stageErrorText().c_str());
        loadState_ = kLoadUnknown;
    } else {
        loadState_ = loading ? kLoadIn : kLoadOut;
    }
    S().eraseMessage();
}

void KidstepScreen::LoadByLoader() {
    if (loadState_ == kLoadOut)
        S().loadWafer();
    else
        S().unloadWafer();
    loadState_ = S().waferOnStage() ? kLoadIn : kLoadOut;
}

void KidstepScreen::LoadUnload() {
    if (loading_ == KidstepLoading::shuttle) LoadByShuttle();
    if (loading_ == KidstepLoading::loader) LoadByLoader();
    // Without a navigation step nothing would set it again.
    if (navigation_ != KidstepNavigation::none) navigated_ = false;
    Refresh();
}

void KidstepScreen::Navigate() {
    if (navigation_ == KidstepNavigation::tackball) S().stageMoveTo();
    navigated_ = true;
    Refresh();
}

bool KidstepScreen::Collect() {
    if (preEngageAdjust_) {
        S().openScreens();
        if (!S().askCollectData()) {
            aborted_ = true;
            return false;
        }
    }
    if (!S().engage()) return false;
    S().openScreens();
    S().waitBoxUp("Data Collect", "Data collection in progress", "&Abort", [this] {
        aborted_ = true;
        S().withdraw();
    });
    const bool ok = S().capture();
    S().waitBoxDown();
    if (S().isEngaged()) S().withdraw();
    return ok;
}

void KidstepScreen::Report(bool ok) {
    const char* text = ok         ? "Data collection successful"
                       : aborted_ ? "Data collection aborted"
                                  : "Data collection failed";
    S().sayMessage("Collect Data", text);
}

bool KidstepScreen::CollectData() {
    aborted_ = false;
    PanelUp();
    const bool ok = Collect();
    S().closeScreens();
    PanelUp();
    collected_ = ok;
    Refresh();
    Report(ok);
    return ok;
}

void KidstepScreen::Analyse() {
    PanelDown();
    S().offLine();
}

void KidstepScreen::ReplaceTipStep() {
    PanelUp();
    ReplaceTip();
    PanelUp();
}

int KidstepScreen::OnLoad() {
    LoadUnload();
    return 1;
}
int KidstepScreen::OnNavigate() {
    Navigate();
    return 1;
}
int KidstepScreen::OnCollect() { return CollectData() ? 1 : 0; }
int KidstepScreen::OnAnalyse() {
    Analyse();
    return 1;
}
int KidstepScreen::OnReplaceTip() {
    ReplaceTipStep();
    return 1;
}

// ---- The program's screen ----------------------------------------------------------------------

int UserInterfaceMode() { return S().userInterface(); }

void ShowKidstepScreen() {
    if (!Instance()) Instance() = std::make_unique<KidstepScreen>();
    Instance()->Show();
}

KidstepScreen* CurrentKidstepScreen() { return Instance().get(); }
