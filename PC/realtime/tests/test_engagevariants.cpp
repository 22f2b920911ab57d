// The engage variants over the virtual instrument: the MSM head's sensor-circuit test after the
// approach, the manual types' chooser and hold-button panel, and the four-point probe's surface
// detection against its simulator on a pty. Time runs scaled.
#include <gtest/gtest.h>

#include "PC/toolkit/gui.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PC/accessories/fourpoint.h"
#include "PC/hardware/comport.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/rs232.h"
#include "PC/hardware/rs232plist.h"
#include "PC/params/equipplist.h"
#include "PC/params/parmlist.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/manualengage.h"
#include "PC/realtime/tests/simharness.h"
#include "PC/stage/stage.h"
#include "PC/stage/steppermotor.h"
#include "PC/toolkit/messages.h"
#include "System/filename.h"
#include "System/servicetrace.h"
#include "System/tests/coretest.h"
#include "System/tests/instrumentroot.h"
#include "platform/kernel/clock.h"
#include "platform/serial/comtable.h"
#include "sim/controller/siminstrument.h"
#include "sim/serial/fourpointsim.h"

namespace {

using sim::model::MsmSensor;

struct RecordingBox : EngageStatusBox {
    std::vector<std::string>* texts;
    explicit RecordingBox(std::vector<std::string>* t) : texts(t) {}
    void Open() override {}
    void SetText(const char* text) override { texts->push_back(text); }
    void Close() override {}
};

// The model as the loaded configuration describes it (tube.iao: 440 V at 15 nm/V).
sim::model::ModelParams ConfiguredModel() {
    sim::model::ModelParams p;
    p.motor.stepSize = 1000.0;
    const double zTravel = 440.0 * 15.0;
    p.scanner.z.range = zTravel;
    p.feedback.zMin = -zTravel / 2;
    p.feedback.zMax = zTravel / 2;
    p.motor.engageReach = zTravel / 2;
    return p;
}

const char* ParameterPath() { return "c:\\par"; }

// A contact-mode head on the virtual instrument, in an instrument directory of its own (the
// signal-configuration files a test adds and the serial port list live there).
class VariantTest : public ::testing::Test {
protected:
    void SetUp() override {
        instrument_.emplace("engagevariants_test");
        std::filesystem::create_directories(instrument_->Path() / "par");
        parmlist::SetMainParameterPathSource(&ParameterPath);
        dir_ = instrument_->Path().string();
        SetDriveRoot('t', dir_);
        StepperMotor::ResetDrive();
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        inst_.Controller()->SetRegisterWord(518, 199 << 8);
        savedEquip_ = Pequip;
        equip_.InitParms();
        equip_.motor_sensitivity()->set_value(float(inst_.Model()->Motor().Params().stepSize), 1,
                                              1);
        Pequip = &equip_;
        BeforeLoad();
        DadiSelection s;
        s.controller = 2;
        s.microscope = 2;
        s.customDadi = customDadi_;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string());
        scanner_.InitParms();
        scanner_.motor_direction()->set_value(1);
        SetCurrentScannerList(&scanner_);
        scan_.InitParmsRealtime();
        SetCurrentScanList(&scan_);
        InstallScanSetup();
        list_.InitParms();
        Pengage = &list_;
        motor_ = std::make_unique<StepperMotor>();
        Cmotor = motor_.get();
        SetEngageState(EngageState::withdrawn);
        SetEngageStatusBoxFactory([this] { return std::make_unique<RecordingBox>(&texts_); });
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            asked_.push_back(r.text);
            if (r.kind == MessageBoxKind::Buttons && r.button != nullptr) *r.button = button_;
            return true;
        });
        DadiForceUpdateModes();
        SelectEngageType();
        platform::SetTimeScale(50);
    }
    void TearDown() override {
        SetManualEngageViewFactory({});
        DSIOLink = nullptr;
        Cstage = savedStage_;
        simharness::ResetRealtimeWorld(savedEquip_);
        SetDriveRoot('t', "");
        parmlist::SetMainParameterPathSource(nullptr);
        instrument_.reset();
    }
    virtual void BeforeLoad() {}

    void OnCore(const std::function<void()>& body) {
        simharness::RunTicking(inst_, body, &onTick_);
        inst_.Producer().Tick();
    }

    int Traced(const char* name) const {
        const auto trace = ServiceTrace();
        return int(std::count(trace.begin(), trace.end(), name));
    }

    std::optional<ScopedInstrumentRoot> instrument_;
    std::string dir_;
    sim::SimInstrument inst_{sim::DspBoard::Gen4, ConfiguredModel()};
    std::function<void()> onTick_;
    equip_plist equip_;
    equip_plist* savedEquip_ = nullptr;
    Stage* savedStage_ = Cstage;
    scanner_plist scanner_;
    dadi_scan_plist scan_;
    engage_plist list_;
    std::unique_ptr<StepperMotor> motor_;
    std::vector<std::string> texts_;
    std::vector<std::string> asked_;
    int button_ = -1;  // the button pressed in a box of the caller's labels; -1 closes it
    std::string customDadi_;
};

