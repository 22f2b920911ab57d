#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "platform/dsp/dspdriver.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

namespace {

using Words = std::vector<std::uint32_t>;

// Talks to the controller of a virtual instrument word by word, as the command layer would.
class ModelLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(inst.Controller()->Open(platform::kDspDevicePath), 0u); }
    Words Exchange(const Words& words, std::size_t replies) {
        std::vector<std::uint8_t> in;
        for (std::uint32_t w : words)
            for (int b = 0; b < 4; ++b) in.push_back(std::uint8_t(w >> (8 * b)));
        std::vector<std::uint8_t> out(4 * replies);
        std::size_t returned = 0;
        EXPECT_TRUE(inst.Controller()->Request(platform::kDspIoCommand, in.data(), in.size(),
                                               out.data(), out.size(), returned));
        Words r;
        for (std::size_t i = 0; i + 4 <= returned; i += 4)
            r.push_back(out[i] | out[i + 1] << 8 | out[i + 2] << 16 |
                        std::uint32_t(out[i + 3]) << 24);
        return r;
    }
    // A register written through the immediate sequence, as a register write is.
    void Write(int reg, std::uint32_t word) {
        Exchange({32, 768}, 1);
        Exchange({34, 768, std::uint32_t(reg), word}, 1);
        Exchange({33, 768}, 1);
    }
    sim::SimLineOrder Apply() { return inst.Link().Apply(*inst.Model(), source); }

    sim::SimInstrument inst;
    sim::SimStreamSource source;
};

TEST_F(ModelLinkTest, ScanSetupAndRegistersSetTheModelUp) {
    Words setup(22, 0);  // number, 20 words with no turnaround tables, D
    setup[1] = 128;      // A points
    setup[2] = 4;        // C samples per point
    setup[3] = 64;       // B lines
    Exchange(setup, 1);
    Write(sim::kSimRegSamplePeriod, 100 << 8);  // 10 µs in 0.1 µs
    Write(sim::kSimRegXSize, 0x4000 << 8);      // a quarter of the travel
    Write(sim::kSimRegYSize, 0x2000 << 8);
    Write(sim::kSimRegXOffset, 0x4000 << 8);  // half way to the +X end
    Write(sim::kSimRegYOffset, 0xC000 << 8);  // half way to the -Y end
    Write(sim::kSimRegFbSet, 0x0800 << 8);
    Write(sim::kSimRegFbPgain, 0x8000 << 8);
    Write(sim::kSimRegFbIgain, 0x4000 << 8);

    const sim::SimLineOrder order = Apply();
    EXPECT_FALSE(order.restart);
    EXPECT_FALSE(order.scanning);
    const auto& area = inst.Model()->Area();
    EXPECT_EQ(area.pixels, 128);
    EXPECT_EQ(area.lines, 64);
    EXPECT_EQ(source.pixels, 128);
    EXPECT_EQ(source.lines, 64);
    EXPECT_DOUBLE_EQ(area.size, 25.0);
    EXPECT_DOUBLE_EQ(area.sizeY, 12.5);
    EXPECT_DOUBLE_EQ(area.centerX, 25.0);
    EXPECT_DOUBLE_EQ(area.centerY, -25.0);
    // Trace and retrace of 128 points x 4 samples x 10 µs.
    EXPECT_NEAR(source.lineRate, 1.0 / (2 * 128 * 4 * 10e-6), 1e-9);
    const auto& fb = inst.Model()->Feedback().Params();
    EXPECT_DOUBLE_EQ(fb.setpoint, 0x0800 / 65536.0 * inst.Model()->Params().maxDeflection);
    EXPECT_DOUBLE_EQ(fb.kp, 0.5);
    EXPECT_DOUBLE_EQ(fb.ki, 0.25);

    // Noted changes are applied once; nothing new leaves the model alone.
    inst.Model()->Feedback().SetGains(0.1, 0.1);
    Apply();
    EXPECT_DOUBLE_EQ(inst.Model()->Feedback().Params().kp, 0.1);
}

