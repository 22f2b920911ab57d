// Inputs and outputs of the signal configuration against the simulated controller: conversions,
// ranges, setting and ramping, virtual channels, register routing, sampling and applying.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/hardware/dadigroup.h"
#include "PC/hardware/dadiio.h"
#include "PC/hardware/dadiiter.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dadisens.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspregs.h"
#include "PC/hardware/dspscan.h"
#include "PC/hardware/tests/dadifixture.h"
#include "PC/params/dynparm.h"
#include "PC/params/listclasses.h"
#include "PC/plists/scan/probe.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/parm.h"
#include "PC/params/scanstate.h"
#include "PC/realtime/engagestate.h"
#include "System/debug.h"
#include "System/fatal.h"
#include "sim/controller/simcontroller.h"
#include "System/tests/aborttext.h"
#include "platform/kernel/clock.h"

namespace {

using coretest::AbortText;

using Words = std::vector<std::uint32_t>;

std::uint32_t W24(std::int32_t w) { return static_cast<std::uint32_t>(w) & 0xFFFFFF; }
std::uint32_t Word(int reg, std::int32_t value) { return W24(DspRegisterWord(reg, value)); }

// Elements of every shape the tests need, in the default group.
const char* const kElements =
    "Output = out20\r\n{\r\nDSPreg = O 0x01 16s\r\nRange = 20 V\r\n}\r\n"
    "Output = outNeg\r\n{\r\nDSPreg = O 0x02 16s\r\nRange = -20 V\r\n}\r\n"
    "Output = clock\r\n{\r\nDSPreg = O 0x03 16u\r\nRange = 6553.6 us\r\nFlag = 56000ClockEntry\r\n}\r\n"
    "Output = ampl\r\n{\r\nDSPreg = O 0x04 16u\r\nRange = 1\r\nFlag = AmplEntry\r\n}\r\n"
    "Multiplier = mult\r\n{\r\nDSPreg = O 0x05 16s\r\nRange = 10 V\r\n}\r\n"
    "Output = unsig\r\n{\r\nDSPreg = O 0x06 16u\r\nRange = 10 V\r\n}\r\n"
    "Output = limited\r\n{\r\nDSPreg = O 0x08 16s\r\nRange = 20 V\r\nMinimumValue = -0.25\r\nMaximumValue = 0.125\r\n}\r\n"
    "Output = potSet\r\n{\r\nUserName = Potential setpoint\r\nDSPreg = O 0x09 16s\r\nRange = 20 V\r\nMinimumValue = -3\r\n}\r\n"
    "Output = otherSet\r\n{\r\nUserName = Other setpoint\r\nDSPreg = O 0x0A 16s\r\nRange = 20 V\r\nMinimumValue = -0.25\r\n}\r\n"
    "Input = inMult\r\n{\r\nDSPreg = I 0x08 16s\r\nRange = 10 V\r\nMultiplier = mult\r\n}\r\n"
    "Offset = off1\r\n{\r\nDSPreg = O 0x07 16s\r\nRange = 10 V\r\n}\r\n"
    "Input = in1\r\n{\r\nDSPreg = I 0x01 16s\r\nRange = 10 V\r\nIn1Mux = 2\r\nTndExtMux = 0 4\r\nOffset = off1\r\n}\r\n"
    "Input = inMux1\r\n{\r\nClass = User\r\nDSPreg = I 0x02 16s\r\nIn1Mux = 1\r\n}\r\n"
    "Input = inMux2\r\n{\r\nClass = User\r\nDSPreg = I 0x03 16s\r\nIn1Mux = 2\r\n}\r\n"
    "Input = inMux1b\r\n{\r\nDSPreg = I 0x04 16s\r\nIn1Mux = 1\r\n}\r\n"
    "Input = ext31\r\n{\r\nDSPreg = I 0x05 16s\r\nTndExtMux = 3 1\r\n}\r\n"
    "Input = ext32\r\n{\r\nDSPreg = I 0x06 16s\r\nTndExtMux = 3 2\r\n}\r\n"
    "Input = ext41\r\n{\r\nDSPreg = I 0x07 16s\r\nTndExtMux = 4 1\r\n}\r\n"
    "Input = ext56\r\n{\r\nDSPreg = I 0x00 16s\r\nTndExtMux = 5 6\r\n}\r\n"
    "Input = ext55\r\n{\r\nDSPreg = I 0x00 16s\r\nTndExtMux = 5 5\r\n}\r\n"
    "Output = VDAC0\r\n{\r\nClass = Virtual\r\nDSPreg = S VMux0 16s\r\nRange = 10 V\r\n}\r\n"
    "Output = VDAC1\r\n{\r\nClass = Virtual\r\nDSPreg = S VMux1 16s\r\nRange = 10 V\r\n}\r\n"
    "Input = vin1\r\n{\r\nVirtual = VDAC 3\r\nVirtualSum = 5\r\n}\r\n"
    "Input = vin2\r\n{\r\nVirtual = VDAC 3\r\nVirtualSum = 5\r\n}\r\n"
    "Input = vin3\r\n{\r\nVirtual = VDAC 4\r\n}\r\n"
    "Input = vin4\r\n{\r\nVirtual = VDAC 5\r\n}\r\n"
    "Input = dp1\r\n{\r\nDSPreg = I 0x01 16s\r\n}\r\n"
    "Input = dp2\r\n{\r\nDSPreg = I 0x02 16s\r\n}\r\n"
    "Input = dp3\r\n{\r\nDSPreg = I 0x03 16s\r\n}\r\n"
    "Input = dp4\r\n{\r\nDSPreg = I 0x04 16s\r\n}\r\n"
    "Input = imageOff\r\n{\r\nSoft = ImageOff\r\n}\r\n"
    "Output = applied\r\n{\r\nDSPreg = O 0x0B 16s\r\nRange = 20 V\r\nIn1Mux = 2\r\nFlag = AutoUpdate\r\n}\r\n";

class DadiIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ramps run on the controller's clock: seconds of them pass in milliseconds.
        platform::SetTimeScale(1000);
        sim = sim::InstallSimController();
        DspLoSetDriver(sim);
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        SetReg(518, 256);
        DspResetFeedbackCache();
    }
    void TearDown() override {
        dadi_mgr.Reset();
        platform::SetTimeScale(1);
        if (DspLoIsOpen()) DspLoClose();
        DspLoSetDriver(nullptr);
    }
    void LoadElements() {
        ASSERT_EQ(daditest::Load({{"io.iao", std::string(daditest::kBase) + kElements}}), "");
    }
    void SetReg(int reg, std::int32_t value) { sim->SetRegisterWord(reg, Word(reg, value)); }
    std::vector<Words> Commands() const { return sim->CommandWords(); }
    // Position of the first sequence step that writes value to reg (-1 when none).
    int StepIndex(int sequence, int reg, std::int32_t value) const {
        const std::vector<Words> c = Commands();
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i].size() == 4 && c[i][0] == 34 &&
                c[i][1] == static_cast<std::uint32_t>(sequence) &&
                c[i][2] == static_cast<std::uint32_t>(reg) && c[i][3] == Word(reg, value))
                return static_cast<int>(i);
        return -1;
    }
    int CountCommands(const Words& prefix) const {
        int n = 0;
        for (const Words& w : Commands())
            if (w.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), w.begin()))
                ++n;
        return n;
    }
    static DadiIO* Named(const char* name) {
        for (DadiIter it(softDefaultGroup); it; it.Next())
            if (it.Current()->Name() && std::string(it.Current()->Name()) == name)
                return dynamic_cast<DadiIO*>(it.Current());
        ADD_FAILURE() << "no element " << name;
        return nullptr;
    }

    std::shared_ptr<sim::SimController> sim;
};

