// The closed-loop scanner of the metrology controller over the virtual instrument: the words of
// the loop-gain and closed-loop scan commands, the rounding and extent limits of the scan tables,
// the centring of the closed-loop offsets and the wait for the position sensors, and the scanner
// trims as the simulated trim converters latch them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadielt.h"
#include "PC/hardware/dadikeywords.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/params/scanstate.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/rate.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "PC/plists/scannerxy.h"
#include "PC/realtime/closedloop.h"
#include "PC/realtime/engagestate.h"
#include "PC/realtime/scansetup.h"
#include "PC/realtime/tests/simharness.h"
#include "PC/realtime/xyoffset.h"
#include "PC/toolkit/messages.h"
#include "platform/kernel/clock.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/siminstrument.h"

namespace {

namespace sx = scanner_xy;

class ClosedLoopScanner : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst_.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        inst_.Controller()->SetRegisterWord(518, 200 << 8);  // 20 us sample period
        savedEquip_ = Pequip;
        equip_.InitParms();
        equip_.controller()->set_value(7);  // the linearized metrology controller
        Pequip = &equip_;
        DadiSelection s;
        s.controller = 7;
        s.microscope = 5;
        SetActiveDadiFiles(BuildDadiFileList(s).c_str());
        DadiLoad();
        ASSERT_EQ(dadi_mgr.ErrorText() ? dadi_mgr.ErrorText() : "", std::string());
        scanner_.InitParms();
        SetCurrentScannerList(&scanner_);
        scan_.InitParmsRealtime();
        SetCurrentScanList(&scan_);
        InstallScanSetup();
        DadiForceUpdateModes();
        Scanner(sx::kLinearizationLoop, 1);
        Scanner(sx::kXRound, 0.25);
        for (int i = 0; i < 7; ++i) Scanner(0x6035 + i, 1.5 + i);  // the loop gains
        scan_.rotate_ang()->SetValueRaw(0);
        scan_.aspect_ratio()->SetIndexRaw(0);
        scan_.samps_line()->SetValueRaw(256);
        scan_.lines()->SetValueRaw(256);
        scan_.scan_size()->SetValueRaw(10);  // nm
        scan_.scan_rate()->SetValueRaw(1);
        FastClock();
        SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
            said_.push_back(r.text);
            return true;
        });
    }
    void TearDown() override {
        engagestate_detail::Get().xyOffsetMode = 0;
        simharness::ResetRealtimeWorld(savedEquip_);
    }

    void Scanner(std::int32_t tag, double value) {
        parm* p = scanner_.search(tag, true);
        if (auto* f = dynamic_cast<parm_float*>(p))
            f->SetValueRaw(static_cast<float>(value));
        else if (auto* c = dynamic_cast<parm_select*>(p))
            c->set_value(static_cast<std::int32_t>(value));
        else
            dynamic_cast<parm_long*>(p)->set_value(static_cast<std::int32_t>(value), 1, 0);
    }

    // The words of the last command of that number.
    std::vector<std::uint32_t> Words(std::uint32_t number) const {
        std::vector<std::uint32_t> words;
        for (const auto& c : inst_.Controller()->Commands())
            if (c.number == number) words = c.words;
        return words;
    }
    // Every ramp the controller started: register and target word.
    std::vector<std::pair<int, std::uint32_t>> Ramps() const {
        std::vector<std::pair<int, std::uint32_t>> ramps;
        for (const auto& e : inst_.Controller()->Transcript())
            if (e.kind == sim::SimTranscriptEntry::Kind::Ramp && e.words.size() >= 2)
                ramps.emplace_back(int(e.number), e.words[1]);
        return ramps;
    }
    // Sequences run on a clock that moves a second at each look, so the slow centring ramps end
    // at once in wall time.
    void FastClock() {
        inst_.Controller()->SetClock([t = 0.0]() mutable { return t += 1.0; });
    }
    void OnCore(const std::function<void()>& body) {
        simharness::RunTicking(inst_, body);
        inst_.Producer().Tick();  // the last writes reach the model
    }

    sim::SimInstrument inst_;
    equip_plist equip_;
    equip_plist* savedEquip_ = nullptr;
    scanner_plist scanner_;
    dadi_scan_plist scan_;
    std::vector<std::string> said_;
};

std::uint32_t Word(std::int32_t v) { return static_cast<std::uint32_t>(v) & 0xFFFFFF; }

}  // namespace

