// The switched sensitivities and the MSM head's readings: the resistance from the probe voltage,
// the probe voltage read through the stage controller from the virtual instrument's MSM head,
// the MR preamplifier's sensitivity with the live channels' Z range, and the STM current range.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/dynparm.h"
#include "PC/params/units.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/rtmodes.h"
#include "PC/realtime/sensitivities.h"
#include "PC/realtime/tests/sensorfixture.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"

namespace {

using sensortest::SensorTest;
using sim::model::MsmSensor;

TEST(MsmResistance, FromTheProbeVoltageAndTheBias) {
    struct Case {
        const char* name;
        float volts, bias, ohms;
    } cases[] = {
        {"3.0 V under 0.6", 3.0f, 0.6f, 500},
        {"2.0 V under 0.5", 2.0f, 0.5f, 400},
        {"a negative bias counts by its magnitude", 3.0f, -0.6f, 500},
        {"over range", 4.95f, 0.6f, -1.0f},
        {"just below 4.9 V is in range", 4.88f, 0.488f, 1000},
        {"a bias below 0.001", 3.0f, 0.0009f, 0},
        {"no voltage", 0.0f, 0.6f, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MSMResistanceOf(c.volts, c.bias), c.ohms, 1e-3) << c.name;
}

// The MR bias drives the virtual head's sensor; its probe voltage comes back on the stage
// controller's input 3 in 5 V / 256 steps.
TEST_F(SensorTest, MsmResistanceReadsTheHeadThroughTheStageController) {
    struct Case {
        const char* name;
        MsmSensor sensor;
        float ohms;  // -1: over range
        float tolerance;
    } cases[] = {
        {"500 ohm sensor", MsmSensor::good, 500, 3},  // 3.0 V reads 154 steps: 501.3 ohm
        {"open", MsmSensor::open, -1, 0},
        {"short", MsmSensor::shortCircuit, 0, 0},
        {"over range", MsmSensor::overRange, -1, 0},
    };
    // Without the stage controller's link there is no probe voltage.
    MSMSetBias(0.6f);
    EXPECT_NEAR(MSMGetBias(), 0.6f, 20.0 / 65536);  // one step of the output
    EXPECT_EQ(MSMProbeVolts(), 0);
    ConnectStage();
    inst_.Model()->Msm().SetResistance(500);
    for (const Case& c : cases) {
        inst_.Model()->Msm().SetSensor(c.sensor);
        EXPECT_NEAR(MSMResistance(), c.ohms, c.tolerance) << c.name;
    }
    // The probe voltage itself, and no bias.
    inst_.Model()->Msm().SetSensor(MsmSensor::good);
    EXPECT_NEAR(MSMProbeVolts(), 154 * 5.0 / 256, 1e-6);
    MSMSetBias(0);
    EXPECT_EQ(MSMResistance(), 0);
}

TEST_F(SensorTest, HfVoltsComeFromInputFourOnTheBasicExtender) {
    std::string log;
    static std::string* sink;
    sink = &log;
    SetDebugOutputHook([](DebugType, const char* format, va_list args) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        *sink += text;
        return 0;
    });
    EXPECT_EQ(HFGetVolts(), 0);
    EXPECT_NE(log.find("HFGetVolts ERROR: No valid equipment selection.\n"), std::string::npos);
    SetDebugOutputHook(nullptr);
    equip_.extender()->set_value(extenderBasic);
    ConnectStage();
    inst_.Model()->Msm().SetHfVolts(2.5);
    EXPECT_NEAR(HFGetVolts(), 2.5, 1e-6);
    // The milliamperes go through the "HF current" parameter, which keeps its value.
    hf_current_scan* hf = scan_->hf_current();
    hf->set_value(1.25f, scanparm::uVolt, 1);
    const float ma = HFCurrentMilliamps();
    EXPECT_FLOAT_EQ(hf->get_value(scanparm::uVolt), 1.25f);
    hf->set_value(2.5f, scanparm::uVolt, 1);
    EXPECT_FLOAT_EQ(ma, hf->get_value(scanparm::uMilliAmp));
}

// "MR preamp gain" from "5000" to "25,000": the sensitivity drops to a fifth and the Z range of
// a live channel of the MR signal grows five times, so that it shows the same span.
TEST_F(SensorTest, MrPreampGainKeepsTheMrChannelsSpan) {
    DadiIO* mr = IO(softMRSens);
    ASSERT_NE(mr, nullptr);
    ASSERT_NE(mr->SoftSens(), nullptr);
    parm* sens = mr->SoftSens()->Parm();
    ASSERT_NE(sens, nullptr);
    auto* channel = dynamic_cast<DadiParmSelect*>(image_->search(data_plist::kTagImageData, false));
    ASSERT_NE(channel, nullptr);
    channel->set_value(mr->SerialNo());
    ASSERT_EQ(channel->SelectedKey(), mr->Key());
    mr_preamp_gain_scan* gain = scan_->mr_preamp_gain();
    gain->set_value(1);  // "5000"
    MRPreampGainChanged();
    EXPECT_NEAR(sens->Get(Units("uV/V")).Value(), 200, 1e-6);
    EXPECT_EQ(IO(softMRGain)->GetMeas().Value(), 3);
    // The Z range in volts, before the sensitivity.
    auto* range = dynamic_cast<ParmValue*>(image_->z_scale());
    ASSERT_NE(range, nullptr);
    const auto volts = [range] {
        Meas m;
        range->Get(m, 1);
        return m.ConvertTo(Units("V")).Value();
    };
    const double before = volts();
    ASSERT_GT(before, 0);
    gain->set_value(3);  // "25,000"
    MRPreampGainChanged();
    EXPECT_NEAR(sens->Get(Units("uV/V")).Value(), 40, 1e-6);
    EXPECT_EQ(IO(softMRGain)->GetMeas().Value(), 7);
    EXPECT_NEAR(volts(), before * 5, before * 1e-4);
}

// "Current range" in STM mode with the tip withdrawn; engaged, nothing changes.
TEST_F(SensorTest, CurrentRangeSetsTheCurrentSensitivityAndStmGain) {
    DadiIO* current = IO(softCurrent);
    ASSERT_NE(current, nullptr);
    parm* sens = current->SoftSens()->Parm();
    struct Case {
        const char* name;
        int index;
        bool stm, engaged;
        double nAPerVolt, stmGain;
    } cases[] = {
        {"20 nA", 1, true, false, 1, 0},
        {"200 nA", 0, true, false, 10, -10},
        {"20 nA, not STM", 1, false, false, 10, -10},
        {"20 nA, engaged", 1, true, true, 10, -10},
    };
    for (const Case& c : cases) {
        dadi_mgr.SetFlag(flagSTMMode, c.stm);
        SetEngageState(c.engaged ? EngageState::engaged : EngageState::withdrawn);
        scan_->current_range()->set_value(c.index);
        CurrentRangeChanged();
        EXPECT_NEAR(sens->Get(Units("nA/V")).Value(), c.nAPerVolt, 1e-9) << c.name;
        EXPECT_NEAR(IO(softSTMGain)->GetMeas().Value(), c.stmGain, 1e-9) << c.name;
    }
    SetEngageState(EngageState::withdrawn);
}

// The current module switched off: the bias command goes with all zeros, then the module's bias
// is written to register 538.
TEST_F(SensorTest, CurrentModuleOffSendsZerosThenTheBiasToRegister538) {
    equip_.sensor()->set_value(sensorExtKOVA);
    equip_.extender()->set_value(extenderLattix);
    Choose(softKOVAList, softKOVAOffMode);
    // The operator's bias, in the element's parameter.
    ParmValue* biasParm = IO(softKOVABias)->BoundParm();
    ASSERT_NE(biasParm, nullptr);
    biasParm->Set(Meas(1.5, "V"), 1);
    const std::size_t from = inst_.Controller()->Transcript().size();
    ApplyKOVASetup();
    const auto t = inst_.Controller()->Transcript();
    std::size_t command = 0, bias = 0;
    for (std::size_t i = from; i < t.size(); ++i) {
        if (t[i].kind == sim::SimTranscriptEntry::Kind::Command && t[i].number == 44) command = i;
        if (t[i].kind == sim::SimTranscriptEntry::Kind::Register && t[i].number == 538) bias = i;
    }
    ASSERT_NE(command, 0u) << inst_.Controller()->TranscriptText();
    ASSERT_GT(bias, command) << inst_.Controller()->TranscriptText();
    ASSERT_GE(t[command].words.size(), 7u);
    for (std::size_t w = 1; w < 7; ++w) EXPECT_EQ(t[command].words[w], 0u) << w;
    EXPECT_NE(t[bias].words.at(0), 0u);
}

// "Extended Current sens" through the signal-access extender: the sensitivity and the two
// switches of each item, with and without the environmental chamber.
TEST_F(SensorTest, ExtendedCurrentSensitivityWithAndWithoutTheChamber) {
    equip_.sensor()->set_value(sensorExtKOVA);
    equip_.extender()->set_value(extenderLattix);
    Choose(softKOVAList, softKOVAOnMode);
    parm* sens = IO(softKOVAInOff)->SoftSens()->Parm();
    struct Case {
        const char* name;
        int microscope, index;
        double value;
        const char* units;
        double kovaSens, kovaSensFunc;
    } cases[] = {
        {"item 2 without the chamber", 6, 2, 1, "nA/V", 0, 5},
        {"item 2 with the chamber", 7, 2, 10, "nA/V", 0, 10},
        {"item 0 without the chamber", 6, 0, 1, "pA/V", 0, 0},
        {"item 0 with the chamber", 7, 0, 100, "pA/V", 10, 10},
        {"item 3 without the chamber", 6, 3, 100, "nA/V", 5, 5},
    };
    for (const Case& c : cases) {
        equip_.microscope()->set_value(c.microscope);
        scan_->extended_current_sens()->set_value(c.index);
        CurrentSensChanged();
        EXPECT_NEAR(sens->Get(Units(c.units)).Value(), c.value, 1e-9) << c.name;
        EXPECT_EQ(IO(softKOVASens)->GetMeas().Value(), c.kovaSens) << c.name;
        EXPECT_EQ(IO(softKOVASensFunc)->GetMeas().Value(), c.kovaSensFunc) << c.name;
    }
}

TEST_F(SensorTest, SecpmSensitivityTestPassesEachItemInSecpmModeOnly) {
    std::vector<std::string> boxes;
    SetMessageBoxAnswerHook([&boxes](const MessageBoxRequest& r) {
        boxes.push_back(r.title + "|" + r.text);
        return true;
    });
    Choose(softMicroscopeList, softAFMMode);
    SECPMSensitivityTest();
    EXPECT_EQ(
        boxes,
        (std::vector<std::string>{"SECPM Test|You must be in SECPM mode to perform this test"}));
    // Outside SECPM mode any item stores 1.0 mV/V.
    scan_->secpm_sens()->set_value(2);
    SECPMSensChanged();
    parm* sens = IO(softSECPMPotential)->SoftSens()->Parm();
    EXPECT_NEAR(sens->Get(Units("mV/V")).Value(), 1.0, 1e-9);
    boxes.clear();
    Choose(softMicroscopeList, softSECPMMode);
    SECPMSensitivityTest();
    EXPECT_EQ(boxes, std::vector<std::string>(4, "SECPM Test|Passed SECPM sensitivity test"));
    EXPECT_NEAR(sens->Get(Units("mV/V")).Value(), 10, 1e-9);
    EXPECT_EQ(scan_->secpm_sens()->StoredIndex(), 3);
    SetMessageBoxAnswerHook({});
}

// An MSM head: the bias voltage drives its current through the sensor resistance, up to the
// current the MR bias limit allows.
class MsmBiasTest : public SensorTest {
protected:
    void Equip() override { equip_.sensor()->set_value(sensorMSM); }
};

TEST_F(MsmBiasTest, BiasVoltageIsLimitedToTheLimitCurrent) {
    auto* limit = dynamic_cast<parm_float*>(
        scan_->search(dadi_scan_plist::kGroupTagBase + 10, false));  // "MR bias limit"
    ASSERT_NE(limit, nullptr);
    limit->set_value(2, scanparm::uVolt, 1);  // 2 mA from the 1 mA/V source
    scan_->msm_resistance()->set_value(100, scanparm::uOhm, 1);
    struct Case {
        const char* name;
        float millivolts;
        double bias, storedMillivolts;
    } cases[] = {
        {"100 mV into 100 ohm: 1 mA", 100, 1.0, 100},
        {"500 mV into 100 ohm: limited to 2 mA", 500, 2.0, 200},
        {"-500 mV: limited to 2 mA the other way", -500, -2.0, -200},
    };
    for (const Case& c : cases) {
        // Stored unclamped, as a file would hold it.
        scan_->msm_bias_voltage()->set_value(c.millivolts, scanparm::uMilliVolt, 0);
        ApplyMSMBiasVoltage();
        EXPECT_NEAR(IO(softMRBias)->GetMeas().Value(), c.bias, 20.0 / 65536) << c.name;
        EXPECT_NEAR(scan_->msm_bias_voltage()->get_value(scanparm::uMilliVolt), c.storedMillivolts,
                    0.5)
            << c.name;
    }
}

TEST_F(SensorTest, PotentialAmplifierGainSetsItsSwitchAndSensitivity) {
    parm* sens = IO(softCorvPotPot)->SoftSens()->Parm();
    struct Case {
        const char* name;
        int index;
        double voltsPerVolt, gainSwitch;
    } cases[] = {{"10x", 1, 0.1, 1}, {"1x", 0, 1.0, 0}};
    for (const Case& c : cases) {
        scan_->corvpot_gain()->set_value(c.index);
        CorvPotGainChanged();
        EXPECT_NEAR(sens->Get(Units("V/V")).Value(), c.voltsPerVolt, 1e-9) << c.name;
        EXPECT_EQ(IO(softCorvPotSens)->GetMeas().Value(), c.gainSwitch) << c.name;
    }
}

// The device managers are updated before the module's set-up is applied again.
TEST_F(SensorTest, CurrentModuleDevicesUpdateTheManagersThenTheSetUp) {
    equip_.sensor()->set_value(sensorKOVA);
    Choose(softKOVAList, softKOVAOffMode);
    std::vector<std::string> order;
    RealtimeModeServices modes;
    modes.updateAllManagers = [&order, this] {
        order.push_back("managers after " + std::to_string(Commands44()));
    };
    SetRealtimeModeServices(modes);
    const int before = Commands44();
    KOVADevicesChanged();
    EXPECT_EQ(order, std::vector<std::string>{"managers after " + std::to_string(before)});
    EXPECT_EQ(Commands44(), before + 1);
    SetRealtimeModeServices({});
}

}  // namespace
