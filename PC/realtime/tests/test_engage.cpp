// The engage objects over the virtual instrument: a harness fiber runs the controller's clock
// between the engage's own yields, scripted answers stand in for the operator, and the
// controller's transcript shows what reached the head and the loop. Time runs scaled.
#include <gtest/gtest.h>

#include "PC/toolkit/gui.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PC/automation/automation.h"
#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dsp.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/realtime/engagelist.h"
#include "PC/realtime/engagers.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/scansetup.h"
#include "PC/realtime/xyoffset.h"
#include "PC/stage/steppermotor.h"
#include "PC/toolkit/messages.h"
#include "System/filename.h"
#include "System/processman.h"
#include "System/tests/coretest.h"
#include "PC/realtime/tests/simharness.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

namespace {

struct RecordingBox : EngageStatusBox {
    std::vector<std::string>* texts;
    explicit RecordingBox(std::vector<std::string>* t) : texts(t) {}
    void Open() override {}
    void SetText(const char* text) override { texts->push_back(text); }
    void Close() override {}
};

// The model built as the loaded configuration describes the instrument: the Z element spans
// 440 V at 15 nm/V (tube.iao), so one Zscan LSB is the same length in the program and the model.
// The model's motor step in nm; a fixture that needs finer steps sets it for its suite.
double modelStepNm = 1000.0;

sim::model::ModelParams ConfiguredModel() {
    sim::model::ModelParams p;
    p.motor.stepSize = modelStepNm;
    const double zTravel = 440.0 * 15.0;
    p.scanner.z.range = zTravel;
    p.feedback.zMin = -zTravel / 2;
    p.feedback.zMax = zTravel / 2;
    p.motor.engageReach = zTravel / 2;
    return p;
}

class EngageTest : public ::testing::Test {
protected:
    void SetUp() override {
        StepperMotor::ResetDrive();
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        inst_.Controller()->SetRegisterWord(518, 199 << 8);
        savedEquip_ = Pequip;
        equip_.InitParms();
        // The equipment file of this head: one motor step is the model's step.
        equip_.motor_sensitivity()->set_value(float(inst_.Model()->Motor().Params().stepSize), 1,
                                              1);
        Pequip = &equip_;
        DadiSelection s;
        s.controller = 2;
        s.microscope = 2;
        s.customDadi = customDadi_;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string());
        scanner_.InitParms();
        scanner_.motor_direction()->set_value(1);  // "Forward"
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
            return answer_;
        });
        DadiForceUpdateModes();
        SelectEngageType();
        platform::SetTimeScale(50);
    }
    void TearDown() override {
        SetRealtimeModeServices({});
        simharness::ResetRealtimeWorld(savedEquip_);
    }

    // Runs `body` on the core thread beside a harness fiber that ticks the controller's clock
    // whenever the engage yields.
    void OnCore(const std::function<void()>& body) {
        simharness::RunTicking(inst_, body, &onTick_);
        inst_.Producer().Tick();  // the controller's clock runs on: the last writes reach the model
    }

    // The motor bits of every write to register 0x204.
    std::vector<int> MotorBits() const {
        std::vector<int> bits;
        for (const auto& c : inst_.Controller()->Commands())
            if (c.number == 35 && c.words.size() >= 4 && c.words[1] == 0x204)
                bits.push_back(int((c.words[2] >> 19) & 0xF));
        return bits;
    }

    // In the scan list's selection bound to the list element `listSoft`, chooses the member
    // `soft` (or, with match false, another member).
    void SelectMode(int listSoft, int soft, bool match) {
        auto* list = dynamic_cast<DadiParmSelect*>(scan_.find(DadiKeywordName(listSoft), 0));
        ASSERT_NE(list, nullptr);
        DadiElt* chosen = nullptr;
        for (DadiElt* e : list->SelectorChoices())
            if ((e->Soft() == soft) == match) chosen = e;
        ASSERT_NE(chosen, nullptr);
        list->set_value(chosen->SerialNo());
        DadiUpdateModes();
    }
    void InterleaveOn() { SelectMode(softInterleaveList, softInterleaveOffMode, false); }

    // The mode switches' entry points, wired to the engage object as the core wires them, with
    // the views they ask for recorded.
    void WireModeSwitches() {
        RealtimeModeServices m;
        m.engage = &EngageWithObject;
        m.engageRunning = &IsEngaging;
        m.heightEngageChosen = &HeightEngageChosen;
        m.withdraw = &WithdrawWithObject;
        m.setView = [this](int view) {
            views_.push_back(view);
            CGuiManager::SetView(view);
        };
        SetRealtimeModeServices(std::move(m));
    }

    sim::SimInstrument inst_{sim::DspBoard::Gen4, ConfiguredModel()};
    std::function<void()> onTick_;  // runs in the harness fiber after every tick
    std::vector<int> views_;
    equip_plist equip_;
    equip_plist* savedEquip_ = nullptr;
    scanner_plist scanner_;
    dadi_scan_plist scan_;
    engage_plist list_;
    std::unique_ptr<StepperMotor> motor_;
    std::vector<std::string> texts_;
    std::vector<std::string> asked_;
    bool answer_ = true;
    std::string customDadi_;  // signal-configuration files added to the head's
};

