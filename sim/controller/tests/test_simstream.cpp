#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dsp/dspdriver.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/simstream.h"
#include "sim/model/instrumentmodel.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Get32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::int16_t Get16(const std::uint8_t* p) {
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

class SimStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_shared<sim::SimController>();
        ASSERT_EQ(sim->Open(platform::kDspDevicePath), 0u);
    }
    void SendList(const Bytes& list) {
        std::size_t returned = 0;
        ASSERT_TRUE(sim->Request(platform::kDspIoRequestList, list.data(), list.size(), nullptr, 0,
                                 returned));
    }
    void StartStream() {
        std::size_t returned = 0;
        ASSERT_TRUE(sim->Request(platform::kDspIoStartStream, nullptr, 0, nullptr, 0, returned));
    }
    std::shared_ptr<sim::SimController> sim;
};

TEST_F(SimStreamTest, SurfaceIsDeterministicAndSeeded) {
    sim::SimStreamProducer a(sim), b(sim);
    sim::SimStreamSource other;
    other.seed = 2;
    sim::SimStreamProducer c(sim, other);
    int differ = 0;
    for (int x = 0; x < 512; x += 7) {
        EXPECT_EQ(a.Sample(x, 3), b.Sample(x, 3));
        differ += a.Sample(x, 3) != c.Sample(x, 3);
    }
    EXPECT_GT(differ, 10);
    // Without grating and noise only the tilt is left.
    sim::SimStreamSource plane;
    plane.amplitude = 0;
    plane.noise = 0;
    sim::SimStreamProducer d(sim, plane);
    EXPECT_EQ(d.Sample(511, 0) - d.Sample(0, 0), 2044);
    EXPECT_EQ(d.Sample(0, 10), 20);
}

TEST_F(SimStreamTest, RecordBlocksFollowTheRequestList) {
    // Status request (32 bytes at 0x1F00, default descriptor) and a 512-sample channel half.
    Bytes list(24 + 24 + 4, 0);
    const std::uint32_t reqs[2][5] = {{24, 7, 9, 0x1F00, 32}, {24, 8, 0, 0x800, 1024}};
    for (int r = 0; r < 2; ++r) {
        std::memcpy(list.data() + 24 * r, reqs[r], 20);
        list[24 * r + 20] = 8;
    }
    SendList(list);
    sim::SimStreamProducer p(sim);
    Bytes block(8192);
    p.MakeBlock(block.data(), 5);
    EXPECT_EQ(Get32(&block[0]), 52u);
    EXPECT_EQ(std::memcmp(&block[4], reqs[0] + 1, 16), 0);
    EXPECT_EQ(Get32(&block[20]), 5u);  // line counter in the status words
    EXPECT_EQ(Get32(&block[52]), 20u + 1024u);
    EXPECT_EQ(std::memcmp(&block[56], reqs[1] + 1, 16), 0);
    EXPECT_EQ(Get16(&block[52 + 20 + 2 * 100]), p.Sample(100, 5));
    EXPECT_EQ(Get32(&block[52 + 1044]), 0u);

    SendList(Bytes{});  // no list: raw blocks
    p.MakeBlock(block.data(), 6);
    EXPECT_EQ(Get16(&block[2 * 10]), p.Sample(10, 6));
    EXPECT_EQ(Get16(&block[1024]), p.Sample(511, 6));  // the retrace runs back
    EXPECT_EQ(Get32(&block[7936]), 6u);
}

TEST_F(SimStreamTest, ProducerCompletesReadsAtItsRateAndReportsOverruns) {
    sim::SimStreamSource fast;
    fast.lineRate = 500;
    sim::SimStreamProducer p(sim, fast);
    std::vector<Bytes> buffers(4, Bytes(8192));
    int done = 0, failed = 0;
    for (auto& b : buffers)
        ASSERT_TRUE(sim->PostRead(
            b.data(), b.size(), 0, platform::CurrentThread(),
            [&](std::uint32_t e, std::size_t n) { (e == 0 && n == 8192 ? done : failed)++; }));
    EXPECT_FALSE(p.ProduceLine());  // not streaming yet
    StartStream();
    p.Start();
    for (int i = 0; i < 200 && done < 4; ++i) {
        platform::AlertableSleep(5);
        platform::RunQueuedCalls();
    }
    p.Stop();
    EXPECT_EQ(done, 4);
    EXPECT_GE(p.Lines(), 4u);
    // Nothing posted: the line is lost, and the next read fails with 21.
    p.ProduceLine();
    EXPECT_GE(p.Overruns(), 1u);
    Bytes last(8192);
    ASSERT_TRUE(sim->PostRead(
        last.data(), last.size(), 0, platform::CurrentThread(),
        [&](std::uint32_t e, std::size_t) { failed += e == platform::kDspErrorNotReady; }));
    EXPECT_TRUE(p.ProduceLine());
    platform::RunQueuedCalls();
    EXPECT_EQ(failed, 1);
}