// ---- the MSM sensor-circuit test

// An MSM head: its bias and signal (msm.iao), the MSM mode in force, and the stage controller's
// analog inputs reading the model's sensor.
class MsmEngageTest : public VariantTest {
protected:
    void BeforeLoad() override {
        equip_.sensor()->set_value(sensorMSM);
        std::ofstream(dir_ + "/msmmode.iao")
            << "CorvaneConfiguration = msmmode.iao\n{\n\tConfig = MsmMode\n\tType = Custom\n}\n\n"
               "Mode = modeMsm\n{\n\tSoft = MSMMode\n\tFlag = AutoSelect\n}\n";
        customDadi_ = "&:\\msm.iao t:\\msmmode.iao";
    }
    void SetUp() override {
        VariantTest::SetUp();
        stage_ = std::make_unique<Stage>();
        Cstage = stage_.get();
        stage_->SetAxisLink(0, &link_);
        DSIOLink = &link_;
        scan_.msm_enable()->set_value(1);
        scan_.msm_bias_delay()->set_value(0, 0, 0);
        scan_.msm_probe_delay()->set_value(0, 0, 0);
        scan_.msm_test_current()->set_value(3, 0, 1);  // 3 mA: 100 ohm shows 3 V at the probe
        scan_.msm_min_sensor_resist()->set_value(10, 0, 1);
        scan_.msm_max_sensor_resist()->set_value(200, 0, 1);
        inst_.Model()->Msm().SetResistance(100);
        ClearServiceTrace();
    }
    std::unique_ptr<Stage> stage_;
    AnalogSourceLink link_{[this](int channel) { return inst_.StageAnalog(channel); }};
};