TEST_F(ClosedLoopScanner, RoundingSetsTheFastAndSlowTableLengths) {
    const struct {
        double round;
        std::int32_t F;
    } cases[] = {{0, 8388608}, {0.25, 7190235}, {0.5, 5592405}};
    for (const auto& c : cases) {
        Scanner(sx::kXRound, c.round);
        const ClosedLoopScanValues v = ComputeClosedLoopScan();
        EXPECT_EQ(v.F, c.F) << "X round " << c.round;
        EXPECT_EQ(v.S, c.F) << "X round " << c.round;
    }
    // The aspect ratio's index shifts the second lengths.
    scan_.aspect_ratio()->SetIndexRaw(2);
    const ClosedLoopScanValues v = ComputeClosedLoopScan();
    EXPECT_EQ(v.Fa, v.F >> 2);
    EXPECT_EQ(v.Sa, v.S >> 2);
    EXPECT_EQ(v.na, v.n >> 2);
}

// Engaged, a scan change on a closed-loop controller reloads the closed-loop set-up: the gains go
// first, then the open-loop reload carries the closed-loop tables. At 40 um
// the X extent is at its limit (65535): the tables are stretched by q = 2.3333 (S and Sa grow,
// F and Fa stay) and the sensor ratio doubles twice (shift 2^-10 of 2^24).
TEST_F(ClosedLoopScanner, EngagedSetUpSendsTheGainsThenTheClosedLoopTables) {
    scan_.scan_size()->SetValueRaw(40000);
    SetEngageState(EngageState::engaged);
    inst_.Controller()->ClearRecords();
    UpdateScanHardware();
    std::vector<std::uint32_t> order;
    for (const auto& c : inst_.Controller()->Commands())
        if (c.number == 5 || c.number == 27 || c.number == 0 || c.number == 28 || c.number == 9)
            order.push_back(c.number);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 27, 5, 0, 28, 5, 9}));
    // The loop flag, the seven gains x 256, the six LSB factors' signs.
    EXPECT_EQ(Words(27),
              (std::vector<std::uint32_t>{1, 384, 640, 896, 1152, 1408, 1664, 1920, 0x7FFFFF,
                                          0x7FFFFF, 0x7FFFFF, 0x7FFFFF, 0x7FFFFF, 0x7FFFFF}));
    // shift, px, py; F, Fa, S, Sa, n, na, nx2, ny2 (limited to 24 bits); sin, cos; P and Q.
    EXPECT_EQ(Words(28), (std::vector<std::uint32_t>{16384, 1097, 1097, 7190235, 7190235, 16776959,
                                                     16776959, 6710886, 6710886, 0xFFFFFF, 0xFFFFFF,
                                                     0, 0x7FFFFF, 968, 8594255, 0, 13183723}));
}

TEST_F(ClosedLoopScanner, WithdrawnSetUpLoadsTheOpenLoopTablesAndTheClosedLoopGeometry) {
    inst_.Controller()->ClearRecords();
    LoadClosedLoopSetup();
    std::vector<std::uint32_t> order;
    for (const auto& c : inst_.Controller()->Commands())
        if (c.number == 3 || c.number == 5 || c.number == 27 || c.number == 0 || c.number == 28)
            order.push_back(c.number);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<std::uint32_t>(order.begin(), order.begin() + 4),
              (std::vector<std::uint32_t>{3, 27, 0, 28}));
    EXPECT_EQ(std::count(order.begin(), order.end(), 5u), 0) << "a withdrawn tip is not halted";
    // Not centred and not engaged: the loop stays open.
    EXPECT_EQ(Words(27).at(0), 0u);
}

TEST_F(ClosedLoopScanner, TheExtentLimitAndTheSensorRatioShapeTheTables) {
    // "X round" 0 at the X extent's limit: xe = 2 x 65535 before the limit.
    Scanner(sx::kXRound, 0);
    scan_.scan_size()->SetValueRaw(40000);
    ASSERT_EQ(XScanExtent(), 65535.0f);
    ClosedLoopScanValues v = ComputeClosedLoopScan();
    EXPECT_EQ(v.xe, 65536);
    EXPECT_EQ(v.S, 16776960);
    EXPECT_EQ(v.F, 8388608);
    EXPECT_EQ(v.Fa, 8388608);
    // One sensor step is 100 scan steps at 128 um: four doublings reach 1600.
    scan_.scan_size()->SetValueRaw(128000);
    v = ComputeClosedLoopScan();
    EXPECT_EQ(v.px, 1600);
    EXPECT_EQ(v.py, 1600);
    EXPECT_EQ(v.shift, 4096);
    // The offsets in sensor steps (100 um over 16 bits).
    scan_.x_offset()->SetValueRaw(1000);
    scan_.y_offset()->SetValueRaw(-500);
    v = ComputeClosedLoopScan();
    EXPECT_EQ(v.xo, 655);
    EXPECT_EQ(v.yo, -327);
}

