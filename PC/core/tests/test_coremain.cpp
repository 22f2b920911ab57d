// The start-up changes process-wide state and the shutdown ends the core thread, so each run of
// them happens in a child process of its own (a death test that must exit with 0).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "PC/automation/automation.h"
#include "PC/graphics/bars/bars.h"
#include "PC/graphics/help/helpsystem.h"
#include "PC/graphics/kidstep/kidstepservices.h"
#include "PC/graphics/menus/mainmenu.h"
#include "PC/graphics/menus/topcontext.h"
#include "PC/params/equipplist.h"
#include "PC/params/parmlist.h"
#include "PC/params/systemplist.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/engage.h"
#include "PC/realtime/rtscreen.h"
#include "PC/recipes/recipes.h"
#include "PC/toolkit/gui.h"
#include "PC/toolkit/messages.h"
#include "System/action.h"
#include "PC/core/cmdline.h"
#include "PC/core/coremain.h"
#include "PC/core/servicehooks.h"
#include "System/debserver.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "System/processman.h"
#include "System/servicetrace.h"
#include "resources/colorresources.h"
#include "resources/helpresources.h"
#include "sim/controller/simcontroller.h"
#include "System/settingsfile.h"
#include "System/sysman.h"
#include "System/tests/coretest.h"
#include "platform/dsp/dspdriver.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------- helpers

// The body of a child: its failures go to standard error, its exit code says whether all held.
void ChildRun(const std::function<void()>& body) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                     r.message());
    }
    std::fflush(nullptr);
    std::_Exit(failed ? 1 : 0);
}

#define IN_CHILD(body) EXPECT_EXIT(ChildRun(body), ::testing::ExitedWithCode(0), "")