// ------------------------------------------------------------------------- conversions

TEST_F(DadiIOTest, ConversionsAndWrites) {
    LoadElements();
    DadiIO* out20 = Named("out20");
    DadiIO* outNeg = Named("outNeg");
    DadiIO* clock = Named("clock");
    DadiIO* ampl = Named("ampl");

    EXPECT_DOUBLE_EQ(out20->MeasToLSB(Meas(5.0, "V")), 16384);
    out20->Set(Meas(5.0, "V"));
    EXPECT_EQ(out20->RawInt(), 16384);
    EXPECT_EQ(DspReadRegister(513), 16384);
    EXPECT_NEAR(out20->GetMeas().Value(), 5.0, 1e-12);

    // A negative range turns the polarity round: the register holds the negated value.
    EXPECT_EQ(outNeg->LSBFactor(), -1);
    outNeg->SetValue(5);
    EXPECT_EQ(outNeg->RawInt(), -16384);
    EXPECT_EQ(DspReadRegister(514), -16384);
    EXPECT_DOUBLE_EQ(outNeg->GetLSB(), 16384);
    EXPECT_NEAR(outNeg->GetMeas().Value(), 5.0, 1e-12);

    EXPECT_DOUBLE_EQ(clock->MeasToLSB(Meas(16.0, "us")), 159);
    EXPECT_NEAR(clock->LSBToMeas(159).Value(), 16.0, 1e-9);
    EXPECT_DOUBLE_EQ(ampl->MeasToLSB(Meas(0.5)), 32768);
    EXPECT_NEAR(ampl->LSBToMeas(32768).Value(), 0.5, 1e-12);

    // Set rounds to the nearest LSB; SetLSBint writes the integer as given.
    out20->Set(Meas(0.0004, "V"));  // 1.31 LSB
    EXPECT_EQ(DspReadRegister(513), 1);
    outNeg->SetLSBint(100);
    EXPECT_EQ(DspReadRegister(514), -100);
    EXPECT_EQ(outNeg->GetLSBint(), 100);
    EXPECT_EQ(out20->DspReg(), 513);
}

