// Fuzz target: settings files of several parameter lists (each block to the first list of its
// kind), read from a file as the program reads them.
#include <cstdint>

#include "PC/params/equipplist.h"
#include "PC/params/listclasses.h"
#include "PC/params/listset.h"
#include "PC/params/listfiles.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/params/systemplist.h"
#include "System/filename.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A system list block stores a password: one hashing round keeps the runs fast.
    static const bool cheap = (system_plist::SetPasswordHashRounds(1), true);
    (void)cheap;
    fuzz::Root().Put("par/fuzz.set", data, size);
    equip_plist equip;
    equip.InitParms();
    ListSet file;
    file.InitParms();
    dadi_scan_plist scan;
    scan.InitParms();
    ReadListsFromFile(FileName("c:\\par\\fuzz.set"), {&equip, &file, &scan});
    return 0;
}
