// Block to drawn row: the virtual instrument's half-line blocks of the seeded surface replayed
// unpaced through the record dispatch, the screen's and the display's handlers, the line store,
// the colour conversion and the row in the image buffer. Counters: lines per second and CPU
// time per drawn line.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/hardware/dspstream.h"
#include "PC/realtime/rtimagescreen.h"
#include "platform/dsp/dspdriver.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/simstream.h"

namespace {

class BenchSource : public LiveImageSource {
public:
    BenchSource(std::int32_t samples, std::int32_t lines) {
        scan_.samples = samples;
        scan_.lines = lines;
    }
    Scan ReadScan() override { return scan_; }
    std::int32_t ChannelType(int i) override { return i == 0 ? 94 : -1; }
    ChannelSetup ReadChannel(int) override {
        ChannelSetup c;
        c.samples = scan_.samples;
        c.lines = scan_.lines;
        c.zScale = 8000;
        return c;
    }

private:
    Scan scan_;
};

void BlockToRow(benchmark::State& state) {
    const auto samples = static_cast<std::int32_t>(state.range(0));
    // A frame of the longest lines still fits a half of the live store.
    const std::int32_t lines = samples >= 2048 ? 128 : 512;
    MemoryDisplay display;
    GrScreenDevice device{display};
    device.Open();
    grDevice = &device;
    auto sim = std::make_shared<sim::SimController>();
    sim->Open(platform::kDspDevicePath);
    rtImageScreen::Link link;
    link.stopData = [] {};
    link.sendRequests = [&sim](const DspDataRequestList& list) {
        std::vector<std::uint8_t> bytes(list.Data(), list.Data() + list.Size() + 4);
        std::size_t returned = 0;
        sim->Request(platform::kDspIoRequestList, bytes.data(), bytes.size(), nullptr, 0, returned);
    };
    rtImageScreen screen(std::make_unique<BenchSource>(samples, lines), link);
    screen.SetZLimitApplier([] {});
    screen.StartData(0);
    sim::SimStreamSource source;
    source.pixels = samples;
    source.lines = lines;
    sim::SimStreamProducer producer(sim, source);
    // The blocks of one frame, made once: the benchmark measures the screen, not the source.
    std::vector<std::vector<std::uint8_t>> blocks;
    for (int line = 0; line < 2 * lines; ++line)
        for (int direction = 0; direction < 2; ++direction) {
            blocks.emplace_back(kDspBlockSize);
            producer.MakeHalfLineBlock(blocks.back().data(), line, direction);
        }
    std::int64_t drawn = 0;
    for (auto _ : state) {
        for (const auto& block : blocks) {
            DspLoDispatchRecords(block.data());
            while (screen.Display(0)->DrawPending()) ++drawn;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
    // CPU seconds per drawn line.
    state.counters["s/line"] = benchmark::Counter(
        double(drawn), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    grDevice = nullptr;
}
BENCHMARK(BlockToRow)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
