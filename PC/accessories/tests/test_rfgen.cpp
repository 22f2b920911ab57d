// The RF generator against its simulator on a null-modem line (the generator's handshake needs
// the modem lines, which a pty does not carry): the start-up state, the HF settings as the
// commands they send, the modem-line handshake, the error queue, and two fibers applying the
// settings at once.
#include "PC/accessories/rfgen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PC/accessories/rfgensettings.h"
#include "PC/hardware/comport.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/rs232.h"
#include "PC/hardware/rs232plist.h"
#include "PC/params/parmlist.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/tests/coretest.h"
#include "System/tests/instrumentroot.h"
#include "platform/serial/comtable.h"
#include "platform/serial/simline.h"
#include "sim/controller/simcontroller.h"
#include "sim/serial/rfgensim.h"

namespace {

using namespace std::chrono_literals;
using sim::serial::Direction;
using sim::serial::RfGeneratorSim;
using Commands = std::vector<std::string>;

std::string debugLog;

int CaptureDebug(DebugType, const char* format, va_list args) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    debugLog += text;
    return n;
}

const char* ParameterPath() { return "c:\\par"; }

// The generator on COM2 (equipment type 9), its simulator on the far end of the line.
class RfGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("rfgen_test");
        std::filesystem::create_directories(instrument_->Path() / "par");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        debugLog.clear();
        SetDebugOutputHook(CaptureDebug);
        RFGeneratorMgr::SetTiming({0.05, 0.002, 0.02});
        ComLoSetTable(serial::ComTable());

        sim_ = std::make_unique<RfGeneratorSim>();
        serial::SetComPortFactory(2, [this](std::uint32_t&) -> std::unique_ptr<serial::Port> {
            sim_->Stop();
            auto [near, far] = serial::MakeSimLine();
            near_ = near.get();
            sim_->AttachPort(std::move(far));
            sim_->Start();
            sim_->SetReady(true);
            return std::move(near);
        });
        rs232_plist list;
        list.InitParms();
        list.Port(2, kRs232EquipType)->set_value(kSerialEquipRFGenerator);
        ASSERT_EQ(list.Save(rs232_plist::kFileName), 0);
        ports_.reset(new Win32CommManager);

        scan_.InitParms();
        Pscan = &scan_;
        generator_ = std::make_unique<RFGeneratorMgr>();
        SetRFGeneratorMgr(generator_.get());
    }
    void TearDown() override {
        SetRFGeneratorMgr(nullptr);
        generator_.reset();
        RFGeneratorMgr::SetTiming({});
        Pscan = nullptr;
        ports_.reset();
        sim_.reset();
        serial::ClearComPortFactories();
        SetDebugOutputHook(nullptr);
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    // Opens the port and configures the generator; then forgets what start-up sent.
    void Start() {
        generator_->startup();
        ASSERT_TRUE(generator_->IsOpen());
        ASSERT_TRUE(sim_->WaitIdle(2s));
        sim_->ClearCommands();
        debugLog.clear();
    }

    std::optional<ScopedInstrumentRoot> instrument_;
    std::unique_ptr<RfGeneratorSim> sim_;
    serial::SimPort* near_ = nullptr;
    std::unique_ptr<RS232Manager> ports_;
    dadi_scan_plist scan_;
    std::unique_ptr<RFGeneratorMgr> generator_;
};

TEST_F(RfGenerator, StartUpPutsTheGeneratorIntoItsFixedState) {
    scan_.hf_rf()->set_value(1);
    generator_->startup();
    ASSERT_TRUE(sim_->WaitIdle(2s));
    EXPECT_EQ(sim_->Commands(),
              (Commands{"*RST", ":OUTPUT:STATE OFF", ":OUTPUT:MOD:STATE ON", ":AM:STATE ON",
                        ":AM1:DEPTH 100 PCT", ":AM1:SOURCE EXT1", ":AM1:EXT1:COUPLING DC",
                        ":AM1:DEPTH:TRACK OFF", ":FREQ:FIX 100.000000 MHZ",
                        ":POW:LEV:IMM:AMPL -15.000000 DBM"}));
    EXPECT_EQ(scan_.hf_rf()->get_value(), 0);
    EXPECT_FALSE(sim_->Output());
    EXPECT_TRUE(sim_->Modulation());
    EXPECT_EQ(sim_->QueuedErrors(), 0u);
    // Every command leaves with its line feed, the lines dropped afterwards.
    EXPECT_EQ(sim_->GetTranscript().Bytes(Direction::Rx).substr(0, 23),
              "*RST\n:OUTPUT:STATE OFF\n");
    EXPECT_FALSE(near_->DtrOn());
    EXPECT_FALSE(near_->RtsOn());
}

