// The main pull-down's entries by workstation mode, reduced flag and context; the three ways
// GoRealTime goes; the top level built once however often it is entered; the title screens.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PC/automation/automation.h"
#include "PC/automation/rtcalls.h"
#include "PC/graphics/bars/bars.h"
#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/graphics/device/tests/goldenpicture.h"
#include "PC/graphics/help/helpsystem.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/graphics/menus/topcontext.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/engage.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/window/layout.h"
#include "PC/toolkit/messages.h"
#include "PC/toolkit/tests/toolkittestkit.h"
#include "System/panelstate.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "System/sysutil.h"
#include "System/tests/coretest.h"
#include "System/tests/instrumentroot.h"
#include "System/timer.h"

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    for (const auto& s : list)
        if (s == name) return true;
    return false;
}

int CountOf(const std::vector<std::string>& list, const std::string& name) {
    int n = 0;
    for (const auto& s : list) n += s == name;
    return n;
}

// The system and equipment lists the menu reads, with their defaults.
class MainMenuTest : public tkt::MenusTest {
protected:
    void SetUp() override {
        tkt::MenusTest::SetUp();
        system_ = std::make_unique<system_plist>();
        system_->InitParms();
        Psystem = system_.get();
        Psystem->runeline()->SetIndexRaw(0);
        equip_ = std::make_unique<equip_plist>();
        equip_->InitParms();
        Pequip = equip_.get();
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return r.defaultAnswer;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook({});
        SetCurrentEngageType(nullptr);
        Pequip = nullptr;
        Psystem = nullptr;
        tkt::MenusTest::TearDown();
    }

    static void SetWorkstation(bool on) {
        Psystem->workstation_mode()->SetIndexRaw(on ? system_plist::kModeWorkstation
                                                    : system_plist::kModeNormal);
    }

    // The pull-down's entries as the operator reads them ("-" for a separator).
    static std::vector<std::string> Entries(MainPullDown& pull) {
        std::vector<std::string> out;
        for (auto* o = pull.Menu().First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            auto* item = static_cast<UI_POPUP_ITEM*>(o);
            out.push_back((item->mnFlags & MNF_SEPARATOR) ? "-" : item->Text());
        }
        return out;
    }
    static UI_POPUP_ITEM* Find(MainPullDown& pull, const std::string& text) {
        for (auto* o = pull.Menu().First(); o; o = static_cast<UI_OBJECT*>(o->Next())) {
            auto* item = static_cast<UI_POPUP_ITEM*>(o);
            if (item->Text() && text == item->Text()) return item;
        }
        return nullptr;
    }

    std::unique_ptr<system_plist> system_;
    std::unique_ptr<equip_plist> equip_;
    std::vector<MessageBoxRequest> boxes;
};

using Texts = std::vector<std::string>;

TEST_F(MainMenuTest, EntriesByWorkstationModeReducedFlagAndContext) {
    const Texts full = {"&About...",       "-", "&Real-time", "&Off-line", "&Microscope Select",
                        "Access &Control", "-", "E&xit"};
    const Texts fullOffline = {
        "&About...",     "-", "&Real-time", "&Off-line", "&Microscope Select", "Access &Control",
        "&Customize...", "-", "E&xit"};
    const Texts station = {"&About...", "-", "&Off-line", "Access &Control", "-", "E&xit"};
    const Texts stationOffline = {"&About...",     "-", "&Off-line", "Access &Control",
                                  "&Customize...", "-", "E&xit"};
    const Texts reduced = {"&About...", "-"};
    const Texts reducedOffline = {"&About...", "-", "&Real-time"};
    struct Case {
        bool workstation;
        bool reduced;
        std::int32_t context;
        const Texts* entries;
    };
    const Case cases[] = {
        {false, false, DataContext::TOP, &full},
        {false, false, DataContext::RTCON, &full},
        {false, false, DataContext::NOOL, &fullOffline},
        {false, false, DataContext::OLHIST, &full},  // not counted as off-line
        {true, false, DataContext::TOP, &station},
        {true, false, DataContext::NOOL, &stationOffline},
        {false, true, DataContext::TOP, &reduced},
        {false, true, DataContext::RTCON, &reduced},
        {false, true, DataContext::FOL2, &reducedOffline},
        {true, true, DataContext::NOOL, &reduced},
        {true, true, DataContext::RTCON, &reduced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.workstation ? "workstation " : "") +
                     (c.reduced ? "reduced " : "") + DataContext::Name(c.context));
        SetWorkstation(c.workstation);
        DataContext context(c.context);
        MainPullDown pull(c.reduced ? 1 : 0);
        EXPECT_EQ(Entries(pull), *c.entries);
        EXPECT_STREQ(pull.Text(), "ot");
    }
}

