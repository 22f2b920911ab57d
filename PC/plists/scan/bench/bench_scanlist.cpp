// Building the live scan list on the largest built-in signal configuration, and writing and
// reading one scan-list text block (a data-file header carries one).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/profiles.h"
#include "PC/plists/scan/scanlist.h"
#include "sim/controller/siminstrument.h"

namespace {

void BM_BuildLiveList(benchmark::State& state) {
    sim::SimInstrument inst;
    DspLoSetDriver(inst.Controller());
    DspLoOpen();
    DspLoMapDualPort(nullptr);
    equip_plist equip;
    equip.InitParms();
    Pequip = &equip;
    // The multimode head on the basic extender with the MSM add-on: the most files.
    DadiSelection s;
    s.controller = 2;
    s.microscope = 3;
    s.extender = 1;
    s.sensor = sensorMSM;
    equip.sensor()->set_value(sensorMSM);
    SetActiveDadiFiles(BuildDadiFileList(s).c_str());
    DadiLoad();
    for (auto _ : state) {
        dadi_scan_plist list;
        list.InitParmsRealtime();
        benchmark::DoNotOptimize(list.ItemCount());
    }
    Pequip = nullptr;
    dadi_mgr.Reset();
    DspLoClose();
    DspLoSetDriver(nullptr);
}
BENCHMARK(BM_BuildLiveList)->Unit(benchmark::kMicrosecond);

void BM_WriteBlock(benchmark::State& state) {
    dadi_scan_plist list;
    list.InitParms();
    for (auto _ : state) benchmark::DoNotOptimize(list.TextForm());
}
BENCHMARK(BM_WriteBlock)->Unit(benchmark::kMicrosecond);

void BM_BuildFileList(benchmark::State& state) {
    for (auto _ : state) {
        dadi_scan_plist list;
        list.InitParms();
        benchmark::DoNotOptimize(list.ItemCount());
    }
}
BENCHMARK(BM_BuildFileList)->Unit(benchmark::kMicrosecond);

// A header's scan list is built (InitParms) and filled from its block.
void BM_ReadBlock(benchmark::State& state) {
    dadi_scan_plist source;
    source.InitParms();
    const std::string text = source.TextForm();
    for (auto _ : state) {
        dadi_scan_plist list;
        list.InitParms();
        const char* cursor = text.c_str();
        list.ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1);
        benchmark::DoNotOptimize(list.ItemCount());
    }
}
BENCHMARK(BM_ReadBlock)->Unit(benchmark::kMicrosecond);

// The read alone: a list built once takes the block again and again.
void BM_ReadBlockIntoBuiltList(benchmark::State& state) {
    dadi_scan_plist source;
    source.InitParms();
    const std::string text = source.TextForm();
    dadi_scan_plist list;
    list.InitParms();
    for (auto _ : state) {
        const char* cursor = text.c_str();
        list.ReadFile(cursor, text.c_str(), text.c_str() + text.size() + 1);
        benchmark::DoNotOptimize(list.ItemCount());
    }
}
BENCHMARK(BM_ReadBlockIntoBuiltList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
