#include "PC/realtime/manualengage.h"

#include <cstdio>
#include <string>
#include <utility>

#include "PC/plists/stage.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/stage/headmotor.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/processman.h"
#include "System/servicetrace.h"

namespace {

int choice = kEngageChoiceNone;
bool chooserOpen = false;
ManualEngageViewFactory viewFactory;

// Answers of the boxes.
constexpr int kQuitButton = 0, kAutomaticButton = 1, kManualButton = 2;
constexpr int kOkButton = 1;

void RunManualPanel() {
    ManualEngagePanel panel;
    panel.Run();
}

}  // namespace

int EngageModeChoice() { return choice; }
void SetEngageModeChoice(int c) { choice = c; }
void SetManualEngageViewFactory(ManualEngageViewFactory factory) {
    viewFactory = std::move(factory);
}

std::string EngageChooserText() {
    double d = Pstage != nullptr ? Pstage->tip_z_safety_um()->get_value(0) : 0;
    if (d < 0) d = 0;
    char autoLine[120];
    // '~' draws the micro sign.
    std::snprintf(autoLine, sizeof autoLine,
                  "Auto Engage:    Sample height is within %.0f ~m (%0.3f inch) of the last", d,
                  d / 25400);
    const char* const lines[] = {"Manual Engage:  Allows use of the mouse to raise and lower",
                                 "                the SPM until close to the sample",
                                 " ",
                                 " ",
                                 autoLine,
                                 "                engage and the SPM (or STM tip) has not been "
                                 "changed",
                                 " ",
                                 " "};
    std::string text;
    for (const char* line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

bool ChooseEngageMode() {
    if (chooserOpen) return false;
    chooserOpen = true;
    choice = kEngageChoiceNone;
    const std::string text = EngageChooserText();
    const int button = AskBut("Engage", text.c_str(), kAutomaticButton, kQuitButton, "&Quit",
                              "&Automatic", "&Manual", nullptr, adtButtons);
    if (button == kAutomaticButton) {
        choice = kEngageChoiceAutomatic;
    } else if (button == kManualButton) {
        RunManualPanel();
    }
    // Quit, or the box closed without a button.
    if (choice == kEngageChoiceNone) choice = kEngageChoiceQuit;
    chooserOpen = false;
    return choice != kEngageChoiceQuit;
}

void ManualEngagePanel::Run() {
    choice = kEngageChoiceNone;
    held_ = 0;
    std::unique_ptr<ManualEngageView> view = viewFactory ? viewFactory() : nullptr;
    if (view == nullptr) {
        ServiceNoteOnce("ManualEngagePanel",
                        "manual engage: no panel with hold buttons; OK/Cancel only\n");
        const int button = AskBut("Manual Engage", kText, kOkButton, 0, "&Cancel", "&Ok", nullptr,
                                  nullptr, adtButtons);
        choice = button == kOkButton ? kEngageChoiceOk : kEngageChoiceQuit;
        return;
    }
    view->Show(*this);
    // The head runs one step per period while a button is held; releasing it releases the
    // windings, as the end of any move does.
    bool moving = false;
    while (choice == kEngageChoiceNone) {
        if (held_ != 0 && Cmotor != nullptr) {
            Cmotor->MoveSteps(held_, 1, 0);
            moving = true;
            WaitSecondsBusy(kStepPeriod);
            continue;
        }
        if (moving && Cmotor != nullptr) Cmotor->MoveSteps(0, 0, 0);
        moving = false;
        YieldBusy();
    }
    if (moving && Cmotor != nullptr) Cmotor->MoveSteps(0, 0, 0);
    held_ = 0;
    view->Hide();
}

// ---- ManualEngager

void ManualEngager::Engage(bool interactive) {
    if (!TipIsEngaged()) {
        if (interactive) {
            // Quit or cancel ends here, before the outer sequence: no status change.
            if (!ChooseEngageMode()) return;
        } else {
            SetEngageModeChoice(kEngageChoiceAutomatic);
        }
    }
    StmEngager::Engage(interactive);
}

bool ManualEngager::PrepareMotor() {
    if (EngageModeChoice() == kEngageChoiceAutomatic && Pstage != nullptr) {
        const double offset = double(Pstage->last_engage_count()->get_value(0)) *
                              double(Pstage->spm_axis_sign()->get_value(0)) *
                              double(Pstage->spm_units_count()->get_value(0));
        if (!TipIsEngaged() && offset != 0) {
            const double target = Pstage->tip_z_safety_um()->get_value(0) + offset;
            Debug(dtEngage, "slow engage position %f\n", target);
            ServiceNoteOnce("engage.slowposition",
                            "engage: no stage SPM axis; no move to the slow engage position\n");
        }
    }
    if (Cmotor != nullptr) Cmotor->ResetTravel();
    return tapping_ ? TappingEngager::PrepareMotor() : StmEngager::PrepareMotor();
}

bool ManualEngager::PreEngageCheck() {
    // The intermittent-contact check sets the setpoints; its verdict does not stop a manual
    // engage.
    if (tapping_) RmsCheck();
    return false;
}

// A stepper head has no fast approach to stop.
bool ManualEngager::AfterApproach() { return false; }

bool ManualEngager::SurfaceDetected() {
    return tapping_ ? TappingEngager::SurfaceDetected() : StmEngager::SurfaceDetected();
}
