// The switched sensitivities and the MSM head's readings: the resistance from the probe voltage,
// the probe voltage read through the stage controller from the virtual instrument's MSM head,
// the MR preamplifier's sensitivity with the live channels' Z range, and the STM current range.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "PC/hardware/dadiparm.h"
#include "PC/hardware/dadisens.h"
#include "PC/params/dynparm.h"
#include "PC/params/units.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanparm.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/sensitivities.h"
#include "PC/realtime/tests/sensorfixture.h"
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
    auto* channel =
        dynamic_cast<DadiParmSelect*>(image_->search(data_plist::kTagImageData, false));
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

}  // namespace
