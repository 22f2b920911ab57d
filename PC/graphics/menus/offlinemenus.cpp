#include "PC/graphics/menus/offlinemenus.h"

#include <memory>

#include "PC/automation/automation.h"
#include "PC/datafiles/filecommands.h"
#include "PC/datafiles/filemgr.h"
#include "PC/graphics/bars/bars.h"
#include "PC/graphics/bitmaps/bitmaps.h"
#include "PC/graphics/coloredit/colorbareditor.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/help/helpsystem.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/hardware/dadimgr.h"
#include "PC/offline/analysiscommands.h"
#include "PC/offline/offline.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/menus/customize.h"
#include "PC/toolkit/menus/menubar.h"
#include "PC/toolkit/menus/menuentrylist.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/native/displayrequest.h"
#include "PC/toolkit/window/layout.h"
#include "System/action.h"
#include "System/servicetrace.h"

namespace {

// The colour bar editor as a menu command.
int OpenColorBarEditor() {
    ColorBarEditor::Open();
    return 0;
}

constexpr char kListName[] = "OffLine Menus";

std::unique_ptr<MenuEntryList> entryList;

// The bars live in the screen set (whose windows the program's shutdown deletes).
ScreenSet& OfflineSet() { return GetScreenSet(kOfflineScreenSet); }

// What the entry conditions look at: the current context and the two program-wide switches.
struct Situation {
    std::int32_t id = DataContext::UNKNOWN;
    bool enhanced = false;  // the enhanced-features mode
    bool patterns = false;  // the pattern-recognition plug-in initialised

