// The simplified operator screen against a scripted instrument and operator: reading kidstep.par,
// the fallbacks by equipment, the panel's buttons over the load state, the tip and navigation,
// loading and collecting, and the walks through both tip wizards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PC/graphics/kidstep/kidstep.h"
#include "PC/graphics/kidstep/kidstepconfig.h"
#include "PC/graphics/kidstep/tests/kidstepfake.h"
#include "PC/graphics/kidstep/tipwizard.h"
#include "System/filename.h"

namespace {

namespace fs = std::filesystem;
using kidsteptest::FakeInstrument;
using Lines = std::vector<std::string>;

class KidstepTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) /
                ("kidstep-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_));
        fs::remove_all(root_);
        fs::create_directories(root_);
        oldRoot_ = InstrumentRoot();
        ResetDriveTableForTest();
        SetInstrumentRoot(root_.string());
        Install();
    }
    void TearDown() override {
        SetKidstepServices(DefaultKidstepServices());
        SetInstrumentRoot(oldRoot_);
        ResetDriveTableForTest();
        fs::remove_all(root_);
    }
    void Install() { SetKidstepServices(fake.Services()); }

    void WriteConfig(const std::string& body) {
        std::ofstream(root_ / "kidstep.par") << "Corvane Data File\r\n" << body;
    }
    KidstepConfig Read(const char* name = "main") {
        return ReadKidstepConfig(FileName("c:\\kidstep.par"), name, fake.Services().profileExists);
    }
    static std::string Section(const std::string& name, const std::string& records) {
        return "kidstep config = " + name + "\r\n{\r\n" + records + "}\r\n";
    }

    FakeInstrument fake;
    fs::path root_;
    std::string oldRoot_;
    static inline int counter_ = 0;
};

// ---- kidstep.par ---------------------------------------------------------------------------------

struct ConfigCase {
    const char* what;
    const char* file;  // null: no file
    const char* shortName;
    const char* profile;
    KidstepLoading loading;
    KidstepNavigation navigation;
    bool adjust;
};

TEST_F(KidstepTest, ConfigurationReadsTheNamedSectionAndKeepsDefaultsForWhatIsMissing) {
    using L = KidstepLoading;
    using N = KidstepNavigation;
    const std::string full =
        "profile short name = fast\r\nprofile = Fast scans\r\n"
        "loading = shuttle\r\nnavigation = navigator\r\n"
        "pre-engage adjust = true\r\n";
    const std::string other = Section("other", "loading = none\r\n");
    const std::string named = other + Section("main", full);
    const std::string onlyLoading = Section("main", "loading = none\r\n");
    const std::string tackball = Section("main", "navigation = tackball\r\nloading = loader\r\n");
    const std::string unknownChoice = Section("main", "loading = robot\r\nnavigation = mouse\r\n");
    const std::string unnamed = other;
    const ConfigCase cases[] = {
        {"no file", nullptr, "default", "Default", L::loader, N::tackball, false},
        {"no section of that name", unnamed.c_str(), "default", "Default", L::loader, N::tackball,
         false},
        {"only one record", onlyLoading.c_str(), "default", "Default", L::none, N::tackball, false},
        {"the named section after another", named.c_str(), "fast", "Fast scans", L::shuttle,
         N::navigator, true},
        {"tackball spelt so", tackball.c_str(), "default", "Default", L::loader, N::tackball,
         false},
        {"a value that is no choice", unknownChoice.c_str(), "default", "Default", L::loader,
         N::tackball, false},
        {"not an instruction file", "garbage {{{\r\n", "default", "Default", L::loader, N::tackball,
         false},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(root_ / "kidstep.par");
        if (c.file) WriteConfig(c.file);
        const KidstepConfig config = Read();
        EXPECT_EQ(config.profileShortName, c.shortName);
        EXPECT_EQ(config.profile, c.profile);
        EXPECT_EQ(config.loading, c.loading);
        EXPECT_EQ(config.navigation, c.navigation);
        EXPECT_EQ(config.preEngageAdjust, c.adjust);
    }
}