TEST_F(DadiIOTest, RangeQueries) {
    LoadElements();
    const struct {
        const char* name;
        double min, half;
    } cases[] = {
        {"out20", -10, 10},    // signed: half the sensitivity either way
        {"unsig", 0, 10},      // unsigned: 0 to the sensitivity
        {"mult", 0, 10},       // a multiplier is never negative
        {"ampl", 0, 1},        // amplitude entry starts at 0
        {"limited", -5, 2.5},  // limits times the sensitivity
        {"potSet", -3, 10},    // "Potential setpoint" takes its minimum as it is
        {"otherSet", -5, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DadiIO* io = Named(c.name);
        EXPECT_NEAR(io->MinValue(), c.min, 1e-12);
        EXPECT_NEAR(io->HalfRange(), c.half, 1e-12);
    }
    DadiIO* limited = Named("limited");
    limited->SetMaximum(0.25);
    EXPECT_NEAR(limited->HalfRange(), 5, 1e-12);
    DadiIO* out20 = Named("out20");
    out20->SetMaximum(0.25);  // out20 has no MaximumValue: unchanged
    EXPECT_NEAR(out20->HalfRange(), 10, 1e-12);
    EXPECT_NEAR(out20->SensPerLSB().Value(), 20.0 / 65536, 1e-15);
    EXPECT_NEAR(out20->LSBSize(), 20.0 / 65536, 1e-15);
    EXPECT_DOUBLE_EQ(out20->MultiplierRatio(), 1.0);
    EXPECT_DOUBLE_EQ(out20->LogStep(), 0.1);
    EXPECT_NEAR(out20->LSBSens().Value(), 20.0 / 65536, 1e-15);
    EXPECT_EQ(out20->LSBSens().Format("%U"), out20->Range().Format("%U") + "/LSB");

    // An active multiplier's value is the sensitivity.
    DadiIO* inMult = Named("inMult");
    Named("mult")->SetValue(2.5);
    ASSERT_EQ(inMult->MultiplierElt(), Named("mult"));
    EXPECT_NEAR(inMult->GetSens().Value(), 2.5, 1e-12);
    EXPECT_NEAR(inMult->MinValue(), -1.25, 1e-12);
    EXPECT_NEAR(inMult->MultiplierRatio(), 0.25, 1e-12);
    EXPECT_NEAR(inMult->LSBSize(), 10.0 / 65536, 1e-15);
    EXPECT_EQ(inMult->OffsetElt(), nullptr);
}

TEST_F(DadiIOTest, BoundParameterIsTheCurrentValue) {
    LoadElements();
    DadiIO* out20 = Named("out20");
    out20->SetValue(2.5);
    EXPECT_NEAR(out20->GetCurrent().Value(), 2.5, 1e-12);
    ParmValue p("p", nullptr, nullptr);
    p.SetNumber(-1.25, "V");
    out20->SetParm(&p);
    EXPECT_EQ(out20->BoundParm(), &p);
    ASSERT_EQ(out20->ParmLinks().size(), 1u);
    EXPECT_NEAR(out20->GetCurrent().Value(), -1.25, 1e-12);
    EXPECT_NEAR(out20->CurrentValue(), -4096, 1e-9);
    out20->UpdateParm();
    EXPECT_NEAR(p.Get(Units("V")).Value(), 2.5, 1e-12);
    out20->SetParm(nullptr);
    EXPECT_TRUE(out20->ParmLinks().empty());
    // Without a soft sensitivity the sensitivity parameter is a unitless 1.
    EXPECT_EQ(out20->SensParm(), nullptr);
    EXPECT_DOUBLE_EQ(out20->SensParmMeas().Value(), 1.0);
}

// -------------------------------------------------------------------------------- ramps

TEST_F(DadiIOTest, RampsAtTheirRateWithTheirBrackets) {
    LoadElements();
    DadiIO* outNeg = Named("outNeg");
    auto ramp = [&](const std::function<void()>& f) {
        SetReg(514, 0);
        sim->ClearRecords();
        f();
        return Commands();
    };
    // The LSB forms ramp the raw value (polarity applied); the value forms convert target and
    // rate through the range: 1 V at 0.5 V/s is 3276.8 LSB at 1638.4 LSB/s.
    const std::vector<Words> direct = ramp([] { DspRampRegister(514, -3276, 1638.4); });
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(ramp([&] { outNeg->Ramp(1.0, 0.5); }), direct);
    EXPECT_EQ(outNeg->RawInt(), -3276);
    EXPECT_EQ(ramp([&] { outNeg->RampLSB(3276.8, 1638.4); }), direct);

    // Synced: sync, ramp, 13, 22 with the sync's word; halted adds the halt after the sync.
    const std::vector<Words> synced = ramp([&] { outNeg->RampSynced(1.0, 0.5); });
    ASSERT_GE(synced.size(), direct.size() + 3);
    EXPECT_EQ(synced.front(), Words{3});
    EXPECT_EQ(std::vector<Words>(synced.begin() + 1, synced.begin() + 1 + direct.size()), direct);
    EXPECT_EQ(synced[direct.size() + 1], Words{13});
    EXPECT_EQ(synced[direct.size() + 2][0], 22u);
    const std::vector<Words> halted = ramp([&] { outNeg->RampHalted(1.0, 0.5); });
    ASSERT_GE(halted.size(), direct.size() + 4);
    EXPECT_EQ(halted[0], Words{3});
    EXPECT_EQ(halted[1][0], 5u);
    EXPECT_EQ(std::vector<Words>(halted.begin() + 2, halted.begin() + 2 + direct.size()), direct);
    EXPECT_EQ(halted[direct.size() + 2], Words{13});
    EXPECT_EQ(halted[direct.size() + 3][0], 22u);
}

TEST_F(DadiIOTest, WritesGoToTheSampleSequenceOrDirect) {
    LoadElements();
    sim->ClearRecords();
    DadiIO::WriteReg(1038, 3, true);
    EXPECT_EQ(Commands(), (std::vector<Words>{{34, 769, 1038, Word(1038, 3)}}));
    sim->ClearRecords();
    DadiIO::WriteReg(1038, 3, false);
    EXPECT_EQ(DspReadRegister(1038), 3);
    EXPECT_EQ(CountCommands({33, 768}), 1);
}

// ----------------------------------------------------------------------- virtual channels

TEST_F(DadiIOTest, VirtualChannelsAreBorrowedSharedAndReturned) {
    LoadElements();
    DadiIO* vdac0 = Named("VDAC0");
    DadiIO* vdac1 = Named("VDAC1");
    DadiIO* vin1 = Named("vin1");
    DadiIO* vin2 = Named("vin2");
    DadiIO* vin3 = Named("vin3");
    DadiIO* vin4 = Named("vin4");
    ASSERT_EQ(vdac0->Register(), 1091);
    ASSERT_EQ(vdac1->Register(), 1092);
    SetReg(1079, 7);

    vin1->Select(true);
    EXPECT_EQ(vin1->VirtualChannel(), vdac0);
    EXPECT_EQ(vin1->Register(), 1091);
    EXPECT_EQ(vdac0->RawInt(), 3);
    EXPECT_EQ(vdac0->VirtualSum(), 5);
    EXPECT_TRUE(vdac0->IsSelected());
    EXPECT_EQ(vin1->FindVirtualSumMux(), 1079);
    EXPECT_EQ(DspReadRegister(1079), 5);

    // The same virtual register and sum: the channel is shared.
    vin2->Select(true);
    EXPECT_EQ(vin2->VirtualChannel(), vdac0);
    // Another virtual register needs a free channel.
    vin3->Select(true);
    EXPECT_EQ(vin3->VirtualChannel(), vdac1);
    EXPECT_EQ(vdac1->RawInt(), 4);
    EXPECT_EQ(AbortText([&] { vin4->Select(true); }),
              "DadiIO::Select: could not find unselected virtual for selection!");
    vin4->Select(false);
    EXPECT_FALSE(vin4->ModeHolds());

    vin3->Select(false);
    EXPECT_EQ(vin3->VirtualChannel(), nullptr);
    EXPECT_EQ(vin3->Register(), 0);
    EXPECT_FALSE(vdac1->IsSelected());
    vin2->Select(false);
    EXPECT_TRUE(vdac0->IsSelected());
    vin1->Select(false);
    EXPECT_FALSE(vdac0->IsSelected());
    EXPECT_EQ(vin1->Connection(), nullptr);
    EXPECT_EQ(DspReadRegister(1079), 7);
    // Both channels are free again.
    vin4->Select(true);
    EXPECT_EQ(vin4->VirtualChannel(), vdac0);
    vin4->Select(false);

    EXPECT_EQ(AbortText([&] { vin1->FindVirtualSumMux(); }),
              "FindVirtualSumMux: virtual channel not allocated yet");
    vin1->SetVirtualChannel(Named("out20"));
    EXPECT_EQ(AbortText([&] { vin1->FindVirtualSumMux(); }),
              "FindVirtualSumMux: virtual output register out of range");
    vin1->SetVirtualChannel(nullptr);
}

TEST_F(DadiIOTest, Conflicts) {
    LoadElements();
    const struct {
        const char* a;
        const char* b;
        bool conflict;
    } cases[] = {
        {"inMux1", "inMux2", true},    // different In1Mux
        {"inMux1", "inMux1b", false},  // the same In1Mux
        {"inMux1", "out20", false},    // the other has none
        {"ext31", "ext32", true},      // one extender mux, two settings
        {"ext31", "ext41", false},     // different muxes
        {"vin1", "ext56", true},       // VirtualSum 5 against entry 5 = 6
        {"vin1", "ext55", false},      // entry 5 = 5 agrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Named(c.a)->Conflicts(Named(c.b)), c.conflict);
    }
    EXPECT_FALSE(Named("inMux1")->Conflicts(dadi_mgr.defaultGroup));

    // A selected user input whose mux setting differs keeps the other's mode from holding.
    DadiIO* inMux1 = Named("inMux1");
    DadiIO* inMux2 = Named("inMux2");
    EXPECT_TRUE(inMux2->ModeHolds());
    inMux1->Select(true);
    EXPECT_FALSE(inMux2->ModeHolds());
    EXPECT_TRUE(Named("inMux1b")->ModeHolds());
    inMux1->Select(false);
    EXPECT_TRUE(inMux2->ModeHolds());
}

// ----------------------------------------------------------------------- register routing

TEST_F(DadiIOTest, SelectionRoutesOnceAndRestoresOnTheLastDeselection) {
    LoadElements();
    DadiIO* in1 = Named("in1");
    SetReg(1038, 1);
    SetReg(1075, 9);
    in1->Select(true);
    EXPECT_EQ(DspReadRegister(1038), 2);
    EXPECT_EQ(DspReadRegister(1075), 4);
    sim->ClearRecords();
    in1->Select(true);
    in1->Select(false);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(DspReadRegister(1038), 2);
    in1->Select(false);
    EXPECT_EQ(DspReadRegister(1038), 1);
    EXPECT_EQ(DspReadRegister(1075), 9);
    EXPECT_EQ(in1->SelectCount(), 0);
}

TEST_F(DadiIOTest, DualPortChannels) {
    LoadElements();
    DadiIO* imageOff = Named("imageOff");
    imageOff->DPSelect(true);
    EXPECT_EQ(imageOff->DualPortChannel(), -1);
    EXPECT_TRUE(imageOff->IsDPSelected());
    DadiIO* dp[] = {Named("dp1"), Named("dp2"), Named("dp3")};
    for (int i = 0; i < 3; ++i) {
        dp[i]->DPSelect(true);
        EXPECT_EQ(dp[i]->DualPortChannel(), i);
        EXPECT_EQ(dp[i]->DPBufferOffset(), i * 2048);
        EXPECT_EQ(DspReadRegister(1035 + i), dp[i]->Register());
    }
    EXPECT_EQ(AbortText([&] { Named("dp4")->DPSelect(true); }),
              "DadiGroup::DPSelect: Out of dual port channels");
    // A second dual-port selection keeps the channel; the last release frees it.
    dp[1]->DPSelect(true);
    dp[1]->DPSelect(false);
    EXPECT_EQ(dp[1]->DualPortChannel(), 1);
    dp[1]->DPSelect(false);
    EXPECT_EQ(dp[1]->DualPortChannel(), -1);
    EXPECT_EQ(dp[1]->DPBufferOffset(), 0);
    DadiIO* dp4 = Named("dp4");
    dp4->DPSelect(true);
    EXPECT_EQ(dp4->DualPortChannel(), 1);
    imageOff->DPSelect(false);
    EXPECT_EQ(imageOff->DualPortChannel(), -1);
}

// ------------------------------------------------------------------------------- sampling

TEST_F(DadiIOTest, SamplingAnUnselectedInputConnectsReadsAndRestores) {
    LoadElements();
    DadiIO* in1 = Named("in1");
    SetReg(1038, 1);
    SetReg(1075, 9);
    SetReg(257, 1234);
    SetReg(519, 77);
    sim->ClearRecords();
    EXPECT_EQ(in1->SampleLSBint(), 1234);
    EXPECT_EQ(in1->RawInt(), 1234);
    const std::vector<Words> c = Commands();
    // One run connects, the read follows, one run restores.
    std::vector<std::size_t> runs;
    std::size_t read = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] == Words{33, 769}) runs.push_back(i);
        if (c[i] == Words{7}) read = i;
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GT(read, runs[0]);
    EXPECT_LT(read, runs[1]);
    const int connectMux = StepIndex(769, 1038, 2);
    const int restoreMux = StepIndex(769, 1038, 1);
    EXPECT_GE(connectMux, 0);
    EXPECT_LT(connectMux, static_cast<int>(runs[0]));
    EXPECT_GT(restoreMux, static_cast<int>(read));
    EXPECT_GE(StepIndex(769, 1075, 4), 0);
    // Every register is as it was.
    EXPECT_EQ(DspReadRegister(1038), 1);
    EXPECT_EQ(DspReadRegister(1075), 9);
    EXPECT_EQ(DspReadRegister(257), 1234);
    EXPECT_EQ(DspReadRegister(519), 77);
    EXPECT_NEAR(in1->SampleMeas().Value(), 1234 * 10.0 / 65536, 1e-12);

    // A selected input is read as it is.
    in1->Select(true);
    sim->ClearRecords();
    SetReg(257, -20);
    EXPECT_EQ(in1->SampleLSBint(), -20);
    EXPECT_EQ(CountCommands({33, 769}), 0);
    in1->Select(false);

    EXPECT_EQ(
        AbortText([&] { Named("vin1")->SampleLSBint(); }),
        "DadiIO::SampleLSBint: sampling unselected inputs dependent on virtuals is inherently unsafe!");
}