// The Z window the approach should use for the model's head: the trigger is half a motor step
// in Zscan LSB over the model's whole Z travel, the far threshold 300 LSB above its negative.
int ModelFarThreshold(sim::model::InstrumentModel& m) {
    const double step = m.Motor().Params().stepSize;
    const double travel = 2 * m.Scanner().HalfRange(sim::model::Axis::Z);
    return -int(step / 2 / travel * 65536 + 0.5) + 300;
}

// The first motor position at which the settled loop's Z (the gap it spans, in Zscan LSB) is
// above the far threshold; the gap is then within the Z travel of the surface.
int ExpectedSteps(sim::model::InstrumentModel& m, int far) {
    const auto& p = m.Motor().Params();
    const double half = m.Scanner().HalfRange(sim::model::Axis::Z);
    for (int k = 0; k < 100000; ++k) {
        const double gap = p.initialGap - k * p.stepSize;
        if (gap <= p.engageReach && -gap / half * 32768.0 > far) return k;
    }
    return -1;
}

TEST_F(EngageTest, ContactEngageStepsUntilTheSurface) {
    ASSERT_NE(GetEngager(), nullptr);
    EXPECT_EQ(CurrentEngageKind(), dadi_mgr.Engage());
    std::vector<std::string> fields;  // the status bar's tip-state field
    EngageServices services;
    services.statusField = [&](int field, const char* text) {
        if (field == 2) fields.push_back(text);
    };
    SetEngageServices(services);
    bool engaged = false;
    OnCore([&] { engaged = EngageWithObject(false, false) == 0 && TipIsEngaged(); });
    SetEngageServices({});
    // The head's travel before each slow step (one pattern each), then the engaged tip.
    const std::vector<int> bits = MotorBits();
    const auto patterns = std::count_if(bits.begin(), bits.end(), [](int b) { return b != 0; });
    ASSERT_EQ(fields.size(), std::size_t(patterns) + 1);
    EXPECT_EQ(fields.front(), "Motor   0.0 ~m");
    char last[32];
    std::snprintf(last, sizeof last, "Motor %5.1f ~m", double(patterns - 1));
    EXPECT_EQ(fields[fields.size() - 2], last);
    EXPECT_EQ(fields.back(), "Tip: Engaged");
    EXPECT_TRUE(engaged);
    EXPECT_EQ(GetEngager()->Status(), 0);
    EXPECT_EQ(texts_,
              (std::vector<std::string>{"Pre-engage check", "Pre-engage", "Approaching surface"}));
    EXPECT_TRUE(asked_.empty());
    auto& model = *inst_.Model();
    const int far = ModelFarThreshold(model);
    EXPECT_EQ(GetEngager()->FarThreshold(), far);
    const int steps = ExpectedSteps(model, far);
    EXPECT_EQ(steps, 100);  // 100 um above the sample in 1 um steps
    EXPECT_TRUE(model.Motor().Engaged());
    EXPECT_EQ(model.Motor().Position(), steps);
    EXPECT_GE(model.Motor().Gap(), 0.0) << "the head went past the surface";
    EXPECT_TRUE(TipIsEngaged());
    EXPECT_FALSE(TipIsWithdrawn());
}

