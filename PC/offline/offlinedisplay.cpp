#include "PC/offline/offlinedisplay.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "PC/offline/offline.h"
#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "System/servicetrace.h"

namespace {

parm* FindKey(parmlist& list, const char* key) {
    for (pi_list::Iter it(list); it.Parm() != nullptr; it.Next()) {
        const char* t = it.Parm()->Tag();
        if (t != nullptr && strcasecmp(t, key) == 0) return it.Parm();
    }
    return nullptr;
}

// The entry's value as an integer (a choice's index), held to [low, high]; the fallback when the
// list lacks the entry.
std::int32_t ReadEntry(parmlist& list, const char* key, std::int32_t fallback, std::int32_t low,
                       std::int32_t high) {
    parm* p = FindKey(list, key);
    std::int32_t v = fallback;
    if (auto* choice = dynamic_cast<parm_select*>(p))
        v = choice->get_value();
    else if (auto* whole = dynamic_cast<parm_long*>(p))
        v = whole->get_value(1);
    else if (auto* real = dynamic_cast<parm_float*>(p))
        v = static_cast<std::int32_t>(std::lround(real->get_value(1)));
    else
        ServiceNoteOnce("ReadOfflineDisplay",
                        "ReadOfflineDisplay: the offline list has no \"%s\" yet; the screens use "
                        "its default\n",
                        key);
    return std::clamp(v, low, high);
}

}  // namespace

OfflineDisplaySettings ReadOfflineDisplay(parmlist* list) {
    OfflineDisplaySettings s;
    if (list == nullptr) return s;
    s.colorTable = ReadEntry(*list, "Color table", s.colorTable, 0, 21);
    s.colorContrast = ReadEntry(*list, "Color contrast", s.colorContrast, -10, 10);
    s.colorOffset = ReadEntry(*list, "Color offset", s.colorOffset, -120, 120);
    s.illumination = ReadEntry(*list, "Illumination", s.illumination, 0, 4);
    // Quarter turns only.
    s.rotation = ReadEntry(*list, "Rotation", s.rotation, 0, 270) / 90 * 90;
    s.tvPlotType = ReadEntry(*list, "TV Plot Type", s.tvPlotType, 0, 2);
    s.plotLabels = ReadEntry(*list, "Plot labels", s.plotLabels, 0, 3);
    return s;
}

OfflineDisplaySettings OfflineDisplay() { return ReadOfflineDisplay(offlineParms); }

const char* RescaleCurrentUnits(int units, float& value) {
    using namespace current_units;
    if (units != kNanoAmp && units != kPicoAmp) return nullptr;
    // Zero is no small current: a bar's zero label keeps the units of the others.
    if (value == 0.0f || !(std::fabs(value) < 0.1f)) return nullptr;
    value *= 1000;
    if (units == kNanoAmp && std::fabs(value) < 0.1f) {
        value *= 1000;
        return UnitsName(kFemtoAmp);
    }
    return UnitsName(units == kNanoAmp ? kPicoAmp : kFemtoAmp);
}