std::string MakeTempDir() {
    std::string pattern = ::testing::TempDir() + "quillcore_XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

struct Args {
    explicit Args(std::initializer_list<const char*> args) {
        for (const char* a : args) words.emplace_back(a);
        for (auto& w : words) pointers.push_back(w.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

// Records the boxes and answers them: by a rule when given, else with their defaults.
struct Boxes {
    std::vector<MessageBoxRequest> seen;
    std::function<bool(const MessageBoxRequest&)> rule;
    Boxes() {
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            seen.push_back(r);
            return rule ? rule(r) : r.defaultAnswer;
        });
    }
    ~Boxes() { SetMessageBoxAnswerHook({}); }
    const MessageBoxRequest* Find(const std::string& text) const {
        for (const auto& r : seen)
            if (r.text == text) return &r;
        return nullptr;
    }
    // Whether a box showed the text (among other lines).
    bool Showed(const std::string& piece) const {
        for (const auto& r : seen)
            if (r.text.find(piece) != std::string::npos) return true;
        return false;
    }
};

struct ShutdownRequests {
    std::vector<int> codes;
    ShutdownRequests() {
        SetShutdownRequestHandler([this](int code) { codes.push_back(code); });
    }
    ~ShutdownRequests() { SetShutdownRequestHandler({}); }
};

// Every name of `expected` appears in `trace`, in this order.
void ExpectInOrder(const std::vector<std::string>& trace,
                   const std::vector<std::string>& expected) {
    std::size_t at = 0;
    for (const std::string& name : expected) {
        while (at < trace.size() && trace[at] != name) ++at;
        if (at == trace.size()) {
            std::string all;
            for (const auto& t : trace) all += t + " ";
            ADD_FAILURE() << "missing or out of order: " << name << "\ntrace: " << all;
            return;
        }
        ++at;
    }
}

bool Contains(const std::vector<std::string>& trace, const std::string& name) {
    for (const auto& t : trace)
        if (t == name) return true;
    return false;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the start-up with the instrument directory given by QUILL_ROOT.
void Boot(const std::string& root, Args args) {
    setenv("QUILL_ROOT", root.c_str(), 1);
    coretest::RunOnCore([&] { CoreBoot(args.argc(), args.argv()); });
}

// An instrument directory without system.par that holds a file of the operator's.
std::string OperatorsDir() {
    const std::string root = MakeTempDir();
    std::ofstream(root + "/notes.txt") << "mine\n";
    return root;
}

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The built-in colour tables, for parameter directories that a test makes by hand.
std::string BuiltinColours() {
    const BuiltinFile* colours = BuiltinColorPar();
    return std::string(static_cast<const char*>(colours->data), colours->size);
}

// Sets the file's modification time `seconds` into the past.
void AgeFile(const std::string& path, int seconds) {
    const std::time_t t = std::time(nullptr) - seconds;
    const timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// What went to the debug log and the console.
std::string Logged() { return DebugSink::ConsoleText() + DebugSink::LogText(); }

// Start-up leaves the console off (the debug window turns it on); a developer who wants the
// start-up in the debug log checks "LogAllChecked" in the debug filter, which the panel state
// keeps. This panel state holds that filter and the sections given.
std::string LoggingPanelState(const std::string& sections = "") {
    return "Panel state\r\n\r\nDebug\r\n{\r\n\tFilter flags = Always LogAllChecked\r\n}\r\n" +
           sections;
}

// A parameter directory made by hand with that panel state (and its colour tables).
void WriteLoggingParameters(const std::string& root, const std::string& sections = "") {
    WriteFile(root + "/par/default.pan", LoggingPanelState(sections));
    WriteFile(root + "/par/color.par", BuiltinColours());
}

// Logs everything from now on, as the filter above does.
void LogEverything() {
    coretest::RunOnCore([] { DebugFilterSet(dtLogAllChecked, true); });
}

// The core's half of the shutdown, as the shell runs it; waits for the core thread to end.
void Shutdown() {
    semaphore done(0);
    ArgFnAction shutdown(FnRef(&CoreShutdown), 1, ActionArgs::List(acNone, acPointer));
    ActionCall(&shutdown, &done);
    done.wait();
    for (int i = 0; i < 5000 && !CoreThreadEnded(); ++i) usleep(1000);
    EXPECT_TRUE(CoreThreadEnded());
}

class CoreMainTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

const char* const kMissingQuestion = "Missing system.par\nContinue with defaults?";

// ---------------------------------------------------------------------------- start-up and shutdown

TEST_F(CoreMainTest, NewInstrumentDirectoryBootsAndShutsDownInOrder) {
    IN_CHILD([] {
        const std::string root = MakeTempDir() + "/instrument";
        Boxes boxes;
        ShutdownRequests requests;
        ClearServiceTrace();
        DebugSink::Clear();
        Boot(root, Args{"quill"});

        // The directory was made with a default system.par, so nothing is asked.
        EXPECT_TRUE(fs::is_directory(root));
        EXPECT_TRUE(fs::is_regular_file(root + "/system.par"));
        EXPECT_EQ(InstrumentRoot(), root);
        EXPECT_STREQ(SystemParFile.FullPath(), "c:\\system.par");
        EXPECT_EQ(SystemParMissing, 0);
        EXPECT_EQ(boxes.Find(kMissingQuestion), nullptr);
        EXPECT_TRUE(requests.codes.empty());
        EXPECT_TRUE(CoreMainLoopRunning() || Contains(ServiceTrace(), "MainLoop"));
        // ... and is the virtual instrument's: its equipment list is the one in force.
        EXPECT_TRUE(fs::is_regular_file(root + "/equip/virtual.eqp"));
        EXPECT_STREQ(Psystem->equipment_file()->GetText(), "virtual.eqp");
        ASSERT_NE(Pequip, nullptr);
        EXPECT_EQ(Pequip->GetMicroscope(), microscopeAFM);
        EXPECT_STREQ(Pequip->scanner_file()->GetText(), "virtual.scn");

        ExpectInOrder(ServiceTrace(), {
                                          "DataFileLayerInit",
                                          "Psystem",
                                          "ResetDefaultProfile",
                                          "SetCaptureDirectory",
                                          "ColorTables::ColorTables",
                                          "FileMgr::Initialize",
                                          "DownloadDspFirmware",
                                          "Pequip",
                                          "RS232Manager::RS232Manager",
                                          "DisplayRequest",
                                          "Gui::Gui",
                                          "Gui::SetUp",
                                          "GrDevice::GrDevice",
                                          "GrDevice::Open",
                                          "GwinList::GwinList",
                                          "DisplayRequest",
                                          "ContextSwitcher::ContextSwitcher",
                                          "Automan::Automan",
                                          "Automan::Start",
                                          "BrowseDb::Start",
                                          "OfflineParms::OfflineParms",
                                          "LoadOfflineParms",
                                          "MainLoop",
                                          "CGuiManager::GetGuiEnabled",
                                      });
        // The virtual instrument's controller answers: normal mode, so the illumination is set up.
        EXPECT_TRUE(Contains(ServiceTrace(), "ConfigureIllumination"));
        EXPECT_FALSE(Contains(ServiceTrace(), "CorvInstance::CorvInstance"));
        EXPECT_EQ(Psystem->workstation_mode()->StoredIndex(), system_plist::kModeNormal);

        // Help is available (the new directory got the help file), so once the main loop has
        // entered the top level its tool bar carries the Help button; the clock ticker runs.
        EXPECT_EQ(activeHelp, &helpSystem);
        coretest::RunOnCore([] {
            for (int i = 0; i < 100000 && !(DataContext::IsTop() && GetDataContext()->IsActive());
                 ++i)
                Yield();
        });
        ASSERT_TRUE(DataContext::IsTop());
        std::vector<std::string> buttons;
        coretest::RunOnCore([&buttons] {
            UI_WINDOW* bar = GetScreenSet(kMainScreenSet).Window();
            for (UI_OBJECT* o = bar ? bar->First() : nullptr; o;
                 o = static_cast<UI_OBJECT*>(o->Next()))
                if (auto* button = dynamic_cast<ToolButton*>(o))
                    buttons.emplace_back(button->HelpText());
        });
        EXPECT_EQ(buttons, (std::vector<std::string>{"Realtime", "Offline", "Help"}));
        EXPECT_NE(RunClockTicker(), nullptr);

        // The debug server was given the log directory, which exists now.
        EXPECT_TRUE(fs::is_directory(root + "/log"));
        bool logRecord = false;
        for (const auto& sent : DebugSink::Records()) {
            if (sent.record.w[0] != Deb_DebugLog) continue;
            logRecord = true;
            EXPECT_EQ(fs::path(sent.text), fs::path(root + "/log"));
            EXPECT_EQ(sent.record.w[3],
                      static_cast<std::uint32_t>(Psystem->log_file_size_kb()->StoredValue()));
            EXPECT_EQ(sent.record.w[4],
                      static_cast<std::uint32_t>(Psystem->log_files()->StoredValue()));
        }
        EXPECT_TRUE(logRecord);

        // A setting changed during the run reaches system.par at shutdown.
        coretest::RunOnCore([] { Psystem->log_files()->SetValueRaw(37); });
        ClearServiceTrace();
        DebugSink::Clear();
        Shutdown();

        const std::vector<std::string> trace = ServiceTrace();
        ExpectInOrder(trace, {
                                 "EngageType::TipIsWithdrawn",
                                 "StopQControl",
                                 "Secsshutdown",
                                 "RecipeLayerStop",
                                 "DataContext::Stop",
                                 "FileMgr::Shutdown",
                                 "ConvertDataFiles",
                                 "ColorTables::~ColorTables",
                                 "ReplaceDataContext",
                                 "Gui::TakeDownScreen",
                                 "ScreenSet::DeleteWindows",
                                 "ScreenSet::DeleteWindows",
                                 "ScreenSet::DeleteWindows",
                                 "Gui::~Gui",
                                 "GrDevice::Close",
                                 "RS232Manager::~RS232Manager",
                                 "SaveCurrentDirs",
                                 "SaveSystemPar",
                                 "DataFileLayerClose",
                                 "DebugSettings",
                                 "CoreExit",
                                 "ReleaseSemaphore",
                             });
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), "ReleaseSemaphore");
        EXPECT_EQ(RunClockTicker(), nullptr);
        EXPECT_FALSE(Contains(trace, "EngageType::Withdraw"));  // the tip was withdrawn

        const auto records = DebugSink::Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().record.w[0], static_cast<std::uint32_t>(Deb_Exit));
        EXPECT_NE(ReadFile(root + "/system.par").find("37"), std::string::npos);
        // The new parameter directory got the built-in colour tables, written back unchanged, and
        // the image window's placement was kept.
        const BuiltinFile* colours = BuiltinColorPar();
        EXPECT_EQ(ReadFile(root + "/par/color.par"),
                  std::string(static_cast<const char*>(colours->data), colours->size));
        EXPECT_NE(ReadFile(root + "/par/default.pan").find("Corvane Image"), std::string::npos);
        // And the help directory got the built-in help file.
        const BuiltinFile* help = BuiltinHelpFile();
        EXPECT_EQ(ReadFile(root + "/help/corvane.hlp"),
                  std::string(static_cast<const char*>(help->data), help->size));
    });
}

TEST_F(CoreMainTest, AColourTableFileThatCannotBeUsedStopsStartUp) {
    struct Case {
        const char* name;
        const char* content;  // of par/color.par; none: no file
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, "Error opening c:.par.color.par"},
        {"one table", "\r\n\r\nColor Table 4\r\n\r\n1 2 3\r\n", "File error in color.par"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(ChildRun([&c] {
                        const std::string root = MakeTempDir();
                        std::ofstream(root + "/system.par", std::ios::binary)
                            << "\\*System list\r\n";
                        fs::create_directories(root + "/par");
                        if (c.content)
                            std::ofstream(root + "/par/color.par", std::ios::binary) << c.content;
                        try {
                            Boot(root, Args{"quill"});
                        } catch (const SysAbortError& e) {
                            std::fprintf(stderr, "%s", e.what());
                            std::_Exit(3);
                        }
                    }),
                    ::testing::ExitedWithCode(3), c.message);
    }
}

TEST_F(CoreMainTest, WithoutAControllerTheProgramRunsInWorkstationMode) {
    IN_CHILD([] {
        sim::InstallSimController()->SetScenario(sim::DspScenario::NoDevice);
        const std::string root = MakeTempDir() + "/instrument";
        Boxes boxes;
        ShutdownRequests requests;
        ClearServiceTrace();
        Boot(root, Args{"quill"});
        // Workstation mode for this run only: no illumination, and the setting is not saved.
        EXPECT_TRUE(Contains(ServiceTrace(), "DownloadDspFirmware"));
        EXPECT_FALSE(Contains(ServiceTrace(), "ConfigureIllumination"));
        EXPECT_EQ(Psystem->workstation_mode()->StoredIndex(), system_plist::kModeWorkstation);
        EXPECT_FALSE(Psystem->workstation_mode()->IsSet());
    });
}

// The virtual instrument is chosen by -i0/-i1, else by the panel state's entry, else on; off
// means no controller at all, which the start-up treats as a controller that does not answer.
TEST_F(CoreMainTest, VirtualInstrumentChoice) {
    struct Case {
        const char* name;
        const char* arg;         // a switch, or none
        const char* savedEntry;  // the panel state's "Virtual instrument", or none
        bool controller;
        const char* logged;  // in the debug log, or nothing expected
    };
    const Case cases[] = {
        {"default", nullptr, nullptr, true, nullptr},
        {"switch off", "-i0", nullptr, false, "the virtual instrument is off (-i0)"},
        {"setting off", nullptr, "Off", false, "the virtual instrument is off (panel state)"},
        {"setting in other case", nullptr, "oFF", false, "this run has no controller"},
        {"switch over setting", "-i1", "Off", true, nullptr},
        {"switch off over setting", "-i0", "On", false, "this run has no controller"},
        {"bad setting", nullptr, "maybe", true, "is \"maybe\", neither On nor Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IN_CHILD([&c] {
            // An instrument directory of our own, so that its panel state can be given.
            const std::string root = MakeTempDir();
            std::ofstream(root + "/system.par", std::ios::binary) << "\\*System list\r\n";
            const std::string pan = root + "/par/default.pan";
            const std::string panText = LoggingPanelState(
                c.savedEntry ? std::string("Controller\r\n{\r\n\tVirtual instrument = ") +
                                   c.savedEntry + "\r\n}\r\n"
                             : "");
            WriteLoggingParameters(root, panText.substr(LoggingPanelState().size()));
            Boxes boxes;
            ShutdownRequests requests;
            ClearServiceTrace();
            DebugSink::Clear();
            Boot(root, c.arg ? Args{"quill", c.arg} : Args{"quill"});
            EXPECT_EQ(SystemParMissing, 0);
            EXPECT_FALSE(boxes.Find(
                std::string("Command line argument(s) not recognized.\nCheck the argument(s) "
                            "you used with quill.exe before proceeding.\n") +
                kCommandLineUsage));
            EXPECT_EQ(platform::GetDspDriverBackend() != nullptr, c.controller);
            EXPECT_TRUE(Contains(ServiceTrace(), "DownloadDspFirmware"));
            EXPECT_EQ(Contains(ServiceTrace(), "ConfigureIllumination"), c.controller);
            // Without a controller: workstation mode for this run only.
            EXPECT_EQ(Psystem->workstation_mode()->StoredIndex(),
                      c.controller ? system_plist::kModeNormal : system_plist::kModeWorkstation);
            if (!c.controller) {
                EXPECT_FALSE(Psystem->workstation_mode()->IsSet());
            }
            // The console stays off; the choice is in the debug log.
            EXPECT_EQ(DebugSink::ConsoleText().find("virtual instrument"), std::string::npos);
            const std::string log = DebugSink::LogText();
            if (c.logged) {
                EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            }
            if (c.controller) {
                EXPECT_EQ(log.find("no controller"), std::string::npos) << log;
            }
            // The entry is only read: the file keeps it as it was (the debug settings are
            // written back after it).
            EXPECT_EQ(ReadFile(pan).rfind(panText, 0), 0u) << ReadFile(pan);
        });
    }
}

