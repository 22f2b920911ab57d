// The four-point probe against its simulator on a pty: the line framing and reply check of a
// send, the settings of the scan list as the bytes they put on the line, the 'U' reply, the
// readings as the head nears the surface, and the reset.
#include "PC/accessories/fourpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PC/accessories/fourpointsettings.h"
#include "PC/hardware/comport.h"
#include "PC/hardware/rs232.h"
#include "PC/hardware/rs232plist.h"
#include "PC/params/parmlist.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/toolkit/gui.h"
#include "System/debug.h"
#include "System/tests/coretest.h"
#include "System/tests/instrumentroot.h"
#include "platform/serial/comtable.h"
#include "sim/model/instrumentmodel.h"
#include "sim/serial/fourpointsim.h"

namespace {

using sim::serial::Direction;
using sim::serial::FourPointSim;
using namespace std::chrono_literals;

std::string debugLog;
std::mutex debugMutex;  // the monitor thread logs as well

int CaptureDebug(DebugType, const char* format, va_list args) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> hold(debugMutex);
    debugLog += text;
    return n;
}

// Polls until the condition holds (the monitor works in its own time).
bool PollUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

const char* ParameterPath() { return "c:\\par"; }

// The probe's simulator on a pty, given to the manager as COM3 ("4 Pt Probe").
class FourPointProbe : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("fourpoint_test");
        std::filesystem::create_directories(instrument_->Path() / "par");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        debugLog.clear();
        SetDebugOutputHook(CaptureDebug);
        FourPointProbeMgr::SetTiming({0.002, 0.001, 0.001});

        sim_ = std::make_unique<FourPointSim>();
        std::string slave;
        std::uint32_t error = 0;
        ASSERT_TRUE(sim_->AttachPtyMaster(slave, error)) << error;
        sim_->Start();
        ComLoSetTable(serial::ComTable::Parse("COM3 = " + slave + "\n"));
        rs232_plist list;
        list.InitParms();
        list.Port(3, kRs232EquipType)->set_value(kSerialEquipFourPointProbe);
        ASSERT_EQ(list.Save(rs232_plist::kFileName), 0);
        ports_.reset(new Win32CommManager);

        scan_.InitParms();
        Pscan = &scan_;
        probe_ = std::make_unique<FourPointProbeMgr>();
        probe_->Device().startup();
        ASSERT_TRUE(probe_->Device().Ready());
        SetFourPointProbeMgr(probe_.get());
    }
    void TearDown() override {
        SetFourPointProbeMgr(nullptr);
        FourPointProbeMgr::SetResetLine(nullptr);
        FourPointProbeMgr::SetTiming({});
        probe_.reset();
        Pscan = nullptr;
        ports_.reset();
        sim_.reset();
        SetDebugOutputHook(nullptr);
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    // What the probe received since the last call.
    std::string Received() {
        EXPECT_TRUE(sim_->WaitIdle(2s));
        const std::string all = sim_->GetTranscript().Bytes(Direction::Rx);
        std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }

    std::optional<ScopedInstrumentRoot> instrument_;
    std::unique_ptr<FourPointSim> sim_;
    std::unique_ptr<RS232Manager> ports_;
    dadi_scan_plist scan_;
    std::unique_ptr<FourPointProbeMgr> probe_;
    std::size_t seen_ = 0;
};

