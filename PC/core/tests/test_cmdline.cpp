#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "PC/core/cmdline.h"
#include "PC/core/coremain.h"

namespace {

const std::string kCurrent = "/host/current";
const std::string kProgram = "/host/instrument";

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearStartupFlags();
        ScriptName.clear();
    }
    void TearDown() override {
        ClearStartupFlags();
        ScriptName.clear();
    }

    CommandLine Parse(std::initializer_list<const char*> args) {
        storage_.assign({std::string("quill")});
        for (const char* a : args) storage_.emplace_back(a);
        argv_.clear();
        for (auto& s : storage_) argv_.push_back(s.data());
        argv_.push_back(nullptr);
        return ParseCommandLine(static_cast<int>(storage_.size()), argv_.data(), kCurrent,
                                kProgram);
    }

private:
    std::vector<std::string> storage_;
    std::vector<char*> argv_;
};

struct FlagCase {
    const char* arg;
    int automation, debugMode, checkPar, powerFail, conversion, realTime;
    bool debugWindow;
};

TEST_F(CommandLineTest, EachSwitchSetsOnlyItsFlag) {
    const FlagCase cases[] = {
        {"-a", 1, 0, 0, 0, 0, 0, false},  {"-d", 0, 1, 0, 0, 0, 0, true},
        {"-d0", 0, 1, 0, 0, 0, 0, false}, {"-db", 0, 0, 0, 0, 0, 0, true},
        {"-f", 0, 0, 1, 0, 0, 0, false},  {"-o", 0, 0, 0, 1, 0, 0, false},
        {"-v", 0, 0, 0, 0, 1, 0, false},  {"-r", 0, 0, 0, 0, 0, 1, false},
        {"/R", 0, 0, 0, 0, 0, 1, false},  {"/A", 1, 0, 0, 0, 0, 0, false},
        {"-DB", 0, 0, 0, 0, 0, 0, true},  {"-j", 0, 0, 0, 0, 0, 0, false},
        {"-c", 0, 0, 0, 0, 0, 0, false},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.arg);
        ClearStartupFlags();
        const CommandLine cl = Parse({c.arg});
        EXPECT_FALSE(cl.notRecognised);
        EXPECT_EQ(AutomationStartup, c.automation);
        EXPECT_EQ(DebugMode, c.debugMode);
        EXPECT_EQ(CheckParFiles, c.checkPar);
        EXPECT_EQ(PowerFailOverride, c.powerFail);
        EXPECT_EQ(ConversionOverride, c.conversion);
        EXPECT_EQ(GoRealTimeAtStart, c.realTime);
        EXPECT_EQ(cl.debugWindow, c.debugWindow);
        EXPECT_EQ(InstanceNumber, 0);
        EXPECT_FALSE(cl.runScript);
        EXPECT_TRUE(cl.systemParHostPath.empty());
    }
}

TEST_F(CommandLineTest, DebugBoxAfterDebugModeClearsDebugMode) {
    const CommandLine cl = Parse({"-d", "-db"});
    EXPECT_EQ(DebugMode, 0);
    EXPECT_TRUE(cl.debugWindow);
}

TEST_F(CommandLineTest, UnknownLettersAndBareWordsAreNotRecognisedButTheRestApplies) {
    for (const char* arg : {"-b", "-e", "-g", "-h", "-i", "-k", "-l", "-p", "-q", "-t", "-u", "-7",
                            "/?", "plain", "-"}) {
        SCOPED_TRACE(arg);
        ClearStartupFlags();
        const CommandLine cl = Parse({"-a", arg, "-r"});
        EXPECT_TRUE(cl.notRecognised);
        EXPECT_EQ(AutomationStartup, 1);
        EXPECT_EQ(GoRealTimeAtStart, 1);
    }
    EXPECT_FALSE(Parse({"-a", "-r"}).notRecognised);
}