TEST_F(ClosedLoopScanner, AWithdrawnCentringRampsTheClosedLoopOffsets) {
    scan_.x_offset()->SetValueRaw(10);  // nm: 6 sensor steps
    scan_.y_offset()->SetValueRaw(-5);  // -3
    const ClosedLoopScanValues v = ComputeClosedLoopScan();
    ASSERT_EQ(v.xo, 6);
    ASSERT_EQ(v.yo, -3);
    const std::uint32_t start = 20 << 8;  // somewhere off centre
    struct Case {
        int mode;
        std::vector<std::pair<int, std::uint32_t>> ramps;
    } cases[] = {
        // Mode 3 takes the offsets as 0 and leaves the size registers alone.
        {3, {{1039, 0}, {1040, 0}}},
        // Mode 2 ramps to the negated offsets and the sizes to the new extents.
        {2,
         {{1039, Word(-6 << 8)},
          {1040, Word(3 << 8)},
          {530, Word(v.xe << 8)},
          {531, Word(v.ye << 8)}}},
    };
    for (const Case& c : cases) {
        for (int reg : {1039, 1040, 530, 531}) inst_.Controller()->SetRegisterWord(reg, start);
        engagestate_detail::Get().xyOffsetMode = c.mode;
        inst_.Controller()->ClearRecords();
        LoadClosedLoopScanTables();
        EXPECT_EQ(Ramps(), c.ramps) << "mode " << c.mode;
        EXPECT_TRUE(Words(42).empty()) << "mode " << c.mode << ": no closed-loop geometry";
        for (const auto& [reg, word] : c.ramps)
            EXPECT_EQ(inst_.Controller()->RegisterWord(reg), word) << "mode " << c.mode;
    }
}

TEST_F(ClosedLoopScanner, CentringWaitsUntilBothSensorsReadTheCentre) {
    auto& sensors = inst_.Model()->Sensors();
    sensors.Fit(true);
    sensors.Displace(5.0, -3.0);  // µm: 3277 and -1966 sensor steps
    platform::SetTimeScale(50);
    OnCore([] { SetXYOffsetMode(3); });
    EXPECT_TRUE(said_.empty()) << said_.front();
    const sim::model::SensorReading at = sensors.Read();
    EXPECT_LT(std::abs(at.x), 80);
    EXPECT_LT(std::abs(at.y), 80);
    EXPECT_EQ(XYOffsetMode(), 3);
    // Centred, the loop is closed with the gains.
    EXPECT_EQ(Words(27).at(0), 1u);
}

TEST_F(ClosedLoopScanner, ASensorThatNeverSettlesEndsTheWaitWithTheReadings) {
    auto& sensors = inst_.Model()->Sensors();
    sensors.Fit(true);
    sensors.SetNeverSettles(true);
    platform::SetTimeScale(50);
    OnCore([] { SetXYOffsetMode(3); });
    ASSERT_EQ(said_.size(), 1u);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(said_[0].c_str(), "Tip didn't make it to the center (%d, %d)", &x, &y), 2)
        << said_[0];
    EXPECT_GE(std::abs(x), 80);
    EXPECT_GE(std::abs(y), 80);
}

TEST_F(ClosedLoopScanner, AnOpenLoopOrAnotherControllerSwingsWithoutWaiting) {
    inst_.Model()->Sensors().Fit(true);
    inst_.Model()->Sensors().SetNeverSettles(true);
    struct Case {
        const char* name;
        int controller, loop;
    } cases[] = {{"loop open", 7, 0}, {"open-loop controller", 2, 1}};
    for (const Case& c : cases) {
        equip_.controller()->set_value(c.controller);
        Scanner(sx::kLinearizationLoop, c.loop);
        inst_.Controller()->ClearRecords();
        OnCore([] { SetXYOffsetMode(3); });
        EXPECT_TRUE(said_.empty()) << c.name;
        // The swing runs the X scan register down from 32768.
        bool swung = false;
        for (const auto& [reg, word] : Ramps())
            swung = swung || (reg == 0x201 && word == 0x800000u);
        EXPECT_TRUE(swung) << c.name;
    }
}

// ---- the scanner trims