// The pre-engage check raises a lower integral gain to "Min int. gain", compared in the gain's
// own units (its LSB count is never below a gain).
TEST_F(EngageTest, PreEngageCheckRaisesTheIntegralGainToTheMinimum) {
    auto* igain = dynamic_cast<DadiIO*>(DadiGetElt(softSPMFbIgain));
    ASSERT_NE(igain, nullptr);
    igain->SetValue(0.01);
    igain->UpdateParm();
    scan_.min_int_gain()->set_value(0.75f, 0, 1);
    OnCore([&] { EngageWithObject(false, false); });
    ASSERT_TRUE(TipIsEngaged());
    // The gain's range of 2 spans the 16-bit register: 0.75 is 24576 LSB.
    EXPECT_EQ(inst_.Controller()->RegisterWord(1029), std::uint32_t(24576) << 8);
}

// An abort while the height search steps the head ends the engage as one in the approach:
// "Aborted by user", status 5, and the head raised.
TEST_F(EngageTest, AbortDuringTheHeightSearchWithdraws) {
    auto* setpoint = dynamic_cast<DadiIO*>(DadiGetElt(softDeflectionSetpoint));
    ASSERT_NE(setpoint, nullptr);
    setpoint->SetValue(1.0);
    scan_.z_offset()->set_value(25000, 4, 1);
    const int surface = ExpectedSteps(*inst_.Model(), ModelFarThreshold(*inst_.Model()));
    onTick_ = [&] {
        if (inst_.Model()->Motor().Position() > surface) RequestEngageAbort();
    };
    OnCore([&] { EngageWithObject(true, false); });
    onTick_ = {};
    EXPECT_EQ(GetEngager()->Status(), 5);
    EXPECT_EQ(asked_, (std::vector<std::string>{"Engage failed: Aborted by user"}));
    EXPECT_TRUE(TipIsWithdrawn());
    EXPECT_EQ(inst_.Model()->Motor().Position(), 0);  // raised back to the top of its travel
    EXPECT_TRUE(inst_.Model()->Motor().Released());
}

TEST_F(EngageTest, DecliningTheInterleaveQuestionMovesNothing) {
    InterleaveOn();
    answer_ = false;
    inst_.Controller()->ClearRecords();
    OnCore([&] { EngageWithObject(false, false); });
    EXPECT_EQ(GetEngager()->Status(), 5);
    EXPECT_EQ(asked_, (std::vector<std::string>{"Interleave mode is enabled - continue?"}));
    EXPECT_TRUE(MotorBits().empty());
    EXPECT_TRUE(texts_.empty());
    EXPECT_FALSE(IsEngaging());
    EXPECT_TRUE(TipIsWithdrawn());
}

TEST_F(EngageTest, WithdrawRaisesTheHeadAndSecuresTheTip) {
    OnCore([&] { EngageWithObject(false, false); });
    ASSERT_TRUE(TipIsEngaged());
    std::vector<std::string> fields;
    EngageServices s;
    s.statusField = [&](int field, const char* text) {
        fields.push_back(std::to_string(field) + text);
    };
    SetEngageServices(s);
    inst_.Controller()->ClearRecords();
    OnCore([&] { WithdrawWithObject(); });
    SetEngageServices({});
    EXPECT_TRUE(TipIsWithdrawn());
    EXPECT_EQ(fields, (std::vector<std::string>{"2Tip: Secured"}));
    const auto commands = inst_.Controller()->Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0].number, 5u);  // halt
    EXPECT_EQ(commands[1].number, 3u);  // sync
    const std::vector<int> bits = MotorBits();
    ASSERT_EQ(bits.size(), std::size_t(StepperMotor::kWithdrawSteps) + 1);
    EXPECT_EQ(bits.back(), 0);  // windings off
    bool wrote208 = false;
    for (const auto& c : commands)
        if (c.number == 35 && c.words.size() >= 2 && c.words[1] == 0x208) wrote208 = true;
    EXPECT_TRUE(wrote208);
    EXPECT_EQ(XYOffsetMode(), 1);
}