TEST_F(CommandLineTest, SystemFileFollowsTheInstrumentDirectoryKnownAtThatSwitch) {
    EXPECT_EQ(Parse({"-c", "-sother.par"}).systemParHostPath, kCurrent + "/other.par");
    EXPECT_EQ(Parse({"-sother.par", "-c"}).systemParHostPath, kProgram + "/other.par");
    EXPECT_EQ(Parse({"-ssub\\my.par"}).systemParHostPath, kProgram + "/sub/my.par");
    EXPECT_EQ(Parse({"-s/abs/dir/sys.par"}).systemParHostPath, "/abs/dir/sys.par");
    const CommandLine cl = Parse({"-c", "-S../up.par"});
    EXPECT_EQ(cl.systemParHostPath, "/host/up.par");
    EXPECT_TRUE(cl.useCurrentDir);
}

TEST_F(CommandLineTest, InstanceSwitchPrintsTheCurrentNumber) {
    struct Case {
        std::initializer_list<const char*> args;
        int number;
        const char* printed;
    };
    const Case cases[] = {
        {{"-n1"}, 1, "Create CorvInstance: 1\n"},
        {{"-n2"}, 2, "Create CorvInstance: 2\n"},
        {{"-n3"}, 0, "Create CorvInstance: 0\n"},
        {{"-n"}, 0, "Create CorvInstance: 0\n"},
        {{"-N2", "-n3"}, 2, "Create CorvInstance: 2\nCreate CorvInstance: 2\n"},
    };
    for (const Case& c : cases) {
        ClearStartupFlags();
        ::testing::internal::CaptureStdout();
        const CommandLine cl = Parse(c.args);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.printed);
        EXPECT_EQ(InstanceNumber, c.number);
        EXPECT_FALSE(cl.notRecognised);
    }
}

TEST_F(CommandLineTest, ScriptSwitches) {
    CommandLine cl = Parse({"-m=Batch.dll"});
    EXPECT_TRUE(cl.runScript);
    EXPECT_FALSE(cl.exitAfterScript);
    EXPECT_EQ(ScriptName, "Batch.dll");

    ScriptName.clear();
    cl = Parse({"-me=Run.dll"});
    EXPECT_TRUE(cl.runScript);
    EXPECT_TRUE(cl.exitAfterScript);
    EXPECT_EQ(ScriptName, "Run.dll");

    ScriptName.clear();
    cl = Parse({"-mfoo"});
    EXPECT_TRUE(cl.runScript);
    EXPECT_FALSE(cl.exitAfterScript);
    EXPECT_EQ(ScriptName, "");
    EXPECT_FALSE(cl.notRecognised);
}

TEST_F(CommandLineTest, VirtualInstrumentSwitchTakesOnlyZeroOrOne) {
    struct Case {
        std::initializer_list<const char*> args;
        std::optional<bool> chosen;
        bool notRecognised;
    };
    const Case cases[] = {
        {{}, std::nullopt, false},       {{"-i0"}, false, false},
        {{"-i1"}, true, false},          {{"/I0"}, false, false},
        {{"-i0", "-i1"}, true, false},   {{"-i1", "-i0"}, false, false},
        {{"-i2"}, std::nullopt, true},   {{"-i10"}, std::nullopt, true},
        {{"-ioff"}, std::nullopt, true}, {{"-i1", "-ix"}, true, true},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const char* a : c.args) name += std::string(a) + " ";
        SCOPED_TRACE(name);
        ClearStartupFlags();
        const CommandLine cl = Parse(c.args);
        EXPECT_EQ(cl.virtualInstrument, c.chosen);
        EXPECT_EQ(cl.notRecognised, c.notRecognised);
        EXPECT_EQ(
            AutomationStartup + DebugMode + CheckParFiles + PowerFailOverride + ConversionOverride,
            0);
    }
}

TEST(CommandLineUsage, TextIsExact) {
    EXPECT_STREQ(
        kCommandLineUsage,
        "\nUsage:  quill [-options]\n    -a               : automation startup\n    -c               : use "
        "system.par from current directory\n    -d               : debug mode (simulated stage, etc.)\n    "
        "-db              : debug box showing\n    -f               : check if par files are up to date\n "
        "   -i0 / -i1        : virtual instrument off / on\n"
        "    -m=<filename>    : Run Runeline dll after startup.\n    -me=<filename>   : Run Runeline dll "
        "after startup. Then exit.\n    -o               : override power fail system shutdown\n    -r  "
        "             : go directly to real-time\n    -s<filename>     : use a specified file instead of "
        "system.par\n    -v               : override image file conversion verification\n");
}

}  // namespace