TEST_F(ModelLinkTest, StartRestartsAndHaltStopsWithoutMovingTheHead) {
    const int before = inst.Model()->Motor().Position();
    Exchange({9}, 1);
    EXPECT_TRUE(inst.Link().Scanning());
    sim::SimLineOrder order = Apply();
    EXPECT_TRUE(order.restart);
    EXPECT_TRUE(order.scanning);
    // Only the program's motor brings the head down.
    EXPECT_EQ(inst.Model()->Motor().Position(), before);
    EXPECT_FALSE(inst.Model()->Engaged());
    order = Apply();
    EXPECT_FALSE(order.restart);
    EXPECT_TRUE(order.scanning);

    Exchange({5, 0x7FFFFF}, 1);  // halt
    EXPECT_FALSE(Apply().scanning);
    Exchange({5, 0x1234}, 1);  // another value of the same command is no halt
    Exchange({9}, 1);
    EXPECT_TRUE(Apply().scanning);
}

// The motor output bits as the program writes them: bits 11-14 of register 0x204.
std::uint32_t MotorWord(int bits) { return std::uint32_t(bits << 11) << 8; }

TEST_F(ModelLinkTest, MotorOutputBitsMoveTheHead) {
    struct Case {
        const char* name;
        bool toyo;
        bool refuse;
        std::vector<int> bits;
        int position;  // steps toward the sample afterwards
        bool released;
    };
    const Case cases[] = {
        // Backwards through the half-step table is toward the sample; the first pattern only
        // locks the rotor.
        {"down four half steps", false, false, {1, 9, 8, 12, 4}, 4, false},
        {"down then up", false, false, {1, 9, 8, 9, 1, 3}, 0, false},
        {"wraps around the table", false, false, {3, 1, 9, 8}, 3, false},
        {"zero releases and keeps the phase", false, false, {1, 9, 0, 8}, 2, false},
        {"released at the end", false, false, {1, 9, 8, 0}, 2, true},
        {"two patterns apart stalls", false, false, {1, 2, 6}, 0, false},
        {"refused steps leave the head", false, true, {1, 9, 8, 12}, 0, false},
        // TOYO: 9 powered, 4 the direction line (away), 2 the step line; a rising edge steps.
        {"toyo down", true, false, {11, 9, 11, 9, 11, 9, 11}, 3, false},
        {"toyo up after down", true, false, {11, 9, 11, 9, 11, 13, 15}, 1, false},
        {"toyo unpowered", true, false, {0, 2, 0, 2}, 0, true},
        {"toyo refused", true, true, {11, 9, 11, 9, 11}, 0, false},
    };
    for (const Case& c : cases) {
        sim::model::ModelParams params;
        params.motor.toyo = c.toyo;
        sim::SimInstrument local(sim::DspBoard::Gen4, params);
        ASSERT_EQ(local.Controller()->Open(platform::kDspDevicePath), 0u);
        local.Model()->GetScenario().SetStepFailure(c.refuse);
        for (int b : c.bits) {
            // Through the controller, as the program's masked writes reach it.
            auto& ctl = *local.Controller();
            ctl.SetRegisterWord(sim::kSimRegMotor, MotorWord(b));
        }
        local.Link().Apply(*local.Model(), source);
        EXPECT_EQ(local.Model()->Motor().Position(), c.position) << c.name;
        EXPECT_EQ(local.Model()->Motor().Released(), c.released) << c.name;
    }
}