TEST_F(DadiIOTest, SamplingInTheAfmConfigurationLeavesTheRoutingAlone) {
    SetActiveDadiFiles("&:\\dadi.iao &:\\con3a.iao &:\\tube.iao &:\\afm.iao");
    DadiLoad();
    ASSERT_TRUE(dadi_mgr.IsLoaded()) << (dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "");
    // Every routing register, before and after sampling each unselected plain input.
    auto routing = [] {
        std::vector<std::int32_t> r;
        for (int reg = 1035; reg <= 1038; ++reg) r.push_back(DspReadRegister(reg));
        for (int reg = 1075; reg <= 1094; ++reg) r.push_back(DspReadRegister(reg));
        return r;
    };
    const std::vector<std::int32_t> before = routing();
    int sampled = 0;
    for (DadiIOIter it(softDefaultGroup, kindInput); it; it.Next()) {
        DadiIO* io = it.CurrentIO();
        if (io->IsSelected() || io->HasParm(itemVirtual) || io->Register() == 0) continue;
        SCOPED_TRACE(io->Name() ? io->Name() : "?");
        SetReg(io->Register(), 321);
        sim->ClearRecords();
        EXPECT_EQ(io->SampleLSBint(), 321 * io->LSBFactor());
        EXPECT_EQ(CountCommands({33, 769}), 2);
        EXPECT_EQ(routing(), before);
        ++sampled;
    }
    EXPECT_GT(sampled, 3);
    SetActiveDadiFiles(nullptr);
}

