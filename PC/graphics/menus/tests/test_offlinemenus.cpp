// The off-line screen built headless for each off-line context: the menu bar's pull-downs with
// their entries, the tool bar, hidden entries kept in the panel state, the off-line contexts and
// the print command; and the menu bar with Modify open compared with a golden picture
// (golden/offline_modify.png; regenerate with QUILL_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <array>
#include <atomic>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PC/automation/automation.h"
#include "PC/datafiles/filemgr.h"
#include "PC/graphics/bars/bars.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/graphics/menus/offlinemenus.h"
#include "PC/graphics/menus/topcontext.h"
#include "PC/hardware/dadimgr.h"
#include "PC/offline/offline.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/dialog/dialogcontrols.h"
#include "PC/toolkit/manager/bindings.h"
#include "PC/toolkit/menus/customize.h"
#include "PC/toolkit/menus/menubar.h"
#include "PC/toolkit/menus/menuentrylist.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/screengolden.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "PC/toolkit/window/layout.h"
#include "System/servicetrace.h"

namespace {

constexpr char kFileMenu[] =
    "&File: &Open\tEnter, &Save, Save &As, -, &Browse, Multi &View, Se&lect, Sor&t, -, &Move, "
    "&Copy, &Delete\tDel, &Rename, Cr&eate Directory";

using DC = DataContext;

// ---- Snapshots ---------------------------------------------------------------------------------

// "title: entry, entry, -" per pull-down ("-" a separator); the main pull-down shows as "main".
std::vector<std::string> MenuSnapshot(ScreenMenuBar* bar) {
    std::vector<std::string> lines;
    if (!bar) return lines;
    for (UI_OBJECT* o = bar->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
        auto* pullDown = dynamic_cast<PullDownItem*>(o);
        if (!pullDown) continue;
        if (dynamic_cast<MainPullDown*>(pullDown)) {
            lines.emplace_back("main");
            continue;
        }
        std::string line = pullDown->Text();
        const char* joint = ": ";
        for (UI_OBJECT* e = pullDown->Menu().First(); e; e = static_cast<UI_OBJECT*>(e->Next())) {
            const auto* entry = dynamic_cast<UI_POPUP_ITEM*>(e);
            if (!entry) continue;
            const bool separator =
                (entry->mnFlags & MNF_SEPARATOR) || !entry->Text() || !*entry->Text();
            line += joint;
            line += separator ? "-" : entry->Text();
            joint = ", ";
        }
        lines.push_back(line);
    }
    return lines;
}

// The buttons in layout order, "|" for a gap, ">" before a button placed at the right end.
std::string ToolBarSnapshot(ToolBar* bar) {
    std::string out;
    if (!bar || !bar->layout) return out;
    for (LayoutItem* item = bar->layout->FirstChild(); item; item = item->Next()) {
        if (!out.empty()) out += ' ';
        const auto* button = dynamic_cast<ToolButton*>(item->Object());
        if (!button) {
            out += '|';
            continue;
        }
        if (item->code1 == LP_RIGHT) out += '>';
        out += button->HelpText();
    }
    return out;
}

const char* const kUtilityAll =
    "&Utility: &Print, &Auto Program File, Reci&pe Auto Program File, Auto &Result File, "
    "Autoca&libration, Clo&sed Loop Calibration, TIFF &Export, TIFF &Import, ASCII E&xport, "
    "ASCII I&mport, JPEG &Export, Pr&ofile Import";

// ---- Fixture -----------------------------------------------------------------------------------

class OfflineMenusTest : public tkt::DialogTest {
protected:
    // Runs the body with an off-line context of that id current and the enhanced-features mode
    // as given; the off-line screen set is emptied afterwards.
    void InContext(std::int32_t id, bool enhanced, const std::function<void()>& body) {
        Run([&] {
            dadi_mgr.SetEnhancedFeatures(enhanced);
            std::unique_ptr<DataContext> context(MakeOfflineContext(id));
            SetDataContext(context.get());
            body();
            SetDataContext(nullptr);
            GetScreenSet(kOfflineScreenSet).DeleteWindows();
            dadi_mgr.SetEnhancedFeatures(false);
        });
    }
};

struct MenuCase {
    const char* name;
    std::int32_t id;
    bool enhanced;
    std::vector<std::string> menus;
};

TEST_F(OfflineMenusTest, EachContextGetsItsPullDownsAndEntries) {
    const std::string modifyOl =
        "&Modify: C&lean Image, &Contrast Enhancement, C&onvolution, &Detrend, &Erase Scan Lines, "
        "Edge Enh&ance, &Flatten, Ga&ussian, &Geometric, &Highpass, &Invert, &Lowpass, &Median, "
        "&Plane Fit Auto, Pla&ne Fit Manual, &Resize, Rotate, &Spectrum 2D, Su&btract Images, ";
    const MenuCase cases[] = {
        {"NOOL",
         DC::NOOL,
         false,
         {"main", kFileMenu,
          "&Utility: &Print, &Auto Program File, Reci&pe Auto Program File, Auto &Result File, "
          "Autoca&libration, Clo&sed Loop Calibration, TIFF &Import, ASCII I&mport, "
          "Pr&ofile Import"}},
        {"FOL2", DC::FOL2, false, {"main", kFileMenu, "&View: &Parameter", "&Plot", kUtilityAll}},
        {"OLHIST",
         DC::OLHIST,
         false,
         {"main", kFileMenu, "&View: &Parameter", "&Analyze: Bearing &Compare", kUtilityAll}},
        {"OLPSD",
         DC::OLPSD,
         false,
         {"main", kFileMenu, "&View: &Parameter", "&Analyze: PSD C&ompare", kUtilityAll}},
        {"OLPROF",
         DC::OLPROF,
         false,
         {"main", kFileMenu, "&View: &Parameter", "&Modify: Parameter",
          "&Utility: &Print, &Auto Program File, Reci&pe Auto Program File, Auto &Result File, "
          "Autoca&libration, Clo&sed Loop Calibration, TIFF &Import, ASCII E&xport, "
          "ASCII I&mport, Pr&ofile Import"}},
        {"OL1BIG", DC::OL1BIG, true, {"main", kFileMenu, "&Modify: &Plane Fit Auto, &Zoom, -"}},
        {"SCPOL", DC::SCPOL, false, {"main", kFileMenu, "&View: &Graph, &Parameter", kUtilityAll}},
        {"OL2", DC::OL2, false, {"main", kFileMenu, "&Image", kUtilityAll}},
        {"OL",
         DC::OL,
         false,
         {"main", kFileMenu,
          "&View: &Top View, &Line Plot, &Surface Plot, &Quick Surface Plot, &Parameter",
          "&Analyze: &Autocovariance, AutoStepheight, &Bearing, Bearing &Compare, B&ump Analysis, "
          "CD&/DVD Analysis, &Depth, &Grain Size, Grain Si&ze Average, Particle Anal&ysis, "
          "&Power Spectral Density, PSD C&ompare, &Roughness, &Section, Step&height, "
          "&XY Calibration, Auto Tip &Qual, &Width, &Trench, M&FM Track Width, &MSM and HF MFM, "
          "&Localized Depth",
          modifyOl + "&Zoom, -, Parameter", std::string(kUtilityAll) + ", &Color Table"}},
        {"OL enhanced", DC::OL, true, {}},
    };
    for (const MenuCase& c : cases) {
        InContext(c.id, c.enhanced, [&] {
            BuildOfflineMenus();
            const auto menus = MenuSnapshot(OfflineMenuBar());
            if (c.menus.empty()) {
                // Only the enhanced-features mode adds the tip compensation, before "&Zoom".
                ASSERT_EQ(menus.size(), 6u) << c.name;
                EXPECT_EQ(menus[4], modifyOl + "&Tip Compensation, &Zoom, -, Parameter") << c.name;
            } else {
                EXPECT_EQ(menus, c.menus) << c.name;
            }
        });
    }
}

TEST_F(OfflineMenusTest, TheViewRemembersItsOwnPullDown) {
    for (const std::int32_t id : {DC::OL2, DC::FOL2}) {
        InContext(id, false, [&] {
            BuildOfflineMenus();
            auto* context = dynamic_cast<OfflineContext*>(GetDataContext());
            ASSERT_NE(context, nullptr);
            ASSERT_NE(context->ViewPullDown(), nullptr) << id;
            EXPECT_STREQ(context->ViewPullDown()->Text(), id == DC::OL2 ? "&Image" : "&Plot");
        });
    }
}

TEST_F(OfflineMenusTest, AHiddenEntryIsStoredAndTheRebuiltMenuClosesUp) {
    InContext(DC::OL, false, [&] {
        BuildOfflineMenus();
        MenuEntryList* list = OfflineMenuEntries();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(GlobalMenuEntryList(), list);
        list->Begin("OffLine Menus");
        list->SetSection("Modify");
        list->SetShown("Gaussian", false);
        list->SetShown("Parameter", false);
        list->End();
        list->Save();
        EXPECT_EQ(Stored("OffLine Menus", "Gaussian", "Modify"), "Hide");
        EXPECT_EQ(Stored("OffLine Menus", "Parameter", "View"), "");

        BuildOfflineMenus();
        const auto menus = MenuSnapshot(OfflineMenuBar());
        ASSERT_EQ(menus.size(), 6u);
        EXPECT_NE(menus[4].find("&Flatten, &Geometric"), std::string::npos) << menus[4];
        EXPECT_EQ(menus[4].find("Ga&ussian"), std::string::npos);
        // The separator stays; Modify's "Parameter" is hidden, View's "&Parameter" is not.
        EXPECT_NE(menus[4].find("&Zoom, -"), std::string::npos);
        EXPECT_EQ(menus[4].find("-, Parameter"), std::string::npos);
        EXPECT_NE(menus[2].find("&Parameter"), std::string::npos);
        // A new list knows the hidden entry too, so that Customize Menus can show it again.
        bool known = false;
        MenuEntryIter it(*OfflineMenuEntries());
        while (it.Next())
            if (MenuEntry* e = it.Current(); e && std::string(e->Name()) == "Gaussian")
                known = !e->Shown() && std::string(e->Section()) == "Modify";
        EXPECT_TRUE(known);
    });
}

struct BarCase {
    const char* name;
    std::int32_t id;
    bool workstation;
    const char* bar;
};

TEST_F(OfflineMenusTest, TheToolBarFollowsTheContext) {
    const BarCase cases[] = {
        {"NOOL", DC::NOOL, false, "&Browse | &Auto Program File | >Realtime"},
        {"OL", DC::OL, false,
         "&Browse | &Top View &Surface Plot | &Section &Bearing &Roughness | &Flatten "
         "&Plane Fit Auto | &Auto Program File | &Print >Realtime"},
        {"OL1BIG", DC::OL1BIG, false,
         "&Browse | &Plane Fit Auto &Auto Program File | &Print >Realtime"},
        {"FOL2 on a workstation", DC::FOL2, true, "&Browse | &Auto Program File | &Print"},
    };
    for (const BarCase& c : cases) {
        auto list = std::make_unique<system_plist>();
        list->InitParms();
        list->workstation_mode()->SetIndexRaw(c.workstation ? system_plist::kModeWorkstation
                                                            : system_plist::kModeNormal);
        Psystem = list.get();
        InContext(c.id, false, [&] {
            BuildOfflineScreen();
            // A second build empties the bar and fills it again.
            BuildOfflineScreen();
            EXPECT_EQ(ToolBarSnapshot(OfflineToolBar()), c.bar) << c.name;
            const ScreenSet& shown = gui->Current();
            EXPECT_EQ(shown.menuBar, OfflineMenuBar()) << c.name;
            EXPECT_EQ(shown.mainWindow, OfflineToolBar()) << c.name;
        });
        Psystem = nullptr;
    }
}

// ---- Commands ----------------------------------------------------------------------------------

// Chooses the object (its choose bindings run the command in a fiber of its own) and answers the
// service calls made until the command is done.
std::vector<std::string> Choose(UI_OBJECT* object, const std::function<void()>& pump) {
    ClearServiceTrace();
    BindingsOf(object)->Dispatch(ActionEvent(UI_EVENT(msgSelect, 0)));
    pump();
    return ServiceTrace();
}

UI_OBJECT* EntryOf(ScreenMenuBar* bar, const char* pullDown, const char* entry) {
    for (UI_OBJECT* o = bar->First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
        auto* p = dynamic_cast<PullDownItem*>(o);
        if (!p || std::string(p->Text()) != pullDown) continue;
        for (UI_OBJECT* e = p->Menu().First(); e; e = static_cast<UI_OBJECT*>(e->Next()))
            if (auto* item = dynamic_cast<UI_POPUP_ITEM*>(e);
                item && item->Text() && std::string(item->Text()) == entry)
                return item;
    }
    return nullptr;
}

UI_OBJECT* ButtonOf(ToolBar* bar, const char* help) {
    for (UI_OBJECT* o = bar->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
        if (auto* b = dynamic_cast<ToolButton*>(o); b && std::string(b->HelpText()) == help)
            return b;
    return nullptr;
}

TEST_F(OfflineMenusTest, EntriesAndButtonsStartTheirCommandsWhichSayTheyAreNotAvailable) {
    struct Case {
        const char* pullDown;  // null: a tool button
        const char* text;
        const char* command;  // the first service call it makes
    };
    const Case cases[] = {
        {"&Modify", "Ga&ussian", "UserGaussian"},
        {"&Modify", "Parameter", "UserModifyParameter"},
        {"&View", "&Parameter", "UserParameterList"},
        {"&Analyze", "AutoStepheight", "UserAutoStepheight"},
        {"&Utility", "Reci&pe Auto Program File", "Automan::RecipeProgramFileList"},
        {"&Utility", "Pr&ofile Import", "UserProfileImport"},
        {"&Utility", "&Print", "OfflinePrint"},
        {nullptr, "&Browse", "UserBrowse"},
        {nullptr, "&Plane Fit Auto", "UserPlaneFitAuto"},
        {nullptr, "&Auto Program File", "Automan::ProgramFileList"},
    };
    InContext(DC::OL, false, [&] {
        Automan engine;
        automan = &engine;
        BuildOfflineScreen();
        for (const Case& c : cases) {
            UI_OBJECT* object = c.pullDown ? EntryOf(OfflineMenuBar(), c.pullDown, c.text)
                                           : ButtonOf(OfflineToolBar(), c.text);
            ASSERT_NE(object, nullptr) << c.text;
            const auto trace = Choose(object, [&] { Pump(); });
            ASSERT_FALSE(trace.empty()) << c.text;
            EXPECT_EQ(trace.front(), c.command) << c.text;
            EXPECT_EQ(LastSayMessage::Title(), "Error") << c.text;
        }
        automan = nullptr;
    });
}

// The Customize Menus command over the off-line list: its Ok rebuilds the off-line menu bar.
TEST(OfflineMenusCustomize, OkInTheDialogRebuildsTheMenuBarWithoutTheHiddenEntries) {
    panelState.SetPath("offlinemenus-customize.pan");
    Gui gui;
    guiObject = &gui;
    std::unique_ptr<DataContext> context(MakeOfflineContext(DC::OL));
    std::atomic<int> answer{-1};
    coretest::RunOnCore([&] {
        gui.SetUp(0);
        SetDataContext(context.get());
        InstallOfflineScreen();
        BuildOfflineScreen();
    });
    auto command = coretest::StartOnCore([&] { answer = CustomizeMenusCommand(); });
    coretest::RunOnCore([&] {
        CustomizeMenusDialog* dialog = nullptr;
        for (int i = 0; i < 200 && !dialog; ++i) {
            gui.ProcessEvents(true);
            dialog = dynamic_cast<CustomizeMenusDialog*>(gui.WindowManager()->Front());
            if (!dialog) Yield();
        }
        ASSERT_NE(dialog, nullptr);
        // The first menu of the list is View: hide all of it.
        for (const char* text : {"&Clear All", "&Ok"})
            for (UI_NODE* n = dialog->UI_NODELIST::First(); n; n = n->Next())
                if (auto* b = dynamic_cast<PushButton*>(static_cast<UI_OBJECT*>(n));
                    b && std::string(b->Text()) == text) {
                    b->Event(UI_EVENT(L_SELECT, 0));
                    break;
                }
        for (int i = 0; i < 200 && answer == -1; ++i) {
            gui.ProcessEvents(true);
            Yield();
        }
    });
    command->Wait();
    EXPECT_EQ(answer, 1);
    coretest::RunOnCore([&] {
        const auto menus = MenuSnapshot(OfflineMenuBar());
        ASSERT_EQ(menus.size(), 6u);
        EXPECT_EQ(menus[2], "&View") << "an empty pull-down stays";
        EXPECT_EQ(gui.Current().menuBar, OfflineMenuBar());
        SetDataContext(nullptr);
        SetOfflineScreenHooks(OfflineScreenHooks{});
        SetMenuRebuilder(nullptr);
        gui.TakeDownScreen();
        GetScreenSet(kOfflineScreenSet).DeleteWindows();
    });
    guiObject = nullptr;
}

// ---- Contexts, the file manager and printing -------------------------------------------------------

TEST_F(OfflineMenusTest, TheCaptureContextStartsTheOfflineScreenAndClearsTheImageWindow) {
    Run([&] {
        InstallOfflineScreen();
        static std::vector<int> cleared;
        cleared.clear();
        OfflineScreenHooks hooks = GetOfflineScreenHooks();
        hooks.clearGraphics = [](int colour) { cleared.push_back(colour); };
        SetOfflineScreenHooks(hooks);
        {
            OfflineCaptureContext context;
            SetDataContext(&context);
            context.Start();
            EXPECT_EQ(context.ViewState(), OfflineCaptureContext::kNoFile);
            EXPECT_EQ(cleared, std::vector<int>{254});
            EXPECT_EQ(gui->ImageWindowMode(), 1);
            EXPECT_EQ(gui->Current().menuBar, OfflineMenuBar());
            EXPECT_EQ(MenuSnapshot(OfflineMenuBar()).size(), 3u);
            context.OpenCurrentFile(0);
            EXPECT_EQ(cleared.size(), 1u) << "cleared again while already showing no file";
            SetDataContext(nullptr);
        }
        SetOfflineScreenHooks(OfflineScreenHooks{});
        GetScreenSet(kOfflineScreenSet).DeleteWindows();
    });
}

TEST(OfflineContexts, EveryOfflineIdHasAMakerAndTheRefusedOnesDoNot) {
    static std::set<std::int32_t> registered;
    registered.clear();
    RegisterOfflineContexts([](std::int32_t id, ContextMakerFn make) {
        if (make == &MakeOfflineContext) registered.insert(id);
    });
    const std::set<std::int32_t> expected = {3,  4,  5,  7,  8,  9,  10, 11,
                                             12, 13, 14, 15, 16, 18, 19, 20};
    EXPECT_EQ(registered, expected);
    for (const std::int32_t id : {0, 1, 2, 6, 17, 21}) EXPECT_EQ(MakeOfflineContext(id), nullptr);
    std::unique_ptr<DataContext> nool(MakeOfflineContext(DC::NOOL));
    EXPECT_NE(dynamic_cast<OfflineCaptureContext*>(nool.get()), nullptr);
    std::unique_ptr<DataContext> big(MakeOfflineContext(DC::OL1BIG));
    EXPECT_EQ(big->Id(), DC::OL1BIG);
}

TEST_F(OfflineMenusTest, StartingTheFileManagerAsksForTheContextOfNoFile) {
    Run([&] {
        ContextSwitcher switcher;
        FileMgr::Start(1);
        EXPECT_EQ(switcher.Pending(), DC::NOOL);
        EXPECT_EQ(FileMgr::StartForm(), 1);
        // Going off-line shows the Files window; the switch to real time takes it away.
        EXPECT_NE(FileMgr::Window(), nullptr);
        FileMgr::Close();
        EXPECT_EQ(FileMgr::Window(), nullptr);
    });
}

TEST(FileMgrStatus, TheLineShowsTheFileNamedOrElseTheOpenFile) {
    struct Case {
        const char* open;   // the open file, null: closed
        const char* named;  // the file UpdateStatusBar names, null: the open file
        const char* line;
    };
    const Case cases[] = {
        {"c:\\capture\\scan.001", nullptr, "Open File:   c:\\capture\\scan.001"},
        {"c:\\capture\\scan.001", "c:\\capture\\scan.002", "Open File:   c:\\capture\\scan.002"},
        {nullptr, nullptr, "Open File:   "},
        {nullptr, "c:\\capture\\scan.003", "Open File:   c:\\capture\\scan.003"},
    };
    for (const Case& c : cases) {
        if (c.open)
            FileMgr::SetOpenFileName(c.open);
        else
            FileMgr::CloseFile();
        FileMgr::UpdateStatusBar(c.named);
        EXPECT_STREQ(FileMgr::StatusText(), c.line)
            << (c.open ? c.open : "closed") << " / " << (c.named ? c.named : "null");
    }
    FileMgr::CloseFile();
    EXPECT_STREQ(FileMgr::OpenFileName(), "");
}

TEST_F(OfflineMenusTest, PrintingWithoutAnImageWindowSaysItCannot) {
    Run([&] {
        ClearServiceTrace();
        OfflinePrint();
        EXPECT_EQ(LastSayMessage::Title(), "Error");
        EXPECT_NE(LastSayMessage::Text().find("cannot be printed"), std::string::npos);
    });
}

// ---- Switching through the main loop --------------------------------------------------------------

void SetOfflineMaker(std::int32_t id, ContextMakerFn make) {
    static std::array<ContextMakerFn, DC::kFlagWords> makers{};
    makers[static_cast<std::size_t>(id)] = make;
    ContextSwitcher::SetContextMaker(id, [](heap*, std::int32_t which) -> DataContext* {
        return makers[static_cast<std::size_t>(which)](which);
    });
}

bool AskedOk(const char*, const char*) { return true; }

// The operator's walk: the top level; "&Off-line" to the off-line screen of no file; "Realtime"
// from there to the real-time context, whose stand-in start-up goes back to the top level. Each
// command only asks; the switch is made on the main loop's next pass.
TEST_F(OfflineMenusTest, OffLineAndRealTimeSwitchOnTheMainLoopsNextPass) {
    system_plist system;
    system.InitParms();
    Psystem = &system;
    equip_plist equip;
    equip.InitParms();
    equip.microscope()->SetIndexRaw(microscopeAFM);
    Pequip = &equip;
    ProfileServiceHooks profile;
    profile.askOkCancel = &AskedOk;
    profile.sayMessage = [](const char*, const char*) {};
    profile.sayError = [](const char*) {};
    SetProfileServiceHooks(profile);
    RegisterMainContexts();
    RegisterOfflineContexts(&SetOfflineMaker);
    ResetTopContextForTest();
    Run([&] {
        InstallOfflineScreen();
        DataContext::SetUiLoopEnabled(true);
        auto* switcher = new ContextSwitcher;  // asks for the top level
        const auto nextPass = [&] {
            switcher->Switch();
            EXPECT_TRUE(PumpUntil([&] { return !switcher->Starting(); }));
        };
        const auto shown = [&] { return gui->Current().menuBar; };

        nextPass();
        ASSERT_TRUE(DataContext::IsTop());
        UI_WINDOW* mainBar = GetScreenSet(kMainScreenSet).MenuBar();
        EXPECT_EQ(shown(), mainBar);

        GoOffline();
        EXPECT_EQ(switcher->Pending(), DC::NOOL);
        EXPECT_EQ(shown(), mainBar);
        nextPass();
        ASSERT_EQ(GetDataContext()->Id(), DC::NOOL);
        EXPECT_EQ(shown(), OfflineMenuBar());
        const auto menus = MenuSnapshot(OfflineMenuBar());
        ASSERT_EQ(menus.size(), 3u);
        EXPECT_EQ(menus[0], "main");
        EXPECT_EQ(menus[1], kFileMenu);
        EXPECT_EQ(menus[2].rfind("&Utility: ", 0), 0u) << menus[2];
        EXPECT_EQ(ToolBarSnapshot(OfflineToolBar()), "&Browse | &Auto Program File | >Realtime");

        ShowRealTime();
        EXPECT_EQ(switcher->Pending(), DC::RTCON);
        EXPECT_EQ(GetDataContext()->Id(), DC::NOOL);
        nextPass();
        ASSERT_EQ(GetDataContext()->Id(), DC::RTCON);
        // Its start-up is not built: it asks for the top level as a failed start-up does.
        EXPECT_EQ(switcher->Pending(), DC::TOP);
        nextPass();
        ASSERT_TRUE(DataContext::IsTop());
        EXPECT_EQ(GetScreenSet(kMainScreenSet).MenuBar(), mainBar);
        EXPECT_EQ(shown(), mainBar);

        delete switcher;
        delete GetDataContext();
        gui->TakeDownScreen();
        GetScreenSet(kMainScreenSet).DeleteWindows();
        GetScreenSet(kOfflineScreenSet).DeleteWindows();
        SetOfflineScreenHooks(OfflineScreenHooks{});
        SetMenuRebuilder(nullptr);
        DataContext::SetUiLoopEnabled(false);
    });
    for (std::int32_t id = DC::TOP; id <= DC::OLPROF; ++id)
        ContextSwitcher::SetContextMaker(id, nullptr);
    ContextSwitcher::SetStartPreparation(nullptr);
    delete gem;
    gem = nullptr;
    ResetTopContextForTest();
    SetProfileServiceHooks(ProfileServiceHooks{});
    ReleaseProfile();
    Pequip = nullptr;
    Psystem = nullptr;
}

// ---- Screenshot --------------------------------------------------------------------------------

TEST(OfflineMenusScreenshot, TheMenuBarWithModifyOpen) {
    panelState.SetPath("offlinemenus-shot.pan");
    tkt::ScreenToolkit kit(800, 600);
    ASSERT_TRUE(kit.Ready());
    OfflineContext context(DC::OL);
    SetDataContext(&context);
    BuildOfflineMenus();
    ScreenMenuBar* bar = OfflineMenuBar();
    ASSERT_NE(bar, nullptr);
    kit.gui->PutUp(bar);
    PullDownItem* modify = nullptr;
    for (UI_OBJECT* o = bar->First(); o; o = static_cast<UI_OBJECT*>(o->Next()))
        if (auto* p = dynamic_cast<PullDownItem*>(o); p && std::string(p->Text()) == "&Modify")
            modify = p;
    ASSERT_NE(modify, nullptr);
    modify->OpenMenu();
    kit.Redisplay();
    const QImage render = kit.Image();
    kit.gui->TakeDown(bar);
    GetScreenSet(kOfflineScreenSet).DeleteWindows();
    SetDataContext(nullptr);
    EXPECT_TRUE(
        tkt::MatchesScreenGolden(render, MENUS_GOLDEN_DIR, MENUS_OUTPUT_DIR, "offline_modify"));
}

}  // namespace