TEST_F(FourPointProbe, EachLineGoesOutAloneAndIsCheckedUnlessItsCommandAnswersNothing) {
    // Two lines, each LF + text + CR LF, each answered "OK".
    EXPECT_TRUE(probe_->Send("IRS0\r\nVE\r\n"));
    EXPECT_EQ(Received(), "\nIRS0\r\n\nVE\r\n");
    EXPECT_NE(debugLog.find("\nIRS0 OK\n"), std::string::npos) << debugLog;
    EXPECT_NE(debugLog.find("\nVE OK\n"), std::string::npos) << debugLog;
    EXPECT_FALSE(probe_->NeedsReset());

    // A command that answers nothing is not waited for (the simulator would time it out).
    debugLog.clear();
    EXPECT_TRUE(probe_->Send("Z\r\nIT2\r\n"));
    EXPECT_EQ(Received(), "\nZ\r\n\nIT2\r\n");
    EXPECT_EQ(debugLog.find("ERROR"), std::string::npos) << debugLog;

    // What follows the last LF is not sent.
    EXPECT_TRUE(probe_->Send("GA2\r\nGA4"));
    EXPECT_EQ(Received(), "\nGA2\r\n");
    EXPECT_EQ(sim_->Setting("GA"), "2");
}

// The block engage sends before and after its approach: every line is taken.
TEST_F(FourPointProbe, TheEngageSetUpBlockIsTakenLineByLine) {
    const char* block = "IA24\r\nFQ3\r\nIRS1\r\nMUXA1\r\nMUXB2\r\nMUXC3\r\nMUXD4\r\nVS\r\n";
    probe_->StartMotorEngage();
    EXPECT_TRUE(probe_->Send(block));
    EXPECT_EQ(sim_->Commands(), (std::vector<std::string>{"IA24", "FQ3", "IRS1", "MUXA1", "MUXB2",
                                                          "MUXC3", "MUXD4", "VS"}));
    EXPECT_EQ(sim_->Setting("IA"), "24");
    EXPECT_EQ(sim_->Setting("MUXC"), "3");
    EXPECT_TRUE(probe_->Suspended());
    probe_->EndMotorEngage();
    EXPECT_FALSE(probe_->Suspended());
    EXPECT_FALSE(probe_->NeedsReset());
}

TEST_F(FourPointProbe, ARefusedCommandFailsTheSendAndMarksTheSensorForReset) {
    EXPECT_FALSE(probe_->Send("IA99\r\nVS\r\n"));
    EXPECT_EQ(Received(), "\nIA99\r\n\nVS\r\n");  // the later line still goes
    EXPECT_TRUE(probe_->NeedsReset());
    EXPECT_NE(debugLog.find("\nIA99 ERROR - ERR IA99\r\n"), std::string::npos) << debugLog;
    EXPECT_NE(debugLog.find("Marking need for reset\n"), std::string::npos);
    EXPECT_EQ(sim_->Setting("V"), "S");

    // No reply within the port's time-out fails as well.
    sim_->SetSilent(true);
    debugLog.clear();
    EXPECT_FALSE(probe_->Send("FQ3\r\n"));
    EXPECT_NE(debugLog.find("\nFQ3 ERROR - "), std::string::npos) << debugLog;
    sim_->SetSilent(false);
}