TEST_F(SimStreamTest, WithAModelTheLinesAreTheTrackedSurface) {
    // Raw mode (no request list): the trace half of each block is the model's line.
    sim::model::ModelParams params;
    params.area.pixels = 64;
    params.area.lines = 8;
    params.area.cycles = 5;
    auto model = std::make_shared<sim::model::InstrumentModel>(params);
    ASSERT_TRUE(model->Engage().engaged);
    sim::model::InstrumentModel reference(params);
    ASSERT_TRUE(reference.Engage().engaged);
    std::vector<std::int16_t> expected(64);
    reference.ScanLineCounts(0, expected.data(), expected.size());

    sim::SimStreamSource source;
    source.pixels = 64;
    source.lines = 8;
    sim::SimStreamProducer p(sim, source);
    p.SetModel(model);
    Bytes block(8192);
    int done = 0;
    ASSERT_TRUE(sim->PostRead(block.data(), block.size(), 0, platform::CurrentThread(),
                              [&](std::uint32_t e, std::size_t) { done += e == 0; }));
    StartStream();
    ASSERT_TRUE(p.ProduceLine());
    platform::RunQueuedCalls();
    ASSERT_EQ(done, 1);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(Get16(&block[2 * x]), expected[std::size_t(x)]) << x;

    // The overflow scenario drops lines even with reads posted.
    model->GetScenario().SetOverflow(true);
    Bytes next(8192);
    ASSERT_TRUE(sim->PostRead(next.data(), next.size(), 0, platform::CurrentThread(),
                              [](std::uint32_t, std::size_t) {}));
    const std::uint64_t before = p.Overruns();
    EXPECT_FALSE(p.ProduceLine());
    EXPECT_EQ(p.Overruns(), before + 1);
}

}  // namespace

namespace {

// A line request {length, object, function, address, count} with its program bytes.
void AddRequest(Bytes& list, std::uint32_t object, std::uint32_t address, std::uint32_t count,
                const Bytes& program) {
    const std::size_t field = (program.size() + 1 + 3) & ~std::size_t{3};
    const std::uint32_t head[5] = {std::uint32_t(20 + field), object, 1, address, count};
    const std::size_t at = list.size();
    list.resize(at + 20 + field, 0);
    std::memcpy(list.data() + at, head, 20);
    std::memcpy(list.data() + at + 20, program.data(), program.size());
}
Bytes LineProgram(std::uint8_t direction, std::uint8_t scanLine) {
    return {0x09, 0x06, 0x1F, direction, 0x09, 0x0E, 0x1F, 0x0F, 0x0A, scanLine, 0x00, 0x1B, 0x01};
}

// The records of one block: object word -> payload.
std::vector<std::pair<std::uint32_t, Bytes>> Records(const Bytes& block) {
    std::vector<std::pair<std::uint32_t, Bytes>> out;
    for (std::size_t at = 0; at + 20 <= block.size();) {
        const std::uint32_t length = Get32(&block[at]);
        if (length < 20 || at + length > block.size()) break;
        out.emplace_back(Get32(&block[at + 4]),
                         Bytes(block.begin() + long(at + 20), block.begin() + long(at + length)));
        at += length;
    }
    return out;
}

}  // namespace

