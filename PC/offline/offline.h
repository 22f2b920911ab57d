// The offline analysis framework as the core main uses it: the offline parameter list, the
// auto-program engine and the offline data context.
#pragma once
#include "PC/params/parmlist.h"
#include "PC/plists/offline.h"
#include "PC/realtime/datacontext.h"
#include "System/heap.h"

// Loads "offline.par"; when it does not exist yet it is first written (a fresh list writes its
// header line alone). 1 on failure, like parmlist::Load.
int LoadOfflineParms(OfflineParms& list);

// The auto-program engine: made and started by the core main. It runs no program yet.
class Automan : public HeapAllocated {
public:
    Automan();
    virtual ~Automan();
    void Start();
    bool Started() const { return started_; }

    // The commands of the Utility entries (menu commands, each in a fiber of its own): the
    // "Auto Program File List" window, its recipe form and the "Auto Result File List" window.
    // Not built yet: each says so and opens nothing.
    int ProgramFileList();
    int RecipeProgramFileList();
    int ResultFileList();

private:
    bool started_ = false;
};
extern Automan* automan;

class PullDownItem;

// What the off-line contexts need of the graphics layer, which this library does not link: the
// program's start-up installs them (null members do nothing but say so once in the debug log).
struct OfflineScreenHooks {
    // Rebuilds the off-line menus and tool bar and switches to the off-line screen.
    void (*buildScreen)() = nullptr;
    // Clears the graphics window to a palette colour.
    void (*clearGraphics)(int colour) = nullptr;
};
void SetOfflineScreenHooks(const OfflineScreenHooks& hooks);
const OfflineScreenHooks& GetOfflineScreenHooks();

// The offline data context: deleting it saves "offline.par" (when the list exists); a save that
// fails is told to the operator ("Error writing offline.par file") and the program goes on.
class OfflineContext : public DataContext {
public:
    explicit OfflineContext(std::int32_t id = NOOL);
    ~OfflineContext() override;

    // Entering the context: builds the off-line screen (menus, tool bar, file manager window).
    virtual void Start();
    // The current file of the off-line file set has changed (the argument is always 0).
    virtual void OpenCurrentFile(int);

    // The view's own pull-down that the off-line menus made for it (OL2's Image, FOL2's Plot).
    void SetViewPullDown(PullDownItem* pullDown) { viewPullDown_ = pullDown; }
    PullDownItem* ViewPullDown() const { return viewPullDown_; }

    // The off-line command now running (the colour bar editor is 55); 0 before the first.
    void setCurrentCommand(int index) { currentCommand_ = index; }
    int currentCommand() const { return currentCommand_; }

private:
    PullDownItem* viewPullDown_ = nullptr;
    int currentCommand_ = 0;
};

// The off-line context of a capture in progress and of no open file (NOOL). With no current
// file (the only case while the off-line file set is not built) it shows the image window
// cleared.
class OfflineCaptureContext : public OfflineContext {
public:
    enum View : std::int32_t {
        kNoView = 0,
        kOtherFile = 1,    // a file other than the capture file is current
        kNoFile = 2,       // no file is current
        kCaptureView = 3,  // the capture view is shown
        kCaptureTold = 4,  // "Capture finished" has been told
    };
    static constexpr int kClearColour = 254;

    OfflineCaptureContext();
    ~OfflineCaptureContext() override;
    void Start() override;
    void OpenCurrentFile(int) override;
    std::int32_t ViewState() const { return viewState_; }

private:
    std::int32_t viewState_ = kNoView;
};

// The makers of the off-line contexts, one per id that the context switch builds off-line:
// NOOL makes an OfflineCaptureContext, the other off-line ids (OL ... OLPROF, not OL_CITS or
// OLLINE, which the switch refuses) a plain OfflineContext with that id. Null for other ids.
DataContext* MakeOfflineContext(std::int32_t id);
// Hands every off-line id with its maker to the context switch's registration.
using ContextMakerFn = DataContext* (*)(std::int32_t id);
void RegisterOfflineContexts(void (*setMaker)(std::int32_t id, ContextMakerFn make));
