// A paced scan as the instrument runs it: the virtual instrument's producer thread scans the
// microscope model at 10 lines per second (trace and retrace, 512 samples, 512 lines) and
// completes the data stream's posted reads; an I/O thread dispatches the blocks to the live
// screen's handlers; the main thread draws the three channel displays (Height, Deflection,
// Friction) as the core thread's update would. Counter: the process's CPU time over the wall
// time, in per cent of one core, with everything above included.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/device/grdisplay.h"
#include "PC/hardware/dspstream.h"
#include "PC/realtime/rtimagescreen.h"
#include "platform/dsp/dspdriver.h"
#include "platform/kernel/thread.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/simstream.h"
#include "sim/model/instrumentmodel.h"

namespace {

constexpr std::int32_t kSamples = 512;
constexpr std::int32_t kLines = 512;
constexpr double kLineRate = 10.0;

class ThreeChannels : public LiveImageSource {
public:
    Scan ReadScan() override {
        Scan s;
        s.samples = kSamples;
        s.lines = kLines;
        return s;
    }
    std::int32_t ChannelType(int i) override {
        static const std::int32_t types[3] = {94, 95, 108};  // Height, Deflection, Friction
        return i >= 0 && i < 3 ? types[i] : -1;
    }
    ChannelSetup ReadChannel(int i) override {
        ChannelSetup c;
        c.samples = kSamples;
        c.lines = kLines;
        c.softId = ChannelType(i);
        c.zScale = 8000;
        c.address = 0x2000 + static_cast<std::uint32_t>(i) * 0x2000;
        return c;
    }
};

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void PacedScan(benchmark::State& state) {
    const double seconds = double(state.range(0));
    MemoryDisplay display;
    GrScreenDevice device{display};
    device.Open();
    grDevice = &device;

    auto controller = std::make_shared<sim::SimController>();
    controller->Open(platform::kDspDevicePath);
    auto model = std::make_shared<sim::model::InstrumentModel>();
    model->Engage();
    sim::SimStreamSource source;
    source.pixels = kSamples;
    source.lines = kLines;
    source.lineRate = kLineRate;
    sim::SimStreamProducer producer(controller, source);
    producer.SetModel(model);

    std::atomic<bool> quit{false};
    platform::ThreadRef io = platform::StartThread([&quit] {
        while (!quit.load()) platform::AlertableWait(nullptr, 20);
    });
    DspLoSetStreamDriver(controller);
    DspLoSetStreamThread(io);
    DspLoSetWarningThread(io);
    {
        rtImageScreen screen(std::make_unique<ThreeChannels>());
        screen.SetZLimitApplier([] {});
        screen.StartData(0);
        producer.Start();
        for (auto _ : state) {
            const std::uint64_t lines = producer.Lines();
            const double cpu = ProcessSeconds();
            const auto start = std::chrono::steady_clock::now();
            const auto end = start + std::chrono::duration<double>(seconds);
            std::int64_t draws = 0;
            // The core thread's update: draw what has come, then sleep until the next tick.
            while (std::chrono::steady_clock::now() < end) {
                while (screen.Update()) ++draws;
                platform::SleepMs(20);
            }
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(wall);
            state.counters["core %"] = 100.0 * (ProcessSeconds() - cpu) / wall;
            state.counters["lines/s"] = double(producer.Lines() - lines) / 2.0 / wall;
            state.counters["draws/s"] = double(draws) / wall;
        }
        producer.Stop();
        DspLoStopData();
    }
    quit.store(true);
    platform::JoinThread(io);
    platform::RunQueuedCalls();
    DspLoSetStreamDriver(nullptr);
    DspLoSetStreamThread(nullptr);
    DspLoSetWarningThread(nullptr);
    grDevice = nullptr;
}
BENCHMARK(PacedScan)->Arg(5)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