TEST(SimHalfLineStream, EachHalfLineIsOneBlockOfTheMatchingRequests) {
    sim::SimInstrument inst;
    auto& c = *inst.Controller();
    ASSERT_EQ(c.Open(platform::kDspDevicePath), 0u);
    // The set-up as the link sends it: 64 points, 2 ticks, 32 lines (interleave doubled 16).
    std::vector<std::uint32_t> setup(22, 0);  // number, A, C, B, 16 group words, n, D
    setup[1] = 64, setup[2] = 2, setup[3] = 32, setup[21] = 1;
    for (std::uint32_t w : setup) {
        std::size_t returned = 0;
        std::uint32_t reply[4];
        ASSERT_TRUE(c.Request(platform::kDspIoCommand, &w, 4, reply, 0, returned));
    }
    for (std::uint32_t w : {29u, 1u}) {
        std::size_t returned = 0;
        ASSERT_TRUE(c.Request(platform::kDspIoCommand, &w, 4, nullptr, 0, returned));
    }
    Bytes list;
    AddRequest(list, 1, 0x1F00, 32, {8});
    AddRequest(list, 2, 0x800, 128, LineProgram(3, 0));        // main trace
    AddRequest(list, 3, 0x800 + 128, 128, LineProgram(4, 0));  // main retrace
    AddRequest(list, 4, 0x900, 128, LineProgram(3, 1));        // interleave trace
    list.resize(list.size() + 4, 0);
    std::size_t returned = 0;
    ASSERT_TRUE(
        c.Request(platform::kDspIoRequestList, list.data(), list.size(), nullptr, 0, returned));
    ASSERT_TRUE(c.Request(platform::kDspIoStartStream, nullptr, 0, nullptr, 0, returned));
    sim::SimStreamProducer& p = inst.Producer();
    p.Tick();  // the set-up reaches the stream
    ASSERT_TRUE(p.HalfLineList());

    struct Half {
        int frameLine, direction;
        std::vector<std::uint32_t> objects;
    };
    const Half halves[] = {
        {0, 0, {1, 2}}, {0, 1, {1, 3}}, {1, 0, {1, 4}}, {1, 1, {1}}, {40, 0, {1, 2}}};
    for (const Half& h : halves) {
        Bytes block(8192);
        p.MakeHalfLineBlock(block.data(), h.frameLine, h.direction);
        const auto records = Records(block);
        std::vector<std::uint32_t> objects;
        for (const auto& r : records) objects.push_back(r.first);
        EXPECT_EQ(objects, h.objects) << h.frameLine << "/" << h.direction;
        ASSERT_FALSE(records.empty());
        const Bytes& status = records[0].second;
        ASSERT_EQ(status.size(), 32u);
        EXPECT_EQ(Get16(&status[0]), 32);  // lines as loaded
        EXPECT_EQ(Get16(&status[2]), 64);  // samples
        // Interleave on: a main line and its interleave line carry the same row number.
        EXPECT_EQ(Get16(&status[4]), h.frameLine / 2);
        EXPECT_EQ(Get16(&status[6]), h.direction);
        if (records.size() > 1) {
            // Raster line of frame line i >= L is 2L - 1 - i; a retrace runs right to left.
            const int raster = h.frameLine < 32 ? h.frameLine : 63 - h.frameLine;
            const Bytes& line = records[1].second;
            ASSERT_EQ(line.size(), 128u);
            EXPECT_EQ(Get16(&line[0]), p.Sample(h.direction ? 63 : 0, raster));
            EXPECT_EQ(Get16(&line[126]), p.Sample(h.direction ? 0 : 63, raster));
        }
    }
    c.Close();
}