TEST_F(CoreMainTest, MissingSystemParAnsweredNoExits) {
    IN_CHILD([] {
        const std::string root = OperatorsDir();
        Boxes boxes;
        boxes.rule = [](const MessageBoxRequest& r) {
            return r.kind == MessageBoxKind::NoYes ? false : r.defaultAnswer;
        };
        ShutdownRequests requests;
        Boot(root, Args{"quill"});
        EXPECT_EQ(SystemParMissing, 1);
        ASSERT_GE(boxes.seen.size(), 2u);
        const MessageBoxRequest* question = boxes.Find(kMissingQuestion);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->kind, MessageBoxKind::NoYes);
        EXPECT_EQ(question->title, "Warning");
        const MessageBoxRequest* exitBox = boxes.Find("Program will now exit.");
        ASSERT_NE(exitBox, nullptr);
        EXPECT_EQ(exitBox->kind, MessageBoxKind::Ok);
        EXPECT_EQ(exitBox->title, "Exit");
        EXPECT_EQ(requests.codes, std::vector<int>{0});
        EXPECT_TRUE(CoreExiting());
    });
}

TEST_F(CoreMainTest, MissingSystemParAnsweredYesContinues) {
    IN_CHILD([] {
        const std::string root = OperatorsDir();
        Boxes boxes;
        boxes.rule = [](const MessageBoxRequest&) { return true; };
        ShutdownRequests requests;
        Boot(root, Args{"quill"});
        EXPECT_EQ(SystemParMissing, 1);
        EXPECT_NE(boxes.Find(kMissingQuestion), nullptr);
        const MessageBoxRequest* warning = boxes.Find(
            "Program will continue, using default 'system.par' settings.\nContact support personal to verify setup.");
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->kind, MessageBoxKind::Say);
        EXPECT_EQ(warning->title, "Warning");
        EXPECT_TRUE(requests.codes.empty());
        EXPECT_FALSE(CoreExiting());
    });
}