    bool Is(std::int32_t other) const { return id == other; }
};

Situation Current() {
    Situation s;
    if (const DataContext* context = GetDataContext()) s.id = context->Id();
    s.enhanced = DadiEnhancedFeatures();
    return s;
}

using Condition = bool (*)(const Situation&);
using AutomanCommand = int (Automan::*)();

// One entry of a pull-down table: its text, when it is shown, and its command (a plain function,
// or a member of the auto-program engine).
struct EntrySpec {
    const char* text;
    Condition shown;
    MenuFunction command;
    AutomanCommand engineCommand = nullptr;
};

bool Always(const Situation&) { return true; }
bool InOl(const Situation& s) { return s.Is(DataContext::OL); }
bool InOlOrOlhist(const Situation& s) { return InOl(s) || s.Is(DataContext::OLHIST); }
bool InOlOrOlpsd(const Situation& s) { return InOl(s) || s.Is(DataContext::OLPSD); }
bool PatternsInOl(const Situation& s) { return InOl(s) && s.patterns; }

int PrintCommand() {
    OfflinePrint();
    return 0;
}

// ---- The pull-down tables --------------------------------------------------------------------

const EntrySpec kAnalyze[] = {
    {"&Autocovariance", InOl, &UserAutocovariance},
    {"AutoStepheight", InOl, &UserAutoStepheight},
    {"&Bearing", InOl, &UserBearing},
    {"Bearing &Compare", InOlOrOlhist, &UserBearingCompare},
    {"B&ump Analysis", InOl, &UserBump},
    {"CD&/DVD Analysis", InOl, &UserCdDvd},
    {"&Depth", InOl, &UserDepth},
    {"&Grain Size", InOl, &UserGrainSize},
    {"Grain Si&ze Average", InOl, &UserGrainSizeAverage},
    {"Patter&n Recognition", PatternsInOl, &UserPatternRecognition},
    {"Particle Anal&ysis", InOl, &UserParticle},
    {"&Power Spectral Density", InOl, &UserPsd},
    {"PSD C&ompare", InOlOrOlpsd, &UserPsdCompare},
    {"&Roughness", InOl, &UserRoughness},
    {"&Section", InOl, &UserSection},
    {"Step&height", InOl, &UserStepheight},
    {"&XY Calibration", InOl, &UserXYCalibration},
    {"Auto Tip &Qual", InOl, &UserAutoTipQual},
    {"&Width", InOl, &UserWidth},
    {"&Trench", InOl, &UserTrench},
    {"M&FM Track Width", InOl, &UserMfmTrackWidth},
    {"&MSM and HF MFM", InOl, &UserMsm},
    {"&Localized Depth", InOl, &UserLocalizedDepth},
};

bool NotNool(const Situation& s) { return !s.Is(DataContext::NOOL); }
bool PictureExport(const Situation& s) { return NotNool(s) && !s.Is(DataContext::OLPROF); }

const EntrySpec kUtility[] = {
    {"&Print", Always, &PrintCommand},
    {"&Auto Program File", Always, nullptr, &Automan::ProgramFileList},
    {"Reci&pe Auto Program File", Always, nullptr, &Automan::RecipeProgramFileList},
    {"Auto &Result File", Always, nullptr, &Automan::ResultFileList},
    {"Autoca&libration", Always, &UserAutocalibration},
    {"Clo&sed Loop Calibration", Always, &UserClosedLoopCalibration},
    {"TIFF &Export", PictureExport, &UserTiffExport},
    {"TIFF &Import", Always, &UserTiffImport},
    {"ASCII E&xport", NotNool, &UserAsciiExport},
    {"ASCII I&mport", Always, &UserAsciiImport},
    {"JPEG &Export", PictureExport, &UserJpegExport},
    {"Pr&ofile Import", Always, &UserProfileImport},
    {"&Color Table", InOl, &OpenColorBarEditor},
};

const EntrySpec kView[] = {
    {"&Top View", InOl, &UserTopView},
    {"&Line Plot", InOl, &UserLinePlot},
    {"&Surface Plot", InOl, &UserSurfacePlot},
    {"&Quick Surface Plot", InOl, &UserQuickSurfacePlot},
    {"&Graph", [](const Situation& s) { return s.Is(DataContext::SCPOL); }, &UserGraphScpol},
    {"&Graph", [](const Situation& s) { return s.Is(DataContext::ROL); }, &UserGraphRol},
    {"&Graph", [](const Situation& s) { return s.Is(DataContext::FOL); }, &UserGraphFol},
    {"&Graph", [](const Situation& s) { return s.Is(DataContext::FVOL); }, &UserGraphFvol},
    {"&Graph", [](const Situation& s) { return s.Is(DataContext::STSOL); }, &UserGraphStsol},
    {"&Graph", [](const Situation& s) { return s.Is(DataContext::ECCON); }, &UserGraphEccon},
    {"&Parameter", Always, &UserParameterList},
};

// B: the context is OL1BIG, P: it is OLPROF.
bool NotBigNotProf(const Situation& s) {
    return !s.Is(DataContext::OL1BIG) && !s.Is(DataContext::OLPROF);
}
bool NotProf(const Situation& s) { return !s.Is(DataContext::OLPROF); }

const EntrySpec kModify[] = {
    {"C&lean Image", NotBigNotProf, &UserCleanImage},
    {"&Contrast Enhancement", NotBigNotProf, &UserContrastEnhance},
    {"C&onvolution", NotBigNotProf, &UserConvolution},
    {"&Detrend", NotBigNotProf, &UserDetrend},
    {"&Erase Scan Lines", NotBigNotProf, &UserEraseScanLines},
    {"Edge Enh&ance", NotBigNotProf, &UserEdgeEnhance},
    {"&Flatten", NotBigNotProf, &UserFlatten},
    {"Ga&ussian", NotBigNotProf, &UserGaussian},
    {"&Geometric", NotBigNotProf, &UserGeometric},
    {"&Highpass", NotBigNotProf, &UserHighpass},
    {"&Invert", NotBigNotProf, &UserInvert},
    {"&Lowpass", NotBigNotProf, &UserLowpass},
    {"&Median", NotBigNotProf, &UserMedian},
    {"&Plane Fit Auto", NotProf, &UserPlaneFitAuto},
    {"Pla&ne Fit Manual", NotBigNotProf, &UserPlaneFitManual},
    {"&Resize", NotBigNotProf, &UserResize},
    {"Rotate", NotBigNotProf, &UserRotate},
    {"&Spectrum 2D", NotBigNotProf, &UserSpectrum2D},
    {"Su&btract Images", NotBigNotProf, &UserSubtractImages},
    {"&Tip Compensation", [](const Situation& s) { return NotBigNotProf(s) && s.enhanced; },
     &UserTipCompensation},
    {"&Zoom", NotProf, &UserZoom},
    // The separator goes in here (not registered): see BuildModify.
    {"Parameter", [](const Situation& s) { return !s.Is(DataContext::OL1BIG); },
     &UserModifyParameter},
};

// ---- Building the pull-downs -------------------------------------------------------------------

int EngineMissing() { return CommandNotAvailable("Automan", "The auto-program engine"); }

MenuItem* MakeEntry(const EntrySpec& spec) {
    if (!spec.engineCommand) return new (ToolkitHeap()) MenuItem(spec.text, spec.command, -1, 0);
    if (!automan) return new (ToolkitHeap()) MenuItem(spec.text, &EngineMissing, -1, 0);
    Action* action = new (ToolkitHeap()) FnAction(
        static_cast<void*>(automan), FnRef(spec.engineCommand), 1, ActionArgs::List(acInt));
    return new (ToolkitHeap()) MenuItem(spec.text, action);
}

void AddEntries(PullDownItem* pullDown, const EntrySpec* first, const EntrySpec* last,
                const Situation& s) {
    for (const EntrySpec* spec = first; spec != last; ++spec)
        if (spec->shown(s)) pullDown->Add(entryList->Add(MakeEntry(*spec)));
}

template <std::size_t N>
PullDownItem* BuildPullDown(const char* text, const char* section, const EntrySpec (&table)[N],
                            const Situation& s) {
    auto* pullDown = new (ToolkitHeap()) PullDownItem(text, -1, 0);
    entryList->SetSection(section);
    AddEntries(pullDown, table, table + N, s);
    return pullDown;
}

PullDownItem* BuildModify(const Situation& s) {
    auto* pullDown = new (ToolkitHeap()) PullDownItem("&Modify", -1, 0);
    entryList->SetSection("Modify");
    constexpr std::size_t kBeforeSeparator = std::size(kModify) - 1;
    AddEntries(pullDown, kModify, kModify + kBeforeSeparator, s);
    if (NotProf(s)) pullDown->Add(new (ToolkitHeap()) MenuSeparator());
    AddEntries(pullDown, kModify + kBeforeSeparator, std::end(kModify), s);
    return pullDown;
}

// The pull-downs of the context, in menu-bar order (those not created are null).
struct PullDowns {
    PullDownItem* main = nullptr;
    PullDownItem* file = nullptr;
    PullDownItem* view = nullptr;
    PullDownItem* analyze = nullptr;
    PullDownItem* modify = nullptr;
    PullDownItem* ol2Image = nullptr;
    PullDownItem* fol2Plot = nullptr;
    PullDownItem* citsImage = nullptr;
    PullDownItem* cits = nullptr;
    PullDownItem* fvolImage = nullptr;
    PullDownItem* ecconImage = nullptr;
    PullDownItem* utility = nullptr;
};

int UserInterfaceValue() {
    if (!Psystem) return 0;
    std::int32_t value = 0;
    Psystem->user_interface()->GetLong(value);
    return value;
}

PullDowns CreatePullDowns(const Situation& s) {
    using DC = DataContext;
    PullDowns p;
    p.main = new (ToolkitHeap()) MainPullDown(UserInterfaceValue());
    p.file = FilePullDown();
    if (!s.Is(DC::OL1BIG) && !s.Is(DC::NOOL) && !s.Is(DC::OL2))
        p.view = BuildPullDown("&View", "View", kView, s);
    if (s.Is(DC::OL) || s.Is(DC::OLHIST) || s.Is(DC::OLPSD))
        p.analyze = BuildPullDown("&Analyze", "Analyze", kAnalyze, s);
    if (s.Is(DC::OL) || s.Is(DC::OL1BIG) || s.Is(DC::OLPROF)) p.modify = BuildModify(s);
    if (s.Is(DC::OL2)) p.ol2Image = Ol2ImagePullDown();
    if (s.Is(DC::FOL2)) p.fol2Plot = Fol2PlotPullDown();
    if (s.Is(DC::OL_CITS)) {
        p.citsImage = CitsImagePullDown();
        p.cits = CitsPullDown();
    }
    if (s.Is(DC::FVOL)) p.fvolImage = FvolImagePullDown();
    if (s.Is(DC::ECCON)) p.ecconImage = EcconImagePullDown();
    if (!s.Is(DC::OL1BIG)) p.utility = BuildPullDown("&Utility", "Utility", kUtility, s);
    return p;
}

void EmptyMenuBar(ScreenMenuBar* bar) {
    for (UI_OBJECT* object = bar->First(); object;) {
        UI_OBJECT* next = static_cast<UI_OBJECT*>(object->Next());
        if (dynamic_cast<UI_PULL_DOWN_ITEM*>(object)) {
            bar->SubtractObject(object);
            delete object;
        }
        object = next;
    }
}

// ---- The tool bar --------------------------------------------------------------------------

void AddGap(ToolBar* bar) { bar->AddGap(); }

// A button of its natural size after the previous one, unless a layout item is given.
void AddButton(ToolBar* bar, const char* text, MenuFunction command, LayoutItem* layout = nullptr) {
    Action* action = new (ToolkitHeap()) FnAction(FnRef(command), 1, ActionArgs::List(acInt));
    bar->Add(new (ToolkitHeap()) ToolButton(layout, text, ToolButtonImages(text), action, -1));
}

int AutoProgramFileButton() { return automan ? automan->ProgramFileList() : EngineMissing(); }

int RealtimeButton() {
    ShowRealTime();
    return 0;
}

bool WorkstationMode() {
    return Psystem && Psystem->workstation_mode()->StoredIndex() == system_plist::kModeWorkstation;
}

void FillToolBar(ToolBar* bar, const Situation& s) {
    const bool ol = s.Is(DataContext::OL);
    AddButton(bar, "&Browse", &UserBrowse);
    AddGap(bar);
    if (ol) {
        AddButton(bar, "&Top View", &UserTopView);
        AddButton(bar, "&Surface Plot", &UserSurfacePlot);
        AddGap(bar);
        AddButton(bar, "&Section", &UserSection);
        AddButton(bar, "&Bearing", &UserBearing);
        AddButton(bar, "&Roughness", &UserRoughness);
        AddGap(bar);
        AddButton(bar, "&Flatten", &UserFlatten);
    }
    if (ol || s.Is(DataContext::OL1BIG)) AddButton(bar, "&Plane Fit Auto", &UserPlaneFitAuto);
    if (ol) AddGap(bar);
    AddButton(bar, "&Auto Program File", &AutoProgramFileButton);
    AddGap(bar);
    if (!s.Is(DataContext::NOOL)) AddButton(bar, "&Print", &PrintCommand);
    if (ToolButton* help = AddHelpButton(nullptr)) {
        bar->AddToLayout(HelpButtonLayout());
        bar->Add(help);
    }
    // The real-time button sits at the right end of the bar.
    if (!WorkstationMode())
        AddButton(bar, "Realtime", &RealtimeButton, new (ToolkitHeap()) BarEndLayout);
}

void ClearGraphics(int colour) {
    if (grDevice) grDevice->ClearAll(colour);
}

}  // namespace