// The outcomes of a failed or cut-short engage, each from the operator's side: what the status
// word says, which box came up, and what the head did.
TEST_F(EngageTest, OutOfReachTakesTheMaximumOfSlowStepsAndFails) {
    inst_.Model()->GetScenario().SetSurfaceUnreachable(true);
    platform::SetTimeScale(5000);
    OnCore([&] { EngageWithObject(false, false); });
    EXPECT_EQ(GetEngager()->Status(), 6);
    const std::vector<int> bits = MotorBits();
    EXPECT_EQ(std::count_if(bits.begin(), bits.end(), [](int b) { return b != 0; }),
              Cmotor->MaxEngageSteps());
    EXPECT_EQ(asked_, (std::vector<std::string>{"Engage failed: Motor has taken too many steps"}));
    EXPECT_FALSE(TipIsEngaged());
    EXPECT_FALSE(TipIsWithdrawn());    // it took slow steps and nobody asked for a withdraw
    EXPECT_EQ(MotorBits().back(), 0);  // windings off
}

TEST_F(EngageTest, AbortAfterSlowStepsWithdraws) {
    constexpr int kStepsBeforeAbort = 10;
    int stepsAtAbort = -1;
    onTick_ = [&] {
        const int steps = inst_.Model()->Motor().StepsCommanded();
        if (stepsAtAbort < 0 && steps >= kStepsBeforeAbort) {
            stepsAtAbort = steps;
            RequestEngageAbort();  // the status box's "&Abort"
        }
    };
    OnCore([&] { EngageWithObject(false, false); });
    onTick_ = {};
    EXPECT_EQ(GetEngager()->Status(), 5);
    EXPECT_EQ(GetEngager()->FailureText(), "Engage failed: Aborted by user");
    EXPECT_EQ(asked_, (std::vector<std::string>{"Engage failed: Aborted by user"}));
    ASSERT_GE(stepsAtAbort, kStepsBeforeAbort);
    // No step after the abort; then the withdraw raises the head.
    EXPECT_EQ(inst_.Model()->Motor().StepsCommanded(), stepsAtAbort + StepperMotor::kWithdrawSteps);
    EXPECT_EQ(inst_.Model()->Motor().Position(), 0);
    EXPECT_TRUE(inst_.Model()->Motor().Released());
    EXPECT_TRUE(TipIsWithdrawn());
    EXPECT_FALSE(TipIsEngaged());
}

TEST_F(EngageTest, FalseEngageWithInterleaveAsksNothingAndMovesNothing) {
    InterleaveOn();
    WireModeSwitches();
    inst_.Controller()->ClearRecords();
    OnCore([&] { DoFalseEngage(); });  // Ctrl+Alt+F
    EXPECT_TRUE(asked_.empty());
    for (int bits : MotorBits()) EXPECT_EQ(bits, 0) << "only the windings released";
    EXPECT_EQ(inst_.Model()->Motor().StepsCommanded(), 0);
    EXPECT_EQ(GetEngager()->Status(), 0);
    EXPECT_TRUE(TipIsEngaged());
    EXPECT_TRUE(engagestate_detail::Get().withdrawn) << "no slow step was taken";
    ASSERT_FALSE(views_.empty());
    EXPECT_EQ(views_.back(), 2);
}

TEST_F(EngageTest, EngageShowsTheImageViewAndWithdrawTheMeterView) {
    WireModeSwitches();
    OnCore([&] { EngageFromProgram(); });  // Ctrl+E
    EXPECT_TRUE(TipIsEngaged());
    ASSERT_FALSE(views_.empty());
    EXPECT_EQ(views_.back(), 2);
    EXPECT_EQ(CGuiManager::CurrentView(), 2);
    views_.clear();
    OnCore([&] { WithdrawFromProgram(); });  // Ctrl+W
    EXPECT_TRUE(TipIsWithdrawn());
    ASSERT_FALSE(views_.empty());
    EXPECT_EQ(views_.back(), 1);
    EXPECT_EQ(CGuiManager::CurrentView(), 1);
}

