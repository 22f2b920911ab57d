// The display entries of the offline list as the offline image screens read them, and the
// rescaling of current units that their colour bar labels go through.
//
// The screens read the few entries they need into one record (OfflineDisplaySettings), found in
// the offline list by key text, so that they depend on no accessor of the list. An entry the
// list does not hold keeps its default (said once in the debug log).
#pragma once
#include <cstdint>

class OfflineParms;

struct OfflineDisplaySettings {
    // "Plot labels" items.
    enum PlotLabels : std::int32_t { kAll = 0, kAxes = 1, kNone = 2, kBigNote = 3 };
    // "TV Plot Type" items.
    enum PlotType : std::int32_t { kEqualArea = 0, kIlluminate = 1, kHeight = 2 };

    std::int32_t colorTable = 2;        // "Color table", 0..21
    std::int32_t colorContrast = 0;     // "Color contrast", -10..10
    std::int32_t colorOffset = 0;       // "Color offset", -120..120
    std::int32_t illumination = 0;      // "Illumination": Top, Right, Front, Left, Back
    std::int32_t rotation = 0;          // "Rotation": 0, 90, 180 or 270 degrees
    std::int32_t tvPlotType = kHeight;  // "TV Plot Type"
    std::int32_t plotLabels = kAll;     // "Plot labels"

    bool operator==(const OfflineDisplaySettings&) const = default;
};

// The display entries of the list (null: the defaults), each inside its entry's range.
OfflineDisplaySettings ReadOfflineDisplay(OfflineParms* list);
// The same of the program's offline list (offlineParms).
OfflineDisplaySettings OfflineDisplay();

// Units indices of the current units that RescaleCurrentUnits steps down through.
namespace current_units {
constexpr int kFemtoAmp = 12;
constexpr int kPicoAmp = 13;
constexpr int kNanoAmp = 14;
}  // namespace current_units

// A small current in nA (below 0.1 in magnitude) is shown in pA, multiplied by 1000, and in fA
// when it is still below 0.1; a small one in pA in fA. Answers the new units text, or null
// (value untouched) when nothing changed.
const char* RescaleCurrentUnits(int units, float& value);
