// Fuzz target: a TIFF file as the TIFF import reads it, from memory.
#include <cstddef>
#include <cstdint>

#include "PC/datafiles/tiffimport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryTiffSource source(data, size);
    TiffPicture picture;
    if (ReadTiff(source, picture) &&
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.length)
        __builtin_trap();
    return 0;
}