TEST_F(EngageTest, TheImageModeKeysAreOwnedByTheirBindings) {
    WireModeSwitches();
    Gui gui;
    Gui* saved = guiObject;
    guiObject = &gui;
    OnCore([&] {
        EngageFromProgram();
        ShowImageScreen();  // binds Ctrl+C, Ctrl+E, Ctrl+Alt+F, Ctrl+W
    });
    ASSERT_TRUE(TipIsEngaged());
    // Resetting deletes every binding with its action, as leaving real time does.
    gui.ResetHotKeys();
    guiObject = saved;
}

// Height engage: once the Z window saw the surface, the head steps until the loop's Z sits
// within the tolerance of "Z offset"; each step of 1 um moves Zscan by about 9930 LSB here.
TEST_F(EngageTest, HeightEngageStepsTheHeadUntilZReachesTheOffset) {
    struct Case {
        const char* name;
        float target;   // "Z offset", counts
        int headMoves;  // steps after the Z window's surface: + toward the sample
    };
    const Case cases[] = {
        {"centre", 0, 0},
        {"retracted", 25000, 2},
        {"extended", -25000, -2},
    };
    // A loop that presses the lever: out of contact it reaches down for the surface again.
    auto* setpoint = dynamic_cast<DadiIO*>(DadiGetElt(softDeflectionSetpoint));
    ASSERT_NE(setpoint, nullptr);
    setpoint->SetValue(1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnCore([&] { WithdrawWithObject(); });
        OnCore([&] { EngageWithObject(false, false); });
        ASSERT_TRUE(TipIsEngaged());
        const int surface = inst_.Model()->Motor().Position();
        OnCore([&] { WithdrawWithObject(); });
        scan_.z_offset()->set_value(c.target, 4, 1);
        OnCore([&] { EngageWithObject(true, false); });
        EXPECT_EQ(GetEngager()->Status(), 0) << GetEngager()->FailureText();
        EXPECT_TRUE(TipIsEngaged());
        EXPECT_EQ(inst_.Model()->Motor().Position(), surface + c.headMoves);
        const double tolerance = 9930;  // one motor step in Zscan LSB
        EXPECT_NEAR(inst_.Model()->ZscanLsb(), c.target, tolerance);
    }
}

