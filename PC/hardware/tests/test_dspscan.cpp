#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <memory>
#include <numbers>
#include <vector>

#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "PC/hardware/dspscan.h"
#include "System/debug.h"
#include "sim/controller/simcontroller.h"
#include "platform/kernel/clock.h"

namespace {

using Words = std::vector<std::uint32_t>;

std::uint32_t W24(std::int32_t w) { return static_cast<std::uint32_t>(w) & 0xFFFFFF; }

class DspScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ramps run on the controller's clock: seconds of them pass in milliseconds.
        platform::SetTimeScale(1000);
        sim = std::make_shared<sim::SimController>(sim::DspBoard::Gen4);
        DspLoSetDriver(sim);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        SetReg(kDspRegSamplePeriod, 256);
        DspResetFeedbackCache();
        DspScanReset();
        SetDspGeometryBitHook(nullptr);
        sim->ClearRecords();
    }
    void TearDown() override {
        SetDspGeometryBitHook(nullptr);
        platform::SetTimeScale(1);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    void SetReg(int reg, std::int32_t value) {
        sim->SetRegisterWord(reg, W24(DspRegisterWord(reg, value)));
    }
    std::vector<sim::DspCommandRecord> Cmds() const { return sim->Commands(); }
    std::vector<std::uint32_t> Numbers() const {
        std::vector<std::uint32_t> out;
        for (const auto& c : sim->Commands()) out.push_back(c.number);
        return out;
    }
    // Seconds a recorded ramp step command takes: steps x samples per step x sample period.
    static double RampSeconds(const sim::DspCommandRecord& c) {
        return double(c.words[1]) * c.words[2] * 25.6e-6;
    }

    std::shared_ptr<sim::SimController> sim;
};

// Groups whose gain is 0 and time constant huge: c' = 2 / N, G' = 0, T' = 0.
DspShapingGroup G(double amplitude, double N) { return {amplitude, 0.0, 100.0 * N}; }

TEST_F(DspScanTest, SetupScanWithoutTurnaroundSendsDInTheSamePacket) {
    const DspShapingGroup groups[4] = {G(0.5, 8), G(-1.5, 4), G(0.25, 8), G(2.0, 4)};
    // n = 3 rounds to 2 and then below 4: no tables.
    DspSetupScan(8, 4, 2, 7, 3.0 / 11.0, 0.1, 0.2, groups);
    const auto c = Cmds();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].number, 0u);
    const Words expected = {8,        2,        4, 0x400000, 0x200000, 0, 0,  // 0.5, 2/8
                            0x800000, 0x400000, 0, 0,                         // -1.5 limited, 2/4
                            0x200000, 0x200000, 0, 0,                         // 0.25
                            0x7FFFFF, 0x400000, 0, 0,                         // 2.0 limited
                            0,        7};
    EXPECT_EQ(c[0].words, expected);
    EXPECT_EQ(c[0].replies, (Words{0x100}));
    EXPECT_EQ(DspScan().samplesPerLine, 16);
    EXPECT_DOUBLE_EQ(DspScan().xScale, 0.5);
    EXPECT_DOUBLE_EQ(DspScan().yScale, 0.25);
}

TEST_F(DspScanTest, SetupScanSendsTwoTurnaroundTablesThenD) {
    const DspShapingGroup groups[4] = {G(0.5, 5), G(0.5, 4), G(0.5, 5), G(0.5, 4)};
    DspScan().scanChanged = false;
    // n = 5 becomes 4. The simulator reports X turning at +0.5 with 2 x 0.5 / (5 points x 2)
    // per sample, Y the same over 4 lines; the tables are built from those eight replies.
    DspSetupScan(5, 4, 2, 9, 0.5, 0.25, 0.0, groups);
    const auto c = Cmds();
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].words.size(), 20u + 16u + 1u);
    EXPECT_EQ(c[0].words[19], 4u);
    ASSERT_GE(c[0].replies.size(), 8u);
    EXPECT_EQ(
        Words(c[0].replies.begin(), c[0].replies.begin() + 8),
        (Words{2516584, 838860, 4194304, W24(-838860), 2097152, 1048576, 4194304, W24(-1048576)}));
    std::vector<std::int32_t> t(8);
    DspTurnaroundTable(4194304, 4194304, 2097152, 1677720, -1677720, 2, t.data(), 4);
    Words expected;
    for (std::int32_t v : t) expected.push_back(W24(v));
    EXPECT_EQ(Words(c[0].words.begin() + 20, c[0].words.begin() + 28), expected);
    DspTurnaroundTable(4194304, 4194304, 0, 2097152, -2097152, 2, t.data(), 4);
    expected.clear();
    for (std::int32_t v : t) expected.push_back(W24(v));
    EXPECT_EQ(Words(c[0].words.begin() + 28, c[0].words.begin() + 36), expected);
    EXPECT_EQ(c[0].words.back(), 9u);
    EXPECT_EQ(c[0].replies.back(), 0x100u);
    EXPECT_TRUE(DspScan().scanChanged);  // final word went from 0 to 9
}