TEST_F(MainMenuTest, RunelineOnlyWithItsSystemParameter) {
    DataContext context(DataContext::TOP);
    for (int runeline : {0, 1}) {
        Psystem->runeline()->SetIndexRaw(runeline);
        MainPullDown pull(0);
        const Texts entries = Entries(pull);
        EXPECT_EQ(Contains(entries, "&Runeline"), runeline != 0);
        if (runeline) {
            EXPECT_EQ(entries[5], "&Runeline");  // after "&Microscope Select"
        }
    }
}

TEST_F(MainMenuTest, MicroscopeSelectIsGreyedWhileTheTipIsEngaged) {
    struct Engaged : EngageType {
        bool withdrawn = false;
        bool TipIsWithdrawn() override { return withdrawn; }
    } engage;
    SetCurrentEngageType(&engage);
    DataContext context(DataContext::TOP);
    MainPullDown pull(0);
    UI_POPUP_ITEM* select = Find(pull, "&Microscope Select");
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->woFlags & OF_DISABLED);
    engage.withdrawn = true;
    select->Event(UI_EVENT(msgUpdate, 0));
    EXPECT_FALSE(select->woFlags & OF_DISABLED);
}

// ---- GoRealTime ----------------------------------------------------------------------------------

bool answerOk = true;
bool AskProfile(const char*, const char*) { return answerOk; }

TEST_F(MainMenuTest, GoRealTimeWarnsChoosesEquipmentOrRequestsRealTime) {
    struct Case {
        const char* name;
        bool workstation;
        int microscope;
        bool profileAccepted;  // the operator's answer about a profile without a master
        const char* box;       // the box shown, or none
        bool requested;        // real time was requested and view 1 asked for
    };
    const Case cases[] = {
        {"workstation", true, microscopeAFM, true, "Real time not available in workstation mode",
         false},
        // Microscope Select needs a screen, which this test has not: nothing is shown.
        {"no microscope", false, microscopeNone, true, nullptr, false},
        {"unusable profile", false, microscopeAFM, false, nullptr, false},
        {"ready", false, microscopeAFM, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileServiceHooks hooks;
        hooks.askOkCancel = &AskProfile;
        hooks.sayError = [](const char* text) { SayError("%s", text); };
        hooks.sayMessage = [](const char*, const char*) {};
        SetProfileServiceHooks(hooks);
        answerOk = c.profileAccepted;
        SetWorkstation(c.workstation);
        Pequip->microscope()->SetIndexRaw(c.microscope);
        Pequip->description()->SetText("Bench");
        boxes.clear();
        ClearServiceTrace();
        SetEquipmentDescription("");
        ContextSwitcher switcher;
        switcher.Request(0);
        GoRealTime();
        EXPECT_EQ(switcher.Pending(), c.requested ? DataContext::RTCON : 0);
        EXPECT_EQ(Contains(ServiceTrace(), "CGuiManager::SetView"), c.requested);
        EXPECT_EQ(Contains(ServiceTrace(), "MicroscopeSelectCommand"),
                  !c.workstation && !c.requested);
        if (c.box) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back().text, c.box);
            if (c.workstation) {
                EXPECT_EQ(boxes.back().title, "Warning");
            }
        }
        if (c.requested) {
            EXPECT_EQ(std::string(IdentityString(IdentityEquipment)),
                      std::string("Bench (") + Pequip->microscope()->ItemText(microscopeAFM) + ")");
        }
        delete GetDataContext();
        SetProfileServiceHooks(ProfileServiceHooks{});
        ReleaseProfile();
    }
}

