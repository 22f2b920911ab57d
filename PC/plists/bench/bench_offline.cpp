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

}  // namespace

BENCHMARK_MAIN();
