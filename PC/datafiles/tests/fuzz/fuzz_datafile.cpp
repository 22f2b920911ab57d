// Fuzz target: a data file opened through the data-file handle as the program opens one (the
// header lists, every block at its offset, the image windows), and saved again when it reads.
#include <cstdint>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/filehand.h"
#include "PC/params/listset.h"
#include "PC/params/parmlist.h"
#include "PC/params/systemplist.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"
#include "PC/plists/scanner.h"
#include "System/heap.h"
#include "tools/fuzzdriver/fuzzfiles.h"

namespace {

bool Setup() {
    system_plist::SetPasswordHashRounds(1);
    InstallScanListKinds();
    InstallScannerListKinds();
    InstallDataListKinds();
    DataFileLayerInit();
    // Binary headers (captures) of this target's seeds carry this stamp.
    parmlist::SetTimeStampForTest(DosTime::FromFields(2021, 12, 31, 23, 59, 0));
    fuzz::Root();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Setup();
    (void)ready;
    fuzz::Root().Put("fuzz.001", data, size);
    filehand file(FileName("c:\\fuzz.001"));
    if (ListSet* set = file.Open().GetPlists()) {
        volatile char sum = 0;
        for (int i = 0; i < set->Count(); ++i) {
            const auto* block = static_cast<const char*>(file.ImageBlock(i));
            const std::size_t bytes = HeapBlockSize(block);
            if (bytes > 0) sum = static_cast<char>(sum + block[0] + block[bytes - 1]);
        }
        file.SetFileName(FileName("c:\\fuzz.002"));
        file.Save();
    }
    return 0;
}