MenuEntryList* OfflineMenuEntries() { return entryList.get(); }
ScreenMenuBar* OfflineMenuBar() { return dynamic_cast<ScreenMenuBar*>(OfflineSet().MenuBar()); }
ToolBar* OfflineToolBar() { return dynamic_cast<ToolBar*>(OfflineSet().Window()); }

void BuildOfflineMenus() {
    TraceServiceCall("BuildOfflineMenus");
    const Situation s = [] {
        Situation current = Current();
        current.patterns = current.Is(DataContext::OL) && PatternRecognitionAvailable();
        return current;
    }();
    // The dialog holds the list only while it is up; the new list takes its place.
    SetGlobalMenuEntryList(nullptr);
    entryList = std::make_unique<MenuEntryList>();
    SetGlobalMenuEntryList(entryList.get());

    ScreenMenuBar* menuBar = OfflineMenuBar();
    if (!menuBar) {
        menuBar = new (ToolkitHeap()) ScreenMenuBar();
        OfflineSet().SetMenuBar(menuBar);
    } else {
        EmptyMenuBar(menuBar);
    }

    entryList->Begin(kListName);
    const PullDowns p = CreatePullDowns(s);
    for (PullDownItem* pullDown :
         {p.main, p.file, p.view, p.analyze, p.modify, p.ol2Image, p.fol2Plot, p.citsImage, p.cits,
          p.fvolImage, p.ecconImage, p.utility})
        if (pullDown) menuBar->AddObject(pullDown);
    if (auto* context = dynamic_cast<OfflineContext*>(GetDataContext())) {
        if (s.Is(DataContext::OL2)) context->SetViewPullDown(p.ol2Image);
        if (s.Is(DataContext::FOL2)) context->SetViewPullDown(p.fol2Plot);
    }
    entryList->End();
}

