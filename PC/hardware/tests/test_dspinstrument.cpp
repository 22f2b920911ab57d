// A scan set up and started through the controller layer, against the virtual instrument: the
// lines that reach the raw handler are the model's lines over the area the commands chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "PC/hardware/dspscan.h"
#include "PC/hardware/dspstream.h"
#include "platform/dsp/dspdriver.h"
#include "platform/kernel/thread.h"
#include "sim/controller/siminstrument.h"

namespace {

constexpr int kPoints = 64;
constexpr int kLines = 16;

struct LineSink {
    std::mutex lock;
    std::vector<std::vector<std::int16_t>> traces, retraces;
    void OnBlock(const void* data) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        std::vector<std::int16_t> trace(kPoints), retrace(kPoints);
        std::memcpy(trace.data(), p, 2 * kPoints);
        std::memcpy(retrace.data(), p + 2 * kPoints, 2 * kPoints);
        std::lock_guard g(lock);
        traces.push_back(std::move(trace));
        retraces.push_back(std::move(retrace));
    }
    std::size_t Count() {
        std::lock_guard g(lock);
        return traces.size();
    }
};
constexpr DspHandlerFn kLineFn = &DspMemberHandler<LineSink, &LineSink::OnBlock>;

class DspInstrumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        DspLoSetDriver(inst.Controller());
        ASSERT_TRUE(DspLoOpen());
        DspLoMapDualPort(nullptr);
        inst.Controller()->SetRegisterWord(518, 256 << 8);  // 25.6 µs samples, in 0.1 µs
        DspResetFeedbackCache();
        DspScanReset();
        DspLoSetStreamThread(platform::CurrentThread());
    }
    void TearDown() override {
        inst.Stop();
        if (DspLoIsOpen()) DspLoClose();
        platform::RunQueuedCalls();
        DspLoSetStreamThread(nullptr);
        DspLoSetDriver(nullptr);
    }
    static void Pump() {
        while (platform::RunQueuedCalls() > 0) {}
    }
    // A 64 x 16 scan over half the output span in X and Y, centred and not rotated: the fast
    // share all on X, the slow share all on Y.
    void SetUpScan() {
        const DspShapingGroup groups[4] = {{1.0, 0.0, 100.0 * kPoints},
                                           {0.0, 0.0, 400.0},
                                           {0.0, 0.0, 100.0 * kLines},
                                           {1.0, 0.0, 400.0}};
        DspSetupScan(kPoints, kLines, 1, 1, 0.0, 0.0, 0.0, groups);  // slow axis on
        DspSetScanGeometry(0x8000, 0, 0x8000, 0);
    }

    sim::SimInstrument inst;
    LineSink sink;
};

TEST_F(DspInstrumentTest, StartedScanStreamsTheModelsLines) {
    SetUpScan();
    EXPECT_EQ(inst.Controller()->RegisterWord(530), 0x800000u);
    // Only the head motor brings the head down; here it is brought down by hand.
    ASSERT_TRUE(inst.Model()->Engage().engaged);
    DspLoSetRawHandler(&sink, kLineFn);
    Pump();
    DspStartScan();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(inst.Producer().ProduceLine());
        Pump();
    }
    ASSERT_EQ(sink.Count(), 3u);

    // The same model, set up by hand as the commands describe it, gives the same counts.
    sim::model::InstrumentModel reference;
    sim::model::ScanArea area = reference.Area();
    area.pixels = kPoints;
    area.lines = kLines;
    area.size = 50.0;
    area.sizeY = 50.0;
    reference.SetArea(area);
    ASSERT_TRUE(reference.Engage().engaged);
    sim::model::RasterSetup raster;
    raster.points = kPoints;
    raster.lines = kLines;
    raster.xFast = raster.ySlow = 0x7FFFFF / 8388608.0;  // a share of 1 as its word carries it
    raster.xSize = raster.ySize = 0.5;
    reference.SetRaster(raster);
    EXPECT_TRUE(inst.Model()->Engaged());
    for (int line = 0; line < 3; ++line) {
        std::vector<std::int16_t> expected(kPoints);
        reference.ScanLineCounts(line, expected.data(), expected.size());
        EXPECT_EQ(sink.traces[std::size_t(line)], expected) << "line " << line;
        EXPECT_EQ(sink.retraces[std::size_t(line)].front(), expected.back());
    }
    // A surface, not a constant: the grating and the step show along the line.
    const auto [lo, hi] = std::minmax_element(sink.traces[0].begin(), sink.traces[0].end());
    EXPECT_GT(*hi - *lo, 1000);

    // Closing the link stops the stream: no reads stay posted at the driver.
    DspLoClose();
    EXPECT_FALSE(DspLoStreamRunning());
    EXPECT_FALSE(inst.Controller()->Streaming());
    EXPECT_EQ(inst.Controller()->PendingReads(), 0u);
}

TEST_F(DspInstrumentTest, ProducerThreadStreamsAtTheScansLineRate) {
    SetUpScan();
    // 64 points x 25.6 µs, trace and retrace: about 305 lines a second.
    std::atomic<bool> quit{false};
    const platform::ThreadRef io = platform::StartThread([&] {
        while (!quit.load()) platform::AlertableWait(nullptr, 20);
    });
    DspLoSetStreamThread(io);
    DspLoSetRawHandler(&sink, kLineFn);
    DspStartScan();
    inst.Start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sink.Count() < 20 && std::chrono::steady_clock::now() < end) platform::SleepMs(5);
    EXPECT_GE(sink.Count(), 20u);
    EXPECT_NEAR(inst.Producer().Source().lineRate, 1.0 / (2 * kPoints * 25.6e-6), 1e-6);
    inst.Stop();
    DspLoClose();
    quit.store(true);
    platform::JoinThread(io);
}

}  // namespace