TEST_F(DspScanTest, TurnaroundTableFollowsTheSlopes) {
    std::vector<std::int32_t> t(2 * 8);
    DspTurnaroundTable(100, 400, 1000, 0, 0, 1, t.data(), 8);
    EXPECT_EQ(t[0], 100);
    EXPECT_EQ(t[8], 1000);  // the middle knot at h = 4
    for (int i = 0; i + 1 < 8; ++i) EXPECT_EQ(t[2 * i + 1], t[2 * i + 2] - t[2 * i]);
    EXPECT_EQ(t[15], 400 - t[14]);  // the last increment reaches the end value
}

TEST_F(DspScanTest, GeometryToCurrentValuesAddsNoRamp) {
    SetReg(530, 1000);
    SetReg(528, 10);
    SetReg(531, 2000);
    SetReg(529, -20);
    DspSetScanGeometry(1000, 10, 2000, -20);
    EXPECT_EQ(Numbers(), (Words{13, 32, 34, 34, 35, 35, 35, 35, 34, 33, 13}));
    const auto c = Cmds();
    EXPECT_EQ(c[4].words, (Words{768, 530, W24(DspRegisterWord(530, 1000)), 0xFFFF00}));
    EXPECT_EQ(c[7].words, (Words{768, 529, W24(DspRegisterWord(529, -20)), 0xFFFF00}));
}

TEST_F(DspScanTest, GeometryRampIsAtMostThreeSecondsAndRaisesTheControlBit) {
    DspScan().samplesPerLine = 1000000;  // 25.6 s lines
    SetDspGeometryBitHook([] { return true; });
    DspSetScanGeometry(0x12345, 0, 1000, 0);
    EXPECT_EQ(DspScan().lastXSize, 0xFFFF);
    const auto c = Cmds();
    int ramps = 0, controlBits = 0;
    for (const auto& r : c) {
        if (r.number == 36) {
            ++ramps;
            EXPECT_LE(RampSeconds(r), 3.05);
            EXPECT_GE(RampSeconds(r), 2.9);
        }
        if (r.number == 35 && r.words[1] == 516) {
            EXPECT_EQ(r.words[3], 0x400u << 8);
            ++controlBits;
        }
    }
    EXPECT_EQ(ramps, 2);
    EXPECT_EQ(controlBits, 2);
}

TEST_F(DspScanTest, ClosedLoopGeometryRampIsAtMostTenSeconds) {
    DspScan().samplesPerLine = 1000;
    DspScan().scanChanged = false;
    DspSetScanGeometryClosedLoop(0, -30000, 0, 0);
    EXPECT_EQ(DspScan().closedLoopXOffset, 30000);
    EXPECT_TRUE(DspScan().lastSpeedsValid);
    bool sawRamp = false;
    for (const auto& r : Cmds())
        if (r.number == 36 && r.words[3] == 1039) {
            sawRamp = true;
            EXPECT_LE(RampSeconds(r), 10.05);
            EXPECT_GE(RampSeconds(r), 9.9);
        }
    EXPECT_TRUE(sawRamp);
}

TEST_F(DspScanTest, ScanLineAndFlagsTable) {
    struct Case {
        bool interleave, flag, downward;
        std::int32_t line;
        std::uint32_t sent;
    } cases[] = {
        {false, false, true, 10, 502}, {false, false, false, 10, 10}, {true, false, false, 10, 20},
        {true, true, false, 10, 10},   {true, false, true, 10, 492},
    };
    for (const Case& k : cases) {
        DspScanReset();
        DspScan().linesPerFrame = 256;
        DspScan().interleaveActive = k.interleave;
        DspScan().interleaveFlag = k.flag;
        DspScan().scanChanged = false;
        sim->ClearRecords();
        DspSetScanLine(3, k.line, k.downward);
        ASSERT_EQ(Cmds().size(), 1u);
        EXPECT_EQ(Cmds()[0].words, (Words{3, k.sent})) << k.line;
        EXPECT_TRUE(DspScan().scanChanged);
    }
}

