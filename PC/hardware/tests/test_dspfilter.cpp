#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/dsp.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dspfilter.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "sim/controller/simcontroller.h"

namespace {

using Words = std::vector<std::uint32_t>;

std::string logged;
int CaptureLog(DebugType, const char* format, va_list args) {
    char buffer[512];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    logged += buffer;
    return n;
}

std::uint32_t W24(std::int32_t w) { return static_cast<std::uint32_t>(w) & 0xFFFFFF; }

class DspFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_shared<sim::SimController>(sim::DspBoard::Gen4);
        DspLoSetDriver(sim);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        SetReg(kDspRegSamplePeriod, 256);
        DspResetFeedbackCache();
        DspClearSequenceRecords();
        sim->ClearRecords();
    }
    void TearDown() override {
        SetDspFilterUpdateHook(nullptr);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    void SetReg(int reg, std::int32_t value) {
        sim->SetRegisterWord(reg, W24(DspRegisterWord(reg, value)));
    }
    // Registers of the single writes (command 34) in order.
    std::vector<std::uint32_t> WrittenRegisters() const {
        std::vector<std::uint32_t> out;
        for (const auto& c : sim->Commands())
            if (c.number == 34) out.push_back(c.words[1]);
        return out;
    }
    std::shared_ptr<sim::SimController> sim;
};

TEST(DspFilterMath, ClampAndCoefficientRelations) {
    DspFilterCoefficients hi, top, lo, bottom, none;
    ASSERT_TRUE(DspFilterCoefficientsFor(50000, 256, hi));
    ASSERT_TRUE(DspFilterCoefficientsFor(30000, 256, top));
    EXPECT_EQ(hi.a1, top.a1);
    EXPECT_EQ(hi.b0, top.b0);
    ASSERT_TRUE(DspFilterCoefficientsFor(5, 256, lo));
    ASSERT_TRUE(DspFilterCoefficientsFor(10, 256, bottom));
    EXPECT_EQ(lo.a2, bottom.a2);
    EXPECT_EQ(lo.b0, bottom.b0);
    EXPECT_FALSE(DspFilterCoefficientsFor(0, 256, none));
    EXPECT_FALSE(DspFilterCoefficientsFor(1000, 0, none));
    for (double f : {10.0, 100.0, 1234.5, 5000.0, 30000.0}) {
        DspFilterCoefficients c;
        ASSERT_TRUE(DspFilterCoefficientsFor(f, 256, c));
        EXPECT_EQ(c.b1, 2 * c.b0) << f;
        EXPECT_EQ(c.b2, c.b0) << f;
        // Below the Nyquist rate a low-pass passes DC with unit gain: 4 b0 / (S - a1 - a2) = 1.
        if (f > 10000) continue;
        const double S = 2147483648.0;
        const double gain = 4.0 * c.b0 / (S - double(c.a1) - double(c.a2));
        EXPECT_NEAR(gain, 1.0, 2e-3) << f;
    }
}

TEST(DspFilterMath, UnsignedFromRealIsExactAboveTwoToThe31) {
    const struct {
        double x;
        std::uint32_t expected;
    } cases[] = {
        {2147483649.75, 2147483649u},
        {2147483648.0, 2147483648u},
        {3000000001.5, 3000000001u},
        {4294967295.0, 4294967295u},
        {4294967294.2, 4294967294u},
        {12.9, 12u},
        {0.0, 0u},
    };
    for (const auto& k : cases) EXPECT_EQ(DspUnsignedFromReal(k.x), k.expected) << k.x;
}

TEST_F(DspFilterTest, FrequencyChangeCarriesTheCoefficientWritesLsbFirst) {
    DspInstallFilterUpdate();
    SetReg(kDspRegSamplePer0, 200);
    SetReg(kDspRegSamplePer1, 56);
    DspWriteRegisterSeq(kDspRegFilterFreq0, 1000);
    const auto regs = WrittenRegisters();
    const Words coefficientRegs = {1100, 1099, 1102, 1101, 1104, 1103, 1106, 1105, 1108, 1107};
    auto at = std::search(regs.begin(), regs.end(), coefficientRegs.begin(), coefficientRegs.end());
    ASSERT_NE(at, regs.end());

    // The sequence sum was 0: the registers' 256 is the period, as passing it explicitly gives.
    DspFilterCoefficients c;
    ASSERT_TRUE(DspFilterCoefficientsFor(1000, 256, c));
    std::vector<std::uint32_t> values;
    for (const auto& r : sim->Commands())
        if (r.number == 34 && r.words[1] == 1103) values.push_back(r.words[2]);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], W24(DspRegisterWord(1103, c.b0)));
}