// ---------------------------------------------------------------------------- switches

TEST_F(CoreMainTest, SwitchesTakeEffect) {
    IN_CHILD([] {
        const std::string root = MakeTempDir() + "/i";
        Boxes boxes;
        ShutdownRequests requests;
        ClearServiceTrace();
        Boot(root,
             Args{"quill", "-a", "-f", "-o", "-v", "-n2", "-d", "-j", "-x", "/R", "-m=Batch.dll"});
        EXPECT_EQ(AutomationStartup, 1);
        EXPECT_EQ(CheckParFiles, 1);
        EXPECT_EQ(PowerFailOverride, 1);
        EXPECT_EQ(ConversionOverride, 1);
        EXPECT_TRUE(parmlist::ConversionOverride());
        EXPECT_EQ(GoRealTimeAtStart, 1);
        EXPECT_EQ(DebugMode, 1);
        EXPECT_EQ(InstanceNumber, 2);
        EXPECT_EQ(ScriptName, "Batch.dll");

        ASSERT_NE(corvInstance, nullptr);
        EXPECT_EQ(corvInstance->InstanceNumber(), 2);
        EXPECT_TRUE(corvInstance->DebugFlag());

        const MessageBoxRequest* debugBox =
            boxes.Find("System is in Debug mode,\nStage is disabled.");
        ASSERT_NE(debugBox, nullptr);
        EXPECT_EQ(debugBox->title, "Debug Mode");
        const MessageBoxRequest* warning = boxes.Find(
            std::string(
                "Command line argument(s) not recognized.\nCheck the argument(s) you used with quill.exe "
                "before proceeding.\n") +
            kCommandLineUsage);
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->kind, MessageBoxKind::Ok);
        EXPECT_EQ(warning->title, "WARNING");

        // -r: real time once the user interface is up; the script after that; no exit.
        ExpectInOrder(ServiceTrace(),
                      {"ContextSwitcher::MainLoop", "GoRealTime", "AskOk", "RunScript"});
        EXPECT_TRUE(requests.codes.empty());
    });
}