TEST_F(KidstepTest, TheProfileShortNameMustBeABareNameOfAnExistingProfile) {
    const std::string longest(35, 'p');
    const std::string tooLong(36, 'p');
    fake.profiles = {"default", "fast", "x..y", longest, tooLong};
    struct Case {
        std::string name;
        const char* taken;
    };
    const Case cases[] = {
        {"fast", "fast"},          {longest, longest.c_str()}, {tooLong, "default"},
        {"..\\\\fast", "default"}, {"..", "default"},          {"x..y", "default"},
        {"sub/fast", "default"},   {"c:fast", "default"},      {"missing", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig(Section("main", "profile short name = " + c.name + "\r\n"));
        EXPECT_EQ(Read().profileShortName, c.taken);
    }
}

// ---- Fallbacks by equipment ----------------------------------------------------------------------

TEST_F(KidstepTest, TheConfigurationFallsBackToWhatTheEquipmentHas) {
    using L = KidstepLoading;
    using N = KidstepNavigation;
    struct Case {
        const char* loading;
        const char* navigation;
        bool loader;
        bool motorized;
        bool wafer;
        L loadingNow;
        N navigationNow;
        int loadState;
        bool navigated;
    };
    const Case cases[] = {
        {"loader", "tackball", true, true, true, L::loader, N::tackball, kLoadIn, false},
        {"loader", "tackball", true, true, false, L::loader, N::tackball, kLoadOut, false},
        {"loader", "navigator", false, true, false, L::shuttle, N::navigator, kLoadUnknown, false},
        {"loader", "tackball", false, false, false, L::none, N::none, kLoadIn, true},
        {"shuttle", "tackball", true, false, false, L::none, N::none, kLoadIn, true},
        {"shuttle", "none", true, true, false, L::shuttle, N::none, kLoadUnknown, true},
        {"none", "tackball", true, true, true, L::none, N::tackball, kLoadIn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loading) + "/" + c.navigation + " loader " +
                     std::to_string(c.loader) + " motorised " + std::to_string(c.motorized));
        WriteConfig(Section("main", std::string("loading = ") + c.loading +
                                        "\r\nnavigation = " + c.navigation + "\r\n"));
        fake.loader = c.loader;
        fake.motorized = c.motorized;
        fake.wafer = c.wafer;
        KidstepScreen screen;
        screen.Show();
        EXPECT_EQ(screen.Loading(), c.loadingNow);
        EXPECT_EQ(screen.Navigation(), c.navigationNow);
        EXPECT_EQ(screen.LoadState(), c.loadState);
        EXPECT_EQ(screen.Navigated(), c.navigated);
        EXPECT_TRUE(screen.Built());
    }
}

TEST_F(KidstepTest, ShowingSelectsTheConfiguredProfileOnlyWhenAnotherIsInForceAndClosesScreens) {
    WriteConfig(Section("main", "profile short name = fast\r\n"));
    fake.profile = "FAST";
    {
        KidstepScreen screen;
        screen.Show();
        EXPECT_EQ(fake.log, (Lines{"close screens"}));
    }
    fake.log.clear();
    fake.profile = "default";
    KidstepScreen screen;
    screen.Show();
    screen.Show();
    EXPECT_EQ(fake.log, (Lines{"profile fast", "close screens", "close screens"}));
}

// ---- The panel's buttons -------------------------------------------------------------------------

// "text+" enabled, "text-" disabled.
Lines Shown(const KidstepScreen& screen) {
    Lines out;
    for (const KidstepButton& b : screen.Buttons()) out.push_back(b.text + (b.enabled ? "+" : "-"));
    return out;
}