TEST_F(ModelLinkTest, ZscanRegisterShowsTheLoop) {
    auto zscan = [&] {
        inst.Producer().Tick();
        return std::int16_t(inst.Controller()->RegisterWord(sim::kSimRegZscan) >> 8);
    };
    // Settles within a bound of ticks (the loop runs a few cycles a tick).
    auto settle = [&] {
        std::int16_t last = zscan();
        for (int i = 0; i < 400; ++i) {
            const std::int16_t z = zscan();
            if (z == last) return z;
            last = z;
        }
        return last;
    };
    // Out of contact the loop extends Z fully toward the sample.
    EXPECT_EQ(settle(), -32768);
    // The head stepped down until the surface is in reach: Z settles on it.
    auto& motor = inst.Model()->Motor();
    int phase = 0;
    const int table[8] = {1, 3, 2, 6, 4, 12, 8, 9};
    inst.Controller()->SetRegisterWord(sim::kSimRegMotor, MotorWord(table[phase]));
    while (!motor.Engaged()) {
        phase = (phase + 7) % 8;
        inst.Controller()->SetRegisterWord(sim::kSimRegMotor, MotorWord(table[phase]));
        inst.Link().Apply(*inst.Model(), source);
    }
    const std::int16_t inContact = settle();
    EXPECT_GT(inContact, -32768);
    EXPECT_LT(inContact, 32767);
    // The program ramping the feedback output to its end holds Z retracted.
    inst.Controller()->SetRegisterWord(sim::kSimRegZscan, std::uint32_t(32767 << 8));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(zscan(), 32767);
    EXPECT_TRUE(inst.Model()->ZLimitFlag());
    // Arming the Z trigger (command 2) lets the loop run again.
    const std::int32_t level = inContact - 1000;
    Exchange({2, std::uint32_t(level * 256) & 0xFFFFFF, 0}, 1);
    EXPECT_NEAR(settle(), inContact, 200);
    EXPECT_TRUE(inst.Model()->TriggerArmed());
    EXPECT_TRUE(inst.Model()->TriggerTripped());
    Exchange({2, std::uint32_t(-32768 * 256) & 0xFFFFFF, 0}, 1);
    zscan();
    EXPECT_FALSE(inst.Model()->TriggerArmed());
}

