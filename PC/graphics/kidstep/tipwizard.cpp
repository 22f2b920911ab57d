#include "PC/graphics/kidstep/tipwizard.h"

#include <cstring>

#include "PC/graphics/bitmaps/bitmaps.h"
#include "PC/graphics/kidstep/kidstepservices.h"
#include "PC/toolkit/boxes/buttonimages.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/window/layout.h"

namespace {

constexpr char kTitle[] = "Replace Tip";
constexpr char kMoveTitle[] = "Tip Replace";
constexpr char kNewCantilever[] = "Put a new cantilever in the holder.";
constexpr char kCantileverText[] =
    "Position the laser on the front center of the cantilever\n"
    "Use the knobs located on top of the AFM head.\n";
constexpr char kPhotodetectorText[] =
    "Position the laser in the center of the photodetector.\n"
    "Use the knobs located on the left side of the AFM head.\n";
constexpr char kUnsafeText[] =
    "You have attempted to change the tip location by an unsafe distance.\n"
    "Try re-locating the tip.\n"
    "If the adjustment is correct then you must go to advanced mode to enact it.\n";
constexpr char kWeakLaserText[] =
    "Laser signal is too weak to proceed.\nEither re-adjust the laser or try another tip.\n";
constexpr char kTuneFailedText[] =
    "Auto tune failed.\nEither re-adjust the laser or try another tip.\n";

KidstepServices& S() { return GetKidstepServices(); }

int Page(const char* text, Picture picture, bool withPicture, int options) {
    return S().wizardPage(kTitle, text, withPicture ? PictureBitmap(picture) : nullptr, options);
}

// The three-way question after a weak laser or a failed tune: 0 re-adjust, 1 switch tip,
// anything else cancels.
int AskRetry(const char* text) {
    return S().askBut(kTitle, text, "Re-adjust Laser", "Switch Tip", "&Cancel");
}

// The tune of a peck-mode configuration; -1 when it passed or was not needed, else the answer
// of the retry question.
int TuneIfPeckMode() {
    if (!S().isPeckModeFlag()) return -1;
    const bool tuned = S().autoCantileverTune();
    S().requestUpdate();
    return tuned ? -1 : AskRetry(kTuneFailedText);
}

// The next state after a page by its answer.
int After(int answer, int back, int next, int cancel, int stay) {
    switch (answer) {
    case kWizardBack: return back >= 0 ? back : stay;
    case kWizardNext: return next;
    default: return cancel;
    }
}

int StageStep(int state) {
    KidstepServices& s = S();
    switch (state) {
    case 0:
        s.showMessage(kMoveTitle, "Moving to tip replace position");
        s.moveToTipReplacePosition(0);
        s.tipReplaceZMove();
        s.eraseMessage();
        s.tipReplaceSetup();
        return 1;
    case 1:
        return After(Page(kNewCantilever, Picture::StageCantilever, false, kWizardNoBack), -1, 2, 9,
                     1);
    case 2:
        if (s.locateTip() == 0) return 3;
        return s.askBut(kTitle, kUnsafeText, "&Focus Tip", "&Cancel", nullptr) == 0 ? 2 : 9;
    case 3:
        s.showMessage(kMoveTitle, "Moving to tip replace focus");
        s.moveToTipReplacePosition(0);
        s.liftForTipFocus(0);
        s.moveToTipFocus();
        s.setXYOffsetMode(2);
        s.eraseMessage();
        return 4;
    case 4: return After(Page(kCantileverText, Picture::StageCantilever, true, 0), 2, 5, 9, 4);
    case 5:
        return After(Page(kPhotodetectorText, Picture::StagePhotodetector, true, 0), 4, 6, 9, 5);
    case 6: {
        int next = 7;
        if (!s.debugMode() && !s.laserSignalGood()) {
            const int answer = AskRetry(kWeakLaserText);
            next = answer == 0 ? 4 : answer == 1 ? 1 : 9;
        }
        s.setXYOffsetMode(1);
        return next;
    }
    case 7: {
        const int answer = TuneIfPeckMode();
        return answer < 0 ? 8 : answer == 0 ? 4 : answer == 1 ? 1 : 9;
    }
    default: s.setXYOffsetMode(1); return -1;
    }
}

int ManualStep(int state) {
    switch (state) {
    case 0:
        return After(Page(kNewCantilever, Picture::ManualCantilever, false, kWizardNoBack), -1, 1,
                     6, 0);
    case 1: return After(Page(kCantileverText, Picture::ManualCantilever, true, 0), 0, 2, 6, 1);
    case 2:
        return After(Page(kPhotodetectorText, Picture::ManualPhotodetector, true, kWizardFinish), 1,
                     3, 6, 2);
    case 3: S().setXYOffsetMode(1); return 4;
    case 4: {
        const int answer = TuneIfPeckMode();
        return answer < 0 ? 5 : answer == 0 ? 1 : answer == 1 ? 0 : 6;
    }
    default: return -1;
    }
}

}  // namespace

// ---- The page ----------------------------------------------------------------------------------

WizardPage::WizardPage(const char* title, const char* text, const UI_BITMAP* picture, int options)
    : ButtonBox(title) {
    if (picture) {
        picture_ = std::make_unique<ButtonImages>(picture);
        auto* shown = new (ToolkitHeap()) PushButton(picture_.get(), -1, uibNoToggle);
        shown->SetFlags(OPT_NOT_SELECTABLE);
        Add(shown);
    }
    AddText(text ? text : "", 10, true);
    back_ = AddCloseButton("< &Back", kWizardBack, false);
    next_ = AddCloseButton((options & kWizardFinish) ? "&Finish" : "&Next >", kWizardNext, true);
    AddCloseButton("&Cancel", kWizardCancel, false);
    if (options & kWizardNoBack) back_->SetFlags(OPT_DISABLED);
}

WizardPage::~WizardPage() = default;

int WizardPage::Run(const char* title, const char* text, const UI_BITMAP* picture, int options) {
    auto* page = new (guiObject ? guiObject->GuiHeap() : ToolkitHeap())
        WizardPage(title, text, picture, options);
    const int answer = page->Show();
    return answer == kWizardBack || answer == kWizardNext ? answer : kWizardCancel;
}

// ---- The wizards -------------------------------------------------------------------------------

void RunStageTipWizard() {
    for (int state = 0; state >= 0;) state = StageStep(state);
}

void RunManualTipWizard() {
    for (int state = 0; state >= 0;) state = ManualStep(state);
}

void ReplaceTip() {
    KidstepServices& s = S();
    if (s.hasTipExchange())
        s.changeTip();
    else if (s.hasMotorizedStage())
        RunStageTipWizard();
    else
        RunManualTipWizard();
}