TEST_F(KidstepTest, ButtonsFollowTheLoadStateTheTipAndNavigation) {
    enum Tip { withdrawn, engaged, between };
    struct Case {
        const char* what;
        bool loader;
        bool wafer;
        const char* steps;  // L load/unload, N navigate, before the tip state is set
        Tip tip;
        Lines buttons;
    };
    const Case cases[] = {
        {"loader, no wafer",
         true,
         false,
         "",
         withdrawn,
         {"Load Wafer+", "Navigate-", "Collect Data-", "Analyze Data+", "Replace Tip+"}},
        {"loader, wafer on the stage",
         true,
         true,
         "",
         withdrawn,
         {"Unload Wafer+", "Navigate+", "Collect Data-", "Analyze Data+", "Replace Tip+"}},
        {"loaded, navigated",
         true,
         false,
         "LN",
         withdrawn,
         {"Unload Wafer+", "Navigate+", "Collect Data+", "Analyze Data+", "Replace Tip+"}},
        {"navigated, then unloaded",
         true,
         false,
         "LNL",
         withdrawn,
         {"Load Wafer+", "Navigate-", "Collect Data-", "Analyze Data+", "Replace Tip+"}},
        {"navigated, engaged",
         true,
         false,
         "LN",
         engaged,
         {"Unload Wafer-", "Navigate-", "Abort Data Collection+", "Analyze Data+", "Replace Tip+"}},
        {"navigated, in between",
         true,
         false,
         "LN",
         between,
         {"Unload Wafer-", "Navigate-", "Abort Data Collection+", "Analyze Data+", "Replace Tip+"}},
        {"shuttle, state unknown",
         false,
         false,
         "",
         withdrawn,
         {"Unload Sample+", "Navigate-", "Collect Data-", "Analyze Data+", "Replace Tip+"}},
        {"shuttle, unloaded",
         false,
         false,
         "L",
         withdrawn,
         {"Load Sample+", "Navigate-", "Collect Data-", "Analyze Data+", "Replace Tip+"}},
        {"shuttle, loaded and navigated",
         false,
         false,
         "LLN",
         withdrawn,
         {"Unload Sample+", "Navigate+", "Collect Data+", "Analyze Data+", "Replace Tip+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake = FakeInstrument{};
        fake.loader = c.loader;
        fake.wafer = c.wafer;
        Install();
        KidstepScreen screen;
        screen.Show();
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'L') screen.LoadUnload();
            if (*s == 'N') screen.Navigate();
        }
        fake.withdrawn = c.tip == withdrawn;
        fake.engaged = c.tip == engaged;
        EXPECT_EQ(Shown(screen), c.buttons);
    }
}

TEST_F(KidstepTest, WithoutAMotorisedStageOnlyCollectAnalyseAndReplaceRemainAndCollectIsOpen) {
    fake.motorized = false;
    fake.loader = false;
    Install();
    KidstepScreen screen;
    screen.Show();
    EXPECT_EQ(Shown(screen), (Lines{"Collect Data+", "Analyze Data+", "Replace Tip+"}));
}

// ---- Loading -------------------------------------------------------------------------------------

TEST_F(KidstepTest, TheShuttleMovesTheStageAndAStageErrorLeavesTheStateUnknown) {
    fake.loader = false;
    Install();
    KidstepScreen screen;
    screen.Show();
    fake.log.clear();
    screen.LoadUnload();  // unknown counts as in: unload
    EXPECT_EQ(screen.LoadState(), kLoadOut);
    screen.LoadUnload();
    EXPECT_EQ(screen.LoadState(), kLoadIn);
    fake.stageError = 3;
    screen.LoadUnload();
    EXPECT_EQ(screen.LoadState(), kLoadUnknown);
    const Lines move = {"message Stage: Stage is in motion..."};
    EXPECT_EQ(fake.log, (Lines{"message Stage: Stage is in motion...", "stage 2", "erase",
                               "message Stage: Stage is in motion...", "stage 1", "erase",
                               "message Stage: Stage is in motion...", "stage 2",
                               "error Stage limit reached", "erase"}));
}

TEST_F(KidstepTest, TheLoaderLoadsAndTheWaferSensorDecidesTheState) {
    KidstepScreen screen;
    screen.Show();
    screen.Navigate();
    fake.log.clear();
    screen.LoadUnload();
    EXPECT_EQ(screen.LoadState(), kLoadIn);
    EXPECT_FALSE(screen.Navigated());
    screen.Navigate();
    EXPECT_TRUE(screen.Navigated());
    // The loader could not take the wafer away: the sensor still sees it.
    fake.wafer = true;
    Install();
    SetKidstepServices([&] {
        KidstepServices s = fake.Services();
        s.unloadWafer = [&] {
            fake.log.push_back("unload wafer");
            return false;
        };
        return s;
    }());
    screen.LoadUnload();
    EXPECT_EQ(screen.LoadState(), kLoadIn);
    EXPECT_EQ(fake.log, (Lines{"load wafer", "move to", "unload wafer"}));
}

