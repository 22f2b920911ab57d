// Fuzz target: a local signal-configuration (".iao") file, loaded on top of the built-in
// controller and head configurations against the simulated controller, as the program loads an
// operator's own file; a configuration that loads is then dumped.
#include <cstdint>
#include <string>

#include "PC/hardware/dadi.h"
#include "PC/hardware/dadimgr.h"
#include "PC/hardware/dspcmd.h"
#include "PC/hardware/dsplink.h"
#include "platform/dsp/dspdriver.h"
#include "sim/controller/siminstrument.h"
#include "tools/fuzzdriver/fuzzfiles.h"

namespace {

// The simulated controller with the link open, once per process.
void OpenController() {
    static sim::SimInstrument* const instrument = [] {
        auto* inst = new sim::SimInstrument();  // lives as long as the process
        DspLoSetDriver(inst->Controller());
        DspLoOpen();
        DspLoMapDualPort(nullptr);
        return inst;
    }();
    (void)instrument;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OpenController();
    fuzz::Root().Put("iao/fuzz.iao", data, size);
    DspResetFeedbackCache();
    SetActiveDadiFiles("&:\\dadi.iao &:\\con3a.iao &:\\tube.iao c:\\iao\\fuzz.iao");
    DadiLoad();
    if (dadi_mgr.ErrorText() == nullptr) {
        std::string text;
        DadiDumpText(text);
    }
    dadi_mgr.Reset();
    return 0;
}
