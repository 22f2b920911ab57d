// The loader's parameter files through start-up, shutdown and the saves: robot.par made when
// missing and kept when it cannot be read, the version check with its boxes (answered here),
// cass1.par seeded from robot.par, and writes only of changed lists.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PC/loader/loaderboxes.h"
#include "PC/loader/loaderwindow.h"
#include "PC/loader/robot.h"
#include "PC/plists/cassette.h"
#include "PC/plists/robot.h"
#include "PC/toolkit/messages.h"
#include "System/fatal.h"
#include "System/tests/instrumentroot.h"
#include "System/tests/testsupport.h"

namespace {

// Answers the questions in order and records every box as "title|text..." lines.
class ScriptedBoxes final : public LoaderBoxes {
public:
    std::deque<bool> answers;  // true: the first choice
    std::vector<std::string> shown;

    bool Ask(const char* title, const char* line1, const char* line2, const char* first,
             const char* second) override {
        shown.push_back(std::string("ask ") + title + "|" + line1 + "|" + line2 + "|" + first +
                        "|" + second);
        if (answers.empty()) {
            ADD_FAILURE() << "unanswered question: " << line1;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Say(const char* title, const char* text) override {
        shown.push_back(std::string("say ") + title + "|" + text);
    }
    void Error(const char* text) override { shown.push_back(std::string("error ") + text); }
};

const std::string kOlder =
    "ask Possible Loader Data Corruption|Robot Par File Version Older Than Expected, Additional "
    "Parameters Will Receive Default Values|Select 'Continue' To Continue, Select 'Abort' To "
    "Abort Now|Continue|Abort";
const std::string kNewer =
    "ask Possible Loader Data Corruption|Robot Par File Version Newer Than Expected, Possible "
    "Corruption Of Existing Parameters|Select 'Abort' To Abort Now, Select 'Continue' To "
    "Continue|Abort|Continue";
const std::string kCheckCalibration =
    "say Wafer Loader Message|Check Loader Calibration Prior To Loading Wafers";
const std::string kCorruption = "say Wafer Loader Message|Loader Parameter Corruption Is Probable";

constexpr char kHeader[] = "\\*Robot list\r\n";

// Version 1 and an in-limit value for every entry whose default lies outside its limits, so that
// a load corrects nothing and leaves the list unchanged.
const std::string kSettled = std::string(kHeader) +
                             "\\Robot Version: 1\r\n"
                             "\\Inventory: 5\r\n"
                             "\\Calibration Radius Delta: 10\r\n"
                             "\\Calibration Theta Delta: 10\r\n"
                             "\\Calibration Z Delta: 10\r\n"
                             "\\Calibration V Delta: 10\r\n"
                             "\\Calibration w Delta: 10\r\n"
                             "\\Lamphouse Detect Theta Max Delta: 10\r\n"
                             "\\Door Monitor Delay (ticks): 18\r\n"
                             "\\Timeout General: 18\r\n"
                             "\\Arm Radial Load Position 2: 1\r\n"
                             "\\Arm Radial Load Position 4: 1\r\n"
                             "\\Arm Radial Load Position 5: 1\r\n"
                             "\\Arm Radial Load Position 6: 1\r\n"
                             "\\Arm Radial Load Position 8: 1\r\n"
                             "\\Arm Radial Load Position 6 sq: 1\r\n"
                             "\\Arm Radial Load Pos PhotoMask: 1\r\n"
                             "\\Arm Radial Load Pos 300mm: 1\r\n"
                             "\\Slow Velocity V: 100\r\n"
                             "\\Select cassette: 1\r\n";

// The text with the line put before the first line that begins with `before`.
std::string Inserted(const std::string& text, const std::string& line, const std::string& before) {
    const std::size_t at = text.find("\\" + before);
    return text.substr(0, at) + line + text.substr(at);
}

std::string FatalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SysAbortError& e) {
        return e.what();
    }
    return {};
}

class LoaderParms : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("loader_test");
        dir_ = instrument_->Path() / "par";
        std::filesystem::create_directories(dir_);
        parmlist::SetMainParameterPathSource([] { return "c:\\par"; });
    }
    void TearDown() override {
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
        ASSERT_EQ(robotParms, nullptr);
        ASSERT_EQ(cassetteParms, nullptr);
    }
    void Write(const char* name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string Read(const char* name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const char* name) { return std::filesystem::exists(dir_ / name); }
    void Remove(const char* name) { std::filesystem::remove_all(dir_ / name); }
    robot& Loader(LoaderSwitches switches = {}) {
        loader_.emplace(switches, &boxes_);
        return *loader_;
    }

    std::optional<ScopedInstrumentRoot> instrument_;
    std::filesystem::path dir_;
    ScriptedBoxes boxes_;
    std::optional<robot> loader_;
};

}  // namespace

