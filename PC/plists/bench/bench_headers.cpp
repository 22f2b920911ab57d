// Reading a data file's header set under its file list: the scan list, the scanner list and four
// signal-bound image sections with their "\@" Z-scale lines; and one gain read of the scanner
// list over a table of 32 points.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/geometry.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"

// Every block taken from malloc is counted (operator new and the named heaps take theirs there),
// so that a benchmark can show how many an operation allocates. Not under the sanitizers, which
// bring their own malloc.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_BENCH_NO_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILL_BENCH_NO_COUNT 1
#endif

namespace {
std::atomic<long> mallocCount{0};
}  // namespace

#ifndef QUILL_BENCH_NO_COUNT
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size) {
    mallocCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    mallocCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    mallocCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
}
#endif

namespace {

// Blocks allocated per iteration between two counts (absent under the sanitizers).
void ReportAllocations(benchmark::State& state, long before) {
#ifndef QUILL_BENCH_NO_COUNT
    const long blocks = mallocCount.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kAvgIterations);
#else
    (void)state;
    (void)before;
#endif
}

std::string HeaderText() {
    dadi_scan_plist scan;
    scan.InitParms();
    std::string text = scan.TextForm();
    scanner_plist scanner;
    scanner.InitParms();
    scanner.SetAllSet(true);
    text += scanner.TextForm();
    for (int i = 0; i < 4; ++i) {
        text +=
            "\\*Dadi image list\r\n\\Data offset: 40960\r\n\\Data length: 524288\r\n"
            "\\Bytes/pixel: 2\r\n\\Plane fit: 0 0 0 0\r\n\\Samps/line: 512\r\n"
            "\\Number of lines: 512\r\n\\Scan size: 10 10 ~m\r\n\\Line direction: Retrace\r\n"
            "\\Valid data len X: 512\r\n\\Valid data len Y: 512\r\n"
            "\\@2:Image Data: S [Height] \"Height\"\r\n"
            "\\@2:Z scale: V [Sens. Zscan] (0.006714 V/LSB) 8 V\r\n"
            "\\@2:Z offset: V [Sens. Zscan] (0.006714 V/LSB) 0 V\r\n";
    }
    return text;
}

void BM_ReadHeaderSet(benchmark::State& state) {
    InstallDataListKinds();
    const std::string text = HeaderText();
    const long before = mallocCount.load(std::memory_order_relaxed);
    for (auto _ : state) {
        std::string copy = text;
        ListSet file;
        file.SetDynamicChildren(true);
        std::vector<std::unique_ptr<parmlist>> lists;
        char* cursor = copy.data();
        char* const end = copy.data() + copy.size();
        while (cursor < end && *cursor != '\0') {
            std::unique_ptr<parmlist> list(ReadListBlock(nullptr, cursor, copy.data(), end, &file));
            if (list == nullptr) break;
            file.Place(list.get());
            lists.push_back(std::move(list));
        }
        if (lists.size() != 6) state.SkipWithError("the header set was not read whole");
        benchmark::DoNotOptimize(lists.data());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ReadHeaderSet)->Unit(benchmark::kMicrosecond);

void BM_WriteImageSection(benchmark::State& state) {
    InstallDataListKinds();
    ListSet file;
    std::unique_ptr<parmlist> image(MakeListOfKind(34, nullptr, &file));
    image->InitParms();
    image->SetAllSet(true);
    std::vector<char> out(1 << 16);
    for (auto _ : state) {
        char* c = out.data();
        image->WriteText(c, out.data(), out.data() + out.size());
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_WriteImageSection)->Unit(benchmark::kMicrosecond);

// One read of a gain that follows the scan size through 32 points (the scan set-up reads seven).
void BM_GainRead(benchmark::State& state) {
    ListSet set;
    dadi_scan_plist scan(&set);
    scan.InitParms();
    scanner_plist scanner(&set);
    scanner.InitParms();
    set.Place(&scan);
    set.Place(&scanner);
    std::string line = "80";
    for (int i = 32; i >= 1; --i)
        line += " (" + std::to_string(i) + " " + std::to_string(i + 9) + ")";
    const char* cursor = line.c_str();
    scanner.point_gain()->ReadValue(cursor);
    if (scanner.point_gain()->PointCount() != 32) state.SkipWithError("the table is not whole");
    // Between the last two points: the linear search runs the whole table.
    scan.scan_size()->set_value(1.5f, 5, 0);
    GainTableParm* gain = scanner.point_gain();
    const long before = mallocCount.load(std::memory_order_relaxed);
    for (auto _ : state) benchmark::DoNotOptimize(gain->get_value(1));
    ReportAllocations(state, before);
}
BENCHMARK(BM_GainRead);

// The scanner list's own share of the header set: one section with every entry.
void BM_ReadScannerSection(benchmark::State& state) {
    scanner_plist full;
    full.InitParms();
    full.SetAllSet(true);
    const std::string text = full.TextForm();
    for (auto _ : state) {
        ListSet file;
        std::string copy = text;
        char* cursor = copy.data();
        std::unique_ptr<parmlist> list(
            ReadListBlock(nullptr, cursor, copy.data(), copy.data() + copy.size(), &file));
        if (list == nullptr) state.SkipWithError("the section was not read");
        benchmark::DoNotOptimize(list.get());
    }
}
BENCHMARK(BM_ReadScannerSection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
