#include "PC/hardware/dadiiovar.h"

#include <memory>

#include "PC/hardware/dadilang.h"
#include "PC/hardware/dadimgr.h"

DadiElt* DadiIoFactory(const char* /*name*/, int /*kind*/, int /*soft*/, int modifier) {
    if (modifier != 0 && modifier != modInAtten8x && modifier != modInAttenDecade) DadiError("unknown modifier");
    return dadi_mgr.Adopt(std::make_unique<DadiIO>());
}
