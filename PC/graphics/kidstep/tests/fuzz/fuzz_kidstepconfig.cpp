// Fuzz target: kidstep.par, read as the simplified operator screen reads it on its first show.
#include <cstdint>

#include "PC/graphics/kidstep/kidstepconfig.h"
#include "System/filename.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Root().Put("kidstep.par", data, size);
    const auto exists = [](const char* name) { return name != nullptr && name[0] == 'p'; };
    KidstepConfig config = ReadKidstepConfig(FileName("c:\\kidstep.par"), "main", exists);
    // Whatever the file says, the result keeps to its ranges.
    const int loading = static_cast<int>(config.loading);
    const int navigation = static_cast<int>(config.navigation);
    if (loading < 0 || loading > 2 || navigation < 0 || navigation > 2 ||
        config.profileShortName.size() > KidstepConfig::kProfileNameMax)
        __builtin_trap();
    return 0;
}