// Intermittent contact: the setpoint search reads the amplitude input against the setpoint the
// controller holds. Runs in a directory of its own, since the engage log is written to the
// working directory.
class TappingEngageTest : public EngageTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/engagelogXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        customDadi_ = "&:\\meterdex.iao";  // the amplitude meter the check reads
        BeforeLoad();
        EngageTest::SetUp();
        SelectMode(softMicroscopeList, softTMMode, true);
        SelectEngageType();
        ASSERT_NE(dynamic_cast<TappingEngager*>(GetEngager()), nullptr);
    }
    void TearDown() override {
        EngageTest::TearDown();
        EXPECT_EQ(chdir(saved_), 0);
        std::remove((dir_ + "/engage.log").c_str());
        rmdir(dir_.c_str());
    }
    // Runs in the working directory before the signal configuration is loaded.
    virtual void BeforeLoad() {}
    std::string Log() const {
        std::ifstream in(dir_ + "/engage.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir_;
    char saved_[4096] = {};
};

TEST_F(TappingEngageTest, SetpointSearchFindsTheFreeAmplitude) {
    OnCore([&] { EngageWithObject(false, false); });
    auto* tapping = dynamic_cast<TappingEngager*>(GetEngager());
    const double tolerance = 328 / sim::model::InstrumentModel::kPreEngageGain;
    EXPECT_NEAR(tapping->FoundSetpoint(), sim::model::InstrumentModel::kFreeAmplitudeLsb,
                tolerance);
    EXPECT_EQ(Log(), "");
}

// The setpoint the controller was given, in order (register SPMFbSet, signed 16-bit).
std::vector<int> SetpointWrites(const sim::SimController& c) {
    std::vector<int> sp;
    for (const auto& e : c.Transcript())
        if (e.kind == sim::SimTranscriptEntry::Kind::Register && e.number == 1027)
            sp.push_back(int(std::int16_t(std::uint16_t((e.words[0] & 0xFFFFFF) >> 8))));
    return sp;
}

// On a hard surface one setpoint step lets Z follow by no more than the swing it takes off:
// the slope is below the test threshold, the previous setpoint comes back, and the engage
// setpoint factor applies to it. Triggered sewing steps no further than its sewing setpoint.
TEST_F(TappingEngageTest, SewingTestAcceptsTheSurfaceTheTipStrikes) {
    struct Case {
        const char* name;
        int sewTip;     // "No", "Yes", "Triggered"
        int trigger;    // "Sewing trigger [%]"
        bool toSewing;  // the one step lands on the sewing setpoint
    };
    const Case cases[] = {{"sew", 1, 100, false}, {"triggered at 88 %", 2, 88, true}};
    scan_.engage_setpoint()->set_value(0.8f, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnCore([&] { WithdrawWithObject(); });
        list_.sew_tip()->set_value(c.sewTip);
        list_.sewing_trigger()->set_value(float(c.trigger), 0, 1);
        inst_.Controller()->ClearRecords();
        OnCore([&] { EngageWithObject(false, false); });
        auto* tapping = dynamic_cast<TappingEngager*>(GetEngager());
        EXPECT_EQ(GetEngager()->Status(), 0) << GetEngager()->FailureText();
        EXPECT_TRUE(TipIsEngaged());
        EXPECT_TRUE(inst_.Model()->IntermittentContact());
        EXPECT_LE(inst_.Model()->TipClearance(), 0.0);
        const int start = tapping->StartSetpoint();
        const int found = tapping->FoundSetpoint();
        const int step = int(std::lround(0.02 * found));  // "Engage delta setpoint"
        const int tried = c.toSewing ? found * c.trigger / 100 : start - step;
        const std::vector<int> sp = SetpointWrites(*inst_.Controller());
        auto first = std::find(sp.begin(), sp.end(), start);
        ASSERT_NE(first, sp.end());
        ASSERT_GE(sp.end() - first, 4);
        EXPECT_EQ(std::vector<int>(first, first + 4),
                  (std::vector<int>{start, tried, start, int(std::lround(start * 0.8))}));
        EXPECT_EQ(tapping->SewSetpoint() == 0, c.toSewing || c.sewTip < 2);
    }
}

// The force-trigger ramp extends Z with the loop held while the controller captures the
// amplitude; on the sample the damping grows one to one with the extension, so the amplitude
// input crosses a threshold where the model says. The ramp runs at a 35 us sample period.
TEST_F(TappingEngageTest, ForceTriggerRampFindsWhereTheAmplitudeCrosses) {
    OnCore([&] { EngageWithObject(false, false); });
    ASSERT_TRUE(TipIsEngaged());
    using sim::model::InstrumentModel;
    constexpr double kThreshold = -2000;  // amplitude input counts
    // From the reading where the loop holds the tip, in swing nm, then in Zscan LSB.
    const double extraNm = (inst_.Model()->AmplitudeReading() - kThreshold) /
                           InstrumentModel::kPreEngageGain * InstrumentModel::kAmplitudeNmPerLsb;
    const double halfZ = inst_.Model()->Scanner().HalfRange(sim::model::Axis::Z);
    const int expected = int(std::lround(extraNm / halfZ * 32768));
    inst_.Controller()->ClearRecords();
    inst_.Start();  // the controller streams on its own clock
    int found = -2, missed = -2;
    OnCore([&] {
        found = ForceTriggerRamp(1000, softAmplitude, kThreshold);
        missed = ForceTriggerRamp(100, softAmplitude, kThreshold);  // too short to reach it
    });
    EXPECT_NEAR(found, expected, 6);
    EXPECT_EQ(missed, -1);
    std::vector<std::uint32_t> periods;
    for (const auto& c : inst_.Controller()->Commands())
        if (c.number == 35 && c.words.size() >= 3 && c.words[1] == 0x206)
            periods.push_back((c.words[2] & 0xFFFFFF) >> 8);
    ASSERT_EQ(periods.size(), 4u);
    EXPECT_EQ(periods[0], 350u);
    EXPECT_NE(periods[1], 350u);  // the scan's own period back
}

// The list's settings that end or shorten the intermittent-contact engage before the sewing
// test: an amplitude meter below "Min RMS" (both in volts) refuses to approach; with no
// setpoint check the Z window's surface stands, at the operator's own setpoint.
TEST_F(TappingEngageTest, ListSettingsDecideTheChecks) {
    ASSERT_NE(DadiGetElt(softMeterAmpl), nullptr);
    auto* fb = dynamic_cast<DadiSPMFeedback*>(DadiGetElt(softSPMFb));
    auto* setpoint = fb != nullptr ? dynamic_cast<DadiIO*>(fb->Setpoint()) : nullptr;
    ASSERT_NE(setpoint, nullptr);
    setpoint->SetValue(3.5);  // V: about 70 % of the free swing
    setpoint->UpdateParm();
    const int kOperatorSetpoint = setpoint->GetLSBint();
    struct Case {
        const char* name;
        float minRms, deltaSetpoint;
        int status;
        const char* failure;  // with status 0: none
        bool moved;
    };
    const Case cases[] = {
        {"meter below Min RMS", 10.0f, -0.02f, 7,
         "Engage failed: RMS voltage is below the minimum allowed", false},
        {"no setpoint check", 0.01f, 0.0f, 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnCore([&] { WithdrawWithObject(); });
        asked_.clear();
        list_.min_rms()->set_value(c.minRms, 22, 1);
        list_.engage_delta_setpoint()->set_value(c.deltaSetpoint, 0, 1);
        const int before = inst_.Model()->Motor().StepsCommanded();
        inst_.Controller()->ClearRecords();
        OnCore([&] { EngageWithObject(false, false); });
        EXPECT_EQ(GetEngager()->Status(), c.status) << GetEngager()->FailureText();
        if (c.failure != nullptr) {
            EXPECT_EQ(asked_, (std::vector<std::string>{c.failure}));
        }
        EXPECT_EQ(inst_.Model()->Motor().StepsCommanded() > before, c.moved);
        EXPECT_EQ(TipIsEngaged(), c.status == 0);
        if (c.status == 0) {
            // No setpoint search and no step: the operator's setpoint stays.
            for (int sp : SetpointWrites(*inst_.Controller())) EXPECT_EQ(sp, kOperatorSetpoint);
            EXPECT_LE(inst_.Model()->TipClearance(), 0.0);
        }
    }
}

// A fourth-generation controller with an active tip reads the free amplitude with the drive
// on instead of searching the setpoint; ramped sewing is refused there.
class ActiveTipEngageTest : public TappingEngageTest {
protected:
    void BeforeLoad() override {
        std::ofstream("activetip.iao") << "CorvaneConfiguration = activetip.iao\n{\n"
                                          "\tConfig = ActiveTip\n\tType = Custom\n}\n\n"
                                          "Mode = modeActiveTip\n{\n\tSoft = ActiveTipMode\n"
                                          "\tFlag = AutoSelect\n\tMode = modeTapping\n}\n";
        customDadi_ += " t:\\activetip.iao";
        SetDriveRoot('t', dir_);
        savedClass_ = ControllerClass();
        SetControllerClass(4);
    }
    void TearDown() override {
        SetControllerClass(savedClass_);
        SetDriveRoot('t', "");
        std::remove((dir_ + "/activetip.iao").c_str());
        TappingEngageTest::TearDown();
    }
    int savedClass_ = 0;
};

TEST_F(ActiveTipEngageTest, ReadsTheFreeAmplitudeOrRefusesRampedSewing) {
    ASSERT_NE(DadiGetElt(softActiveTipMode), nullptr);
    ASSERT_TRUE(DadiGetElt(softActiveTipMode)->IsSelected());
    struct Case {
        const char* name;
        int sewMode;  // the head motor's
        int status;
    };
    const Case cases[] = {{"active tip", 1, 0}, {"ramped sewing", 3, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnCore([&] { WithdrawWithObject(); });
        asked_.clear();
        Cmotor->SetSewMode(c.sewMode);
        const int before = inst_.Model()->Motor().StepsCommanded();
        inst_.Controller()->ClearRecords();
        OnCore([&] { EngageWithObject(false, false); });
        EXPECT_EQ(GetEngager()->Status(), c.status) << GetEngager()->FailureText();
        const std::vector<int> sp = SetpointWrites(*inst_.Controller());
        EXPECT_EQ(std::count(sp.begin(), sp.end(), 32767), 0) << "no setpoint search";
        if (c.status == 0) {
            // The amplitude input read with the setpoint at 0 is the free swing's.
            const double free = sim::model::InstrumentModel::kPreEngageGain *
                                sim::model::InstrumentModel::kFreeAmplitudeLsb;
            auto* tapping = dynamic_cast<TappingEngager*>(GetEngager());
            EXPECT_NEAR(tapping->FoundSetpoint(), free, 10);
            EXPECT_TRUE(TipIsEngaged());
            EXPECT_LE(inst_.Model()->TipClearance(), 0.0);
        } else {
            ASSERT_FALSE(asked_.empty());
            EXPECT_EQ(asked_[0],
                      "Ramped Sewing mode not supported in the new pre_engage_check method");
            EXPECT_EQ(inst_.Model()->Motor().StepsCommanded(), before);
        }
    }
}

// An air film over the sample damps the swing before the tip strikes: the Z window sees a
// surface there, but lowering the setpoint lets Z run on, so the sewing test refuses it until
// the tip reaches the sample itself. Fine motor steps, as a head for intermittent contact has.
class AirFilmEngageTest : public TappingEngageTest {
protected:
    static void SetUpTestSuite() { modelStepNm = 100.0; }
    static void TearDownTestSuite() { modelStepNm = 1000.0; }
};

TEST_F(AirFilmEngageTest, SewingTestRefusesTheFilmAndEngagesOnTheSample) {
    constexpr double kFilm = 2000.0;
    inst_.Model()->GetScenario().SetAirFilm(kFilm);
    platform::SetTimeScale(500);
    double firstSeen = -1;  // the tip's clearance when the setpoint was first stepped
    int lastSetpoint = 0;
    onTick_ = [&] {
        const int sp = int(inst_.Model()->SetpointLsb());
        auto* tapping = dynamic_cast<TappingEngager*>(GetEngager());
        if (firstSeen < 0 && tapping->StartSetpoint() != 0 && sp != lastSetpoint &&
            lastSetpoint == tapping->StartSetpoint())
            firstSeen = inst_.Model()->TipClearance();
        lastSetpoint = sp;
    };
    OnCore([&] { EngageWithObject(false, false); });
    onTick_ = {};
    auto* tapping = dynamic_cast<TappingEngager*>(GetEngager());
    EXPECT_EQ(GetEngager()->Status(), 0) << GetEngager()->FailureText();
    EXPECT_TRUE(TipIsEngaged());
    EXPECT_GT(firstSeen, 0.5 * kFilm) << "the Z window first saw the film";
    EXPECT_LE(inst_.Model()->TipClearance(), 0.0) << "engaged on the sample";
    EXPECT_LT(int(inst_.Model()->SetpointLsb()), tapping->StartSetpoint());
}

TEST_F(TappingEngageTest, NeverSettlingFailsWithOneLogLine) {
    inst_.Model()->GetScenario().SetNeverSettles(true);
    platform::SetTimeScale(1000);
    inst_.Controller()->ClearRecords();
    OnCore([&] { EngageWithObject(false, false); });
    EXPECT_EQ(GetEngager()->Status(), 10);
    EXPECT_EQ(Log(), "Engage failed: RMS unstable\n");
    EXPECT_EQ(asked_, (std::vector<std::string>{"Engage failed: RMS unstable"}));
    EXPECT_TRUE(MotorBits().empty());
    EXPECT_TRUE(TipIsWithdrawn());
}

}  // namespace