TEST_F(KidstepTest, WithoutNavigationLoadingKeepsCollectOpen) {
    WriteConfig(Section("main", "navigation = none\r\n"));
    KidstepScreen screen;
    screen.Show();
    EXPECT_TRUE(screen.Navigated());
    screen.LoadUnload();
    screen.LoadUnload();
    EXPECT_TRUE(screen.Navigated());
    EXPECT_EQ(Shown(screen).at(1), "Collect Data+");
}

TEST_F(KidstepTest, NavigatorSetsNavigatedWithoutOpeningMoveTo) {
    WriteConfig(Section("main", "navigation = navigator\r\n"));
    KidstepScreen screen;
    screen.Show();
    fake.log.clear();
    screen.Navigate();
    EXPECT_TRUE(screen.Navigated());
    EXPECT_TRUE(fake.log.empty());
}

// ---- Collecting ----------------------------------------------------------------------------------

TEST_F(KidstepTest, CollectingEngagesCapturesAndReportsEachOutcome) {
    struct Case {
        const char* what;
        bool adjust;
        bool collectAnswer;
        bool engageOk;
        bool captureOk;
        bool pressAbort;
        bool stillEngaged;
        Lines log;
        bool aborted;
    };
    const std::string wait = "wait Data Collect: Data collection in progress [&Abort]";
    const Case cases[] = {
        {"success",
         false,
         true,
         true,
         true,
         false,
         false,
         {"engage", "open screens", wait, "capture", "wait down", "close screens",
          "say Collect Data: Data collection successful"},
         false},
        {"failed engage",
         false,
         true,
         false,
         true,
         false,
         false,
         {"engage", "close screens", "say Collect Data: Data collection failed"},
         false},
        {"failed capture, still engaged",
         false,
         true,
         true,
         false,
         false,
         true,
         {"engage", "open screens", wait, "capture", "wait down", "withdraw", "close screens",
          "say Collect Data: Data collection failed"},
         false},
        {"aborted in the wait box",
         false,
         true,
         true,
         false,
         true,
         false,
         {"engage", "open screens", wait, "capture", "withdraw", "wait down", "close screens",
          "say Collect Data: Data collection aborted"},
         true},
        {"adjusted, then engaged",
         true,
         true,
         true,
         true,
         false,
         false,
         {"open screens", "CollectData", "engage", "open screens", wait, "capture", "wait down",
          "close screens", "say Collect Data: Data collection successful"},
         false},
        {"aborted before the engage",
         true,
         false,
         true,
         true,
         false,
         false,
         {"open screens", "CollectData", "close screens",
          "say Collect Data: Data collection aborted"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake = FakeInstrument{};
        WriteConfig(Section(
            "main", std::string("pre-engage adjust = ") + (c.adjust ? "true" : "false") + "\r\n"));
        fake.collectAnswer = c.collectAnswer;
        fake.engageOk = c.engageOk;
        fake.captureOk = c.captureOk;
        fake.stillEngaged = c.stillEngaged;
        if (c.pressAbort) fake.duringCapture = [&] { fake.waitBoxAbort(); };
        Install();
        KidstepScreen screen;
        screen.Show();
        EXPECT_EQ(screen.PreEngageAdjust(), c.adjust);
        fake.log.clear();
        const bool ok = screen.CollectData();
        EXPECT_EQ(ok, c.engageOk && c.captureOk && c.collectAnswer);
        EXPECT_EQ(screen.Collected(), ok);
        EXPECT_EQ(screen.Aborted(), c.aborted);
        EXPECT_EQ(fake.log, c.log);
    }
}

TEST_F(KidstepTest, AnalyseSwitchesToOffLine) {
    KidstepScreen screen;
    screen.Show();
    fake.log.clear();
    screen.Analyse();
    EXPECT_EQ(fake.log, (Lines{"offline"}));
}

// ---- The tip wizards -----------------------------------------------------------------------------

constexpr int B = kWizardBack, N = kWizardNext, C = kWizardCancel;

struct WalkCase {
    const char* what;
    std::deque<int> pages;
    std::deque<int> asks;
    std::deque<bool> laser;
    std::deque<bool> tune;
    std::deque<int> unsafe;
    bool peck;
    bool debug;
    Lines walk;  // without the stage moves and messages
};

Lines WithoutMoves(const Lines& log) {
    Lines out;
    for (const std::string& l : log)
        if (l.rfind("page", 0) == 0 || l.rfind("ask", 0) == 0 || l.rfind("xy", 0) == 0 ||
            l == "laser" || l == "tune" || l == "locate")
            out.push_back(l);
    return out;
}

void Walk(FakeInstrument& fake, const WalkCase& c, void (*wizard)()) {
    fake = FakeInstrument{};
    fake.pages = c.pages;
    fake.asks = c.asks;
    fake.laser = c.laser;
    fake.tune = c.tune;
    fake.unsafe = c.unsafe;
    fake.peck = c.peck;
    fake.debug = c.debug;
    SetKidstepServices(fake.Services());
    wizard();
    EXPECT_EQ(WithoutMoves(fake.log), c.walk);
    EXPECT_TRUE(fake.pages.empty()) << "pages left unanswered";
    EXPECT_TRUE(fake.asks.empty()) << "questions left unanswered";
}

const std::string kRetry = " Re-adjust Laser/Switch Tip/&Cancel";

TEST_F(KidstepTest, TheStageWizardWalksItsStates) {
    const WalkCase cases[] = {
        {"cancel on the first page", {C}, {}, {}, {}, {}, false, false, {"page new nb", "xy 1"}},
        {"back on the first page stays there",
         {B, C},
         {},
         {},
         {},
         {},
         false,
         false,
         {"page new nb", "page new nb", "xy 1"}},
        {"straight through",
         {N, N, N},
         {},
         {},
         {},
         {},
         false,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "laser", "xy 1", "xy 1"}},
        {"debug mode skips the laser check",
         {N, N, N},
         {},
         {false},
         {},
         {},
         false,
         true,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "xy 1", "xy 1"}},
        {"back from the cantilever page locates again",
         {N, B, C},
         {},
         {},
         {},
         {},
         false,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "locate", "xy 2", "page cant", "xy 1"}},
        {"back from the photodetector page",
         {N, N, B, C},
         {},
         {},
         {},
         {},
         false,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "page cant", "xy 1"}},
        {"weak laser, re-adjust",
         {N, N, N, N, N},
         {0},
         {false, true},
         {},
         {},
         false,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "laser", "ask laser" + kRetry,
          "xy 1", "page cant", "page photo", "laser", "xy 1", "xy 1"}},
        {"weak laser, switch tip",
         {N, N, N, C},
         {1},
         {false},
         {},
         {},
         false,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "laser", "ask laser" + kRetry,
          "xy 1", "page new nb", "xy 1"}},
        {"weak laser, cancel",
         {N, N, N},
         {2},
         {false},
         {},
         {},
         false,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "laser", "ask laser" + kRetry,
          "xy 1", "xy 1"}},
        {"unsafe move, focus again",
         {N, C},
         {0},
         {},
         {},
         {1, 0},
         false,
         false,
         {"page new nb", "locate", "ask unsafe &Focus Tip/&Cancel", "locate", "xy 2", "page cant",
          "xy 1"}},
        {"unsafe move, cancel",
         {N},
         {1},
         {},
         {},
         {1},
         false,
         false,
         {"page new nb", "locate", "ask unsafe &Focus Tip/&Cancel", "xy 1"}},
        {"peck mode tunes",
         {N, N, N},
         {},
         {},
         {true},
         {},
         true,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "laser", "xy 1", "tune",
          "xy 1"}},
        {"failed tune, re-adjust",
         {N, N, N, N, N},
         {0},
         {},
         {false, true},
         {},
         true,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "laser", "xy 1", "tune",
          "ask tune" + kRetry, "page cant", "page photo", "laser", "xy 1", "tune", "xy 1"}},
        {"failed tune, switch tip",
         {N, N, N, C},
         {1},
         {},
         {false},
         {},
         true,
         false,
         {"page new nb", "locate", "xy 2", "page cant", "page photo", "laser", "xy 1", "tune",
          "ask tune" + kRetry, "page new nb", "xy 1"}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        Walk(fake, c, &RunStageTipWizard);
    }
}

