// The mode selection: the signal-access extender's high-voltage bias kept consistent with Bias
// and Analog2, and what a mode change re-applies (the MSM probe, the panels, the universal
// potentiostat's AFM/STM kind), or leaves alone when the operator keeps a potentiostat running.
#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "PC/accessories/univec.h"
#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiparm.h"
#include "PC/plists/ecpotentio.h"
#include "PC/plists/scan/interleave.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/profiler.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/rtmodesel.h"
#include "PC/realtime/rtscreen.h"
#include "PC/realtime/sensitivities.h"
#include "PC/realtime/tests/sensorfixture.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

namespace {

class ModeSelectTest : public sensortest::SensorTest {
protected:
    void SetUp() override {
        SensorTest::SetUp();
        ResetModeSelectMemory();
        ModeSelectServices s;
        s.reselectPanel = [this](int slot) { panels.push_back(slot); };
        SetModeSelectServices(s);
    }
    void TearDown() override {
        SetModeSelectServices({});
        SetMessageBoxAnswerHook({});
        CUnivECMgr = nullptr;
        ResetModeSelectMemory();
        SensorTest::TearDown();
    }

    static double Volts(int id) { return IO(id)->GetMeas().ConvertTo(Units("V")).Value(); }
    parm_float* HighVoltage() { return scan_->analog2_high_voltage(); }