// Each selection of the scan list as the bytes that reach the probe.
TEST_F(FourPointProbe, SettingsSendTheirCommandsAndTheSettingsThatFollowThem) {
    struct Case {
        FourPtSetting setting;
        int index;
        int shuntBefore;  // -1: leave it
        const char* bytes;
    };
    const Case cases[] = {
        {FourPtSetting::Current, 11, -1, "\nIA25\r\n\nFQ3\r\n\nIT1\r\n"},  // "250 nA cal"
        {FourPtSetting::Current, 6, -1, "\nIA20\r\n\nFQ3\r\n\nIT1\r\n"},   // "10 uA cal"
        {FourPtSetting::Current, 5, -1, "\nIA35\r\n\nFQ1\r\n\nIT1\r\n"},   // "25 uA cal"
        {FourPtSetting::Current, 13, -1, "\nIA13\r\n\nFQ5\r\n\nIT2\r\n"},  // "50 nA"
        {FourPtSetting::Mplexer, 3, -1, "\nMUXA1\r\n\nMUXB2\r\n\nMUXD3\r\n\nMUXC4\r\n"},
        {FourPtSetting::Mplexer, 5, -1, "\nMUXB1\r\n\nMUXC2\r\n\nMUXA3\r\n\nMUXD4\r\n"},
        {FourPtSetting::Mplexer, 0, -1, "\nMUX0\r\n"},
        {FourPtSetting::Gain, 4, -1, "\nGA8\r\n"},
        {FourPtSetting::LaserGain, 2, -1, "\nOG2\r\n"},
        {FourPtSetting::FdbkGain, 1, -1, "\nFGR1\r\n"},
        // Surface detection needs the shunt; sent only when it changes.
        {FourPtSetting::MMode, 0, 0, "\nVS\r\n"},
        {FourPtSetting::MMode, 0, 1, "\nVS\r\n\nIRS1\r\n"},
        {FourPtSetting::MMode, 1, 0, "\nVE\r\n\nIRS0\r\n"},
    };
    const auto parm = [this](FourPtSetting s) -> parm_select* {
        switch (s) {
        case FourPtSetting::Current: return scan_.fourpt_current();
        case FourPtSetting::Mplexer: return scan_.fourpt_mplexer();
        case FourPtSetting::Gain: return scan_.fourpt_gain();
        case FourPtSetting::LaserGain: return scan_.fourpt_lasergain();
        case FourPtSetting::FdbkGain: return scan_.fourpt_fdbkgain();
        default: return scan_.fourpt_mmode();
        }
    };
    Received();
    for (const Case& c : cases) {
        if (c.shuntBefore >= 0) scan_.fourpt_ishunt()->set_value(c.shuntBefore);
        parm(c.setting)->set_value(c.index);
        Gui gui;
        guiObject = &gui;
        FourPtSettingChanged(c.setting);
        guiObject = nullptr;
        EXPECT_EQ(sim::serial::Transcript::Escape(Received()),
                  sim::serial::Transcript::Escape(c.bytes))
            << "setting " << static_cast<int>(c.setting) << " index " << c.index;
        const bool follows = c.setting == FourPtSetting::Current ||
                             (c.setting == FourPtSetting::MMode && c.shuntBefore != c.index);
        EXPECT_EQ(gui.RedisplayPending(), follows) << "index " << c.index;
    }
    // The current's followers are stored in the scan list as well.
    EXPECT_EQ(scan_.fourpt_lock_in_freq()->get_value(), 4);
    EXPECT_EQ(scan_.fourpt_integrationtime()->get_value(), 1);
    EXPECT_FALSE(probe_->NeedsReset());
}

TEST(FourPointCommands, AMultiplexerEntryIsOneTextAndIndexesOutsideTheTableSendNothing) {
    EXPECT_EQ(FourPtCommand(FourPtSetting::Mplexer, 3), "MUXA1\r\nMUXB2\r\nMUXD3\r\nMUXC4\r\n");
    EXPECT_EQ(FourPtCommand(FourPtSetting::Mplexer, 7),
              "MUX0\r\nMUXA1\r\nMUXB1\r\nMUXC4\r\nMUXD4\r\n");
    EXPECT_EQ(FourPtCommand(FourPtSetting::Current, 17), "IA17\r\n");
    EXPECT_EQ(FourPtCommand(FourPtSetting::Current, 18), "");
    EXPECT_EQ(FourPtCommand(FourPtSetting::IntegrationTime, -1), "");
}