TEST_F(MsmEngageTest, TheCircuitGetsOneProbeResetBeforeTheEngageFails) {
    ASSERT_NE(DadiGetElt(softMSMMode), nullptr);
    ASSERT_TRUE(DadiGetElt(softMSMMode)->IsSelected());
    struct Case {
        const char* name;
        std::vector<MsmSensor> script;  // one state per circuit check
        int status;
        int probeSwitches;  // on at the slow phase, off and on per reset, off after a failure
    };
    const Case cases[] = {
        {"good", {MsmSensor::good}, 0, 1},
        {"short, then good", {MsmSensor::shortCircuit, MsmSensor::good}, 0, 3},
        {"open, then good", {MsmSensor::open, MsmSensor::good}, 0, 3},
        {"short twice", {MsmSensor::shortCircuit, MsmSensor::shortCircuit}, 16, 4},
        {"over range, then open", {MsmSensor::overRange, MsmSensor::open}, 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnCore([&] { WithdrawWithObject(); });
        asked_.clear();
        scan_.engage_mrr()->set_value(-1, 0, 1);
        inst_.Model()->Msm().Script(c.script);
        ClearServiceTrace();
        int status = -1;
        OnCore([&] { status = EngageWithObject(false, false); });
        EXPECT_EQ(status, c.status);
        if (c.status == 0) {
            EXPECT_TRUE(TipIsEngaged());
            EXPECT_TRUE(asked_.empty());
            // The good circuit's resistance, to one step of the 8-bit probe (0.65 ohm here).
            EXPECT_NEAR(scan_.engage_mrr()->get_value(0), 100, 1.0);
            EXPECT_EQ(Traced("UserSetMSMProbe"), c.probeSwitches);
        } else {
            EXPECT_EQ(asked_,
                      (std::vector<std::string>{"Engage failed: MSM Current Check Failed"}));
            EXPECT_TRUE(TipIsWithdrawn());
            EXPECT_EQ(inst_.Model()->Motor().Position(), 0);  // the withdraw raised the head
            // The withdraw switches the probe off once more.
            EXPECT_EQ(Traced("UserSetMSMProbe"), c.probeSwitches + 1);
            EXPECT_EQ(scan_.engage_mrr()->get_value(0), -1);
        }
    }
}

// ---- the manual types

class ManualEngageTest : public VariantTest {
protected:
    void SetUp() override {
        VariantTest::SetUp();
        engager_ = std::make_unique<ManualAfmEngager>();
    }
    std::unique_ptr<ManualAfmEngager> engager_;
};

// The panel as a test presses it: it records the panel it was shown with.
struct TestPanelView : ManualEngageView {
    ManualEngagePanel** shown;
    explicit TestPanelView(ManualEngagePanel** s) : shown(s) {}
    void Show(ManualEngagePanel& panel) override { *shown = &panel; }
    void Hide() override { *shown = nullptr; }
};

TEST_F(ManualEngageTest, TheChooserDecidesWhetherTheEngageRuns) {
    EXPECT_NE(EngageChooserText().find("Auto Engage:    Sample height is within"),
              std::string::npos);
    struct Case {
        const char* name;
        int button;  // "&Quit", "&Automatic"
        int choice;
        bool engaged;
    };
    const Case cases[] = {{"quit", 0, kEngageChoiceQuit, false},
                          {"closed", -1, kEngageChoiceQuit, false},
                          {"automatic", 1, kEngageChoiceAutomatic, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnCore([&] { engager_->WithdrawTip(false); });
        SetEngagerStatus(42);
        asked_.clear();
        button_ = c.button;
        inst_.Controller()->ClearRecords();
        OnCore([&] { engager_->Engage(true); });
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0], EngageChooserText());
        EXPECT_EQ(EngageModeChoice(), c.choice);
        EXPECT_EQ(TipIsEngaged(), c.engaged);
        if (!c.engaged) {
            // Nothing started: no status change and no word to the controller.
            EXPECT_EQ(EngagerStatus(), 42);
            EXPECT_TRUE(inst_.Controller()->Commands().empty());
        }
    }
}

TEST_F(ManualEngageTest, TheHoldButtonsMoveTheHeadWhileHeld) {
    ManualEngagePanel* panel = nullptr;
    SetManualEngageViewFactory([&] { return std::make_unique<TestPanelView>(&panel); });
    button_ = 2;  // "&Manual"
    auto& motor = inst_.Model()->Motor();
    int phase = 0, heldAt = 0, releasedAt = 0;
    onTick_ = [&] {
        if (panel == nullptr) return;
        switch (phase) {
        case 0:
            panel->PressApproach();
            phase = 1;
            break;
        case 1:  // held until the head has gone five steps down
            if (motor.Position() >= 5) {
                panel->Release();
                heldAt = motor.Position();
                phase = 2;
            }
            break;
        case 2:  // released: the motor lets go of the head, which stays where it is
            if (motor.Released()) {
                releasedAt = motor.Position();
                panel->PressWithdraw();
                phase = 3;
            }
            break;
        case 3:
            if (motor.Position() <= releasedAt - 2) {
                panel->Release();
                panel->Cancel();
                phase = 4;
            }
            break;
        }
    };
    OnCore([&] { engager_->Engage(true); });
    onTick_ = {};
    EXPECT_EQ(phase, 4);
    EXPECT_GE(heldAt, 5);
    EXPECT_LE(releasedAt, heldAt + 1);  // at most the step under way when released
    EXPECT_EQ(EngageModeChoice(), kEngageChoiceQuit);
    EXPECT_FALSE(TipIsEngaged());
    EXPECT_EQ(panel, nullptr) << "the panel is taken down";
}