TEST_F(CoreMainTest, ScriptThenExitAsksBecauseTheTipIsEngaged) {
    IN_CHILD([] {
        struct Engaged : EngageType {
            bool TipIsWithdrawn() override { return false; }
            void Withdraw(int) override {}
        } engaged;
        SetCurrentEngageType(&engaged);
        const std::string root = MakeTempDir() + "/i";
        Boxes boxes;
        boxes.rule = [](const MessageBoxRequest& r) { return r.kind != MessageBoxKind::OkCancel; };
        ShutdownRequests requests;
        ClearServiceTrace();
        Boot(root, Args{"quill", "-me=Run.dll"});
        EXPECT_EQ(ScriptName, "Run.dll");
        EXPECT_TRUE(Contains(ServiceTrace(), "RunScript"));
        const MessageBoxRequest* ask = boxes.Find("Microscope is engaged.  Withdraw and exit?");
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->title, "Warning");
        // Cancelled: still running.
        EXPECT_TRUE(requests.codes.empty());
        EXPECT_FALSE(CoreExiting());
        SetCurrentEngageType(nullptr);
    });
}

// The simplified screen's tip wizard skips its laser check in debug mode: the start-up's bindings
// hand it the command line's switch.
TEST_F(CoreMainTest, TheSimplifiedScreenSeesTheDebugSwitch) {
    IN_CHILD([] {
        EXPECT_FALSE(DefaultKidstepServices().debugMode());
        BindParameterLayerServices();
        for (const int mode : {1, 0}) {
            DebugMode = mode;
            EXPECT_EQ(DefaultKidstepServices().debugMode(), mode != 0) << mode;
        }
    });
}

TEST_F(CoreMainTest, CurrentDirectorySwitchAppliesToALaterSystemFileOnly) {
    IN_CHILD([] {
        const std::string cwd = MakeTempDir();
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        Boxes boxes;
        boxes.rule = [](const MessageBoxRequest&) { return true; };
        Boot(MakeTempDir(), Args{"quill", "-c", "-sMy.par"});
        EXPECT_EQ(fs::path(InstrumentRoot()), fs::path(cwd));
        EXPECT_STREQ(SystemParFile.FullPath(), "c:\\my.par");
        EXPECT_EQ(SystemParMissing, 1);
    });
    IN_CHILD([] {
        const std::string cwd = MakeTempDir();
        const std::string root = MakeTempDir();
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        Boxes boxes;
        boxes.rule = [](const MessageBoxRequest&) { return true; };
        Boot(root, Args{"quill", "-sMy.par", "-c"});
        EXPECT_EQ(fs::path(InstrumentRoot()), fs::path(root));
        EXPECT_STREQ(SystemParFile.FullPath(), "c:\\my.par");
    });
    IN_CHILD([] {
        const std::string cwd = MakeTempDir();
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        Boxes boxes;
        Boot(MakeTempDir(), Args{"quill", "-c"});
        EXPECT_EQ(fs::path(InstrumentRoot()), fs::path(cwd));
        EXPECT_STREQ(SystemParFile.FullPath(), "c:\\system.par");
    });
    // A full path: its directory is the instrument directory and the file is read from there.
    IN_CHILD([] {
        const std::string dir = MakeTempDir();
        std::ofstream(dir + "/site.par", std::ios::binary)
            << "\\*System list\r\n\\Log files: 13\r\n\\Equipment file: nothere.eqp\r\n";
        WriteLoggingParameters(dir);
        Boxes boxes;
        const std::string arg = "-s" + dir + "/site.par";
        Boot(MakeTempDir(), Args{"quill", arg.c_str()});
        EXPECT_EQ(fs::path(InstrumentRoot()), fs::path(dir));
        EXPECT_STREQ(SystemParFile.FullPath(), "c:\\site.par");
        EXPECT_EQ(SystemParMissing, 0);
        EXPECT_EQ(boxes.Find(kMissingQuestion), nullptr);
        EXPECT_EQ(Psystem->log_files()->StoredValue(), 13);
        // An unreadable equipment file is only logged.
        EXPECT_NE(DebugSink::LogText().find("Unable to read equip file nothere.eqp"),
                  std::string::npos);
        EXPECT_FALSE(boxes.Showed("nothere.eqp"));
        EXPECT_NE(Pequip, nullptr);
    });
}

// Step 15 loads the debug settings, writes them back and leaves the console off: without the
// debug window nothing reaches the console; with it (-db) the enabled types do.
TEST_F(CoreMainTest, StartUpLeavesTheConsoleOffUntilTheDebugWindowOpens) {
    IN_CHILD([] {
        Boxes boxes;
        DebugSink::Clear();
        Boot(MakeTempDir() + "/i", Args{"quill"});
        bool switchedOff = false;
        for (const auto& sent : DebugSink::Records())
            switchedOff =
                switchedOff || (sent.record.w[0] == static_cast<std::uint32_t>(Deb_Console) &&
                                sent.record.w[1] == 0);
        EXPECT_TRUE(switchedOff) << "the settings were not written back";
        DebugSink::Clear();
        coretest::RunOnCore([] { Debug("after the start\n"); });
        EXPECT_EQ(Logged().find("after the start"), std::string::npos) << Logged();
    });
    // -d followed by 0 keeps the window closed.
    IN_CHILD([] {
        Boxes boxes;
        Boot(MakeTempDir() + "/i", Args{"quill", "-d0"});
        DebugSink::Clear();
        coretest::RunOnCore([] { Debug("after the start\n"); });
        EXPECT_EQ(Logged().find("after the start"), std::string::npos) << Logged();
    });
    IN_CHILD([] {
        Boxes boxes;
        Boot(MakeTempDir() + "/i", Args{"quill", "-db"});
        DebugSink::Clear();
        coretest::RunOnCore([] { Debug("after the start\n"); });
        EXPECT_NE(DebugSink::ConsoleText().find("after the start\n"), std::string::npos);
    });
}