TEST_F(DspFilterTest, ZeroFrequencyChangesNoCoefficientAndBadFilterAborts) {
    DspInstallFilterUpdate();
    DspWriteRegisterSeq(kDspRegFilterFreq1, 0);
    for (std::uint32_t r : WrittenRegisters()) EXPECT_TRUE(r < 1099 || r > 1118) << r;
    try {
        DspUpdateFilter(768, 2);
        FAIL();
    } catch (const SysAbortError& e) {
        EXPECT_STREQ(e.what(), "bad filter update!");
    }
}

TEST_F(DspFilterTest, SweepAndRampSetupWords) {
    DspSetupSweep(0, 1, 2, 3, 4, 1.0 / 65536, 0.5 / 16777216, 0.25, true, 5000);
    DspRampSetup s{};
    s.dataPixels = 1200;
    s.dataInterpsFor = 3;
    s.dataInterpsRev = 5;
    s.rampReg = 2;
    s.fbValue = -1;
    DspCmd11Setup(s);
    const auto c = sim->Commands();
    ASSERT_EQ(c.size(), 2u);
    // F1 = 2^32: high 256, low 0; F2 = 2^23: high 0, low 2^23; mode 0: F3 is 0, 0; F4 = 2^31.
    EXPECT_EQ(c[0].words, (Words{0, 256, 1, 2, 3, 4, 256, 0, 0, 0x800000, 0, 0, 128, 0}));
    ASSERT_EQ(c[1].words.size(), 29u);
    EXPECT_EQ(c[1].words[2], 512u);
    EXPECT_EQ(c[1].words[7], 1200u);
    EXPECT_EQ(c[1].words[8], 6u);  // q = 2
    EXPECT_EQ(c[1].words[9], 10u);
    EXPECT_EQ(c[1].words[14], 3u);
    EXPECT_EQ(c[1].words[26], W24(-256));
}

TEST_F(DspFilterTest, SmallCommandsTable) {
    DspCmd2(0, 5, -1);
    DspCmd21(7, 8);
    DspSetEcStmMux(0x1FF, 0x12, 0x34);
    DspLoadEcProgram(3, {{1, 2, 3, 4, 5, 6}});
    DspSendExtenderBytes({0xAA, 0xBB});
    DspSetExtenderBus(0x102);
    DspCmd30(1, 2, 3, 4);
    DspCmd44(1, 0, 0, 0, 0, 0);
    DspCmd43(1.0);
    EXPECT_EQ(DspCmd15(), 0);
    const auto c = sim->Commands();
    ASSERT_EQ(c.size(), 11u);  // DspCmd30 polls busy with command 8 first
    EXPECT_EQ(c[0].words, (Words{W24(DspRegisterWord(512, 32768)), W24(-1)}));
    EXPECT_EQ(c[1].words, (Words{7, 8}));
    EXPECT_EQ(c[2].words, (Words{0xFF, 0x12, 0x34}));
    EXPECT_EQ(c[3].words, (Words{3, 1, 1, W24(-2), 3, W24(-4), W24(-5), W24(-6)}));
    EXPECT_EQ(c[3].replies.back(), 0x4100u);
    EXPECT_EQ(c[4].bytes, (std::vector<std::uint8_t>{0xAA, 0xBB}));
    EXPECT_EQ(c[5].words, (Words{2}));
    EXPECT_EQ(c[6].number, 8u);
    EXPECT_EQ(c[7].words, (Words{1, 2, 4}));
    EXPECT_EQ(c[8].words[0], 6u);
    EXPECT_EQ(c[9].words, (Words{39062}));  // 1 s of 25.6 us samples
}

TEST_F(DspFilterTest, DualPortTestLogsOnlyWordsThatDifferFromTheirIndex) {
    ASSERT_GE(sim->DualPortWords(), 4024u);
    logged.clear();
    SetDebugOutputHook(&CaptureLog);
    DspDualPortTest();  // the DSP writes each word's index
    EXPECT_EQ(logged.find('['), std::string::npos);
    EXPECT_EQ(sim->DualPort()[4023], 4023);
    sim->SetStuckDualPortWord(5, 0x77);
    sim->SetStuckDualPortWord(4023, 0xFFFF);
    logged.clear();
    DspDualPortTest();
    SetDebugOutputHook(nullptr);
    // The value is the signed word: 0xFFFF shows as -1.
    EXPECT_EQ(logged, "\n[5] 77, \n[fb7] ffffffff, ");
}

}  // namespace