// The automation layer's switch to off-line work (the simplified screen's "Analyze Data") is the
// menus' own: it leaves real time and asks for the context of no file, never an image context.
TEST_F(MainMenuTest, TheAutomationSwitchToOffLineIsTheOffLineCommand) {
    RegisterMainContexts();
    DataContext::SetUiLoopEnabled(true);
    ContextSwitcher switcher;
    new DataContext(DataContext::TOP);
    switcher.Request(0);
    ClearServiceTrace();
    OffLine();
    EXPECT_EQ(switcher.Pending(), DataContext::NOOL);
    EXPECT_EQ(GetDataContext()->Id(), DataContext::UNKNOWN);
    EXPECT_TRUE(Contains(ServiceTrace(), "LeaveRealTime"));
    delete GetDataContext();
    DataContext::SetUiLoopEnabled(false);
    SetOffLineSwitch(nullptr);
    for (std::int32_t id : {DataContext::TOP, DataContext::RTCON})
        ContextSwitcher::SetContextMaker(id, nullptr);
    ContextSwitcher::SetStartPreparation(nullptr);
}

// A cancelled dialog restores the menus of the mode it was cancelled in.
TEST_F(MainMenuTest, NormalMenuBarRestoresTheMenusOfTheCurrentMode) {
    struct Case {
        std::int32_t context;
        const char* shown;  // the command it runs, or null for the main screen
    };
    const Case cases[] = {
        {DataContext::RTCON, "ShowRealTime"}, {DataContext::NOOL, "GoOffline"},
        {DataContext::OL, "GoOffline"},       {DataContext::TOP, nullptr},
        {DataContext::OLHIST, nullptr},  // counts neither as off-line nor as real time
    };
    ModeMenus none;
    SetModeMenus(none);
    ClearServiceTrace();
    NormalMenuBar();
    EXPECT_FALSE(Contains(ServiceTrace(), "ShowRealTime"));
    EXPECT_FALSE(Contains(ServiceTrace(), "GoOffline"));

    RegisterMainContexts();
    for (const Case& c : cases) {
        DataContext::SetUiLoopEnabled(true);
        new DataContext(c.context);
        ClearServiceTrace();
        NormalMenuBar();
        const auto trace = ServiceTrace();
        const bool realTime = Contains(trace, "ShowRealTime");
        const bool offLine = Contains(trace, "GoOffline");
        if (!c.shown) {
            EXPECT_FALSE(realTime || offLine) << c.context;
        } else {
            EXPECT_TRUE(Contains(trace, c.shown)) << c.context;
            EXPECT_FALSE(realTime && offLine) << c.context;
        }
        delete GetDataContext();
        DataContext::SetUiLoopEnabled(false);
    }
    SetModeMenus(none);
    SetOffLineSwitch(nullptr);
    for (std::int32_t id : {DataContext::TOP, DataContext::RTCON})
        ContextSwitcher::SetContextMaker(id, nullptr);
    ContextSwitcher::SetStartPreparation(nullptr);
}

// ---- The top level --------------------------------------------------------------------------------

TEST_F(MainMenuTest, ReenteringTheTopLevelBuildsNoSecondMenuBar) {
    RegisterMainContexts();
    ResetTopContextForTest();
    coretest::RunOnCore([] {
        ClearServiceTrace();
        auto* switcher = new ContextSwitcher;
        UI_WINDOW* firstBar = nullptr;
        for (int pass = 0; pass < 3; ++pass) {
            switcher->Request(DataContext::TOP);
            switcher->Switch();
            Deadline limit;
            limit.Set(5.0);
            while (switcher->Starting() && !limit.Expired()) Yield();
            ASSERT_TRUE(DataContext::IsTop());
            EXPECT_TRUE(GetDataContext()->IsActive());
            if (pass == 0) firstBar = GetScreenSet(kMainScreenSet).MenuBar();
            EXPECT_NE(firstBar, nullptr);
            EXPECT_EQ(GetScreenSet(kMainScreenSet).MenuBar(), firstBar);
        }
        const auto trace = ServiceTrace();
        EXPECT_EQ(CountOf(trace, "TopContext::TopContext"), 3);
        EXPECT_EQ(CountOf(trace, "BuildUserMenus"), 1);
        EXPECT_EQ(CountOf(trace, "RunStartupMacro"), 1);
        EXPECT_EQ(CountOf(trace, "DrawTitleScreen"), 1);
        delete switcher;
        delete GetDataContext();
        GetScreenSet(kMainScreenSet).DeleteWindows();
    });
    for (std::int32_t id : {DataContext::TOP, DataContext::RTCON})
        ContextSwitcher::SetContextMaker(id, nullptr);
    ContextSwitcher::SetStartPreparation(nullptr);
    delete gem;
}

