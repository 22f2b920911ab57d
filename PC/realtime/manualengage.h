// The manual engage types: before the automatic approach the operator chooses between automatic
// engage and the manual panel, whose hold buttons run the head towards or away from the sample
// for as long as they are held. The choice lives from one chooser to the next; the approach's
// motor preparation reads it.
//
// Core thread only: the chooser and the panel wait with busy yields, and the panel's buttons only
// set the choice or the held direction, which the panel's loop turns into motor steps.
#pragma once
#include <functional>
#include <memory>
#include <string>

// The engage-mode choice.
enum EngageModeChoice {
    kEngageChoiceNone = 0,
    kEngageChoiceOk = 1,  // the manual panel was accepted
    kEngageChoiceAutomatic = 2,
    kEngageChoiceQuit = 3,  // the chooser's quit or the panel's cancel
};
int EngageModeChoice();
void SetEngageModeChoice(int choice);

// The chooser ("Engage": "&Quit", "&Automatic", "&Manual"); false when the engage is to stop.
// A second request while one is up does nothing and answers false.
bool ChooseEngageMode();
// The chooser's text, its lines joined by new lines.
std::string EngageChooserText();

class ManualEngagePanel;

// How the manual panel is drawn: shown when it comes up, hidden when a choice was made. Without
// one the panel is an OK/Cancel box without the hold buttons.
class ManualEngageView {
public:
    virtual ~ManualEngageView() = default;
    virtual void Show(ManualEngagePanel& panel) = 0;
    virtual void Hide() = 0;
};
using ManualEngageViewFactory = std::function<std::unique_ptr<ManualEngageView>()>;
void SetManualEngageViewFactory(ManualEngageViewFactory factory);

// The manual panel ("Manual Engage"): "&Cancel", "&Ok" and the hold buttons "Approach" and
// "Withdraw".
class ManualEngagePanel {
public:
    static constexpr const char* kText = "Press OK to continue engage after adjusting SPM height";
    // Seconds between two motor steps while a hold button is down.
    static constexpr double kStepPeriod = 0.02;

    // Puts the panel up and waits for OK or Cancel; the choice is 1 or 3 afterwards.
    void Run();

    // The buttons.
    void PressApproach() { held_ = -1; }
    void PressWithdraw() { held_ = +1; }
    void Release() { held_ = 0; }
    void Ok() { SetEngageModeChoice(kEngageChoiceOk); }
    void Cancel() { SetEngageModeChoice(kEngageChoiceQuit); }
    // -1 towards the sample, +1 away, 0 none held.
    int Held() const { return held_; }

private:
    int held_ = 0;
};