// The scan list's HF settings as the commands that reach the generator.
TEST_F(RfGenerator, TheHFSettingsSendTheirCommandsInOrder) {
    Start();
    struct Case {
        float megahertz, dbm;
        int rf;
        Commands sent;
    };
    const Case cases[] = {
        {250,
         -20,
         1,
         {":FREQ:FIX 250.000000 MHZ", ":POW:LEV:IMM:AMPL -20.000000 DBM", ":OUTPUT:STATE ON"}},
        {12.5,
         0,
         0,
         {":FREQ:FIX 12.500000 MHZ", ":POW:LEV:IMM:AMPL 0.000000 DBM", ":OUTPUT:STATE OFF"}},
    };
    for (const Case& c : cases) {
        scan_.hf_freq()->SetFloat(c.megahertz);
        scan_.hf_power()->SetFloat(c.dbm);
        scan_.hf_rf()->set_value(c.rf);
        ApplyHFGenerator();
        ASSERT_TRUE(sim_->WaitIdle(2s));
        EXPECT_EQ(sim_->Commands(), c.sent) << c.megahertz;
        sim_->ClearCommands();
    }
    EXPECT_FLOAT_EQ(generator_->GetFrequency(), 12.5f);
    EXPECT_FLOAT_EQ(generator_->GetPowerLevel(), 0.0f);

    scan_.hf_am()->set_value(1);
    HFAmChanged();
    scan_.hf_am()->set_value(0);
    HFAmChanged();
    ASSERT_TRUE(sim_->WaitIdle(2s));
    EXPECT_EQ(sim_->Commands(), (Commands{":FREQ:FIX?", ":POW:LEV:IMM:AMPL?",
                                          ":OUTPUT:MOD:STATE ON", ":OUTPUT:MOD:STATE OFF"}));
    EXPECT_TRUE(generator_->SetOutput(5));
    ASSERT_TRUE(sim_->WaitIdle(2s));
    EXPECT_EQ(sim_->Commands().back(), ":OUTPUT:STATE ON");
    EXPECT_EQ(debugLog, "");
}

TEST_F(RfGenerator, ARefusedStepLogsTheGeneratorsErrorAndTheLaterStepsStillGo) {
    Start();
    scan_.hf_freq()->SetFloat(250);
    scan_.hf_rf()->set_value(1);
    // The host gives up after 0.5 s; the generator takes the attempt as over after 0.75 s, while
    // the error query that follows still waits for it (wide margins: a loaded machine is late).
    RFGeneratorMgr::SetTiming({0.5, 0.002, 0.02});
    sim_->RefuseNext(1, "-221,\"Settings conflict\"", 750ms);
    ApplyHFGenerator();
    ASSERT_TRUE(sim_->WaitIdle(2s));
    EXPECT_EQ(debugLog, "\nHP SetFreq error: -221,\"Settings conflict\"\n");
    EXPECT_EQ(sim_->Commands(),
              (Commands{":SYSTEM:ERROR?", ":POW:LEV:IMM:AMPL -30.000000 DBM", ":OUTPUT:STATE ON"}));
    EXPECT_DOUBLE_EQ(sim_->FrequencyMHz(), 100);
    EXPECT_TRUE(sim_->Output());

    // A value the generator cannot take is accepted on the line and lands in its error queue.
    EXPECT_TRUE(generator_->SetFrequency(5000));
    std::string error;
    EXPECT_TRUE(generator_->QueryError(error));
    EXPECT_EQ(error, "-222,\"Data out of range\"\n");
    EXPECT_TRUE(generator_->QueryError(error));
    EXPECT_EQ(error, "+0,\"No error\"\n");
    EXPECT_TRUE(generator_->Identify(error));
    EXPECT_EQ(error, "RFSIM,SG-1,0,1.0\n");
}

