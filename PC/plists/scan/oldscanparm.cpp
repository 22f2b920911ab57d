#include "PC/plists/scan/oldscanparm.h"

#include "PC/plists/scan/scanparm.h"
#include "System/heap.h"

using namespace scanparm;

namespace {
OldScanParmMaker imageDataMaker = nullptr;
OldScanParmMaker zScaleOldMaker = nullptr;
}  // namespace

void SetOldScanDataMakers(OldScanParmMaker imageData, OldScanParmMaker zScaleOld) {
    imageDataMaker = imageData;
    zScaleOldMaker = zScaleOld;
}

parm* MakeOldImageData(pi_list* list) {
    if (imageDataMaker) return imageDataMaker(list);
    return new (Near(list)) image_data_scan(list);
}

parm* MakeOldZScale(pi_list* list) {
    if (zScaleOldMaker) return zScaleOldMaker(list);
    return new (Near(list)) z_scale_old_scan(list);
}

detect_sens_scan::detect_sens_scan(pi_list* list) : parm_float(list) {
    // The default lies below the minimum, as the scanner list has it.
    Configure(*this, Real{"Detect sens.", "Sensitivity", uNone, 0.0001f, 0.001f, 100, {}, 10});
}

image_data_scan::image_data_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Image data", "Data type", uNone, 93, 0, 0x7fffffff});
}

z_scale_old_scan::z_scale_old_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Z scale old", "Range", uNone, 0, -1e9f, 1e9f});
    SetHidden(true);
}

filter_order_base::filter_order_base(pi_list* list, const char* tag, const char* label)
    : parm_long(list) {
    Configure(*this, Integer{tag, label, uNone, 0, 0, 9, {.abs = 1, .min = 1, .quantum = 1}, 100});
}

highpass_scan::highpass_scan(pi_list* list)
    : filter_order_base(list, "Highpass", "Highpass filter") {}

lowpass_scan::lowpass_scan(pi_list* list) : filter_order_base(list, "Lowpass", "Lowpass filter") {}
