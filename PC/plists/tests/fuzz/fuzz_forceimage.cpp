// Fuzz target: force calibration and force image sections as force files hold them, read into a
// list under a header set with a scan list and the hardware lists the Z conversions read (the
// first byte: the kind - calibration, older or current force image list - and whether the set
// takes dynamic parameters), then every entry shown, limited and written back, the text read
// again, and for a current force image list a curve made of the input converted.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "PC/params/listset.h"
#include "PC/params/listclasses.h"
#include "PC/params/parm.h"
#include "PC/plists/datatypes.h"
#include "PC/plists/forcecal.h"
#include "PC/plists/forceimage.h"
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

std::unique_ptr<parmlist> Make(int which, ListSet& set) {
    switch (which) {
    case 0: return std::make_unique<force_cal_plist>(&set);
    case 1: return std::make_unique<force_image_plist>(&set);
    default: return std::make_unique<dadi_force_image_plist>(&set);
    }
}

void ShowEveryEntry(parmlist& list) {
    char line[kParmTextSize];
    for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next()) {
        parm* p = it.Parm();
        if (p->Type() != 1 && p->Type() != 2 && p->Type() != 3) continue;
        // The old four-number range ("Z scale off") is read for the data type's range, never
        // shown by itself.
        if (dynamic_cast<ZScaleOldParm*>(p) == nullptr) p->DumpLine(line);
        if (auto* real = dynamic_cast<parm_float*>(p)) {
            (void)real->get_value(1);
            (void)real->Max();
            (void)real->Min();
        }
    }
    list.CheckAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = (InstallDataListKinds(), true);
    (void)installed;
    if (size == 0) return 0;
    const int which = data[0] % 3;
    ListSet set;
    set.SetDynamicChildren(((data[0] / 3) & 1) != 0);
    dadi_scan_plist scan(&set);
    scan.InitParms();
    set.Place(&scan);
    controller_plist limits(&set);
    limits.InitParms();
    set.Place(&limits);
    std::unique_ptr<parmlist> list = Make(which, set);
    list->InitExtra();
    list->InitParms();
    set.Place(list.get());
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    Read(*list, text);
    if (auto* image = dynamic_cast<dadi_force_image_plist*>(list.get())) image->RekeyZScales();
    ShowEveryEntry(*list);
    if (which == 2) {
        auto& image = static_cast<dadi_force_image_plist&>(*list);
        std::vector<std::int16_t> curve((size - 1) / 2 + 1, 0);
        std::memcpy(curve.data(), data + 1, ((size - 1) / 2) * 2);
        std::vector<std::int16_t> shown(curve.size());
        image.ConvertCurve(shown.data(), curve.data(), static_cast<std::int32_t>(curve.size()), 0,
                           static_cast<std::int32_t>(data[0]) << 12, -32768, 32767);
    }
    const std::vector<char> written = Written(*list);
    std::unique_ptr<parmlist> again = Make(which, set);
    again->InitExtra();
    again->InitParms();
    Read(*again, written);
    return 0;
}
