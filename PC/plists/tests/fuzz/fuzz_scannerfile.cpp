// Fuzz target: scanner-file texts read into a scanner list as a scanner file is read, then
// written back; every gain read interpolates over whatever table the text left.
#include <cstdint>
#include <vector>

#include "PC/params/listkinds.h"
#include "PC/plists/scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    if (ListKindOfHeader(text.data(), text.data() + text.size()) != scanner_plist::kKind) return 0;
    scanner_plist list;
    list.InitParms();
    const char* cursor = text.data();
    list.ReadText(cursor, text.data(), text.data() + text.size());
    list.AfterRead();
    for (std::int32_t tag = 0x6035; tag <= 0x603b; ++tag)
        (void)static_cast<GainTableParm*>(list.search(tag, true))->get_value(1);
    (void)list.x_derate()->VoltsFor(100);
    (void)list.y_derate()->VoltsFor(100, 10, 10);
    (void)list.TextForm();
    return 0;
}
