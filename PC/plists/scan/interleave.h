// Scan-list parameters of the operating mode, the lift rate, the XY drift correction and step
// test, the engage and drive set-points, the drive feedback and gain, and the automatic gain
// search.
#pragma once
#include <array>
#include <cstdint>

#include "PC/params/parm.h"

class operating_mode_scan : public parm_select {
public:
    explicit operating_mode_scan(pi_list* list);
    static constexpr int kModeCount = 8;

private:
    // The class owns its item table, ended by a null entry.
    std::array<const char*, kModeCount + 1> items_;
};

class lift_rate_scan : public parm_float {
public:
    explicit lift_rate_scan(pi_list* list);
};

// What the X and Y drift have in common; no tag text of its own.
class drift_base : public parm_float {
public:
    explicit drift_base(pi_list* list);
};

class x_drift_scan : public drift_base {
public:
    explicit x_drift_scan(pi_list* list);
};

class y_drift_scan : public drift_base {
public:
    explicit y_drift_scan(pi_list* list);
};

class step_xy_size_scan : public parm_float {
public:
    explicit step_xy_size_scan(pi_list* list);
};

class cycles_scan : public parm_long {
public:
    explicit cycles_scan(pi_list* list);
};

class step_xy_period_scan : public parm_float {
public:
    explicit step_xy_period_scan(pi_list* list);
};

class engage_setpoint_scan : public parm_float {
public:
    explicit engage_setpoint_scan(pi_list* list);
};

class drive_feedback_scan : public parm_select {
public:
    explicit drive_feedback_scan(pi_list* list);
};

class drive_time_scan : public parm_float {
public:
    explicit drive_time_scan(pi_list* list);
};

class drive_setpoint_scan : public parm_float {
public:
    explicit drive_setpoint_scan(pi_list* list);
};

class drive_gain_scan : public parm_float {
public:
    explicit drive_gain_scan(pi_list* list);
};

class gain_start_scan : public parm_float {
public:
    explicit gain_start_scan(pi_list* list);
};

class gain_end_scan : public gain_start_scan {
public:
    explicit gain_end_scan(pi_list* list);
};

class gain_incr_scan : public gain_start_scan {
public:
    explicit gain_incr_scan(pi_list* list);
};

class pro_gain_factor_scan : public parm_float {
public:
    explicit pro_gain_factor_scan(pi_list* list);
};

class max_shift_scan : public parm_float {
public:
    explicit max_shift_scan(pi_list* list);
};

class lines_gain_scan : public parm_long {
public:
    explicit lines_gain_scan(pi_list* list);
};

class gain_offset_scan : public parm_float {
public:
    explicit gain_offset_scan(pi_list* list);
};

class auto_gain_scan : public parm_select {
public:
    explicit auto_gain_scan(pi_list* list);
};
