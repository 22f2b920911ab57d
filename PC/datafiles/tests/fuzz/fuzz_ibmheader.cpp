// The IBM header conversion over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/ibmheader.h"
#include "PC/plists/install.h"
#include "System/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        InstallDataListKinds();
        DataFileLayerInit();
        return true;
    }();
    (void)installed;
    static heap h("fuzz ibm", heap::Growable);
    ConvertIbmHeader(&h, data, size);
    h.Reset();
    return 0;
}