TEST_F(ClosedLoopScanner, ATrimWordIsClockedOutMostSignificantBitFirstAndLatched) {
    inst_.Controller()->ClearRecords();
    WriteScannerTrim(3, 0x2A5);  // 10 1010 0101
    std::vector<std::uint32_t> writes;
    for (const auto& e : inst_.Controller()->Transcript())
        if (e.kind == sim::SimTranscriptEntry::Kind::Register && e.number == 520)
            writes.push_back(e.words.at(0) >> 8);
    const std::vector<std::uint32_t> expected = {
        0x00, 0x00,                                                  // clock low, address 0
        0x10, 0x30, 0x00, 0x20, 0x10, 0x30, 0x00, 0x20, 0x10, 0x30,  // 1 0 1 0 1
        0x00, 0x20, 0x00, 0x20, 0x10, 0x30, 0x00, 0x20, 0x10, 0x30,  // 0 0 1 0 1
        0x10, 0x13, 0x33, 0x30, 0x10,  // clock low, channel 3, latch, address 0, clock low
    };
    EXPECT_EQ(writes, expected);
    inst_.Producer().Tick();
    const auto latches = inst_.Model()->Trims().Latches();
    ASSERT_EQ(latches.size(), 1u);
    EXPECT_EQ(latches[0], (sim::model::TrimLatch{3, 0x2A5, 10}));
}

TEST_F(ClosedLoopScanner, TrimValuesKeepTheirTenLowBits) {
    const struct {
        std::int32_t value;
        std::uint32_t latched;
    } cases[] = {{0, 0}, {1, 1}, {1023, 1023}, {1024, 0}, {1500, 1500 & 0x3FF}, {-1, 1023}};
    for (const auto& c : cases) {
        WriteScannerTrim(1, c.value);
        inst_.Producer().Tick();
        EXPECT_EQ(inst_.Model()->Trims().Channel(1), c.latched) << c.value;
    }
}

TEST_F(ClosedLoopScanner, OneChangedTrimRewritesAllSixAndAnUnchangedSetWritesNothing) {
    const std::int32_t values[6] = {100, 200, 300, 400, 500, 600};
    for (int i = 0; i < 6; ++i) Scanner(ScannerTrimMgr::kTrimTags[std::size_t(i)], values[i]);
    ScannerTrimMgr trims;
    auto& model = inst_.Model()->Trims();
    auto latchedChannels = [&] {
        inst_.Producer().Tick();
        std::vector<int> channels;
        for (const auto& l : model.Latches()) channels.push_back(l.channel);
        model.ClearLatches();
        return channels;
    };
    const std::vector<int> all = {1, 2, 3, 4, 5, 6};

    trims.update();  // the first update writes everything
    EXPECT_EQ(latchedChannels(), all);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(model.Channel(i + 1), std::uint32_t(values[i])) << i;
    EXPECT_TRUE(trims.IsUpToDate());

    trims.update();
    EXPECT_TRUE(latchedChannels().empty()) << "unchanged";

    Scanner(0x603f, 401);  // "Y linearity"
    trims.update();
    EXPECT_EQ(latchedChannels(), all);
    EXPECT_EQ(model.Channel(4), 401u);

    // The calibration panel's trims: a closed-loop controller rewrites them all.
    TrimsChanged();
    EXPECT_EQ(latchedChannels(), all);
    equip_.controller()->set_value(2);
    TrimsChanged();
    EXPECT_TRUE(latchedChannels().empty()) << "open-loop controller";
}

TEST_F(ClosedLoopScanner, TheLoopSwitchClosesNothingWhileWithdrawnAndClearsTheGainsWhenOpened) {
    inst_.Controller()->ClearRecords();
    LinearizationLoopChanged();
    EXPECT_TRUE(inst_.Controller()->Commands().empty());

    SetEngageState(EngageState::engaged);
    Scanner(sx::kLinearizationLoop, 0);
    LinearizationLoopChanged();
    std::vector<sim::DspCommandRecord> gains;
    for (const auto& c : inst_.Controller()->Commands())
        if (c.number == 27) gains.push_back(c);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].words, std::vector<std::uint32_t>{0}) << "one word when off";
    EXPECT_EQ(gains[1].words, std::vector<std::uint32_t>{0}) << "the reload: the loop is open";
}

TEST_F(ClosedLoopScanner, OtherControllersTakeTheOpenLoopPath) {
    equip_.controller()->set_value(2);
    SetEngageState(EngageState::engaged);
    inst_.Controller()->ClearRecords();
    LoadClosedLoopSetup();
    EXPECT_TRUE(Words(27).empty());
    EXPECT_FALSE(Words(0).empty()) << "the open-loop set-up";
}