TEST_F(KidstepTest, TheStageWizardMovesToTheReplacePointAndThenToFocus) {
    fake.pages = {N, C};
    Install();
    RunStageTipWizard();
    EXPECT_EQ(fake.log, (Lines{"message Tip Replace: Moving to tip replace position",
                               "to replace 0", "z move", "erase", "setup", "page new nb", "locate",
                               "message Tip Replace: Moving to tip replace focus", "to replace 0",
                               "lift 0", "to focus", "xy 2", "erase", "page cant", "xy 1"}));
}

TEST_F(KidstepTest, TheManualWizardWalksItsStates) {
    const WalkCase cases[] = {
        {"cancel on the first page", {C}, {}, {}, {}, {}, false, false, {"page new nb"}},
        {"back on the first page stays there",
         {B, C},
         {},
         {},
         {},
         {},
         false,
         false,
         {"page new nb", "page new nb"}},
        {"straight through",
         {N, N, N},
         {},
         {},
         {},
         {},
         false,
         false,
         {"page new nb", "page cant", "page photo fin", "xy 1"}},
        {"back and forth",
         {N, N, B, B, N, N, N},
         {},
         {},
         {},
         {},
         false,
         false,
         {"page new nb", "page cant", "page photo fin", "page cant", "page new nb", "page cant",
          "page photo fin", "xy 1"}},
        {"cancel on the photodetector page",
         {N, N, C},
         {},
         {},
         {},
         {},
         false,
         false,
         {"page new nb", "page cant", "page photo fin"}},
        {"peck mode tunes",
         {N, N, N},
         {},
         {},
         {true},
         {},
         true,
         false,
         {"page new nb", "page cant", "page photo fin", "xy 1", "tune"}},
        {"failed tune, re-adjust",
         {N, N, N, N, N},
         {0},
         {},
         {false, true},
         {},
         true,
         false,
         {"page new nb", "page cant", "page photo fin", "xy 1", "tune", "ask tune" + kRetry,
          "page cant", "page photo fin", "xy 1", "tune"}},
        {"failed tune, switch tip",
         {N, N, N, C},
         {1},
         {},
         {false},
         {},
         true,
         false,
         {"page new nb", "page cant", "page photo fin", "xy 1", "tune", "ask tune" + kRetry,
          "page new nb"}},
        {"failed tune, cancel",
         {N, N, N},
         {2},
         {},
         {false},
         {},
         true,
         false,
         {"page new nb", "page cant", "page photo fin", "xy 1", "tune", "ask tune" + kRetry}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        Walk(fake, c, &RunManualTipWizard);
    }
}

TEST_F(KidstepTest, ReplaceTipExchangesOrRunsTheWizardTheInstrumentNeeds) {
    struct Case {
        bool exchanger;
        bool motorized;
        Lines log;
    };
    const Case cases[] = {
        {true, true, {"change tip"}},
        {true, false, {"change tip"}},
        {false,
         true,
         {"message Tip Replace: Moving to tip replace position", "to replace 0", "z move", "erase",
          "setup", "page new nb", "xy 1"}},
        {false, false, {"page new nb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.exchanger) + std::to_string(c.motorized));
        fake = FakeInstrument{};
        fake.tipExchange = c.exchanger;
        fake.motorized = c.motorized;
        fake.pages = {C};
        Install();
        ReplaceTip();
        EXPECT_EQ(fake.log, c.log);
        fake.pages.clear();
    }
}

}  // namespace