// ---- a first start ----

TEST_F(LoaderParms, AMissingRobotParIsWrittenWithItsHeaderAloneWithoutAQuestion) {
    DebugCapture log;
    EXPECT_FALSE(Loader().Startup());
    EXPECT_EQ(Read("robot.par"), kHeader);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_FALSE(Exists("cass1.par")) << "start-up ends with the new file";
    EXPECT_FALSE(loader_->ParmsLoaded());
    EXPECT_EQ(log.Text(), "robot::robot: Failed to get robot.par file\n");

    // The next start loads it: version 0, the question on an older file.
    boxes_.answers = {true};
    EXPECT_TRUE(Loader().Startup());
    EXPECT_EQ(boxes_.shown, (std::vector<std::string>{kOlder, kCheckCalibration}));
    loader_->SaveParms();
    EXPECT_EQ(Read("robot.par"), std::string(kHeader) + "\\Robot Version: 1\r\n");
    loader_.reset();
}

TEST_F(LoaderParms, ARobotParThatCannotBeWrittenEndsTheProgram) {
    Remove("");
    DebugCapture log;
    EXPECT_EQ(FatalOf([&] { Loader().Startup(); }), "Error creating robot.par file");
    const std::string& text = log.Text();
    const std::size_t get = text.find("robot::robot: Failed to get robot.par file\n");
    const std::size_t put = text.find("robot::robot: Failed to put robot.par file\n");
    EXPECT_NE(get, std::string::npos) << text;
    EXPECT_NE(put, std::string::npos) << text;
    EXPECT_LT(get, put) << text;
    loader_.reset();
}

// ---- the version check ----

TEST_F(LoaderParms, VersionCheck) {
    struct Case {
        const char* what;
        const char* versionLine;  // "" for none
        bool checkParFiles;
        std::deque<bool> answers;
        std::vector<std::string> shown;
        const char* fatal;  // null: start-up goes on
        int version;        // after start-up
    } const cases[] = {
        {"no version line, Continue", "", false, {true}, {kOlder, kCheckCalibration}, nullptr, 1},
        {"version 0, Abort",
         "\\Robot Version: 0\r\n",
         false,
         {false},
         {kOlder},
         "Robot Par File Version Error",
         0},
        {"version 3, Continue",
         "\\Robot Version: 3\r\n",
         false,
         {false},
         {kNewer, kCorruption},
         nullptr,
         1},
        {"version 3, Abort",
         "\\Robot Version: 3\r\n",
         false,
         {true},
         {kNewer},
         "Robot Par File Version Error",
         3},
        {"-f, version 3",
         "\\Robot Version: 3\r\n",
         true,
         {false},
         {kNewer, kCorruption},
         nullptr,
         1},
        {"-f, version 1", "\\Robot Version: 1\r\n", true, {}, {kCheckCalibration}, nullptr, 1},
        {"-f, version 0", "\\Robot Version: 0\r\n", true, {}, {kCheckCalibration}, nullptr, 0},
        {"version 1", "\\Robot Version: 1\r\n", false, {}, {}, nullptr, 1},
    };
    Write("cass1.par", "\\*Cassette list\r\n");
    for (const Case& c : cases) {
        Write("robot.par", std::string(kHeader) + c.versionLine);
        boxes_.shown.clear();
        boxes_.answers = c.answers;
        robot& loader = Loader({.checkParFiles = c.checkParFiles});
        const std::string fatal = FatalOf([&] { EXPECT_TRUE(loader.Startup()) << c.what; });
        EXPECT_EQ(fatal, c.fatal != nullptr ? c.fatal : "") << c.what;
        EXPECT_EQ(boxes_.shown, c.shown) << c.what;
        EXPECT_EQ(robotParms->robot_version()->get_value(1), c.version) << c.what;
        if (c.fatal == nullptr) {
            loader.SaveParms();
            const bool written =
                Read("robot.par").find("\\Robot Version: 1\r\n") != std::string::npos;
            EXPECT_EQ(written, c.version == 1) << c.what;
        }
        loader_.reset();
    }
}