TEST_F(ManualEngageTest, OkOnThePanelGoesOnWithTheEngage) {
    ManualEngagePanel* panel = nullptr;
    SetManualEngageViewFactory([&] { return std::make_unique<TestPanelView>(&panel); });
    button_ = 2;
    onTick_ = [&] {
        if (panel != nullptr) panel->Ok();
    };
    OnCore([&] { engager_->Engage(true); });
    onTick_ = {};
    EXPECT_EQ(EngageModeChoice(), kEngageChoiceOk);
    EXPECT_TRUE(TipIsEngaged());
    EXPECT_EQ(engager_->Status(), 0);
}

// ---- the four-point probe

class FourPointEngageTest : public VariantTest {
protected:
    void SetUp() override {
        VariantTest::SetUp();
        FourPointProbeMgr::SetTiming({0.002, 0.001, 0.001});
        probeSim_ = std::make_unique<sim::serial::FourPointSim>();
        std::string slave;
        std::uint32_t error = 0;
        ASSERT_TRUE(probeSim_->AttachPtyMaster(slave, error)) << error;
        probeSim_->Start();
        ComLoSetTable(serial::ComTable::Parse("COM3 = " + slave + "\n"));
        rs232_plist ports;
        ports.InitParms();
        ports.Port(3, kRs232EquipType)->set_value(kSerialEquipFourPointProbe);
        ASSERT_EQ(ports.Save(rs232_plist::kFileName), 0);
        ports_.reset(new Win32CommManager);
        Pscan = &scan_;
        probe_ = std::make_unique<FourPointProbeMgr>();
        probe_->Device().startup();
        ASSERT_TRUE(probe_->Device().Ready());
        SetFourPointProbeMgr(probe_.get());
        scan_.fourpt_sdthreshold()->set_value(25, 0, 1);
        probeSim_->SetBaseAmplitude(1.0);
        probeSim_->SetContactRange(500);
        engager_ = std::make_unique<FourPointEngager>();
    }
    void TearDown() override {
        engager_.reset();
        SetFourPointProbeMgr(nullptr);
        FourPointProbeMgr::SetTiming({});
        probe_.reset();
        Pscan = nullptr;
        ports_.reset();
        probeSim_.reset();
        VariantTest::TearDown();
    }
    // The gaps the probe reads, one per reading, the last held.
    void ScriptGaps(std::vector<double> gaps) {
        auto next = std::make_shared<std::size_t>(0);
        probeSim_->SetGapSource([gaps, next] {
            const std::size_t i = std::min(*next, gaps.size() - 1);
            ++*next;
            return gaps[i];
        });
    }
    std::unique_ptr<sim::serial::FourPointSim> probeSim_;
    std::unique_ptr<RS232Manager> ports_;
    std::unique_ptr<FourPointProbeMgr> probe_;
    std::unique_ptr<FourPointEngager> engager_;
};

TEST_F(FourPointEngageTest, ADropOfExactlyTheThresholdIsNotTheSurface) {
    // Start 1.0 V; 0.75 V is a drop of exactly 25 %; 0.7 V is more.
    ScriptGaps({500, 250, 200});
    OnCore([&] { engager_->Engage(true); });
    EXPECT_TRUE(TipIsEngaged());
    EXPECT_EQ(engager_->Status(), 0);
    EXPECT_DOUBLE_EQ(engager_->StartReading(), 1.0);
    // One step closer after the reading at the threshold.
    EXPECT_FLOAT_EQ(scan_.x_offset()->get_value(6), -50);
    EXPECT_NE(std::find(texts_.begin(), texts_.end(), "Stepping closer [1], detecting resistance."),
              texts_.end());
    EXPECT_EQ(texts_.back(), "Surface resistance detected.");
}

TEST_F(FourPointEngageTest, TenStepsWithoutADropFailAndWithdraw) {
    probeSim_->SetNoDrop(true);
    OnCore([&] { engager_->Engage(true); });
    EXPECT_EQ(engager_->Status(), 6);
    EXPECT_EQ(asked_,
              (std::vector<std::string>{"Engage failed: Unable to detect surface resistance"}));
    EXPECT_FLOAT_EQ(scan_.x_offset()->get_value(6), -500);
    EXPECT_NE(
        std::find(texts_.begin(), texts_.end(), "Stepping closer [10], detecting resistance."),
        texts_.end());
    EXPECT_TRUE(TipIsWithdrawn());
    EXPECT_EQ(inst_.Model()->Motor().Position(), 0);
}

}  // namespace