TEST_F(DspScanTest, ClosedLoopSignsAndSecondPass) {
    const std::int32_t words[7] = {1, 2, 3, 4, 5, 6, 7};
    const std::int32_t values[6] = {-1, 0, 5, -7, 0, 1};
    DspScan().closedLoopXOffset = 9;
    DspSetClosedLoop(1, words, values);
    EXPECT_EQ(DspScan().closedLoopXOffset, 0);
    DspSetClosedLoop(0, words, values);
    DspSetSecondPass(1, 0x9000, -2, 0, 0);
    const auto c = Cmds();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].words, (Words{1, 1, 2, 3, 4, 5, 6, 7, 0x800000, 0x7FFFFF, 0x7FFFFF, 0x800000,
                                 0x7FFFFF, 0x7FFFFF}));
    EXPECT_EQ(c[1].words, (Words{0}));
    EXPECT_EQ(c[2].words, (Words{1, 0x7FFFFF, W24(-512), 1, 0}));
}

TEST_F(DspScanTest, RotationChangeSetsTheMarkBeyondATenthOfATurn) {
    const std::int32_t words[3] = {1, 2, 3};
    const std::int32_t limits[8] = {1000, 0, 0x2000000, 0, 100, 0, 70, 50};
    const struct {
        float angle;
        bool marked;
    } cases[] = {{float(0.1 * std::numbers::pi), false},
                 {float(0.5 * std::numbers::pi), true},
                 {float(-0.5 * std::numbers::pi), true},
                 {float(1.9 * std::numbers::pi), false}};
    for (const auto& k : cases) {
        DspScanReset();
        DspScan().scanChanged = false;
        DspScan().lastFinalWord = 1;
        DspSetupClosedLoopScan(10, 99, 10, 0.5, 1, words, limits, k.angle);
        EXPECT_EQ(DspScan().scanChanged, k.marked) << k.angle;
    }
    const auto c = Cmds().back();
    ASSERT_EQ(c.words.size(), 17u);
    // Limits of 2^24 and above become 0xFFFFFF; P = 1000 / 100 = 10, Q = 2P / (n B) = 20 / 100.
    EXPECT_EQ(c.words[5], 0xFFFFFFu);
    EXPECT_EQ(c.words[13], 10u);
    EXPECT_EQ(c.words[14], 0u);
    EXPECT_EQ(c.words[15], 0u);
    EXPECT_EQ(c.words[16], std::uint32_t(0.2 * 16777216.0));
    EXPECT_DOUBLE_EQ(DspScan().closedLoopLineRate, 50.0 * 100 / 281474976710656.0);
}

// The index of the first command matching.
template <class P>
int Find(const std::vector<sim::DspCommandRecord>& c, P p) {
    for (std::size_t i = 0; i < c.size(); ++i)
        if (p(c[i])) return int(i);
    return -1;
}

TEST_F(DspScanTest, ZScaleKeepsTheGainProductFromRising) {
    DspScan().samplesPerLine = 100;
    SetReg(534, 100);
    SetReg(1029, 1000);
    SetReg(1030, 500);
    DspSetZScale(200);
    auto c = Cmds();
    const int i = Find(c, [](auto& r) { return r.number == 35 && r.words[1] == 1029; });
    const int p = Find(c, [](auto& r) { return r.number == 35 && r.words[1] == 1030; });
    const int ramp = Find(c, [](auto& r) { return r.number == 36 && r.words[3] == 534; });
    ASSERT_GE(i, 0);
    ASSERT_GE(p, 0);
    ASSERT_GE(ramp, 0);
    EXPECT_LT(i, ramp);
    EXPECT_LT(p, ramp);
    EXPECT_EQ(c[i].words[2], W24(DspRegisterWord(1029, 500)));
    EXPECT_EQ(c[p].words[2], W24(DspRegisterWord(1030, 250)));
    EXPECT_EQ(DspReadRegister(534), 200);

    sim->ClearRecords();
    SetReg(1029, 20000);
    SetReg(1030, 300);
    DspSetZScale(100);
    c = Cmds();
    const int i2 = Find(c, [](auto& r) { return r.number == 35 && r.words[1] == 1029; });
    const int ramp2 = Find(c, [](auto& r) { return r.number == 36 && r.words[3] == 534; });
    ASSERT_GE(i2, 0);
    EXPECT_GT(i2, ramp2);
    EXPECT_EQ(c[i2].words[2], W24(DspRegisterWord(1029, 32767)));
    EXPECT_EQ(DspReadRegister(1030), 600);
}