void BuildOfflineScreen() {
    TraceServiceCall("BuildOfflineScreen");
    BuildOfflineMenus();
    ScreenSet& set = OfflineSet();
    ToolBar* toolBar = OfflineToolBar();
    if (!toolBar) {
        toolBar = new (ToolkitHeap()) ToolBar();
        set.SetMainWindow(toolBar);
    } else {
        toolBar->Destroy();
    }
    FillToolBar(toolBar, Current());
    set.SetWindow(FileMgr::Window());
    BuildUserMenus();
    if (guiObject) guiObject->SwitchScreen(set, 0);
}

void OfflinePrint() {
    TraceServiceCall("OfflinePrint");
    const NativeHandle window = grDevice ? grDevice->Window() : 0;
    // The request only opens the print dialog of a window that the display knows; a picture
    // kept in memory (no window system) cannot be printed.
    if (window == 0 || WindowObjectOf(window) == nullptr) {
        SayError("The graphics window cannot be printed: there is no image window to print");
        return;
    }
    RequestRecord request;
    request.code = DR_PRINT_DIALOG;
    request.window = window;
    DisplayRequest(&request);
}

void InstallOfflineScreen() {
    OfflineScreenHooks hooks;
    hooks.buildScreen = &BuildOfflineScreen;
    hooks.clearGraphics = &ClearGraphics;
    SetOfflineScreenHooks(hooks);
    SetMenuRebuilder(&BuildOfflineMenus);
}
