// Fuzz target: robot.par and cass1.par texts read as the loader reads them (the load's limiting
// included), then every enabled rule asked, the size choices stepped and the lists written back.
#include <cstdint>
#include <vector>

#include "PC/params/listkinds.h"
#include "PC/plists/cassette.h"
#include "PC/plists/robot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const std::int32_t kind = ListKindOfHeader(text.data(), text.data() + text.size());
    if (kind != robot_plist::kKind && kind != cassette_plist::kKind) return 0;
    robot_plist robot;
    robot.InitParms();
    cassette_plist cassette;
    cassette.InitParms();
    parmlist& list = kind == robot_plist::kKind ? static_cast<parmlist&>(robot) : cassette;
    const char* cursor = text.data();
    list.ReadText(cursor, text.data(), text.data() + text.size());
    list.AfterRead();
    robotParms = &robot;
    cassetteParms = &cassette;
    for (pi_list::Iter it(robot); it.Parm() != nullptr; it.Next()) (void)it.Parm()->HasValue();
    for (parm_select* choice :
         {robot.cassette_slots_wafer_size(), cassette.cassette_slots_wafer_size(),
          robot.assume_25_eight_or_26_eight_on_det()}) {
        for (int steps : {1, -1, 3, -12}) choice->TempStep(steps);
        choice->Accept(nullptr);
    }
    (void)robot.TextForm();
    (void)cassette.TextForm();
    robotParms = nullptr;
    cassetteParms = nullptr;
    return 0;
}