// ------------------------------------------------------------------------------- applying

TEST_F(DadiIOTest, ApplyingInAnActiveSequenceRoutesBeforeTheValue) {
    LoadElements();
    DadiIO* applied = Named("applied");
    applied->Select(true);
    applied->SetLSB(1000);
    DadiGroup* group = applied->OwnerGroup();
    ASSERT_NE(group, nullptr);
    sim->ClearRecords();
    DspSeqBegin(770);
    group->SetActiveSequence(770);
    applied->ForceApply();
    group->SetActiveSequence(0);
    const int mux = StepIndex(770, 1038, 2);
    const int value = StepIndex(770, 523, 1000);
    EXPECT_GE(mux, 0);
    EXPECT_GT(value, mux);

    // Without a sequence the value is written directly, only when it must be.
    sim->ClearRecords();
    applied->Apply();
    EXPECT_TRUE(Commands().empty());
    applied->ForceApply();
    EXPECT_EQ(DspReadRegister(523), 1000);
    ParmValue p("p", nullptr, nullptr);
    p.SetNumber(5, "V");
    applied->SetParm(&p);
    applied->Apply();
    EXPECT_EQ(DspReadRegister(523), 16384);
    applied->SetParm(nullptr);
    applied->Select(false);
    // Unselected: nothing.
    sim->ClearRecords();
    applied->ForceApply();
    EXPECT_TRUE(Commands().empty());
}

