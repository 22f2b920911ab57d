// Throughput of the data stream from the simulated controller to record handlers on an I/O
// thread: a 512 x 512 scan's lines (status plus trace and retrace of one channel).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "PC/hardware/dspstream.h"
#include "platform/kernel/thread.h"
#include "sim/controller/simcontroller.h"
#include "sim/controller/simstream.h"
#include "sim/model/instrumentmodel.h"

namespace {

struct LineSink {
    std::atomic<std::uint64_t> lines{0};
    std::atomic<std::int64_t> sum{0};
    void OnStatus(const void*) {}
    void OnLine(const void* data) {
        const auto* s = static_cast<const std::int16_t*>(data);
        std::int64_t t = 0;
        for (int i = 0; i < 512; ++i) t += s[i];
        sum += t;
        ++lines;
    }
};

struct Rig {
    std::shared_ptr<sim::SimController> sim = std::make_shared<sim::SimController>();
    std::atomic<bool> quit{false};
    platform::ThreadRef io;
    LineSink sink;

    Rig() {
        sim->Open(platform::kDspDevicePath);
        io = platform::StartThread([this] {
            while (!quit.load()) platform::AlertableWait(nullptr, 10);
        });
        DspLoSetStreamDriver(sim);
        DspLoSetStreamThread(io);
        DspDataRequestList list;
        list.Add(&sink, &DspMemberHandler<LineSink, &LineSink::OnStatus>, kDspStatusAddress, 32);
        list.Add(&sink, &DspMemberHandler<LineSink, &LineSink::OnLine>, 0x800, 1024);
        list.Add(&sink, &DspMemberHandler<LineSink, &LineSink::OnLine>, 0x800 + 1024, 1024);
        DspLoSetRequestList(list);
        while (sim->PendingReads() < 30) platform::SleepMs(1);
    }
    ~Rig() {
        DspLoStopData();
        quit.store(true);
        platform::JoinThread(io);
        DspLoSetStreamDriver(nullptr);
        DspLoSetStreamThread(nullptr);
    }
};

// Lines as fast as the producer can make them; items/s is the stream's capacity in lines/s.
void BM_StreamCapacity(benchmark::State& state) {
    Rig rig;
    sim::SimStreamProducer producer(rig.sim);
    std::uint64_t produced = 0;
    for (auto _ : state) {
        while (rig.sim->PendingReads() == 0) platform::YieldTimeSlice();  // wait for a posted read
        producer.ProduceLine();
        ++produced;
    }
    while (rig.sink.lines.load() < 2 * produced) platform::YieldTimeSlice();
    state.SetItemsProcessed(std::int64_t(produced));
    state.counters["overruns"] = double(producer.Overruns());
    state.counters["needed_lines_per_s"] = 10;
}
BENCHMARK(BM_StreamCapacity)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with the microscope model behind the lines: 512 pixels of 20 loop cycles each.
void BM_ModelStreamCapacity(benchmark::State& state) {
    Rig rig;
    sim::SimStreamProducer producer(rig.sim);
    auto model = std::make_shared<sim::model::InstrumentModel>();
    model->Engage();
    producer.SetModel(model);
    std::uint64_t produced = 0;
    for (auto _ : state) {
        while (rig.sim->PendingReads() == 0) platform::YieldTimeSlice();
        producer.ProduceLine();
        ++produced;
    }
    while (rig.sink.lines.load() < 2 * produced) platform::YieldTimeSlice();
    state.SetItemsProcessed(std::int64_t(produced));
    state.counters["needed_lines_per_s"] = 10;
}
BENCHMARK(BM_ModelStreamCapacity)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The producer's own clock at the scan's line rate (10/s) and faster: every line is delivered
// and no read overruns.
void BM_StreamAtLineRate(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig;
        sim::SimStreamSource source;
        source.lineRate = double(state.range(0));
        sim::SimStreamProducer producer(rig.sim, source);
        const std::uint64_t want = std::uint64_t(state.range(1));
        producer.Start();
        while (producer.Lines() < want) platform::SleepMs(1);
        producer.Stop();
        while (rig.sink.lines.load() < 2 * producer.Lines()) platform::YieldTimeSlice();
        state.counters["overruns"] = double(producer.Overruns());
        state.counters["lines"] = double(producer.Lines());
    }
}
BENCHMARK(BM_StreamAtLineRate)
    ->Args({10, 20})
    ->Args({2000, 512})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