TEST_F(CoreMainTest, DebugNotesNeedTheDebugWindow) {
    IN_CHILD([] {
        auto written = [] { return DebugSink::ConsoleText() + DebugSink::LogText(); };
        DebugSettings(true);
        DebugSink::Clear();
        DebugNote("before", false);
        EXPECT_EQ(written().find("before"), std::string::npos);
        Boxes boxes;
        Boot(MakeTempDir() + "/i", Args{"quill", "-db"});
        EXPECT_EQ(DebugMode, 0);
        EXPECT_EQ(boxes.Find("System is in Debug mode,\nStage is disabled."), nullptr);
        DebugSink::Clear();
        DebugNote("plain note", false);
        DebugNote("waiting", true);
        EXPECT_NE(written().find("plain note\n"), std::string::npos) << written();
        EXPECT_NE(written().find("waiting - Hit a key\n"), std::string::npos) << written();
    });
}

// ---------------------------------------------------------------------------- exit request

struct FakeScreen : rtScreen {
    int state = 0;
    int CaptureState() override { return state; }
};

struct FakeEngage : EngageType {
    bool withdrawn = true;
    bool TipIsWithdrawn() override { return withdrawn; }
    void Withdraw(int) override {}
};

TEST(RequestExit, AsksWhileCapturingOrEngagedAndOnlyOnceSucceeds) {
    FakeScreen screen;
    FakeEngage engage;
    SetRtScreen(&screen);
    SetCurrentEngageType(&engage);
    ResetCoreMainForTest();
    Boxes boxes;
    bool answer = false;
    boxes.rule = [&](const MessageBoxRequest&) { return answer; };
    ShutdownRequests requests;

    // Idle and withdrawn: no question.
    RequestExit();
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(requests.codes, std::vector<int>{0});
    EXPECT_TRUE(CoreExiting());
    RequestExit();  // once only
    EXPECT_EQ(requests.codes.size(), 1u);

    struct Case {
        int capture;
        bool withdrawn;
        const char* question;
    };
    const Case cases[] = {
        {1, true, "Capture in progress.  Abort, withdraw, and exit?"},
        {2, false, "Capture in progress.  Abort, withdraw, and exit?"},
        {0, false, "Microscope is engaged.  Withdraw and exit?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        ResetCoreMainForTest();
        requests.codes.clear();
        screen.state = c.capture;
        engage.withdrawn = c.withdrawn;
        answer = false;
        boxes.seen.clear();
        RequestExit();
        RequestExit();  // a refusal leaves the next request asking again
        ASSERT_EQ(boxes.seen.size(), 2u);
        for (const auto& box : boxes.seen) {
            EXPECT_EQ(box.kind, MessageBoxKind::OkCancel);
            EXPECT_EQ(box.title, "Warning");
            EXPECT_EQ(box.text, c.question);
        }
        EXPECT_TRUE(requests.codes.empty());
        EXPECT_FALSE(CoreExiting());
        answer = true;
        RequestExit();
        EXPECT_EQ(requests.codes, std::vector<int>{0});
        EXPECT_TRUE(CoreExiting());
    }
    SetRtScreen(nullptr);
    SetCurrentEngageType(nullptr);
    ResetCoreMainForTest();
}

// ---------------------------------------------------------------------------- system.par

TEST_F(CoreMainTest, SaveSystemParWritesTheFileAndAFailedWriteStopsQuietly) {
    IN_CHILD([] {
        const std::string root = MakeTempDir();
        SetInstrumentRoot(root);
        Psystem = new system_plist();
        Psystem->Init();
        Psystem->log_files()->SetValueRaw(41);
        SystemParFile = FileName("c:\\saved.par");
        SaveSystemPar();
        const std::string text = ReadFile(root + "/saved.par");
        EXPECT_EQ(text.rfind("\\*System list\r\n", 0), 0u) << text.substr(0, 40);
        EXPECT_NE(text.find("41"), std::string::npos);

        // A directory that does not exist cannot take the file.
        SystemParFile = FileName("c:\\nowhere\\system.par");
        try {
            SaveSystemPar();
            ADD_FAILURE() << "no failure";
        } catch (const SysAbortError& e) {
            EXPECT_STREQ(e.what(), "\nError opening c:\\nowhere\\system.par\n\n");
        }
        EXPECT_FALSE(fs::exists(root + "/nowhere"));
    });
}

// ---------------------------------------------------------------------------- settings files

const char kSystemParText[] = "\\*System list\r\n\\Log files: 13\r\n";

// system.par as other tools save it reads as the same file and is written back CR LF.
TEST_F(CoreMainTest, SystemParWithOtherLineEndsOrAByteOrderMarkReadsAsTheSameFile) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"lf only", "\\*System list\n\\Log files: 13\n"},
        {"cr only", "\\*System list\r\\Log files: 13\r"},
        {"byte-order mark", std::string("\xEF\xBB\xBF") + kSystemParText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IN_CHILD([&] {
            const std::string root = MakeTempDir();
            WriteFile(root + "/system.par", c.text);
            Boxes boxes;
            ShutdownRequests requests;
            Boot(root, Args{"quill"});
            EXPECT_EQ(SystemParMissing, 0);
            EXPECT_EQ(boxes.Find(kMissingQuestion), nullptr);
            EXPECT_EQ(Psystem->log_files()->StoredValue(), 13);
            Shutdown();
            const std::string saved = ReadFile(root + "/system.par");
            EXPECT_EQ(saved.rfind("\\*System list\r\n", 0), 0u) << saved.substr(0, 40);
            EXPECT_NE(saved.find("\\Log files: 13\r\n"), std::string::npos);
            EXPECT_FALSE(fs::exists(root + "/system.par.bad"));
        });
    }
}