TEST(SimHalfLineStream, InterleaveLinesWarnOfALiftBelowThePeakToValley) {
    struct Case {
        const char* name;
        std::uint32_t liftSteps;  // command 24's scan height in Zscan steps
        int warning;
    };
    const Case cases[] = {{"lift of 4 steps", 4, 1}, {"lift of 0x7000 steps", 0x7000, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sim::SimInstrument inst;
        auto& c = *inst.Controller();
        ASSERT_EQ(c.Open(platform::kDspDevicePath), 0u);
        auto send = [&c](std::vector<std::uint32_t> words) {
            for (std::uint32_t w : words) {
                std::size_t returned = 0;
                ASSERT_TRUE(c.Request(platform::kDspIoCommand, &w, 4, nullptr, 0, returned));
            }
        };
        std::vector<std::uint32_t> setup(22, 0);
        setup[1] = 32, setup[2] = 1, setup[3] = 8;
        setup[4] = setup[16] = 0x400000;
        send(setup);
        c.SetRegisterWord(530, 0x8000 << 8);  // half the span each way
        c.SetRegisterWord(531, 0x8000 << 8);
        send({29, 1});
        send({24, 1, 0, k.liftSteps << 8, 1, 0});
        Bytes list;
        AddRequest(list, 1, 0x1F00, 32, {8});
        AddRequest(list, 2, 0x800, 64, LineProgram(3, 0));
        AddRequest(list, 3, 0x900, 64, LineProgram(3, 1));
        list.resize(list.size() + 4, 0);
        std::size_t returned = 0;
        ASSERT_TRUE(
            c.Request(platform::kDspIoRequestList, list.data(), list.size(), nullptr, 0, returned));
        ASSERT_TRUE(c.Request(platform::kDspIoStartStream, nullptr, 0, nullptr, 0, returned));
        send({9});
        inst.Producer().Tick();
        ASSERT_TRUE(inst.Model()->Engage().engaged);
        // Main trace and retrace, then interleave trace and retrace.
        std::vector<Bytes> blocks(4, Bytes(8192));
        for (Bytes& b : blocks) {
            ASSERT_TRUE(c.PostRead(b.data(), b.size(), 0, platform::CurrentThread(),
                                   [](std::uint32_t, std::size_t) {}));
            ASSERT_TRUE(inst.Producer().ProduceLine());
        }
        while (platform::RunQueuedCalls() > 0) {}
        for (int i = 0; i < 4; ++i) {
            const auto records = Records(blocks[std::size_t(i)]);
            ASSERT_FALSE(records.empty());
            const Bytes& status = records[0].second;
            EXPECT_EQ(Get16(&status[4]), 0) << "half-line " << i;  // all of row 0
            EXPECT_EQ(Get16(&status[30]), i >= 2 ? k.warning : 0) << "half-line " << i;
        }
        c.Close();
    }
}

namespace {

// The input register's value in volts (+-10 V over 16 bits).
double InputVolts(const sim::SimController& c, int reg) {
    const auto word = std::int16_t(std::uint16_t((c.RegisterWord(reg) & 0xFFFFFF) >> 8));
    return word / sim::model::Detector::kCountsPerVolt;
}

// With the tip withdrawn the meter inputs read the alignment alone: vertical on In1a (257),
// horizontal on the lateral converter (258) and on input 3 of the other boards (259), the
// amplitude on 260 and the sum on 263; a script moves the spot one position per sample.
TEST(SimDetector, AlignmentReachesTheMeterInputs) {
    sim::SimInstrument inst;
    sim::SimController& c = *inst.Controller();
    ASSERT_EQ(c.Open(platform::kDspDevicePath), 0u);
    const double tolerance = 3.0 / sim::model::Detector::kCountsPerVolt;  // noise and rounding
    struct Case {
        const char* name;
        sim::model::LaserSpot spot;
    } cases[] = {
        {"centred, bright", {0.0, 0.0, 6.0, 1.5}},
        {"up and left, dim", {2.5, -1.25, 0.25, 0.5}},
        {"beyond the converter", {12.0, -12.0, 0.5, 0.0}},
    };
    for (const Case& k : cases) {
        inst.Model()->GetDetector().Align(k.spot);
        inst.Producer().Tick();
        const double clampedV = std::clamp(k.spot.vertical, -10.0, 32767 / 3276.8);
        const double clampedH = std::clamp(k.spot.horizontal, -10.0, 32767 / 3276.8);
        EXPECT_NEAR(InputVolts(c, 257), clampedV, tolerance) << k.name;
        EXPECT_NEAR(InputVolts(c, 258), clampedH, tolerance) << k.name;
        EXPECT_NEAR(InputVolts(c, 259), clampedH, tolerance) << k.name;
        EXPECT_NEAR(InputVolts(c, 260), *k.spot.amplitude, tolerance) << k.name;
        EXPECT_NEAR(InputVolts(c, 263), k.spot.sum, tolerance) << k.name;
    }

    inst.Model()->GetDetector().Script({{0, 0, 0.1, {}}, {0, 0, 0.2, {}}, {0, 0, 0.4, {}}});
    std::vector<double> sums;
    for (int i = 0; i < 4; ++i) {
        inst.Producer().Tick();
        sums.push_back(InputVolts(c, 263));
    }
    EXPECT_FALSE(inst.Model()->GetDetector().ScriptRunning());
    const double expected[] = {0.1, 0.2, 0.4, 0.4};  // the last position holds
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sums[std::size_t(i)], expected[i], tolerance) << i;
}

}  // namespace

namespace {

double InputCounts(const sim::SimController& c, int reg) {
    return std::int16_t(std::uint16_t((c.RegisterWord(reg) & 0xFFFFFF) >> 8));
}

}  // namespace

