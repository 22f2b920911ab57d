#include "PC/plists/scan/rate.h"

#include "PC/plists/scan/scanparm.h"

using namespace scanparm;

namespace {

const char* const kVoltsMetric[] = {"Volts", "Metric", nullptr};
const char* const kSingleDual[] = {"Single", "Dual", nullptr};
const char* const kAutoPatterns[] = {"Linear", "Square", nullptr};
const char* const kUpDown[] = {"Up", "Down", nullptr};

}  // namespace

y_disable_scan::y_disable_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Y disable", "Slow scan axis", kDisabledEnabled, 1});
}

scan_rate_scan::scan_rate_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Scan rate", nullptr, uHertz, 1, 0, 10000, {.rel = 0.1f}});
}

tip_velocity_scan::tip_velocity_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Tip velocity", nullptr, uMicronPerSecond, 1, 0, 1000000000.0f, {.rel = 0.1f}});
}

minimum_scan_rate_scan::minimum_scan_rate_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Minimum scan rate", nullptr, uHertz, 0.1f, 0.001f, 10, {.rel = 0.1f}, 1});
}

step_size_scan::step_size_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Step size", nullptr, uNm, 1, 1, 40, {.abs = 1, .min = 1, .quantum = 1}, 50});
}

units_scan::units_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Units", nullptr, kVoltsMetric, 0});
}

color_table_scan::color_table_scan(pi_list* list) : parm_long(list) {
    Configure(*this,
              Integer{"Color table", nullptr, uNone, 2, 0, 21, {.abs = 1, .min = 1, .quantum = 1}});
}

scope_dualtrace_scan::scope_dualtrace_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Scope dualtrace", nullptr, kSingleDual, 0});
}

auto_x_sep_scan::auto_x_sep_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"Auto X Sep", "X separation", uVolt, 0, 0, 1000000, {.min = 1}, kNumberCounts, 4});
}

auto_y_sep_scan::auto_y_sep_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"Auto Y Sep", "Y separation", uVolt, 0, 0, 1000000, {.min = 1}, kNumberCounts, 4});
}

auto_pattern_scan::auto_pattern_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Auto pattern", "Pattern", kAutoPatterns, 0});
}

auto_number_scan::auto_number_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Auto number",
                             "Capture number",
                             uNone,
                             2,
                             2,
                             1024,
                             {.abs = 1, .min = 1, .quantum = 1},
                             100});
}

capture_direction_scan::capture_direction_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Capture direction", nullptr, kUpDown, 0});
}

capture_prelines_scan::capture_prelines_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Capture prelines: ",
                          "Capture pre-lines",
                          uPercent,
                          50,
                          0,
                          100,
                          {.abs = 0.1f, .min = 1, .quantum = 1},
                          100});
}
