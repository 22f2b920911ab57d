// Fuzz target: the dump server's symbol map. The bytes are read as the program's map file and,
// with the symbols they give, as a dump text whose "@address" words are resolved.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/OtCvDeb/dump/symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SymbolTable table;
    table.LoadMapText(text, 0x10000000);
    table.LookupSymbol(0x10000000);
    table.LookupSymbol(0x0fffffff);
    table.LookupSymbol(0xffffffff);
    table.SymboliseText(text);
    SymbolTable::PendingAddressStart(text);
    return 0;
}
