// Fuzz target: an old real-time settings file (an old scan list, then three old image lists),
// read into the current capture set as the program reads one.
#include <cstdint>

#include "PC/datafiles/captureset.h"
#include "PC/params/listset.h"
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
    parmlist images[3];
    ListSet set;
    set.Place(&realtime);
    for (parmlist& image : images) {
        image.SetKind(35);
        set.Place(&image);
    }
    SetCaptureSet(&set);
    ReadOldRtSettings(FileName("c:\\par\\old.rt"));
    SetCaptureSet(nullptr);
    return 0;
}