TEST_F(LoaderParms, TheToolkitAsksWithTheSecondChoiceAsDefault) {
    std::vector<MessageBoxRequest> seen;
    int press = 0;
    const MessageBoxAnswerHook previous = SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        if (r.button != nullptr) *r.button = press;
        return true;
    });
    robot loader;
    EXPECT_TRUE(loader.Ask("T", "one", "two", "Continue", "Abort"));
    press = 1;
    EXPECT_FALSE(loader.Ask("T", "one", "two", "Continue", "Abort"));
    press = -1;
    EXPECT_FALSE(loader.Ask("T", "one", "two", "Continue", "Abort")) << "closed: the second";
    SetMessageBoxAnswerHook(previous);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, "T");
    EXPECT_EQ(seen[0].text, "one\ntwo");
    EXPECT_STREQ(seen[0].labels[0], "Continue");
    EXPECT_STREQ(seen[0].labels[1], "Abort");
    EXPECT_EQ(seen[0].defaultButton, 1);
    EXPECT_EQ(seen[0].escapeButton, 1);
}

// ---- the cassette file ----

TEST_F(LoaderParms, AMissingCass1ParIsSeededFromTheRobotList) {
    Write("robot.par", kSettled +
                           "\\Scan Start w: 7000\r\n"
                           "\\Cassette Slots/Wafer Size: 300 mm\r\n"
                           "\\Current Slot: 5\r\n"
                           "\\Next Wafer Select: AutoSeek\r\n"
                           "\\Wafers per Cassette (2\" only): 13\r\n"
                           "\\Wafers per Cassette (300mm only): 20\r\n");
    ASSERT_TRUE(Loader().Startup());
    EXPECT_EQ(Read("cass1.par"),
              "\\*Cassette list\r\n"
              "\\Cassette Slots/Wafer Size: 300 mm\r\n"
              "\\Current Slot: 5\r\n"
              "\\Next Wafer Select: AutoSeek\r\n"
              "\\Wafers per Cassette (2\" only): 13\r\n"
              "\\Wafers per Cassette (4\" only): 25\r\n"
              "\\Wafers per Cassette (5\" only): 25\r\n"
              "\\Wafers per Cassette (6\" only): 25\r\n"
              "\\Wafers per Cassette (Square 6\" only): 12\r\n"
              "\\Wafers per Cassette (PhotoMask only): 4\r\n"
              "\\Wafers per Cassette (300mm only): 20\r\n"
              "\\Scan Start R: 0\r\n"
              "\\Scan Start Theta: 0\r\n"
              "\\Scan Start Z: 0\r\n"
              "\\Scan Start w: 7000\r\n");
    EXPECT_EQ(CurrentCassetteSize(), 8);

    // The next start loads it as it is.
    Write("cass1.par", "\\*Cassette list\r\n\\Cassette Slots/Wafer Size: PhotoMask\r\n");
    loader_.reset();
    ASSERT_TRUE(Loader().Startup());
    EXPECT_EQ(CurrentCassetteSize(), 7);
    EXPECT_EQ(Read("cass1.par"), "\\*Cassette list\r\n\\Cassette Slots/Wafer Size: PhotoMask\r\n");
    loader_.reset();
}

// ---- files that exist but cannot be read ----

TEST_F(LoaderParms, AnUnreadableFileIsReportedKeptAndTheLoaderNotStarted) {
    const std::string tooLong = kSettled + "\\" + std::string(90, 'k') + ": 1\r\n";
    struct Case {
        const char* file;                     // the file refused
        std::optional<std::string> robotPar;  // none: a directory of that name
        std::optional<std::string> cass1Par;
        const char* error;
    } const cases[] = {
        {"robot.par", "\\*Scan list\r\n\\Lines: 3\r\n", std::nullopt,
         "error Error reading robot.par file: it does not hold a Robot list. The file is kept and "
         "the loader is not started."},
        {"robot.par", "", std::nullopt,
         "error Error reading robot.par file: it is empty. The file is kept and the loader is not "
         "started."},
        {"robot.par", tooLong, std::nullopt,
         "error Error reading robot.par file: its text cannot be read to the end. The file is "
         "kept and the loader is not started."},
        {"ROBOT.PAR", std::nullopt, std::nullopt,
         "error Error reading robot.par file: it is not a file. The file is kept and the loader "
         "is not started."},
        {"cass1.par", kSettled, "\\*Robot list\r\n",
         "error Error reading cass1.par file: it does not hold a Cassette list. The file is kept "
         "and the loader is not started."},
    };
    for (const Case& c : cases) {
        Remove("robot.par");
        Remove("ROBOT.PAR");
        Remove("cass1.par");
        if (c.robotPar)
            Write("robot.par", *c.robotPar);
        else
            std::filesystem::create_directory(dir_ / "ROBOT.PAR");
        if (c.cass1Par) Write("cass1.par", *c.cass1Par);
        const bool directory = !c.robotPar;
        const std::string before = directory ? "" : Read(c.file);
        boxes_.shown.clear();
        robot& loader = Loader({.debugMode = true});
        EXPECT_FALSE(loader.Startup()) << c.error;
        EXPECT_EQ(boxes_.shown, std::vector<std::string>{c.error});
        EXPECT_FALSE(loader.ParmsLoaded());
        EXPECT_EQ(cassetteParms, nullptr) << c.error;
        // Nothing of a refused file is written back, not even by a debug-mode shutdown.
        loader.Shutdown();
        loader.SaveParms();
        LoaderWindow::ForceParameterSave();
        if (!directory) {
            EXPECT_EQ(Read(c.file), before) << c.error;
        }
        EXPECT_TRUE(std::filesystem::is_directory(dir_ / "ROBOT.PAR") == directory);
        loader_.reset();
    }
}