// The producer follows the link: lines advance only while scanning and restart at 0.
TEST_F(ModelLinkTest, ProducerHoldsTheLineUntilAScanStarts) {
    std::size_t returned = 0;
    Words setup(22, 0);  // number, 20 words with no turnaround tables, D
    setup[1] = 16;
    setup[2] = 1;
    setup[3] = 8;
    Exchange(setup, 1);
    ASSERT_TRUE(
        inst.Controller()->Request(platform::kDspIoStartStream, nullptr, 0, nullptr, 0, returned));
    std::vector<std::uint32_t> lineNumbers;
    std::vector<std::uint8_t> buffer(8192);
    auto produce = [&] {
        bool done = false;
        ASSERT_TRUE(inst.Controller()->PostRead(buffer.data(), buffer.size(), 0,
                                                platform::CurrentThread(),
                                                [&](std::uint32_t, std::size_t) { done = true; }));
        ASSERT_TRUE(inst.Producer().ProduceLine());
        while (!done) platform::RunQueuedCalls();
        // The status words at the end of a raw block carry the line counter.
        lineNumbers.push_back(buffer[7936] | buffer[7937] << 8);
    };
    produce();
    produce();
    Exchange({9}, 1);
    for (int i = 0; i < 9; ++i) produce();
    EXPECT_EQ(lineNumbers, (std::vector<std::uint32_t>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(inst.Producer().Source().pixels, 16);
}

// Input register 256 + channel as the dual-port RAM holds it.
std::int16_t Input(const sim::SimInstrument& inst, int channel) {
    return std::int16_t(inst.Controller()->DualPort()[sim::kDpBank256 / 2 + std::size_t(channel)]);
}
// The deflection input (register 257).
std::int16_t Deflection(const sim::SimInstrument& inst) { return Input(inst, 1); }

// A setpoint of nm nanometres as the feedback register takes it.
std::uint32_t SetpointWord(const sim::SimInstrument& inst, double nm) {
    return std::uint32_t(nm / inst.Model()->Params().maxDeflection * 65536.0) << 8;
}

// The inputs move with the model on the controller's own clock, with no command asking for them:
// a new setpoint reaches the loop, the loop brings the deflection there, and its input shows it.
TEST_F(ModelLinkTest, InputsFollowTheModelOnTheControllersClock) {
    ASSERT_TRUE(inst.Model()->Engage().engaged);
    inst.Producer().Tick();
    const double before = inst.Model()->Params().feedback.setpoint;
    EXPECT_NEAR(Deflection(inst), before * 50, 2);

    Write(sim::kSimRegFbSet, SetpointWord(inst, 100.0));
    EXPECT_NEAR(Deflection(inst), before * 50, 2) << "nothing sampled the new deflection yet";
    inst.Controller()->ClearRecords();
    for (int i = 0; i < 10; ++i) inst.Producer().Tick();
    EXPECT_NEAR(Deflection(inst), 100.0 * 50, 5);
    EXPECT_TRUE(inst.Controller()->Commands().empty());

    // A lifted tip deflects nothing, whatever the setpoint.
    sim::SimInstrument lifted;
    ASSERT_EQ(lifted.Controller()->Open(platform::kDspDevicePath), 0u);
    lifted.Producer().Tick();
    EXPECT_NEAR(Deflection(lifted), 0, 2);
}

// The instrument's own thread ticks: the deflection moves while nobody talks to the controller.
TEST_F(ModelLinkTest, TheRunningInstrumentSamplesItsInputsByItself) {
    ASSERT_TRUE(inst.Model()->Engage().engaged);
    Write(sim::kSimRegFbSet, SetpointWord(inst, 200.0));
    inst.Start();
    const auto settled = [&] { return std::abs(Deflection(inst) - 200 * 50) <= 5; };
    for (int i = 0; i < 1000 && !settled(); ++i) platform::AlertableSleep(10);
    inst.Stop();
    EXPECT_TRUE(settled()) << Deflection(inst);
}

}  // namespace

namespace {

// Command 0 as the set-up sends it with no turnaround: A, C, B, the four groups {amplitude, c,
// gain, time constant}, n = 0, then D.
Words SetupWords(std::uint32_t points, std::uint32_t lines, const std::uint32_t shares[4],
                 std::uint32_t slowAxis) {
    Words w(22, 0);
    w[1] = points, w[2] = 1, w[3] = lines;
    for (int k = 0; k < 4; ++k) w[std::size_t(4 + 4 * k)] = shares[k];
    w[21] = slowAxis;
    return w;
}

}  // namespace

TEST_F(ModelLinkTest, TheLoadedSetupAndGeometryRegistersPlaceEveryLine) {
    struct Case {
        const char* name;
        std::uint32_t shares[4];  // XF, XS, YF, YS as 24-bit words
        std::uint32_t slowAxis;   // the final word: 1 the slow axis runs, 0 it stays
        double x0, y0;            // µm where the first trace starts
    };
    // Sizes of half the span and an X offset of an eighth of the half span; 1e-5 µm a step.
    const double half = 8388608.0 * 1e-5, u = 0.5 / 16 - 0.5, v = 0.25 / 4 - 0.5;
    const Case cases[] = {
        {"plain", {0x400000, 0, 0, 0x400000}, 1, half / 8 + 0.5 * u * half, 0.5 * v * half},
        {"quarter turn", {0, 0x400000, 0xC00000, 0}, 1, half / 8 + 0.5 * v * half, -0.5 * u * half},
        {"slow axis disabled", {0x400000, 0, 0, 0x400000}, 0, half / 8 + 0.5 * u * half, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange(SetupWords(16, 4, c.shares, c.slowAxis), 1);
        Write(sim::kSimRegXSize, 0x8000 << 8);
        Write(sim::kSimRegYSize, 0x8000 << 8);
        Write(sim::kSimRegXOffset, 0x1000 << 8);
        Apply();
        auto& model = *inst.Model();
        ASSERT_TRUE(model.RasterLoaded());
        EXPECT_EQ(model.Raster().points, 16);
        EXPECT_EQ(model.Raster().lines, 4);
        model.ScanHalfLine(0, 0);
        const auto placed = model.Placed(0, 0);
        ASSERT_TRUE(placed);
        EXPECT_NEAR(placed->x0, c.x0, 1e-4);
        EXPECT_NEAR(placed->y0, c.y0, 1e-4);
    }
}

TEST_F(ModelLinkTest, WithoutASetupTheSquareAreaServes) {
    Write(sim::kSimRegXSize, 0x4000 << 8);
    Apply();
    EXPECT_FALSE(inst.Model()->RasterLoaded());
    EXPECT_DOUBLE_EQ(inst.Model()->Area().size, 25.0);
}

// Every input of the controller's signal configuration reads the model at the tip: out of
// contact and in it, with a little noise that differs from sample to sample.
TEST_F(ModelLinkTest, EveryInputReadsTheModelAtTheTip) {
    enum Change { Same, Up, Down, Moves };
    struct Channel {
        const char* name;
        int channel;
        Change contact;  // what contact does to the signal
    };
    const Channel channels[] = {
        {"Z monitor", 0, Moves},       {"deflection", 1, Up},          {"lateral", 2, Moves},
        {"input 2", 3, Same},          {"lock-in amplitude", 4, Down}, {"lock-in phase", 5, Up},
        {"tunnelling current", 6, Up}, {"photodetector sum", 7, Same},
    };
    inst.Producer().Tick();
    std::vector<std::int16_t> free;
    for (const Channel& c : channels) free.push_back(Input(inst, c.channel));
    EXPECT_GT(Input(inst, 7), 10000) << "the laser reaches the detector";
    ASSERT_TRUE(inst.Model()->Engage().engaged);
    Write(sim::kSimRegFbSet, SetpointWord(inst, 100.0));
    for (int i = 0; i < 10; ++i) inst.Producer().Tick();
    for (std::size_t i = 0; i < std::size(channels); ++i) {
        const Channel& c = channels[i];
        const int now = Input(inst, c.channel), before = free[i];
        switch (c.contact) {
        case Same: EXPECT_NEAR(now, before, 4) << c.name; break;
        case Up: EXPECT_GT(now, before + 100) << c.name; break;
        case Down: EXPECT_LT(now, before - 100) << c.name; break;
        case Moves: EXPECT_GT(std::abs(now - before), 4) << c.name; break;
        }
    }
    // Seeded noise: the same instrument gives the same readings, and they move between samples.
    std::set<int> seen;
    for (int i = 0; i < 8; ++i) {
        inst.Producer().Tick();
        seen.insert(Input(inst, 7));
    }
    EXPECT_GT(seen.size(), 1u);
}

namespace {

// Before the approach the amplitude input reads the loop's error at the setpoint the controller
// holds (register 1027, signed), and MDAC0 (register 1059) scales the Z-limit range.
TEST_F(ModelLinkTest, SetpointAndZlimitRegistersReachTheModel) {
    const double free = sim::model::InstrumentModel::kFreeAmplitudeLsb;
    const double gain = sim::model::InstrumentModel::kPreEngageGain;
    for (std::int16_t setpoint :
         {std::int16_t(0), std::int16_t(12000), std::int16_t(20000), std::int16_t(-8000)}) {
        Write(sim::kSimRegFbSet, (std::uint32_t(std::uint16_t(setpoint)) << 8));
        inst.Producer().Tick();
        EXPECT_NEAR(Input(inst, 4), gain * (free - setpoint), 2) << setpoint;
    }
    Write(sim::kSimRegZlimit, 0x8000 << 8);  // half the range
    Apply();
    inst.Model()->HoldOutput(16000);
    EXPECT_FALSE(inst.Model()->ZLimitFlag());
    inst.Model()->HoldOutput(16400);
    EXPECT_TRUE(inst.Model()->ZLimitFlag());
}

}  // namespace

namespace {

// The scope's sweep while withdrawn paces a stream of N-sample lines: a sweep of 256 samples at
// 97 ticks of 20 us is the trace, the retrace takes as long. While a scan runs it changes nothing.
TEST_F(ModelLinkTest, ScopeSweepPacesTheStreamWhileWithdrawn) {
    Words sweep(15, 0);
    sweep[0] = 23;
    sweep[3] = 256;
    sweep[4] = 256;
    sweep[5] = 97;
    sweep[6] = 543;
    Exchange(sweep, 1);
    Apply();
    EXPECT_EQ(source.pixels, 256);
    EXPECT_NEAR(source.lineRate, 1.0 / (2 * 256 * 97 * 20e-6), 1e-9);

    Exchange({9}, 1);  // a scan starts
    Apply();
    sweep[3] = sweep[4] = 128;
    Exchange(sweep, 1);
    Apply();
    EXPECT_EQ(source.pixels, 256);
}

}  // namespace
