#include "PC/plists/scan/geometry.h"

#include <numbers>

#include "PC/plists/scan/scanparm.h"

using namespace scanparm;

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

const char* const kMainInterleave[] = {"Main", "Interleave", nullptr};
const char* const kAspectRatios[] = {"1:1",  "2:1",  "4:1",   "8:1",   "16:1",
                                     "32:1", "64:1", "128:1", "256:1", nullptr};

}  // namespace

scan_angle_base::scan_angle_base(pi_list* list) : parm_float(list) {}

pixel_count_base::pixel_count_base(pi_list* list) : parm_long(list) { SetStepDivisor(50); }

aspect_ratio_base::aspect_ratio_base(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Aspect ratio", nullptr, kAspectRatios, 0});
}

parameter_select_scan::parameter_select_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Parameter select", "Display", kMainInterleave, 0});
}

tip_serial_number_scan::tip_serial_number_scan(pi_list* list) : parm_text(list, kLength) {
    Texts(*this, "Tip serial number", nullptr);
}

scan_size_scan::scan_size_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Scan size", nullptr, uVolt, 0, 0, 1000000, {.rel = 0.1f, .min = 2}});
}

x_offset_scan::x_offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"X offset", nullptr, uNm, 0, -1000000, 1000000, {.min = 1}});
}

y_offset_scan::y_offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Y offset", nullptr, uNm, 0, -1000000, 1000000, {.min = 1}});
}

rotate_ang_scan::rotate_ang_scan(pi_list* list) : scan_angle_base(list) {
    Configure(*this,
              Real{"Rotate Ang.", "Scan angle", uDegree, 0, 0, kTwoPi, {.abs = kTwoPi / 72}, 10});
}

samps_line_scan::samps_line_scan(pi_list* list) : pixel_count_base(list) {
    Configure(*this, Integer{"Samps/line", "Samples/line", uNone, 512, 128, 512, {}, 50});
}

lines_scan::lines_scan(pi_list* list) : pixel_count_base(list) {
    Configure(*this, Integer{"Lines", nullptr, uNone, 512, 2, 65536, {}, 50});
}

aspect_ratio_scan::aspect_ratio_scan(pi_list* list) : aspect_ratio_base(list) {}

bidirectional_scan_scan::bidirectional_scan_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Bidirectional scan", nullptr, kDisabledEnabled, 0});
}

scan_line_shift_scan::scan_line_shift_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Scan line shift", nullptr, uNone, 0, -5, 5, {.abs = 0.1f}});
}
