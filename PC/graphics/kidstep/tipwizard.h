// Tip replacement for the simplified operator screen: with a tip exchanger the exchange runs by
// itself; otherwise a short wizard tells the operator what to do, with pictures, and checks the
// laser signal and the cantilever tune. A stage instrument's wizard also moves the stage to the
// tip-replace point and lets the operator focus the tip; the manual wizard only shows its pages.
//
// Every page and question is titled "Replace Tip"; the messages shown while the stage moves are
// titled "Tip Replace". The wizards run on the fiber that calls them and wait in their pages.
#pragma once
#include <memory>

#include "PC/toolkit/boxes/messageboxes.h"

class ButtonImages;
class UI_BITMAP;

// Answers of a wizard page.
constexpr int kWizardBack = 1;
constexpr int kWizardNext = 2;    // Next or Finish
constexpr int kWizardCancel = 3;  // Cancel, or the page closed another way
// Options of a wizard page.
constexpr int kWizardNoBack = 1;  // "< &Back" disabled
constexpr int kWizardFinish = 2;  // the second button reads "&Finish"

// A modal page: the title, the text (a view-only text area when it holds a line break, else one
// label), the picture when given, and "< &Back", "&Next >" (or "&Finish"), "&Cancel".
class WizardPage : public ButtonBox {
public:
    WizardPage(const char* title, const char* text, const UI_BITMAP* picture, int options);
    ~WizardPage() override;

    // Puts a page up, waits, deletes it; kWizardBack, kWizardNext or kWizardCancel.
    static int Run(const char* title, const char* text, const UI_BITMAP* picture, int options);

    PushButton* BackButton() const { return back_; }
    PushButton* NextButton() const { return next_; }

private:
    std::unique_ptr<ButtonImages> picture_;
    PushButton* back_ = nullptr;
    PushButton* next_ = nullptr;
};

// The stage wizard's states (0 to 9) and the manual wizard's (0 to 6) run through the services
// of kidstepservices.h.
void RunStageTipWizard();
void RunManualTipWizard();
// Exchanges the tip, or runs the wizard the instrument needs.
void ReplaceTip();