TEST_F(RfGenerator, AGeneratorThatNeverAnswersTheHandshakeReceivesNothing) {
    Start();
    sim_->SetReady(false);
    sim_->GetTranscript().Clear();
    EXPECT_FALSE(generator_->SetOutput(1));
    EXPECT_FALSE(near_->DtrOn());
    EXPECT_FALSE(near_->RtsOn());
    EXPECT_EQ(generator_->GetFrequency(), 0.0f);
    std::string reply;
    EXPECT_FALSE(generator_->ReadReply(reply));
    ASSERT_TRUE(sim_->WaitIdle(2s));
    EXPECT_EQ(sim_->GetTranscript().Bytes(Direction::Rx), "");

    // A start-up against it stops at the first command with the warning.
    std::string said;
    auto previous = SetMessageBoxAnswerHook([&said](const MessageBoxRequest& box) {
        said = box.text;
        return true;
    });
    EXPECT_FALSE(generator_->Configure());
    SetMessageBoxAnswerHook(previous);
    EXPECT_EQ(said, "HP Error");
    EXPECT_NE(debugLog.find("*RST: , "), std::string::npos) << debugLog;
}

TEST_F(RfGenerator, AClosedPortFailsEveryCommandAtOnce) {
    EXPECT_FALSE(generator_->SetFrequency(100));
    EXPECT_EQ(generator_->GetPowerLevel(), 0.0f);
    std::string error;
    EXPECT_FALSE(generator_->QueryError(error));
    EXPECT_EQ(error, "");
}

TEST_F(RfGenerator, TwoFibersApplyingTheSettingsNeverInterleave) {
    Start();
    scan_.hf_rf()->set_value(1);
    auto first = coretest::StartOnCore([] { ApplyHFGenerator(); });
    auto second = coretest::StartOnCore([] { ApplyHFGenerator(); });
    first->Wait();
    second->Wait();
    ASSERT_TRUE(sim_->WaitIdle(2s));
    const Commands one = {":FREQ:FIX 100.000000 MHZ", ":POW:LEV:IMM:AMPL -30.000000 DBM",
                          ":OUTPUT:STATE ON"};
    Commands both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(sim_->Commands(), both);
}

TEST(RfReplyValue, AReplyWithoutANumberReadsAsZeroAndSaysWhy) {
    struct Case {
        const char* reply;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"+1.00000000000E+08\n", true, 1e8},
        {"  -15.000000\n", true, -15},
        {"ERR\n", false, 0},
        {"", false, 0},
        {"-\n", false, 0},
    };
    for (const Case& c : cases) {
        double value = 7;
        std::string why;
        EXPECT_EQ(ParseRFReplyValue(c.reply, value, why), c.ok) << c.reply;
        EXPECT_DOUBLE_EQ(value, c.value) << c.reply;
        EXPECT_EQ(why.empty(), c.ok) << c.reply;
    }
}

// Outside the two HF modes (here: no signal configuration at all) the controller's modulation bit
// is cleared and the register's other bits are kept; shutdown clears it as well.
TEST(RfGeneratorRouting, TheModulationBitIsClearedOutsideTheHFModes) {
    auto controller = sim::InstallSimController();
    DspLoSetDriver(controller);
    ASSERT_TRUE(DspLoOpen());
    DspLoMapDualPort(nullptr);
    RFGeneratorMgr generator;
    DspSetRegister(520, 7);
    generator.update();
    EXPECT_EQ(DspReadRegister(520), 5);
    DspSetRegister(520, 2);
    generator.shutdown();
    EXPECT_EQ(DspReadRegister(520), 0);
    DspLoClose();
    DspLoSetDriver(nullptr);
}

}  // namespace
