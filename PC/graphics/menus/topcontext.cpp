#include "PC/graphics/menus/topcontext.h"

#include <memory>
#include <string>

#include "PC/automation/automation.h"
#include "PC/automation/rtcalls.h"
#include "PC/graphics/bars/bars.h"
#include "PC/graphics/bars/clockticker.h"
#include "PC/graphics/bitmaps/bitmaps.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grpen.h"
#include "PC/graphics/device/grtext.h"
#include "PC/graphics/help/helpsystem.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/graphics/windows/gwinlist.h"
#include "PC/params/equipplist.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/rtcontext.h"
#include "PC/recipes/recipes.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/menus/menubar.h"
#include "System/action.h"
#include "System/servicetrace.h"
#include "System/sysutil.h"

namespace {

bool firstConstructionDone = false;
// Made with the title screen, kept until the shutdown ends it.
std::unique_ptr<ClockTicker> clockTicker;

constexpr std::int16_t kCentreX = 511;
constexpr int kEditionController = 9;
constexpr const char* kEditionName = "Tarvin NV";

// One line of the title screen, centred on x = 511.
struct TitleLine {
    const char* text;
    std::int16_t colour, cellWidth, cellHeight, y;
};

void DrawLine(GrPort& port, const TitleLine& line) {
    GrText writer(port, 1, line.colour, line.cellWidth, line.cellHeight, 0);
    writer.SetColors(line.colour, 240);
    writer.Draw(kCentreX, line.y, 1, line.text);
}

bool Workstation() {
    return Psystem && Psystem->workstation_mode()->StoredIndex() == system_plist::kModeWorkstation;
}

bool HostLinkWanted() {
    const int secs = Pequip ? Pequip->secs()->StoredIndex() : 0;
    return GetMicroscope() >= microscopeFinch && (secs == secsGemHsms || secs == secsGemRs232);
}

bool SecondInstance() { return corvInstance && corvInstance->InstanceNumber() == 2; }

void RunOnce() {
    DrawTitleScreen(GetMicroscope(), GetController());
    if (guiObject) guiObject->SetImageWindowMode(1);
    RunStartupMacro(Psystem ? Psystem->startup_macro()->GetText() : "");
    clockTicker = std::make_unique<ClockTicker>();
    if (!gem) gem = new (heap::Main()) Gem(HostLinkWanted() && !SecondInstance());
}

Action* Command(MenuFunction function) {
    return new (ToolkitHeap()) FnAction(FnRef(function), 1, ActionArgs::List(acInt));
}

ToolButton* Button(const char* text, MenuFunction command) {
    return new (ToolkitHeap()) ToolButton(text, ToolButtonImages(text), Command(command), -1);
}

// The tool bar: "Realtime" and an 8-pixel gap unless on a workstation, "Offline", and the help
// button after its gap when help exists.
ToolBar* BuildToolBar() {
    auto* bar = new (ToolkitHeap()) ToolBar();
    if (!Workstation()) {
        bar->Add(Button("Realtime", &ShowRealTimeCommand));
        bar->AddGap();
    }
    bar->Add(Button("Offline", &GoOfflineCommand));
    if (ToolButton* help = AddHelpButton(nullptr)) {
        bar->AddToLayout(HelpButtonLayout());
        bar->Add(help);
    }
    return bar;
}

void BuildMainScreen(ScreenSet& set) {
    auto* menuBar = new (ToolkitHeap()) ScreenMenuBar();
    menuBar->Add(new (ToolkitHeap()) MainPullDown(0));
    set.SetMenuBar(menuBar);
    set.SetMainWindow(BuildToolBar());
}

DataContext* MakeTop(heap* where, std::int32_t) { return new (where) TopContext; }

void PrepareContextStart() {
    if (gwinList) {
        gwinList->Reset();
        gwinList->SwitchCursor(false);
    }
}

}  // namespace

void DrawTitleScreen(int microscope, int controller) {
    TraceServiceCall("DrawTitleScreen");
    if (!grDevice) return;
    GrPort port(0, 0);
    GrPen pen(port, 243, 0, 0);
    pen.ClearScreen(240);
    const std::string version = std::string("Version ") + IdentityString(IdentityVersion);
    const TitleLine legal[] = {
        {"Copyright Ostrand. All rights reserved.", 243, 16, 16, 111},
        {"Use and copying are governed by the licence that came with this program.", 243, 16, 16,
         93},
    };
    if (controller == kEditionController) {
        SetTitleProductName(kEditionName);
        const TitleLine edition[] = {
            {kEditionName, 252, 60, 60, 580},
            {"Rar Uzorev", 252, 34, 51, 490},
            {"An edition made for Tarvin NV", 243, 20, 30, 357},
            {"on instruments by Ostrand", 243, 20, 30, 317},
        };
        for (const TitleLine& line : edition) DrawLine(port, line);
    } else {
        const char* maker =
            microscope == microscopeSeriesOrrin ? "Ostrand Long-Range Profilers" : "Ostrand";
        DrawLine(port, {TitleProductName(), 241, 42, 63, 542});
        DrawLine(port, {maker, 243, 34, 51, 383});
    }
    DrawLine(port, {version.c_str(), 243, 24, 24, 145});
    for (const TitleLine& line : legal) DrawLine(port, line);
    pen.Rectangle(0, 0, 1023, 767);
}

TopContext::TopContext() : DataContext(TOP) {
    TraceServiceCall("TopContext::TopContext");
    if (firstConstructionDone) return;
    firstConstructionDone = true;
    RunOnce();
}

TopContext::~TopContext() { TraceServiceCall("TopContext::~TopContext"); }

void TopContext::Start() {
    TraceServiceCall("TopContext::Start");
    ScreenSet& set = GetScreenSet(kMainScreenSet);
    const bool build = set.MenuBar() == nullptr;
    if (build) BuildMainScreen(set);
    if (guiObject) guiObject->SwitchScreen(set, 0);
    if (build) BuildUserMenus();
    if (HostLinkWanted() && gem) {
        if (!SecondInstance()) CGuiManager::GEMStatusDialog();
        gem->Start();
    }
}

namespace {
// The menus restored outside real time and off-line work.
void ShowMainScreen() {
    if (guiObject) guiObject->SwitchScreen(GetScreenSet(kMainScreenSet), 0);
}
}  // namespace

void RegisterMainContexts() {
    ContextSwitcher::SetContextMaker(DataContext::TOP, &MakeTop);
    RegisterRealtimeContext();
    ContextSwitcher::SetStartPreparation(&PrepareContextStart);
    SetOffLineSwitch(&GoOffline);
    ModeMenus menus;
    menus.realTime = &ShowRealTime;
    menus.offLine = &GoOffline;
    menus.top = &ShowMainScreen;
    SetModeMenus(menus);
}

ClockTicker* RunClockTicker() { return clockTicker.get(); }

void EndClockTicker() { clockTicker.reset(); }

void ResetTopContextForTest() {
    firstConstructionDone = false;
    clockTicker.reset();
    SetTitleProductName(nullptr);
}
