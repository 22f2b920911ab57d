#include "PC/offline/offlinedisplay.h"

#include <algorithm>
#include <cmath>

#include "PC/offline/offline.h"
#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "System/servicetrace.h"

namespace {

std::int32_t Choice(parm_select* p, std::int32_t fallback) {
    return p != nullptr ? p->get_value() : fallback;
}
std::int32_t Whole(parm_long* p, std::int32_t fallback) {
    return p != nullptr ? p->get_value(1) : fallback;
}

}  // namespace

OfflineDisplaySettings ReadOfflineDisplay(OfflineParms* list) {
    OfflineDisplaySettings s;
    if (list == nullptr) return s;
    // The list holds its entries to their ranges when it reads them; the settings stay inside
    // them again so that a value set in code cannot make the screens draw out of place.
    s.colorTable = std::clamp(Whole(list->colorTable(), s.colorTable), 0, 21);
    s.colorContrast = std::clamp(Whole(list->colorContrast(), s.colorContrast), -10, 10);
    s.colorOffset = std::clamp(Whole(list->colorOffset(), s.colorOffset), -120, 120);
    s.illumination = std::clamp(Choice(list->illumination(), s.illumination), 0, 4);
    // Quarter turns only.
    s.rotation = std::clamp(Whole(list->rotation(), s.rotation), 0, 270) / 90 * 90;
    s.tvPlotType = std::clamp(Choice(list->tVPlotType(), s.tvPlotType), 0, 2);
    s.plotLabels = std::clamp(Choice(list->plotLabels(), s.plotLabels), 0, 3);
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