// A system.par that still cannot be read is kept under a name of its own before anything is
// written; the operator is told which.
TEST_F(CoreMainTest, AnUnreadableSystemParIsKeptAsBadBeforeTheDefaultsAreWritten) {
    IN_CHILD([] {
        const std::string root = MakeTempDir();
        const std::string damaged = "\\*Systen list\r\n\\Log files: 13\r\n";
        WriteFile(root + "/system.par", damaged);
        WriteFile(root + "/system.par.bad", "an older one");
        Boxes boxes;
        boxes.rule = [](const MessageBoxRequest&) { return true; };
        ShutdownRequests requests;
        DebugSink::Clear();
        Boot(root, Args{"quill"});
        EXPECT_EQ(SystemParMissing, 1);
        EXPECT_EQ(ReadFile(root + "/system.par.bad1"), damaged);
        EXPECT_EQ(ReadFile(root + "/system.par.bad"), "an older one");
        const std::string note =
            "system.par could not be read; it is kept as system.par.bad1 and the defaults are used.";
        EXPECT_TRUE(boxes.Showed(note));
        EXPECT_NE(boxes.Find(kMissingQuestion), nullptr);
        Shutdown();
        EXPECT_EQ(ReadFile(root + "/system.par.bad1"), damaged);
        EXPECT_EQ(ReadFile(root + "/system.par").rfind("\\*System list\r\n", 0), 0u);
    });
}

// Other settings files the program writes: the equipment file and offline.par are kept aside
// the same way; the run goes on with their defaults.
TEST_F(CoreMainTest, UnreadableEquipmentAndOfflineFilesAreKeptAside) {
    IN_CHILD([] {
        const std::string root = MakeTempDir();
        WriteFile(root + "/system.par",
                  std::string(kSystemParText) + "\\Equipment file: site.eqp\r\n");
        WriteFile(root + "/equip/site.eqp", "\\*Equipment lisp\r\n");
        WriteFile(root + "/par/offline.par", "\\*Offline lisp\r\n");
        WriteFile(root + "/par/color.par", BuiltinColours());
        Boxes boxes;
        ShutdownRequests requests;
        DebugSink::Clear();
        Boot(root, Args{"quill"});
        EXPECT_EQ(ReadFile(root + "/equip/site.eqp.bad"), "\\*Equipment lisp\r\n");
        EXPECT_EQ(ReadFile(root + "/par/offline.par.bad"), "\\*Offline lisp\r\n");
        EXPECT_TRUE(boxes.Showed("site.eqp could not be read; it is kept as site.eqp.bad"));
        EXPECT_TRUE(boxes.Showed("offline.par could not be read; it is kept as offline.par.bad"));
        EXPECT_TRUE(fs::exists(root + "/par/offline.par"));
    });
}

// A system.par far larger than any real one is not read, and kept.
TEST_F(CoreMainTest, ASystemParAboveTheSizeLimitIsKeptUnread) {
    IN_CHILD([] {
        const std::string root = MakeTempDir();
        const std::string huge =
            std::string(kSystemParText) + std::string(kSettingsFileSizeLimit, '#');
        WriteFile(root + "/system.par", huge);
        Boxes boxes;
        boxes.rule = [](const MessageBoxRequest&) { return true; };
        ShutdownRequests requests;
        DebugSink::Clear();
        Boot(root, Args{"quill"});
        EXPECT_EQ(SystemParMissing, 1);
        EXPECT_TRUE(boxes.Showed("system.par is larger than 4 MiB; it is kept as system.par.bad"));
        Shutdown();
        EXPECT_EQ(fs::file_size(root + "/system.par.bad"), huge.size());
    });
}

// The panel state as other tools save it keeps the operator's sections; one too large to be
// real is never written over.
TEST_F(CoreMainTest, ThePanelStateKeepsWhatItHoldsWhateverItsLineEnds) {
    const std::string kept = "Panel state\rOperator:\r{\rKeep = me\r}\r";
    IN_CHILD([&] {
        const std::string root = MakeTempDir();
        WriteFile(root + "/system.par", kSystemParText);
        WriteFile(root + "/par/default.pan", kept);
        WriteFile(root + "/par/color.par", BuiltinColours());
        Boxes boxes;
        ShutdownRequests requests;
        Boot(root, Args{"quill"});
        Shutdown();
        const std::string saved = ReadFile(root + "/par/default.pan");
        EXPECT_NE(saved.find("Keep = me"), std::string::npos) << saved;
        EXPECT_NE(saved.find("Current directories:"), std::string::npos) << saved;
    });
    IN_CHILD([&] {
        const std::string root = MakeTempDir();
        WriteFile(root + "/system.par", kSystemParText);
        std::string huge = "Panel state\r\n";
        while (huge.size() <= kSettingsFileSizeLimit)
            huge += "Filler = 0123456789012345678901234567890123456789\r\n";
        WriteFile(root + "/par/default.pan", huge);
        WriteFile(root + "/par/color.par", BuiltinColours());
        Boxes boxes;
        ShutdownRequests requests;
        DebugSink::Clear();
        Boot(root, Args{"quill"});
        EXPECT_TRUE(
            boxes.Showed("default.pan is larger than 4 MiB; it is not read and is kept as it is."));
        // The panel state holds no filter here: the closing is logged by hand.
        LogEverything();
        Shutdown();
        EXPECT_TRUE(ReadFile(root + "/par/default.pan") == huge);
        EXPECT_NE(
            Logged().find(
                "PanelState: \"c:\\par\\default.pan\" is larger than 4 MiB and is not read; the file "
                "is kept as it is"),
            std::string::npos)
            << Logged();
    });
}

