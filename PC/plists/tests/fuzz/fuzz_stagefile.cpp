// Fuzz target: stage files loaded from the list directory as the stage's start-up loads them,
// every entry then read and shown (SPM steps, origins, chamber micrometres, the relative
// positions through the file's axis formats), and the list saved. Odd-sized inputs build the
// list with the servo set-up, even-sized ones for the polar stage.
#include <cstdint>

#include "PC/params/equipplist.h"
#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/plists/stage.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool path = (parmlist::SetMainParameterPathSource([] { return "c:\\par"; }), true);
    (void)path;
    static equip_plist* equip = [] {
        auto* e = new equip_plist;
        e->InitParms();
        return e;
    }();
    equip->microscope()->set_value(size % 2 == 1 ? 15 : 11);
    Pequip = equip;
    fuzz::Root().Put("par/stage.par", data, size);
    stage_plist list;
    Pstage = &list;
    list.InitParms();
    if (list.Load(stage_plist::kFileName) == 0) {
        // Text entries show up to their length ("Program name": 1024).
        char value[2048];
        char units[kParmTextSize];
        char label[kParmTextSize];
        for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next())
            it.Parm()->Format(value, 1, units, label);
        list.Save(stage_plist::kFileName);
    }
    Pstage = nullptr;
    return 0;
}
