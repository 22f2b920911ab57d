// Fuzz target: force-curve list texts as a data-file header holds them, read into a plain force
// list under a header set with a scan list (the first byte's low bit: the set takes dynamic
// parameters), then every entry shown, limited and written back, and the text read again.
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/params/listset.h"
#include "PC/params/listclasses.h"
#include "PC/params/parm.h"
#include "PC/plists/force.h"
#include "PC/plists/install.h"
#include "PC/plists/scan/scanlist.h"

namespace {

std::vector<char> Written(parmlist& list) {
    std::vector<char> out(1 << 16);
    char* o = out.data();
    list.WriteText(o, out.data(), out.data() + out.size());
    out.resize(static_cast<std::size_t>(o - out.data()));
    out.push_back('\0');
    return out;
}

void Read(parmlist& list, const std::vector<char>& text) {
    const char* cursor = text.data();
    list.ReadText(cursor, text.data(), text.data() + text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = (InstallDataListKinds(), true);
    (void)installed;
    if (size == 0) return 0;
    ListSet set;
    set.SetDynamicChildren((data[0] & 1) != 0);
    dadi_scan_plist scan(&set);
    scan.InitParms();
    set.Place(&scan);
    dadi_force_plist force(&set);
    force.InitParms();
    set.Place(&force);
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    Read(force, text);
    // The plain entries: shown, limited, checked.
    char line[kParmTextSize];
    for (const plrows::Row& row : dadi_force_plist::Rows()) {
        parm* p = force.search(row.tag, false);
        if (p == nullptr) continue;
        p->DumpLine(line);
        p->HasValue();
        if (auto* real = dynamic_cast<parm_float*>(p)) {
            (void)real->get_value(1);
            (void)real->Max();
            (void)real->Min();
        } else if (auto* whole = dynamic_cast<parm_long*>(p)) {
            (void)whole->get_value(1);
            (void)whole->Max();
            (void)whole->Min();
        }
    }
    force.CheckAll();
    const std::vector<char> written = Written(force);
    dadi_force_plist again(&set);
    again.InitParms();
    Read(again, written);
    return 0;
}
