// Loading the largest built-in signal configuration (the file list of the hardware profiles
// with the most text), the whole DadiLoad from reading the files to the first mode update,
// against the virtual instrument's controller.
#include <benchmark/benchmark.h>

#include <string>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dsplink.h"
#include "PC/params/profiles.h"
#include "System/binfile.h"
#include "resources/dadiresources.h"
#include "sim/controller/siminstrument.h"

namespace {

std::size_t ListBytes(const std::string& list) {
    std::size_t bytes = 0;
    for (std::size_t at = 0; (at = list.find("&:\\", at)) != std::string::npos; at += 3) {
        const std::string name = list.substr(at + 3, list.find(' ', at) - at - 3);
        if (const BuiltinFile* f = FindBuiltinFile(name.c_str())) bytes += f->size;
    }
    return bytes;
}

// The largest list over every equipment choice the profiles tell apart.
std::string LargestFileList() {
    std::string largest;
    std::size_t most = 0;
    DadiSelection s;
    for (s.controller = 0; s.controller <= 11; ++s.controller)
        for (s.microscope = 0; s.microscope <= 19; ++s.microscope)
            for (s.extender = 0; s.extender <= 2; ++s.extender)
                for (s.sensor = 0; s.sensor <= 15; ++s.sensor)
                    for (s.ecPot = 0; s.ecPot <= 3; ++s.ecPot) {
                        const std::string list = BuildDadiFileList(s);
                        const std::size_t bytes = ListBytes(list);
                        if (bytes > most) {
                            most = bytes;
                            largest = list;
                        }
                    }
    return largest;
}

void BM_DadiLoadLargest(benchmark::State& state) {
    static_cast<void>(DadiBuiltinFileCount());
    sim::SimInstrument inst;
    DspLoSetDriver(inst.Controller());
    if (!DspLoOpen()) {
        state.SkipWithError("the virtual controller did not open");
        return;
    }
    DspLoMapDualPort(nullptr);
    const std::string list = LargestFileList();
    SetActiveDadiFiles(list.c_str());
    for (auto _ : state) {
        DadiLoad();
        if (dadi_mgr.HasError()) {
            state.SkipWithError(dadi_mgr.ErrorText());
            break;
        }
        benchmark::DoNotOptimize(dadi_mgr.ElementCount());
    }
    state.SetLabel(list);
    state.counters["elements"] = static_cast<double>(dadi_mgr.ElementCount());
    state.counters["bytes"] = static_cast<double>(ListBytes(list));
    dadi_mgr.Reset();
    SetActiveDadiFiles(nullptr);
    DspLoClose();
    DspLoSetDriver(nullptr);
}
BENCHMARK(BM_DadiLoadLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