// The Z scale is an unsigned register: a ramp from above half its range runs from there to the
// new scale, never through the negative words.
TEST_F(DspScanTest, ZScaleRampsEndOnTheNewScale) {
    const struct {
        std::int32_t from, to;
    } cases[] = {{0x8000, 0x745D}, {0xC000, 0x9000}, {0x9000, 0xF000}, {0x100, 0x8100}};
    DspScan().samplesPerLine = 100;
    for (const auto& c : cases) {
        SetReg(534, c.from);
        SetReg(1029, 1000);
        SetReg(1030, 500);
        sim->ClearRecords();
        DspSetZScale(c.to);
        std::vector<std::uint32_t> ends;
        for (const auto& e : sim->Transcript())
            if (e.kind == sim::SimTranscriptEntry::Kind::RampDone && e.number == 534)
                ends.push_back(e.words.at(0));
        EXPECT_EQ(ends, Words{W24(DspRegisterWord(534, c.to))})
            << std::hex << c.from << " to " << c.to;
        EXPECT_EQ(DspReadRegister(534), c.to) << std::hex << c.from << " to " << c.to;
    }
}

TEST_F(DspScanTest, ZCenterUsesTheBoundElements) {
    DspZCenterElements e;
    int entered = 0, left = 0;
    e.zOffsetMeasToLSB = [](double v) { return v * 100; };
    e.zScanLSBFactor = [] { return -1.0; };
    e.zMin = [] { return -2.0; };
    e.zMax = [] { return 3.0; };
    e.windowEnter = [&] { ++entered; };
    e.windowLeave = [&] { ++left; };
    SetDspZCenterElements(e);
    SetReg(534, 100);
    // high = 300 - 50: 1000 is limited to 250, then the polarity turns it to -250.
    ZCenterAdjust(100, 1000);
    EXPECT_EQ(DspReadRegister(533), -250);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
    SetDspZCenterElements({});
}

std::string logged;
int CaptureLog(DebugType, const char* format, va_list args) {
    char buffer[512];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    logged += buffer;
    return n;
}

TEST_F(DspScanTest, ZCenterWithoutSignalConfigurationSaysSoAndUsesTheWideLimits) {
    SetDspZCenterElements({});
    SetReg(534, 100);
    logged.clear();
    SetDebugOutputHook(&CaptureLog);
    ZCenterAdjust(100, 40000);
    SetDebugOutputHook(nullptr);
    EXPECT_NE(logged.find("not bound"), std::string::npos);
    EXPECT_EQ(DspReadRegister(533), 0x7FFF - 50);
}

TEST_F(DspScanTest, ClosedLoopReturnToStartIsAtMostTenSecondsAndClearsTheMark) {
    DspScan().samplesPerLine = 1000;
    DspScan().closedLoopActive = true;
    DspScan().closedLoopXOffset = 20000;
    DspScan().scanChanged = true;
    DspRampToScanStart();
    EXPECT_FALSE(DspScan().scanChanged);
    const auto c = Cmds();
    const int ramp = Find(c, [](auto& r) { return r.number == 36 && r.words[3] == 1039; });
    ASSERT_GE(ramp, 0);
    EXPECT_LE(RampSeconds(c[ramp]), 10.05);
    EXPECT_GE(RampSeconds(c[ramp]), 9.9);
    // The settling wait after the masked writes.
    EXPECT_GE(Find(c, [](auto& r) { return r.number == 35 && r.words[1] == 1025; }), 0);
    EXPECT_EQ(c.front().number, 13u);
    EXPECT_EQ(c[1].number, 38u);
}

TEST_F(DspScanTest, ZRatiosAndRestart) {
    DspSetZRatios(0.5f, -0.25f);
    DspRestartScan();
    const auto c = Cmds();
    EXPECT_EQ(c[0].number, 46u);
    EXPECT_EQ(c[0].words, (Words{4194303, W24(-2097151)}));
    EXPECT_EQ(c.back().number, 9u);
    EXPECT_EQ(c[1].number, 5u);
}

}  // namespace
