// Fuzz target: the colour-table file color.par, read as start-up reads it, then written and read
// back; what was read must come back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PC/graphics/device/colortables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ColorFileTables tables;
    static ColorFileTables again;
    std::string why;
    if (!ParseColorPar(reinterpret_cast<const char*>(data), size, tables, &why)) return 0;
    const std::string text = FormatColorPar(tables);
    if (!ParseColorPar(text.data(), text.size(), again, &why) || again != tables) std::abort();
    return 0;
}
