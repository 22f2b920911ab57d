// The MSM head's probe and HF inputs: the 8-bit readings of each sensor state.
#include <gtest/gtest.h>

#include "sim/model/msmhead.h"

using sim::model::MsmHead;
using sim::model::MsmSensor;

TEST(MsmHead, ProbeReadingsFollowTheSensorState) {
    struct Case {
        const char* name;
        MsmSensor state;
        double biasVolts;
        int reading;
    } cases[] = {
        {"500 ohms at 0.6 mA: 3.0 V", MsmSensor::good, 0.6, 154},
        {"no bias", MsmSensor::good, 0.0, 0},
        {"a negative bias reads its magnitude", MsmSensor::good, -0.6, 154},
        {"open", MsmSensor::open, 0.0, 255},
        {"short", MsmSensor::shortCircuit, 0.6, 0},
        {"over range", MsmSensor::overRange, 0.6, 255},
    };
    for (const Case& c : cases) {
        MsmHead head;
        head.SetSensor(c.state);
        EXPECT_EQ(head.Reading(MsmHead::kProbeChannel, c.biasVolts), c.reading) << c.name;
    }
}

TEST(MsmHead, AScriptGivesOneStatePerProbeReadingAndHoldsTheLast) {
    MsmHead head;
    head.Script({MsmSensor::shortCircuit, MsmSensor::good});
    EXPECT_EQ(head.Reading(MsmHead::kProbeChannel, 0.6), 0);
    EXPECT_EQ(head.Reading(MsmHead::kProbeChannel, 0.6), 154);
    EXPECT_EQ(head.Reading(MsmHead::kProbeChannel, 0.6), 154);
    // The HF input reads its own voltage and does not advance the script.
    head.Script({MsmSensor::open});
    head.SetHfVolts(2.5);
    EXPECT_EQ(head.Reading(MsmHead::kHfChannel, 0.6), 128);
    EXPECT_EQ(head.Reading(MsmHead::kProbeChannel, 0.6), 255);
    EXPECT_EQ(head.Reading(7, 0.6), 0);
}
