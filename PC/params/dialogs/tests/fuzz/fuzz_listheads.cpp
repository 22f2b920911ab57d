// Fuzz target: the header lines of equipment and scanner files, as the selection dialogs read
// them to list the files of the equipment directory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PC/params/dialogs/listheads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const EquipFileHead equip = ParseEquipFileHead(text);
    if (equip.description.size() > kEquipDescriptionMax) __builtin_trap();
    const ScannerFileHead scanner = ParseScannerFileHead(text);
    if (scanner.type < 0 || *ScannerTypeName(scanner.type) == '\0') __builtin_trap();
    if (ScannerDisplayText("file.scn", scanner.serial).size() > kScannerDisplayMax)
        __builtin_trap();
    return 0;
}
