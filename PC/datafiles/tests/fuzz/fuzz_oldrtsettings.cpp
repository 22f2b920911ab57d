// Fuzz target: an old real-time settings file (an old scan list, then three old image lists),
// read into the current capture set as the program reads one.
#include <cstdint>

#include "PC/datafiles/captureset.h"
#include "PC/params/listclasses.h"
#include "PC/params/listfiles.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/systemplist.h"
#include "System/filename.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool cheap = (system_plist::SetPasswordHashRounds(1), true);
    (void)cheap;
    fuzz::Root().Put("par/old.rt", data, size);
    dadi_scan_plist realtime;
    realtime.InitParms();
    dadi_scan_plist images[3];
    CaptureSet set;
    set.Prealtime = &realtime;
    for (int i = 0; i < 3; ++i) {
        images[i].InitParms();
        set.data[i] = &images[i];
    }
    SetCaptureSet(&set);
    ReadOldRtSettings(FileName("c:\\par\\old.rt"));
    SetCaptureSet(nullptr);
    return 0;
}