// ---- shutdown and the saves ----

TEST_F(LoaderParms, ShutdownTurnsTheLoggerOffAndWritesChangedLists) {
    Write("robot.par", kSettled + "\\Logger: On\r\n");
    Write("cass1.par", "\\*Cassette list\r\n\\Current Slot: 3\r\n");
    ASSERT_TRUE(Loader().Startup());
    EXPECT_FALSE(robotParms->IsModified());
    cassetteParms->current_slot()->set_value(4, 1, 1);
    loader_->Shutdown();
    EXPECT_EQ(Read("robot.par"), Inserted(kSettled, "\\Logger: Off\r\n", "Slow Velocity V"));
    EXPECT_EQ(Read("cass1.par"), "\\*Cassette list\r\n\\Current Slot: 4\r\n");
    EXPECT_EQ(cassetteParms, nullptr) << "shutdown drops the cassette";
    // With no current cassette the rules take the size as unknown.
    EXPECT_FALSE(robotParms->current_slot()->HasValue());
    EXPECT_TRUE(robotParms->prealign_on()->HasValue());
    loader_.reset();
}

TEST_F(LoaderParms, ShutdownWritesNothingUnlessStartedOrInDebugMode) {
    EXPECT_FALSE(Loader().Startup());  // writes the defaults
    Remove("robot.par");
    loader_->Shutdown();
    EXPECT_FALSE(Exists("robot.par"));

    EXPECT_FALSE(Loader({.debugMode = true}).Startup());
    loader_->Shutdown();
    EXPECT_EQ(Read("robot.par"), std::string(kHeader) + "\\Logger: Off\r\n");
    loader_.reset();
}

TEST_F(LoaderParms, SavesWriteOnlyChangedLists) {
    Write("robot.par", kSettled);
    ASSERT_TRUE(Loader().Startup());  // writes cass1.par
    Remove("robot.par");
    Remove("cass1.par");
    loader_->SaveParms();
    LoaderWindow::ForceParameterSave();
    EXPECT_FALSE(Exists("robot.par"));
    EXPECT_FALSE(Exists("cass1.par"));

    robotParms->lever_arm()->set_value(250, 1, 1);
    LoaderWindow::ForceParameterSave();
    EXPECT_EQ(Read("robot.par"), Inserted(kSettled, "\\Lever Arm: 250\r\n", "Door Monitor Delay"));
    EXPECT_FALSE(Exists("cass1.par"));

    cassetteParms->next_wafer_select()->set_value(1);
    loader_->SaveParms();
    EXPECT_NE(Read("cass1.par").find("\\Next Wafer Select: UseCurrentInv\r\n"), std::string::npos);

    // A write that fails ends the program.
    std::filesystem::remove(dir_ / "robot.par");
    std::filesystem::create_directory(dir_ / "robot.par");
    robotParms->lever_arm()->set_value(300, 1, 1);
    EXPECT_EQ(FatalOf([] { LoaderWindow::ForceParameterSave(); }), "Error writing robot.par file");
    robotParms->lever_arm()->set_value(350, 1, 1);
    EXPECT_EQ(FatalOf([&] { loader_->SaveParms(); }), "Error writing robot.par file");
    loader_.reset();
    LoaderWindow::ForceParameterSave();  // no robot list: nothing to write
}