// --------------------------------------------------------------- Z centre and Z hand-over

TEST_F(DadiIOTest, ZCenterUsesTheConfigurationsElements) {
    const std::string text =
        std::string(daditest::kBase) +
        "Output = zoff\r\n{\r\nSoft = Zoffset\r\nDSPreg = O 0x1B 16s\r\nRange = 20 V\r\n}\r\n"
        "Output = zscan\r\n{\r\nSoft = Zscan\r\nDSPreg = O 0x1A 16s\r\nRange = -20 V\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"z.iao", text}}), "");
    ASSERT_NE(DadiGetElt(softZscan), nullptr);
    SetReg(534, 100);
    SetReg(533, 0);
    // Without a scanner list the wide limits hold; the Zscan polarity turns the offset round.
    ZCenterAdjust(100, 1000);
    EXPECT_EQ(DspReadRegister(533), -1000);
    ZCenterAdjust(100, 40000);
    EXPECT_EQ(DspReadRegister(533), -(0x7FFF - 50));
}

std::vector<std::string> debugLines;
int CaptureDebug(DebugType, const char* format, va_list args) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    debugLines.emplace_back(buffer);
    return 0;
}

class DadiIOZHandOverTest : public DadiIOTest {
protected:
    void SetUp() override {
        DadiIOTest::SetUp();
        scan.InitParms();
        scan.parm_update_retract()->SetIndexRaw(1);
        SetCurrentScanList(&scan);
        SetEngageState(EngageState::engaged);
        SetEngagerStatus(0);
    }
    void TearDown() override {
        SetDebugOutputHook(nullptr);
        SetCurrentScanList(nullptr);
        SetEngageState(EngageState::withdrawn);
        DadiIOTest::TearDown();
    }
    dadi_scan_plist scan;
};

