// Fuzz target: the conversion of an old equipment file ("*.par" microscope list) into scanner
// and equipment files, as the program converts the equipment directory at start-up.
#include <cstdint>
#include <memory>

#include "PC/params/equipconvert.h"
#include "PC/params/systemplist.h"
#include "PC/plists/microscope.h"
#include "System/filename.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A system list block stores a password: one hashing round keeps the runs fast.
    static const bool cheap = (system_plist::SetPasswordHashRounds(1), true);
    (void)cheap;
    static const bool micro = (InstallMicroscopeKind(), true);
    (void)micro;
    static const std::unique_ptr<system_plist> system = [] {
        auto list = std::make_unique<system_plist>();
        Psystem = list.get();
        list->InitParms();
        list->equipment_parameter_path()->SetText("c:\\equip");
        return list;
    }();
    fuzz::Root().Clear("equip");
    fuzz::Root().Put("equip/old.par", data, size);
    ConvertOldEquipFile(FileName("c:\\equip\\old.par"));
    return 0;
}
