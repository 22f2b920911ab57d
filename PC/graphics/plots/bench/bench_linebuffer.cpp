// One scan line through a LineBuffer: the writer begins it, copies 512 samples in and ends it;
// the reader takes the record, copies the samples out and moves on.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "PC/graphics/plots/linebuffer.h"

namespace {

constexpr std::int32_t kSamples = 512;
constexpr std::int32_t kLineBytes = kSamples * 2;
constexpr std::int32_t kLines = 512;

void WriteLine(LineBuffer& b, const std::int16_t* samples, std::int32_t n) {
    const std::int32_t line = n % kLines;
    const std::int32_t type = line == 0 ? 1 : (line == kLines - 1 ? 2 : 0);
    std::uint8_t* at = b.BeginLine(kLineBytes, kLines, line, type, 0, n / kLines);
    std::memcpy(at, samples, kLineBytes);
    b.EndLine(n, line);
}

bool ReadLine(LineBuffer& b, std::int16_t* samples) {
    std::int32_t lineBytes, lines, line, tag, value, direction;
    const std::uint8_t* at = b.ReadLine(lineBytes, lines, line, tag, value, direction);
    if (at == nullptr) return false;
    std::memcpy(samples, at, static_cast<std::size_t>(lineBytes));
    b.NextLine();
    return true;
}

// Writer and reader on one thread, one after the other.
void BM_LineBufferWriteRead512(benchmark::State& state) {
    LineBuffer b(LineBuffer::kLiveImageBytes);
    std::vector<std::int16_t> in(kSamples, 1234), out(kSamples);
    std::int32_t n = 0;
    for (auto _ : state) {
        WriteLine(b, in.data(), n++);
        benchmark::DoNotOptimize(ReadLine(b, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kLineBytes);
}
BENCHMARK(BM_LineBufferWriteRead512);

// The writer's line while another thread keeps reading the ring.
void BM_LineBufferWriteWhileRead512(benchmark::State& state) {
    LineBuffer b(LineBuffer::kLiveImageBytes);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::vector<std::int16_t> out(kSamples);
        while (!stop.load(std::memory_order_relaxed)) ReadLine(b, out.data());
    });
    std::vector<std::int16_t> in(kSamples, 1234);
    std::int32_t n = 0;
    for (auto _ : state) WriteLine(b, in.data(), n++);
    stop = true;
    reader.join();
    state.SetBytesProcessed(state.iterations() * kLineBytes);
}
BENCHMARK(BM_LineBufferWriteWhileRead512)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