TEST(FourPointReply, FieldsAreReadBehindTheirPrefixes) {
    struct Case {
        const char* reply;
        int fields;
        double amplitude, resistance, phase, temperature;
        int slBit;
        const char* why;
    };
    const Case cases[] = {
        {"AM5012 RM1.23 E3 PH16384 25.1 SL1\r\n", 6, 5012, 1230, 90, 25.1, 1, ""},
        {"AM5012   RM1.23  E3 PH16384 25.1 SL0\r\n", 6, 5012, 1230, 90, 25.1, 0, ""},
        {"AM5012 RM1.23 E3 PH16384 25.1\r\n", 5, 5012, 1230, 90, 25.1, 7,
         "Failed on SL Bit input - 25.1\r\n\n"},
        {"AM5012 RM1.23\r\n", 2, 5012, -1, -1, -1, 7, "Failed on exponent input - RM1.23\r\n\n"},
        {"AM5012\r\n", 1, 5012, -1, -1, -1, 7, "Failed on resistance input - AM5012\r\n\n"},
        {"", 1, 0, -1, -1, -1, 7, "Failed on resistance input - \n"},
    };
    for (const Case& c : cases) {
        FourPointReading r{-1, -1, -1, -1, 7};
        std::string why;
        EXPECT_EQ(ParseFourPointReply(c.reply, r, why), c.fields) << c.reply;
        EXPECT_DOUBLE_EQ(r.amplitude, c.amplitude) << c.reply;
        EXPECT_NEAR(r.resistance, c.resistance, 1e-9) << c.reply;
        EXPECT_DOUBLE_EQ(r.phase, c.phase) << c.reply;
        EXPECT_DOUBLE_EQ(r.temperature, c.temperature) << c.reply;
        EXPECT_EQ(r.slBit, c.slBit) << c.reply;
        EXPECT_EQ(why, c.why) << c.reply;
    }
    // The second field is looked for from the fourth character on, even inside a short first.
    FourPointReading r;
    std::string why;
    EXPECT_EQ(ParseFourPointReply("AM1 RM2 E0 PH0 25 SL1\r", r, why), 5);
    EXPECT_DOUBLE_EQ(r.resistance, 0);  // "E0" read as the mantissa
    // Nothing past the 100th character is looked at.
    const std::string padded = "AM5012 RM1 E0 PH0 " + std::string(90, ' ') + "25 SL1\r";
    EXPECT_EQ(ParseFourPointReply(padded, r, why), 4);
    EXPECT_EQ(why.rfind("Failed on temperature input - PH0 ", 0), 0u) << why;
}

TEST_F(FourPointProbe, ReadingsDropAsTheHeadNearsTheSurfaceUnlessTheSampleGivesNoDrop) {
    double gap = 2000;
    sim_->SetGapSource([&gap] { return gap; });
    const double far = probe_->FreshReading();
    EXPECT_DOUBLE_EQ(far, 1.25);
    EXPECT_DOUBLE_EQ(probe_->Phase(), 90);
    EXPECT_DOUBLE_EQ(probe_->Temperature(), 25.1);
    EXPECT_TRUE(probe_->NeedsReset());  // SL bit 0 until set up
    std::vector<double> readings;
    for (gap = 400; gap >= 0; gap -= 100) readings.push_back(probe_->FreshReading());
    for (std::size_t i = 1; i < readings.size(); ++i)
        EXPECT_LT(readings[i], readings[i - 1]) << "step " << i;
    EXPECT_DOUBLE_EQ(readings.back(), 0.625);
    EXPECT_NEAR(probe_->Resistance(), 615, 1e-6);

    sim_->SetNoDrop(true);
    EXPECT_DOUBLE_EQ(probe_->FreshReading(), far);
    EXPECT_NE(debugLog.find("COMMAND - U:\nAM"), std::string::npos);
}

// The gap read from the instrument model's head: each motor step toward the sample inside the
// contact range lowers the reading.
TEST_F(FourPointProbe, TheGapComesFromTheInstrumentModelsHead) {
    sim::model::ModelParams params;
    params.motor.initialGap = 6000;
    params.motor.stepSize = 500;
    sim::model::InstrumentModel model(params);
    sim_->SetGapSource([&model] { return model.Motor().Gap(); });
    sim_->SetContactRange(4000);
    const double start = probe_->FreshReading();
    std::vector<double> readings;
    while (model.Motor().Gap() > 1000) {
        ASSERT_EQ(model.Motor().Step(-1), sim::model::StepResult::Moved);
        readings.push_back(probe_->FreshReading());
    }
    ASSERT_GE(readings.size(), 8u);
    EXPECT_DOUBLE_EQ(readings[0], start);  // still outside the range
    for (std::size_t i = 4; i < readings.size(); ++i)
        EXPECT_LT(readings[i], readings[i - 1]) << "gap step " << i;
    EXPECT_GT(1 - readings.back() / start, 0.10);  // past the default surface-detect threshold
}