// A closed-loop scanner's sensors take inputs 5 and 6 (261, 262): they follow the XY offset
// registers and the closed-loop set-points tick by tick; the trim register's writes reach the
// trim converters in order. Without sensors the inputs keep their own signals.
TEST(SimClosedLoopScanner, SensorsFollowTheOffsetsAndTrimWritesReachTheConverters) {
    sim::SimInstrument inst;
    sim::SimController& c = *inst.Controller();
    ASSERT_EQ(c.Open(platform::kDspDevicePath), 0u);
    inst.Producer().Tick();
    const double phase = InputCounts(c, 261);
    EXPECT_NEAR(phase, 8192, 3) << "unfitted: the lock-in's phase";

    inst.Model()->Sensors().Fit(true);
    // X offset a quarter of the half range (12.5 um); the Y loop holds +200 counts.
    c.SetRegisterWord(sim::kSimRegXOffset, std::uint32_t(8192) << 8);
    c.SetRegisterWord(sim::kSimRegLoopY, std::uint32_t(200) << 8);
    for (int i = 0; i < 60; ++i) inst.Producer().Tick();
    EXPECT_NEAR(InputCounts(c, 261), 12.5 * sim::model::PositionSensors::kCountsPerMicron, 3);
    EXPECT_NEAR(InputCounts(c, 262), -200, 3);

    for (std::uint32_t v : {0x10u, 0x30u, 0x00u, 0x04u, 0x24u})
        c.SetRegisterWord(sim::kSimRegTrim, v << 8);
    inst.Producer().Tick();
    const auto latches = inst.Model()->Trims().Latches();
    ASSERT_EQ(latches.size(), 1u);
    EXPECT_EQ(latches[0], (sim::model::TrimLatch{4, 1, 1}));
}

// The dual-port buffers carry the input their selector register names: the Z monitor's buffer
// the height line, the deflection's the loop's error, whose slope term turns sign with the scan
// direction, so trace and retrace of one line average to the steady deflection.
TEST(SimHalfLineStream, DualPortBuffersCarryTheInputTheirSelectorNames) {
    sim::SimInstrument inst;
    auto& c = *inst.Controller();
    ASSERT_EQ(c.Open(platform::kDspDevicePath), 0u);
    std::vector<std::uint32_t> setup(22, 0);
    setup[1] = 64, setup[2] = 2, setup[3] = 16, setup[21] = 1;
    for (std::uint32_t w : setup) {
        std::size_t returned = 0;
        std::uint32_t reply[4];
        ASSERT_TRUE(c.Request(platform::kDspIoCommand, &w, 4, reply, 0, returned));
    }
    c.SetRegisterWord(1035, 256u << 8);  // buffer 0: the Z monitor
    c.SetRegisterWord(1036, 257u << 8);  // buffer 1: the deflection
    Bytes list;
    AddRequest(list, 1, 0x1F00, 32, {8});
    AddRequest(list, 2, 0, 128, LineProgram(3, 0));
    AddRequest(list, 3, 128, 128, LineProgram(4, 0));
    AddRequest(list, 4, 2048, 128, LineProgram(3, 0));
    AddRequest(list, 5, 2048 + 128, 128, LineProgram(4, 0));
    list.resize(list.size() + 4, 0);
    std::size_t returned = 0;
    ASSERT_TRUE(
        c.Request(platform::kDspIoRequestList, list.data(), list.size(), nullptr, 0, returned));
    ASSERT_TRUE(c.Request(platform::kDspIoStartStream, nullptr, 0, nullptr, 0, returned));
    sim::SimStreamProducer& p = inst.Producer();
    p.Tick();
    ASSERT_TRUE(p.HalfLineList());

    // One line's trace and retrace, each as samples left to right.
    std::map<std::uint32_t, std::vector<int>> left;
    for (int direction : {0, 1}) {
        Bytes block(8192);
        p.MakeHalfLineBlock(block.data(), 3, direction);
        for (const auto& [object, payload] : Records(block)) {
            if (object == 1) continue;
            std::vector<int>& v = left[object];
            for (std::size_t i = 0; i + 1 < payload.size(); i += 2) v.push_back(Get16(&payload[i]));
            if (direction) std::reverse(v.begin(), v.end());
        }
    }
    ASSERT_EQ(left.size(), 4u);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(left[2][std::size_t(x)], p.Sample(x, 3)) << x;
    int differ = 0, steady = 0;
    for (std::size_t x = 0; x < 64; ++x) {
        differ += left[4][x] != left[2][x];
        steady += std::abs(left[4][x] + left[5][x]) <= 1;  // no deflection offset before a read
    }
    EXPECT_GT(differ, 32) << "the deflection is not the height line";
    EXPECT_EQ(steady, 64) << "trace and retrace errors turn sign with the direction";
}
