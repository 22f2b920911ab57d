// Loading and saving offline.par with every entry set, as start-up and the end of every offline
// context do (target: under 1 ms for the pair).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "PC/plists/offline.h"
#include "System/tests/instrumentroot.h"

namespace {

// A list with every entry set, written to the instrument directory's offline.par.
struct FullFile {
    ScopedInstrumentRoot root{"quill_offline_bench"};
    std::unique_ptr<OfflineParms> list = std::make_unique<OfflineParms>();
    FullFile() {
        list->InitParms();
        list->SetAllSet(true);
        std::filesystem::create_directories(
            std::filesystem::path(list->HostFileOf(OfflineParms::kFileName)).parent_path());
    }
};

void BM_LoadAndSaveOfflinePar(benchmark::State& state) {
    FullFile file;
    if (file.list->Save(OfflineParms::kFileName) != 0) state.SkipWithError("cannot write");
    for (auto _ : state) {
        if (file.list->Load(OfflineParms::kFileName) != 0) state.SkipWithError("not read");
        if (file.list->Save(OfflineParms::kFileName) != 0) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_LoadAndSaveOfflinePar)->Unit(benchmark::kMicrosecond);

void BM_LoadOfflinePar(benchmark::State& state) {
    FullFile file;
    if (file.list->Save(OfflineParms::kFileName) != 0) state.SkipWithError("cannot write");
    for (auto _ : state)
        if (file.list->Load(OfflineParms::kFileName) != 0) state.SkipWithError("not read");
}
BENCHMARK(BM_LoadOfflinePar)->Unit(benchmark::kMicrosecond);

void BM_SaveOfflinePar(benchmark::State& state) {
    FullFile file;
    for (auto _ : state)
        if (file.list->Save(OfflineParms::kFileName) != 0) state.SkipWithError("not written");
}
BENCHMARK(BM_SaveOfflinePar)->Unit(benchmark::kMicrosecond);

// The same text read and written in memory: the list's own share of the work, without the file
// system (a save syncs the file and its directory to the disk).
void BM_OfflineTextInMemory(benchmark::State& state) {
    OfflineParms list;
    list.InitParms();
    list.SetAllSet(true);
    const std::string text = list.TextForm();
    for (auto _ : state) {
        const char* cursor = text.c_str();
        if (list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1) != 0)
            state.SkipWithError("not read");
        list.AfterRead();
        benchmark::DoNotOptimize(list.TextForm());
    }
}
BENCHMARK(BM_OfflineTextInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
