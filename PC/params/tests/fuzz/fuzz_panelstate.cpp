// Fuzz target: the panel-state file (an instruction file with the "Panel state" header), read
// through the file store as the program's panels read it at start-up, then changed and written.
#include <cstdint>

#include "PC/params/profiles.h"
#include "System/panelstate.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        InstallPanelStateFiles();
        return true;
    }();
    (void)installed;
    fuzz::Root().Put("par/fuzz.pan", data, size);

    PanelState ps("c:\\par\\fuzz.pan");
    ps.IsAllowed("Controller", "G1");
    ps.ReadProfileName();
    Placement placement;
    ps.ReadNamedPlacement("Screen", placement);
    NamedFlags attributes;
    ps.ReadAttributes(attributes);

    ps.Lock();
    const char* text = nullptr;
    ps.ReadString("Loose", text);
    ps.SelectSection("Screen");
    ps.ReadPlacement(placement);
    ps.ReadFlags("State", placement.State);
    ps.WriteString("X", "11");
    ps.SelectSection(nullptr);
    ps.Unlock();
    return 0;
}