    std::vector<int> panels;
};

// With the AC bias to the tip, the operator's high voltage sets both low-voltage outputs through
// the amplifier's ratio, limited to 10 V; with the sample grounded all three are 0.
TEST_F(ModeSelectTest, HighVoltageDrivesBiasAndAnalog2WithTheAcBiasToTheTip) {
    equip_.extender()->set_value(extenderLattix);
    Choose(softPiezoACBiasCtrlList, softPiezoACBiasToTip);
    DadiElt* biased = nullptr;
    for (DadiElt* e : dadi_mgr.serialTable)
        if (e != nullptr && e->Name() != nullptr && std::string(e->Name()) == "modeSampleBiased")
            biased = e;
    ASSERT_NE(biased, nullptr);
    Choose(softSampleBiasCtrlList, biased->SerialNo());
    struct Case {
        const char* name;
        float highVoltage;
        double outputs, storedHighVoltage;
    } cases[] = {
        {"110 V", 110, 6.0, 110},
        {"200 V is limited", 200, 10.0, 10 * kHighVoltageRatio},
        {"-55 V", -55, -3.0, -55},
    };
    for (const Case& c : cases) {
        HighVoltage()->set_value(c.highVoltage, scanparm::uVolt, 1);
        RealtimeModeRefresh();
        EXPECT_NEAR(Volts(softBias), c.outputs, 1e-3) << c.name;
        EXPECT_NEAR(Volts(softAnalog2), c.outputs, 1e-3) << c.name;
        EXPECT_NEAR(HighVoltage()->get_value(scanparm::uVolt), c.storedHighVoltage, 0.01) << c.name;
    }
    // Unchanged high voltage: the bias leads, and the high voltage follows it.
    RealtimeModeRefresh();
    EXPECT_NEAR(HighVoltage()->get_value(scanparm::uVolt), -3.0 * kHighVoltageRatio, 0.01);
    // The sample grounded: all three become 0 on every refresh.
    Choose(softSampleBiasCtrlList, softSampleBiasGrounded);
    HighVoltage()->set_value(100, scanparm::uVolt, 1);
    RealtimeModeRefresh();
    EXPECT_EQ(Volts(softBias), 0);
    EXPECT_EQ(Volts(softAnalog2), 0);
    EXPECT_EQ(HighVoltage()->get_value(scanparm::uVolt), 0);
}

TEST_F(ModeSelectTest, WithoutTheExtenderTheHighVoltageIsLeftAlone) {
    Choose(softPiezoACBiasCtrlList, softPiezoACBiasToTip);
    HighVoltage()->set_value(110, scanparm::uVolt, 1);
    RealtimeModeRefresh();
    EXPECT_EQ(Volts(softBias), 0);
    EXPECT_EQ(Volts(softAnalog2), 0);
    EXPECT_EQ(HighVoltage()->get_value(scanparm::uVolt), 110);
}

// An MSM head outside the MSM modes has its probe disabled; the panels are re-selected and the
// universal potentiostat is told the kind.
TEST_F(ModeSelectTest, AModeChangeReappliesTheMsmProbeAndTellsThePotentiostat) {
    equip_.sensor()->set_value(sensorMSM);
    scan_->msm_enable()->set_value(1);
    UnivEC232 ec;
    CUnivECMgr = &ec;
    dadi_mgr.SetFlag(flagSTMMode);
    mode_select_update();
    EXPECT_EQ(scan_->msm_enable()->StoredIndex(), 0);
    EXPECT_EQ(panels, (std::vector<int>{1, 3, 4, 2}));
    EXPECT_EQ(ec.TimesTold(), 1);
}

// "No" to stopping the running potentiostat leaves the mode change without effect.
TEST_F(ModeSelectTest, KeepingThePotentiostatRunningChangesNothing) {
    equip_.ec_pot()->set_value(1);
    equip_.sensor()->set_value(sensorMSM);
    scan_->msm_enable()->set_value(1);
    UnivEC232 ec;
    CUnivECMgr = &ec;
    ModeSelectServices s;
    s.reselectPanel = [this](int slot) { panels.push_back(slot); };
    s.potentiostatRunning = [] { return true; };
    bool stopped = false;
    s.stopPotentiostat = [&stopped] { stopped = true; };
    SetModeSelectServices(s);
    std::string asked;
    SetMessageBoxAnswerHook([&asked](const MessageBoxRequest& r) {
        asked = r.title + "|" + r.text;
        return false;
    });
    mode_select_update();
    EXPECT_EQ(asked, "Warning|Potentio must be stopped before continuing\nDo you want to stop?");
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(panels.empty());
    EXPECT_EQ(ec.TimesTold(), 0);
    EXPECT_EQ(scan_->msm_enable()->StoredIndex(), 1);
    // Yes stops it and the change goes on.
    SetMessageBoxAnswerHook([](const MessageBoxRequest&) { return true; });
    mode_select_update();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(ec.TimesTold(), 1);
    EXPECT_EQ(panels, (std::vector<int>{1, 3, 4, 2, 3, 6, 7, 5}));
}

// The drive feedback: turned on, the mode is reloaded first; turned off, the zero drive feedback
// goes to the controller first. The debug hook notes how many drive-feedback commands the
// controller had when the mode was reloaded.
TEST_F(ModeSelectTest, DriveFeedbackOrderFollowsTheNewSetting) {
    static sim::SimController* controller;
    static std::vector<int> sentAtReload;
    controller = inst_.Controller().get();
    static const auto sent = [] {
        int n = 0;
        for (const auto& e : controller->Transcript())
            if (e.kind == sim::SimTranscriptEntry::Kind::Command && e.number == 42) ++n;
        return n;
    };
    SetDebugOutputHook([](DebugType, const char* format, va_list) {
        if (std::string(format).find("mode_select_update()") != std::string::npos)
            sentAtReload.push_back(sent());
        return 0;
    });
    for (int on : {1, 0}) {
        sentAtReload.clear();
        const int before = sent();
        scan_->drive_feedback()->set_value(on);
        DriveFeedbackChanged();
        EXPECT_EQ(sent(), before + 1) << on;
        EXPECT_EQ(sentAtReload, std::vector<int>{on ? before : before + 1}) << on;
    }
    SetDebugOutputHook(nullptr);
}

// The configuration's message for the new mode, titled by the mode's name.
TEST_F(ModeSelectTest, AModeMessageIsShownUnderTheModesName) {
    Choose(softMicroscopeList, softAFMMode);
    ModeSelectServices s;
    s.modeMessage = [](int mode) -> const char* {
        return mode == softAFMMode ? "Check the 50% setpoint" : nullptr;
    };
    SetModeSelectServices(s);
    std::vector<std::string> boxes;
    SetMessageBoxAnswerHook([&boxes](const MessageBoxRequest& r) {
        boxes.push_back(r.title + "|" + r.text);
        return true;
    });
    mode_select_update();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Contact Mode|Check the 50% setpoint"}));
}

// Withdrawn on a microscope with meters, the mode change shows the meter screen.
TEST_F(ModeSelectTest, WithdrawnAboveMicroscopeFiveTheMeterScreenIsShown) {
    struct Case {
        int microscope;
        bool engaged;
        int meters;
    } cases[] = {{6, false, 1}, {6, true, 0}, {5, false, 0}};
    for (const Case& c : cases) {
        int made = 0;
        RealtimeModeServices modes;
        modes.meterWanted = [] { return true; };
        modes.makeMeterScreen = [&made](int) -> std::unique_ptr<rtScreen> {
            ++made;
            return nullptr;
        };
        SetRealtimeModeServices(modes);
        equip_.microscope()->set_value(c.microscope);
        SetEngageState(c.engaged ? EngageState::engaged : EngageState::withdrawn);
        mode_select_update();
        EXPECT_EQ(made, c.meters) << c.microscope << " " << c.engaged;
    }
    SetEngageState(EngageState::withdrawn);
    SetRealtimeModeServices({});
}

// In the MSM mode with the sensor enabled the probe is active and a mode change keeps it so.
TEST_F(ModeSelectTest, TheMsmModeKeepsItsProbe) {
    equip_.sensor()->set_value(sensorMSM);
    scan_->msm_enable()->set_value(1);
    Choose(softMicroscopeList, softMSMMode);
    EXPECT_TRUE(MSMProbeActive());
    mode_select_update();
    EXPECT_EQ(scan_->msm_enable()->StoredIndex(), 1);
    EXPECT_TRUE(MSMProbeActive());
    // Another mode switches it off.
    Choose(softMicroscopeList, softAFMMode);
    EXPECT_FALSE(MSMProbeActive());
    mode_select_update();
    EXPECT_EQ(scan_->msm_enable()->StoredIndex(), 0);
    // Without the sensor nothing is active.
    scan_->msm_enable()->set_value(1);
    Choose(softMicroscopeList, softMSMMode);
    equip_.sensor()->set_value(sensorNone);
    EXPECT_FALSE(MSMProbeActive());
}

// From AFM to STM with a potentiostat and the tip withdrawn: the STM lists are made, the working
// potential is tip - bias and the E and Ebias outputs take the negated potentials (E the
// working potential on a differential potentiostat, else the tip's).
TEST_F(ModeSelectTest, AfmToStmRemakesThePotentiostatListsAndItsPotentials) {
    struct Case {
        const char* name;
        int ecPot;
        bool differential;
    } cases[] = {{"potentiostat 1", 1, false}, {"potentiostat 2", 2, true}};
    for (const Case& c : cases) {
        equip_.ec_pot()->set_value(c.ecPot);
        std::unique_ptr<ec_potentio_plist> made;
        std::vector<bool> kinds;
        ModeSelectServices s;
        s.recreatePotentiostat = [&made, &kinds](bool afm) {
            kinds.push_back(afm);
            made = afm ? std::unique_ptr<ec_potentio_plist>(new ec_potentio_afm_plist())
                       : std::unique_ptr<ec_potentio_plist>(new ec_potentio_stm_plist());
            made->InitParms();
            // The potentials the operator had set.
            static_cast<parm_float*>(made->tip_potential())->set_value(0.3f, scanparm::uVolt, 1);
            static_cast<parm_float*>(made->bias_potential())->set_value(0.1f, scanparm::uVolt, 1);
            SetCurrentPotentioList(made.get());
        };
        SetModeSelectServices(s);
        Choose(softMicroscopeList, softAFMMode);
        ASSERT_TRUE(IsAfmModeFlag());
        Choose(softMicroscopeList, softSTMMode, false);  // the panel's choice; modes not yet
        mode_select_update();
        ASSERT_EQ(kinds, std::vector<bool>{false}) << c.name;
        ec_potentio_plist& ec = *made;
        EXPECT_NE(dynamic_cast<ec_potentio_stm_plist*>(&ec), nullptr) << c.name;
        const auto own = [](parm* p) { return static_cast<parm_float*>(p)->get_value(1); };
        const double tip = own(ec.tip_potential()), bias = own(ec.bias_potential());
        ASSERT_GT(tip - bias, 0) << c.name;
        EXPECT_NEAR(own(ec.work_potential()), tip - bias, 1e-3) << c.name;
        EXPECT_NEAR(static_cast<parm_float*>(ec.cell_potential())->get_value(scanparm::uVolt), 0.2,
                    1e-3)
            << c.name;
        EXPECT_NEAR(IO(softEbias)->GetLSB(), -bias, 1) << c.name;
        EXPECT_NEAR(IO(softE)->GetLSB(), c.differential ? -(tip - bias) : -tip, 1) << c.name;
        EXPECT_EQ(ec.ramping()->AsLong(), 5) << c.name;
        EXPECT_EQ(ec.cell_mode()->AsLong(), 0) << c.name;
        SetCurrentPotentioList(nullptr);
    }
}

}  // namespace
