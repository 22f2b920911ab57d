#include "PC/plists/scan/interleave.h"

#include "PC/plists/scan/scanparm.h"

using namespace scanparm;

drift_base::drift_base(pi_list* list) : parm_float(list) {
    SetStepDivisor(10);
    SetLimits(-32767, 32767);
    SetSteps(0.1f, 0, 0.11f);
}

operating_mode_scan::operating_mode_scan(pi_list* list)
    : parm_select(list), items_{"Idle",  "Image",        "Scope",  "Engage", "Sweep",
                                "Force", "Force Volume", "Meters", nullptr} {
    Configure(*this, Selection{"Operating mode", nullptr, items_.data(), 0});
}

lift_rate_scan::lift_rate_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"Lift rate", nullptr, uNone, 0, 0.00390625f, 4, {.rel = 0.1f, .min = 0.00390625f}});
}

x_drift_scan::x_drift_scan(pi_list* list) : drift_base(list) { Texts(*this, "X drift", nullptr); }

y_drift_scan::y_drift_scan(pi_list* list) : drift_base(list) { Texts(*this, "Y drift", nullptr); }

step_xy_size_scan::step_xy_size_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Step XY size", nullptr, uVolt, 300, 0, 440, {.rel = 0.1f, .min = 1}});
}

cycles_scan::cycles_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Cycles", nullptr, uNone, 10, 0, 400, {.rel = 0.1f, .min = 1}});
}

step_xy_period_scan::step_xy_period_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Step XY period", nullptr, uSecond, 0.005f, 0.001f, 0.1f, {.rel = 0.1f}});
}

engage_setpoint_scan::engage_setpoint_scan(pi_list* list) : parm_float(list) {
    Configure(
        *this,
        Real{"Engage Setpoint", nullptr, uNone, 1, 0.5f, 2, {.abs = 0.01f, .min = 0.01f}, 16});
}

drive_feedback_scan::drive_feedback_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Drive feedback", nullptr, kDisabledEnabled, 0});
}

drive_time_scan::drive_time_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Drive time", nullptr, uMilliSecond, 0, 0, 100, {.rel = 0.1f, .min = 0.001f}});
}

drive_setpoint_scan::drive_setpoint_scan(pi_list* list) : parm_float(list) {
    Configure(*this,
              Real{"Drive setpoint", nullptr, uNone, 1, 0.5f, 2, {.abs = 0.01f, .min = 0.01f}, 16});
}

drive_gain_scan::drive_gain_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Drive gain", nullptr, uNone, 80, 0, 32767, {.rel = 0.1f}});
}

gain_start_scan::gain_start_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Gain start", nullptr, uNone, 80, 1, 32767, {.rel = 0.1f}});
}

gain_end_scan::gain_end_scan(pi_list* list) : gain_start_scan(list) {
    Configure(*this, Real{"Gain end", nullptr, uNone, 160, 1, 32767, {.rel = 0.1f}});
}

gain_incr_scan::gain_incr_scan(pi_list* list) : gain_start_scan(list) {
    Configure(*this, Real{"Gain incr", nullptr, uNone, 1, 0, 1024, {.rel = 0.1f}});
}

pro_gain_factor_scan::pro_gain_factor_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Pro. Gain factor", nullptr, uNone, 1.5f, 0, 10, {.rel = 0.1f}});
}

max_shift_scan::max_shift_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Max shift", nullptr, uNone, 0.02f, 0, 0.2f, {.rel = 0.1f}});
}

lines_gain_scan::lines_gain_scan(pi_list* list) : parm_long(list) {
    Configure(*this, Integer{"Lines/gain", nullptr, uNone, 8, 1, 20, {.rel = 0.1f}});
}

gain_offset_scan::gain_offset_scan(pi_list* list) : parm_float(list) {
    Configure(*this, Real{"Gain offset", nullptr, uNone, 0.95f, 0, 2, {.rel = 0.1f}});
}

auto_gain_scan::auto_gain_scan(pi_list* list) : parm_select(list) {
    Configure(*this, Selection{"Auto Gain", nullptr, kDisabledEnabled, 0});
}