// ---------------------------------------------------------------------------- instrument directory

// Nothing of the operator's in it: set up as a new directory, without a question, and the
// program's own leftovers are cleared away.
TEST_F(CoreMainTest, ADirectoryWithOnlyLeftoversIsSetUpAsNew) {
    IN_CHILD([] {
        const std::string root = MakeTempDir();
        const std::string stale = root + "/qvt0a1b2c.tmp";
        WriteFile(stale, "\\*System li");
        AgeFile(stale, 60);
        Boxes boxes;
        ShutdownRequests requests;
        Boot(root, Args{"quill"});
        EXPECT_EQ(SystemParMissing, 0);
        EXPECT_EQ(boxes.Find(kMissingQuestion), nullptr);
        EXPECT_TRUE(fs::is_regular_file(root + "/system.par"));
        EXPECT_FALSE(fs::exists(stale));
    });
    // A file of the operator's: asked about.
    IN_CHILD([] {
        const std::string root = OperatorsDir();
        Boxes boxes;
        boxes.rule = [](const MessageBoxRequest&) { return true; };
        Boot(root, Args{"quill"});
        EXPECT_EQ(SystemParMissing, 1);
        EXPECT_NE(boxes.Find(kMissingQuestion), nullptr);
    });
}

TEST_F(CoreMainTest, ASecondPlainStartOnTheSameDirectoryIsRefused) {
    const std::string root = MakeTempDir();
    WriteFile(root + "/system.par", kSystemParText);
    InstrumentDirLock running;
    ASSERT_TRUE(running.Take(root, 0));
    // (A death test's child runs the test again up to here: the holder is that child itself.)
    const std::string pattern =
        "Quill: The instrument directory .* is in use by another Quill \\(process [0-9]+\\); "
        "this start ends.";
    EXPECT_EXIT(Boot(root, Args{"quill"}), ::testing::ExitedWithCode(kExitInstrumentDirInUse),
                pattern);
    EXPECT_EXIT(Boot(root, Args{"quill", "-n1"}),
                ::testing::ExitedWithCode(kExitInstrumentDirInUse), pattern);
    // The second of the automated-processing pair runs beside the first.
    IN_CHILD([&] {
        Boxes boxes;
        Boot(root, Args{"quill", "-n2"});
        EXPECT_EQ(InstanceNumber, 2);
        EXPECT_NE(corvInstance, nullptr);
    });
    // Nothing was written by the refused starts.
    EXPECT_EQ(ReadFile(root + "/system.par"), kSystemParText);
    EXPECT_FALSE(fs::exists(root + "/par"));
}

// A "Main parameter path" the file layer refuses: the instrument directory's par\ stands in and
// the operator is told which setting.
TEST_F(CoreMainTest, ABadMainParameterPathFallsBackToPar) {
    for (const char* path : {"c:/quill/par/", "c:\\pa|r\\"}) {
        SCOPED_TRACE(path);
        IN_CHILD([&] {
            const std::string root = MakeTempDir();
            WriteFile(root + "/system.par",
                      std::string(kSystemParText) + "\\Main parameter path: " + path + "\r\n");
            Boxes boxes;
            ShutdownRequests requests;
            DebugSink::Clear();
            Boot(root, Args{"quill"});
            EXPECT_TRUE(fs::is_regular_file(root + "/par/offline.par"));
            const std::string note = std::string("The system parameter \"Main parameter path\" (") +
                                     path + ") is not a usable directory";
            EXPECT_TRUE(boxes.Showed(note));
        });
    }
}

// A save that fails at close: reported with the system's reason, no fatal path, a status of its
// own; the file on the disk stays as it was.
TEST_F(CoreMainTest, AFailedSaveAtCloseIsReportedAndEndsWithItsOwnStatus) {
    IN_CHILD([] {
        const std::string root = MakeTempDir();
        WriteFile(root + "/system.par", kSystemParText);
        Boxes boxes;
        ShutdownRequests requests;
        Boot(root, Args{"quill"});
        coretest::RunOnCore([] { Psystem->log_files()->SetValueRaw(37); });
        // The directory is gone by the time of the close.
        coretest::RunOnCore([] { SystemParFile = FileName("c:\\gone\\system.par"); });
        LogEverything();
        DebugSink::Clear();
        ClearServiceTrace();
        Shutdown();
        EXPECT_EQ(CoreExitStatus(), kExitSettingsNotSaved);
        EXPECT_NE(Logged().find("Error opening c:\\gone\\system.par: No such file or directory"),
                  std::string::npos)
            << Logged();
        // The shutdown went to its end, and no dump was asked for.
        EXPECT_TRUE(Contains(ServiceTrace(), "ReleaseSemaphore"));
        for (const auto& sent : DebugSink::Records()) {
            EXPECT_NE(sent.record.w[0], static_cast<std::uint32_t>(Deb_Dump));
            EXPECT_NE(sent.record.w[0], static_cast<std::uint32_t>(Deb_FatalDump));
        }
        EXPECT_EQ(ReadFile(root + "/system.par"), kSystemParText);
    });
}

}  // namespace
