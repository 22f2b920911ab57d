// Fuzz target: the serial-port assignment list ("rs232.par"), loaded from the main parameter
// path as the port manager loads it, then saved.
#include <cstdint>

#include "PC/hardware/rs232plist.h"
#include "PC/params/parmlist.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool path = (parmlist::SetMainParameterPathSource([] { return "c:\\par"; }), true);
    (void)path;
    fuzz::Root().Put("par/rs232.par", data, size);
    rs232_plist list;
    list.InitParms();
    if (list.Load(rs232_plist::kFileName) == 0) list.Save(rs232_plist::kFileName);
    return 0;
}