TEST_F(FourPointProbe, AResetReadsTheSensorsIdentificationAndARefreshSetsItUp) {
    FourPointProbeMgr::SetResetLine([this](bool high) { sim_->SetResetLine(high); });
    probe_->ResetSensor();
    std::string expected = FourPointSim::kBanner;
    expected.replace(25, 3, "   ");
    EXPECT_EQ(probe_->SensorDescription(), expected + "\r\n");
    EXPECT_NE(debugLog.find("Reset - Four Point Probe Sensor.\n"), std::string::npos);
    EXPECT_TRUE(probe_->Device().Ready());
    EXPECT_FALSE(sim_->SetUp());

    Received();
    probe_->Refresh();
    EXPECT_TRUE(sim_->SetUp());
    EXPECT_FALSE(probe_->NeedsReset());
    EXPECT_EQ(Received(),
              "\nSL1\r\n\nIA30\r\n\nFQ1\r\n\nIT1\r\n\nIRS1\r\n\nGA0\r\n"
              "\nMUXA1\r\n\nMUXB2\r\n\nMUXD3\r\n\nMUXC4\r\n\nVS\r\n\nFGR0\r\n\nOG0\r\n");
}

TEST_F(FourPointProbe, WithoutASensorTheResetLeavesNoneDetected) {
    FourPointProbeMgr::SetResetLine([](bool) {});
    probe_->ResetSensor();
    EXPECT_EQ(probe_->SensorDescription(), "No sensor detected.");
    EXPECT_FALSE(probe_->Device().Ready());
    EXPECT_NE(debugLog.find("Reset Error - no response from sensor after reset\n"),
              std::string::npos);
    // Not ready: nothing is sent.
    EXPECT_FALSE(probe_->Send("VS\r\n"));
    EXPECT_EQ(Received(), "");
}

TEST_F(FourPointProbe, WithoutTheResetLineNothingIsPulsedAndTheLogSaysWhy) {
    probe_->ResetSensor();
    EXPECT_NE(debugLog.find("Unable to reset the Four Point Probe Sensor because dadi was not "
                            "ready.\n"),
              std::string::npos);
    EXPECT_TRUE(probe_->Device().Ready());
    EXPECT_EQ(probe_->SensorDescription(), "");
}

TEST_F(FourPointProbe, TheMonitorPollsAndHasTheCoreRefreshASensorThatKeepsAskingToBeSetUp) {
    coretest::StartRuntime();
    FourPointProbeMgr::SetTiming({0.002, 0.001, 0.001, 0.005});
    sim_->SetGap(250);
    probe_->ResumeMonitor();
    probe_->StartMonitor();
    EXPECT_TRUE(probe_->MonitorRunning());
    // The sensor answers SL0 until it is set up: the third such round brings "SL1".
    ASSERT_TRUE(PollUntil([this] { return sim_->SetUp(); }));
    ASSERT_TRUE(PollUntil([this] { return probe_->Amplitude() == 0.9375; }));
    // Stopped on the core thread, as the program does: a refresh the monitor queued runs before
    // the manager goes.
    coretest::RunOnCore([this] { probe_->StopMonitor(); });
    EXPECT_FALSE(probe_->MonitorRunning());
    const auto commands = sim_->Commands();
    const auto sl = std::find(commands.begin(), commands.end(), "SL1");
    ASSERT_NE(sl, commands.end());
    EXPECT_GE(std::count(commands.begin(), sl, "U"), 3);
    // The manager goes on the core thread, between the refreshes queued to it.
    coretest::RunOnCore([this] {
        SetFourPointProbeMgr(nullptr);
        probe_.reset();
    });
}

}  // namespace
