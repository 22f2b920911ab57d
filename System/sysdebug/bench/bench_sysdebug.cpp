// One refresh pass of the live controller views, "Registers" and "Special", on the simulated
// controller and the real display (offscreen Qt, this thread is the GUI thread): every register
// read and every value field redisplayed into the screen's backing store. Each dialog refreshes
// every 0.27 s, so a pass under 5 ms costs the core thread under 2%.
//   /0: nothing changed since the last pass (the fields are compared and left);
//   /1: every register changed since the last pass (every field drawn again).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "PC/hardware/dsplink.h"
#include "PC/params/equipplist.h"
#include "PC/params/systemplist.h"
#include "PC/toolkit/tests/screentestkit.h"
#include "System/sysdebug/registers.h"
#include "System/sysdebug/special.h"
#include "sim/controller/simcontroller.h"

namespace {

// The real display, counting the texts it draws.
class CountingDisplay : public UI_WIN32_DISPLAY {
public:
    using UI_WIN32_DISPLAY::UI_WIN32_DISPLAY;
    static inline long long texts = 0;

protected:
    int Send(RequestRecord* record) override {
        texts += record->code == DR_DRAW_TEXT;
        return UI_WIN32_DISPLAY::Send(record);
    }
};
UI_WIN32_DISPLAY* MakeCountingDisplay(const char* title) { return new CountingDisplay(title, 0); }

// The controller, the lists the dialogs read and the screen.
struct Bench {
    Bench() : kit(1024, 768, &MakeCountingDisplay) {
        DspLoSetDriver(controller);
        DspLoOpen();
        DspLoMapDualPort(nullptr);
        controller->SetRegisterWord(518, 256 << 8);
        system.InitParms();
        Psystem = &system;
        equip.InitParms();
        Pequip = &equip;
    }
    ~Bench() {
        Pequip = nullptr;
        Psystem = nullptr;
        DspLoClose();
        DspLoSetDriver(nullptr);
    }
    // Every register of the range holds a new value.
    void Change(int first, int last, int pass) {
        for (int reg = first; reg <= last; ++reg)
            controller->SetRegisterWord(reg,
                                        static_cast<std::uint32_t>(((pass + reg) & 0x7FFF) << 8));
    }

    std::shared_ptr<sim::SimController> controller = std::make_shared<sim::SimController>();
    system_plist system;
    equip_plist equip;
    tkt::ScreenToolkit kit;
};

template <class D, class Refresh>
void RunPasses(benchmark::State& state, int first, int last, Refresh refresh) {
    Bench bench;
    if (!bench.kit.Ready()) {
        state.SkipWithError("no screen window");
        return;
    }
    auto* dialog = new (ToolkitHeap()) D;
    bench.kit.PutUp(dialog);
    bench.kit.Redisplay();
    const bool change = state.range(0) != 0;
    int pass = 0;
    CountingDisplay::texts = 0;
    for (auto _ : state) {
        if (change) {
            state.PauseTiming();
            bench.Change(first, last, ++pass);
            state.ResumeTiming();
        }
        refresh(*dialog);
    }
    state.counters["texts/pass"] = benchmark::Counter(static_cast<double>(CountingDisplay::texts),
                                                      benchmark::Counter::kAvgIterations);
    bench.kit.gui->TakeDown(dialog);
}

// RefreshValues: the 8 inputs, the 24 outputs and the clock read, the bits set, the fields shown.
void BM_RegistersRefresh(benchmark::State& state) {
    RunPasses<RegistersDialog>(state, 0x200, 0x21E, [](RegistersDialog& d) { d.RefreshValues(); });
}
BENCHMARK(BM_RegistersRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// RefreshValues: the 95 variables read from the dual-port RAM and shown.
void BM_SpecialRefresh(benchmark::State& state) {
    RunPasses<SpecialRegistersDialog>(
        state, SpecialRegistersDialog::kFirstVariable,
        SpecialRegistersDialog::kFirstVariable + SpecialRegistersDialog::kVariables - 1,
        [](SpecialRegistersDialog& d) { d.RefreshValues(); });
}
BENCHMARK(BM_SpecialRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
