// The operator's settings of the core's own windows, reached from the main menu's
// "&Customize...": the system font size, the colours of the toolkit's screen elements and its
// 16-colour palette ("Colors"), the delay between the steps of an auto program, and which menu
// entries are shown. Colours, delay and font size are system parameters and are written the
// moment they change; there is no cancel.
#pragma once
#include <cstdint>
#include <memory>

#include "PC/toolkit/dialog/dialog.h"
#include "PC/toolkit/dialog/dialogcontrols.h"

class parm_long;
class UI_LIST_BOX;
class ParmControl;

// The sliders show a palette component (0..63) as 0..100, each way rounded half up; a value
// outside the range is taken as its nearer end.
int ColourPercent(int component);
int ColourComponent(int percent);

// A button filled with one palette colour (its value). Four character cells wide and two
// thirds of a cell high; rowStart places it below the swatches before it.
class ColorSwatch : public Button {
public:
    ColorSwatch(Action* action, int colour, bool rowStart = false);

    int Event(const UI_EVENT& event) override;
    int DrawItem(const UI_EVENT& event, int code) override;

    int Colour() const { return colour_; }
    // Takes a palette index (outside 0..15: 0) and redraws when shown.
    void SetColour(int colour);

private:
    int colour_ = 0;
};

// The "Colors" dialog: the palette entry of the chosen swatch edited as "&Red", "&Green" and
// "&Blue" percentages, and the palette colour of each screen element chosen by swatch.
class ColorSettingsDialog : public Dialog {
public:
    static constexpr int kSwatches = 16;
    static constexpr int kElements = 23;

    ColorSettingsDialog();
    ~ColorSettingsDialog() override;

    // The list's choice: element e becomes current and its colour is shown.
    void ChooseElement(int element);
    // A swatch pressed: the current element takes palette colour p.
    void ChooseSwatch(int colour);
    // A slider changed: the current swatch's palette entry takes the three values.
    void ComponentsChanged();
    // "&Default": palette and element colours back to their defaults.
    void RestoreDefaults();

    int CurrentElement() const { return element_; }
    int CurrentSwatch() const { return swatch_; }
    parm_long* Red() const { return components_[0].get(); }
    parm_long* Green() const { return components_[1].get(); }
    parm_long* Blue() const { return components_[2].get(); }
    ColorSwatch* Sample() const { return sample_; }
    ColorSwatch* Swatch(int colour) const;
    UI_LIST_BOX* Elements() const { return elements_; }
    ParmControl* Slider(int component) const;

    // The element names by index ("Desktop" .. "Cursor Text").
    static const char* ElementName(int element);

private:
    // Shows palette colour p: current swatch, sliders, sample.
    void ShowColour(int colour);
    int OnListChoice();
    int OnComponent();
    int OnDefault();
    void Redisplay();

    // The parameters outlive the controls that show them (the controls go with the base).
    std::unique_ptr<parm_long> components_[3];
    ParmControl* sliders_[3] = {};
    ColorSwatch* swatches_[kSwatches] = {};
    ColorSwatch* sample_ = nullptr;
    GroupBox* group_ = nullptr;
    UI_LIST_BOX* elements_ = nullptr;
    int element_ = 0;
    int swatch_ = 0;
};

// The main menu's "&Customize..." (run in a fiber of its own): the "Customize..." dialog, modal;
// when it has closed the text printing service is stopped.
int ShowCustomizeDialog();
// The "Customize..." dialog built but not shown (the caller shows or deletes it).
Dialog* MakeCustomizeDialog();
// The dialog's buttons (each in a fiber of its own).
int ShowColorSettings();
int ShowAutoProgramDelay();
int ShowCustomizeMenus();
// The "Font Size" change: the restart notice.
int FontSizeChanged();
// The dialogs the buttons put up (not modal); the gui owns them.
ColorSettingsDialog* PutUpColorSettings();
Dialog* PutUpAutoProgramDelay();
