// The legacy header reader over arbitrary text, in the 40,960-byte buffer the header reader
// hands over (its last byte 0), and the repairs of the block its image list describes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PC/datafiles/datafiles.h"
#include "PC/datafiles/legacyheader.h"
#include "PC/params/listfiles.h"
#include "PC/params/listset.h"
#include "PC/plists/install.h"
#include "System/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        InstallDataListKinds();
        DataFileLayerInit();
        InstallLegacyHeaders();
        return true;
    }();
    (void)installed;
    static heap h("fuzz legacy", heap::Growable);
    std::vector<char> buffer(kDataFileHeaderSize, '\0');
    std::copy_n(reinterpret_cast<const char*>(data), std::min(size, kDataFileHeaderSize - 1),
                buffer.begin());
    ListSet* set = ReadLegacyHeader(&h, buffer.data());
    if (set != nullptr && set->DataList(0) != nullptr) {
        std::vector<std::int16_t> block(std::min<std::size_t>(size, 512 * 512), 1);
        FixLegacyImage(set->DataList(0), block);
    }
    if (size >= 40) {
        SquareWindow w;
        const auto* p = reinterpret_cast<const std::int16_t*>(data);
        w.samples = std::min<std::int64_t>(p[0] & 0x3ff, 600);
        w.x0 = p[1];
        w.y0 = p[2];
        w.lx = p[3];
        w.ly = p[4];
        std::vector<std::int16_t> block(static_cast<std::size_t>(p[5] & 0x3fff), 2);
        CentreInSquare(block, w);
    }
    h.Reset();
    return 0;
}
