#include "PC/core/virtualinstrument.h"

#include <strings.h>

#include "PC/core/cmdline.h"
#include "System/debug.h"
#include "System/panelstate.h"
#include "platform/dsp/dspdriver.h"
#include "sim/controller/siminstrument.h"

namespace {

// The panel-state entry; nothing when it is missing.
std::optional<bool> SavedChoice() {
    std::optional<bool> choice;
    panelState.Lock();
    panelState.SelectSection(kControllerSection);
    const char* text = nullptr;
    if (panelState.ReadString(kVirtualInstrumentKey, text) && text) {
        if (strcasecmp(text, "On") == 0) {
            choice = true;
        } else if (strcasecmp(text, "Off") == 0) {
            choice = false;
        } else {
            Debug(
                "CoreMain: the panel state's \"%s\" is \"%s\", neither On nor Off; the virtual "
                "instrument stays on\n",
                kVirtualInstrumentKey, text);
        }
    }
    panelState.SelectSection(nullptr);
    panelState.Unlock();
    return choice;
}

}  // namespace

bool VirtualInstrumentChosen(std::optional<bool> commandLine) {
    if (commandLine) return *commandLine;
    return SavedChoice().value_or(true);
}

void ChooseController(const CommandLine& cl) {
    if (platform::GetDspDriverBackend()) return;
    if (VirtualInstrumentChosen(cl.virtualInstrument)) {
        platform::SetDspDriverBackend(sim::ProgramInstrument().Controller());
        return;
    }
    Debug(
        "CoreMain: the virtual instrument is off (%s) and there is no board driver: this run has "
        "no controller\n",
        cl.virtualInstrument ? "-i0" : "panel state");
}
