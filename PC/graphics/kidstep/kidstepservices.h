// What the simplified operator screen asks of the other subsystems and of the operator: one
// record of calls, each defaulting to the real operation (or to its stand-in where the owner has
// not built it). Tests replace single members to script the instrument and the operator's
// answers; SetKidstepServices(DefaultKidstepServices()) restores the real ones.
#pragma once
#include <functional>
#include <string>

class UI_BITMAP;

struct KidstepServices {
    // ---- system and equipment parameters
    std::function<std::string()> mainParameterPath;  // "Main parameter path"
    std::function<std::string()> kidstepConfigName;  // "Kidstep config"
    std::function<int()> userInterface;              // "User Interface"
    std::function<std::string()> profileName;        // the equipment's "Profile name"
    std::function<bool(const char*)> profileExists;  // a usable hardware profile of that name
    std::function<void(const char*)> selectHardwareProfile;
    std::function<bool()> hasMotorizedStage;
    std::function<bool()> hasTipExchange;
    std::function<bool()> isPeckModeFlag;  // the selected signal configuration's "PeckMode"
    std::function<bool()> debugMode;       // the command line's debug switch

    // ---- the tip
    std::function<bool()> tipIsWithdrawn;
    std::function<bool()> tipIsEngaged;
    std::function<void(int)> setXYOffsetMode;

    // ---- the stage and its motion control; stageLoadUnload: nonzero is an error
    std::function<int(int)> stageLoadUnload;
    std::function<std::string()> stageErrorText;
    std::function<void(int)> moveToTipReplacePosition;
    std::function<void()> tipReplaceZMove;
    std::function<void()> tipReplaceSetup;
    std::function<void(double)> liftForTipFocus;
    std::function<void()> moveToTipFocus;
    std::function<bool()> laserSignalGood;
    std::function<void()> stageMoveTo;  // the "Move To (x,y)" window
    std::function<int()> locateTip;     // nonzero: an unsafe move

    // ---- the loader and the tip exchanger
    std::function<bool()> loaderExists;
    std::function<bool()> loadWafer;
    std::function<bool()> unloadWafer;
    std::function<bool()> waferOnStage;  // the stage's wafer sensor (loader input 1)
    std::function<void()> changeTip;

    // ---- real-time work
    std::function<bool()> engage;
    std::function<void()> withdraw;
    std::function<bool()> isEngaged;
    std::function<bool()> capture;  // one image, waiting until done
    std::function<bool()> autoCantileverTune;
    std::function<void()> offLine;
    std::function<void()> openScreens;  // the real-time screen selector's
    std::function<void()> closeScreens;
    std::function<void()> requestUpdate;  // Gui::RequestUpdate

    // ---- the operator
    // A wizard page: 1 Back, 2 Next or Finish, 3 Cancel.
    std::function<int(const char* title, const char* text, const UI_BITMAP* picture, int options)>
        wizardPage;
    // A question with up to three buttons (null: left out); the index of the pressed one, the
    // last given when the box is closed.
    std::function<int(const char* title, const char* text, const char* but1, const char* but2,
                      const char* but3)>
        askBut;
    // The "CollectData" box: true for "Engage", false for "Abort".
    std::function<bool()> askCollectData;
    // The wait box of a collection; its button runs onAbort. waitBoxDown takes it away.
    std::function<void(const char* title, const char* text, const char* button,
                       std::function<void()> onAbort)>
        waitBoxUp;
    std::function<void()> waitBoxDown;
    std::function<void(const char* title, const char* text)> showMessage;
    std::function<void()> eraseMessage;
    std::function<void(const char* title, const char* text)> sayMessage;
    std::function<void(const char* text)> sayError;
};

KidstepServices DefaultKidstepServices();
// The command line's debug switch, which lives above this library (the start-up binds it); the
// default debugMode asks it, and answers off while none is bound.
void SetKidstepDebugModeSource(bool (*isDebugMode)());
void SetKidstepServices(KidstepServices services);
KidstepServices& GetKidstepServices();
