// The scope path per line: the virtual instrument's half-line blocks replayed unpaced through the
// record dispatch into the scope's status and line handlers, then the trace and retrace scaled,
// resampled to the window and drawn on the device, the previous line taken off. Counters: lines
// per second and CPU time per drawn line.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/hardware/dspstream.h"
#include "PC/realtime/scopescreen.h"
#include "platform/dsp/dspdriver.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/simstream.h"

namespace {

class BenchScope : public ScopeSource {
public:
    explicit BenchScope(std::int32_t samples) {
        scan_.samples = samples;
        scan_.dualTrace = 1;
    }
    ScopeScan ReadScan() override { return scan_; }
    std::int32_t ChannelType(int i) override { return i == 0 ? 94 : -1; }
    ScopeChannel ReadChannel(int) override {
        ScopeChannel c;
        c.type = 94;
        c.planefit = 2;
        c.zScale = 8000;
        c.address = 0x2000;
        return c;
    }

private:
    ScopeScan scan_;
};

void ScopeLine(benchmark::State& state) {
    const auto samples = static_cast<std::int32_t>(state.range(0));
    const std::int32_t lines = 128;
    MemoryDisplay display;
    GrScreenDevice device{display};
    device.Open();
    grDevice = &device;
    auto sim = std::make_shared<sim::SimController>();
    sim->Open(platform::kDspDevicePath);
    rtScopeScreen::Link link;
    link.stopData = [] {};
    link.sendRequests = [&sim](const DspDataRequestList& list) {
        std::vector<std::uint8_t> bytes(list.Data(), list.Data() + list.Size() + 4);
        std::size_t returned = 0;
        sim->Request(platform::kDspIoRequestList, bytes.data(), bytes.size(), nullptr, 0, returned);
    };
    link.setupSweep = [](std::int32_t, std::int32_t) {};
    link.linkDisplays = [](rtScopeScreen*) { return false; };
    link.engaged = [] { return true; };
    {
        rtScopeScreen screen(std::make_unique<BenchScope>(samples), link);
        screen.StartData(0);
        sim::SimStreamSource source;
        source.pixels = samples;
        source.lines = lines;
        sim::SimStreamProducer producer(sim, source);
        std::vector<std::vector<std::uint8_t>> blocks;
        for (int line = 0; line < 2 * lines; ++line)
            for (int direction = 0; direction < 2; ++direction) {
                blocks.emplace_back(kDspBlockSize);
                producer.MakeHalfLineBlock(blocks.back().data(), line, direction);
            }
        const auto canvas = NewDeviceCanvas();
        std::int64_t drawn = 0;
        for (auto _ : state) {
            for (const auto& block : blocks) {
                DspLoDispatchRecords(block.data());
                drawn += screen.Trace(0)->DrawPending(*canvas, 200, 700) ? 1 : 0;
            }
        }
        state.counters["lines/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
        state.counters["s/line"] = benchmark::Counter(
            double(drawn), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    grDevice = nullptr;
}
BENCHMARK(ScopeLine)->Arg(512)->Arg(2048)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
