// The simplified operator screen: one small window, "Ve Zorod OZE", with at most five large
// buttons that lead an occasional operator through a measurement: load the sample or wafer,
// navigate to the spot, collect data, analyse it off-line, replace the tip. A step's button is
// enabled only while the step makes sense (loading only with the tip withdrawn, collecting only
// once navigated). Which steps there are comes from kidstep.par and from the equipment.
//
// The screen is made on the first ShowKidstepScreen and kept. Its steps run as the panel's button
// actions, each in a fiber of its own on the core thread; they reach the instrument and the
// operator through kidstepservices.h.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/kidstep/kidstepconfig.h"
#include "PC/toolkit/gui.h"

class Dialog;
class PushButton;

enum class KidstepStep { load, navigate, collect, analyse, replaceTip };

// Load states.
constexpr int kLoadUnknown = 0;  // treated as in: the button offers unloading
constexpr int kLoadOut = 1;      // the next action loads
constexpr int kLoadIn = 3;       // the next action unloads

struct KidstepButton {
    KidstepStep step;
    std::string text;
    bool enabled;
};

class KidstepScreen {
public:
    KidstepScreen();
    ~KidstepScreen();
    KidstepScreen(const KidstepScreen&) = delete;
    KidstepScreen& operator=(const KidstepScreen&) = delete;

    // The steps of ShowKidstepScreen: the configuration and equipment check on the first show,
    // the profile, the real-time screens closed, the panel up; the gui's exit lock raised once.
    void Show();

    // The panel's buttons as they stand now, top to bottom.
    std::vector<KidstepButton> Buttons() const;
    bool Has(KidstepStep step) const;
    bool Enabled(KidstepStep step) const;
    // Rewrites the variable button texts and sends the panel the refresh event.
    void Refresh();

    // The step actions (the panel's buttons run these).
    void LoadUnload();
    void Navigate();
    // True when the collection succeeded.
    bool CollectData();
    void Analyse();
    void ReplaceTipStep();

    const std::string& ProfileShortName() const { return profileShortName_; }
    KidstepLoading Loading() const { return loading_; }
    KidstepNavigation Navigation() const { return navigation_; }
    bool PreEngageAdjust() const { return preEngageAdjust_; }
    int LoadState() const { return loadState_; }
    bool Navigated() const { return navigated_; }
    bool Collected() const { return collected_; }
    bool Aborted() const { return aborted_; }
    bool Built() const { return built_; }
    bool Shown() const { return shown_; }
    Dialog* Panel() const { return panel_; }
    const ScreenSet& Screens() const { return screenSet_; }

private:
    void Build();
    void CheckEquipment();
    void MakePanel();
    void PanelUp();
    void PanelDown();
    std::string LoadText() const;
    std::string CollectText() const;
    void LoadByShuttle();
    void LoadByLoader();
    bool Collect();
    void Report(bool ok);
    // The button actions (each in a fiber of its own).
    int OnLoad();
    int OnNavigate();
    int OnCollect();
    int OnAnalyse();
    int OnReplaceTip();

    std::string profileShortName_;
    KidstepLoading loading_ = KidstepLoading::loader;
    KidstepNavigation navigation_ = KidstepNavigation::tackball;
    bool preEngageAdjust_ = false;
    ScreenSet screenSet_;
    Dialog* panel_ = nullptr;
    std::vector<std::pair<KidstepStep, PushButton*>> buttons_;
    bool built_ = false;
    bool shown_ = false;
    bool exitLocked_ = false;
    int loadState_ = kLoadUnknown;
    bool navigated_ = false;
    bool collected_ = false;
    bool aborted_ = false;
};

// The value of the system parameter "User Interface"; non-zero selects this screen.
int UserInterfaceMode();
// Makes the screen on the first call and shows it.
void ShowKidstepScreen();
// The screen, null before the first ShowKidstepScreen.
KidstepScreen* CurrentKidstepScreen();
