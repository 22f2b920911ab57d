// Fuzz target: old scan-list blocks as older data-file headers and parameter files hold them.
// The bytes (with the NUL the file readers add) are read into an old list of the STM and of the
// AFM family, written again, and read for the conversion, which must never divide its way into
// a crash or a fatal error.
#include <cstdint>
#include <vector>

#include "PC/plists/scan/oldscan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    for (std::int32_t kind : {12, 16}) {
        old_scan_plist list(nullptr, kind);
        list.InitParms();
        const char* cursor = text.data();
        list.ReadFile(cursor, text.data(), text.data() + text.size());
        (void)list.TextForm();
        (void)ReadOldScanValues(list);
    }
    return 0;
}