TEST_F(DadiIOZHandOverTest, RampsZAndSetsTheAccumulator) {
    const std::string text =
        std::string(daditest::kBase) +
        "Mode = modeEngaging\r\n{\r\nSoft = EngagingMode\r\n}\r\n"
        "SoftSensitivity = zSens\r\n{\r\n}\r\n"
        "Output = zOut\r\n{\r\nSoft = Zscan\r\nDSPreg = O 0x1A 16s\r\nRange = 20 V\r\n"
        "SoftSensitivity = zSens\r\n}\r\n"
        "Output = accum\r\n{\r\nSoft = SPMFbAccum\r\nDSPreg = S SPMFbAccum 16s\r\nRange = 20 V\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"z.iao", text}}), "");
    auto* zscan = dynamic_cast<DadiIO*>(DadiGetElt(softZscan));
    ASSERT_NE(zscan, nullptr);
    ParmValue sens("Zsens", nullptr, nullptr);
    sens.SetNumber(50, "nm/V");
    zscan->SetSensParm(&sens);
    EXPECT_EQ(zscan->SensParm(), &sens);
    // Z at 1 V; 100 nm at 50 nm/V is 2 V against the polarity: to -1 V.
    SetReg(538, 3277);
    sim->ClearRecords();
    DadiForceUpdateModes();
    const std::vector<Words> c = Commands();
    int ramp = -1, accum = -1, halt = -1;
    const std::uint32_t accumWord = Word(1032, 3277);
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (ramp < 0 && c[i][0] == 36 && c[i].size() > 4 && c[i][4] == 538u)
            ramp = static_cast<int>(i);
        if (accum < 0 && c[i][0] == 34 && c[i].size() == 4 && c[i][2] == 1032u &&
            c[i][3] == accumWord)
            accum = static_cast<int>(i);
        if (halt < 0 && c[i][0] == 5) halt = static_cast<int>(i);
    }
    EXPECT_GE(ramp, 0);
    EXPECT_GT(accum, ramp);
    EXPECT_GT(halt, accum);
    // 3277 - 6553.6, truncated; the accumulator gets the value at the other polarity.
    EXPECT_EQ(zscan->RawInt(), -3276);
    zscan->SetSensParm(nullptr);
}

TEST_F(DadiIOZHandOverTest, SkippedWithoutASensitivityParameter) {
    const std::string text =
        std::string(daditest::kBase) +
        "Mode = modeEngaging\r\n{\r\nSoft = EngagingMode\r\n}\r\n"
        "Output = zOut\r\n{\r\nSoft = Zscan\r\nDSPreg = O 0x1A 16s\r\nRange = 20 V\r\n}\r\n";
    ASSERT_EQ(daditest::Load({{"z.iao", text}}), "");
    debugLines.clear();
    SetDebugOutputHook(&CaptureDebug);
    sim->ClearRecords();
    DadiForceUpdateModes();
    SetDebugOutputHook(nullptr);
    bool logged = false;
    for (const std::string& line : debugLines)
        logged =
            logged || line.find("Z hand-over skipped: no parameter bound") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(CountCommands({5}), 0);
    EXPECT_EQ(CountCommands({36}), 0);
}

}  // namespace