TEST_F(MainMenuTest, TheToolBarHasRealtimeUnlessOnAWorkstationAndHelpWhenHelpExists) {
    // "|" for a gap.
    struct Case {
        bool workstation;
        bool help;
        const char* bar;
    };
    const Case cases[] = {
        {false, false, "Realtime | Offline"},
        {true, false, "Offline"},
        {false, true, "Realtime | Offline | Help"},
        {true, true, "Offline | Help"},
    };
    ScopedInstrumentRoot root("mainmenu_help");
    std::filesystem::create_directories(root / "help");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.workstation ? "workstation" : "normal") +
                     (c.help ? ", help" : ""));
        SetWorkstation(c.workstation);
        if (c.help)
            ASSERT_TRUE(helpSystem.Enable(DirName("c:\\help"), DirName("c:\\help")));
        else
            helpSystem.Disable();
        ResetTopContextForTest();
        TopContext top;
        top.Start();
        UI_WINDOW* bar = GetScreenSet(kMainScreenSet).Window();
        ASSERT_NE(bar, nullptr);
        std::string items;
        for (LayoutItem* item = bar->layout->FirstChild(); item; item = item->Next()) {
            if (!items.empty()) items += ' ';
            const auto* button = dynamic_cast<ToolButton*>(item->Object());
            items += button ? button->HelpText() : "|";
        }
        EXPECT_EQ(items, c.bar);
        // The clock ticker came with the first construction of the run.
        EXPECT_NE(RunClockTicker(), nullptr);
        GetScreenSet(kMainScreenSet).DeleteWindows();
        delete gem;
    }
    helpSystem.Disable();
    ResetTopContextForTest();
    EXPECT_EQ(RunClockTicker(), nullptr);
}

TEST(AboutBox, TheFileTimeReadsMonthDayYearAndAPaddedClock) {
    const struct {
        int year, month, day, hour, minute, second;
        const char* text;
    } cases[] = {
        {2026, 3, 5, 9, 7, 3, "3/5/2026 9:07:03"},
        {1999, 12, 31, 23, 59, 59, "12/31/1999 23:59:59"},
        {2030, 1, 1, 0, 0, 0, "1/1/2030 0:00:00"},
    };
    for (const auto& c : cases) {
        std::tm t{};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(AboutFileTimeText(t), c.text);
    }
}

// ---- The title screen -------------------------------------------------------------------------------

class TitleScreen : public ::testing::Test {
protected:
    void SetUp() override {
        panelState.SetPath(::testing::TempDir() + "title_golden.pan");
        device.Open();
        grDevice = &device;
        SetVersionText("1.0");
        ResetTopContextForTest();
    }
    void TearDown() override {
        grDevice = nullptr;
        ResetTopContextForTest();
    }
    MemoryDisplay display;
    GrScreenDevice device{display};
};

TEST_F(TitleScreen, ThePlainAndTheEditionTitle) {
    struct Case {
        const char* golden;
        int microscope, controller;
        const char* product;  // the name the About box shows afterwards
    };
    const Case cases[] = {
        {"title_plain", microscopeAFM, 1, "Corvane"},
        {"title_profiler", microscopeSeriesOrrin, 1, "Corvane"},
        {"title_edition", microscopeAFM, 9, "Tarvin NV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        ResetTopContextForTest();
        DrawTitleScreen(c.microscope, c.controller);
        EXPECT_STREQ(TitleProductName(), c.product);
        EXPECT_TRUE(MatchesGolden(display, MENUS_GOLDEN_DIR, c.golden));
    }
}

}  // namespace
