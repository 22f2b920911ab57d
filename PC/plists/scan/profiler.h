// Scan-list parameters of the long-range profiler (length, speed, positions, tilt, direction, axis,
// ramp-up and backlash removal, 3-D display density), of the four-point probe, and the two
// high-voltage outputs of the signal-access extender.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

// Asks the window layer to redisplay every value field at its next step.
void RedisplayValueFields();

// What every profiler parameter adds to its value type: accepting a change redisplays every value
// field, so that the profiler panels show the values derived from the changed one.
template <class Value>
class profiler_base : public Value {
public:
    explicit profiler_base(pi_list* list) : Value(list) {}
    void Accept(const char* text) override {
        Value::Accept(text);
        RedisplayValueFields();
    }
};

class profiler_profiling_scan : public profiler_base<parm_select> {
public:
    explicit profiler_profiling_scan(pi_list* list);
};

class profiler_length_goal_scan : public profiler_base<parm_float> {
public:
    explicit profiler_length_goal_scan(pi_list* list);
};

class profiler_length_actual_scan : public profiler_base<parm_float> {
public:
    explicit profiler_length_actual_scan(pi_list* list);
};

class profiler_speed_scan : public profiler_base<parm_float> {
public:
    explicit profiler_speed_scan(pi_list* list);
};

class profiler_scan_time_scan : public profiler_base<parm_float> {
public:
    explicit profiler_scan_time_scan(pi_list* list);
};

class profiler_resolution_scan : public profiler_base<parm_float> {
public:
    explicit profiler_resolution_scan(pi_list* list);
};

class profiler_x_position_scan : public profiler_base<parm_float> {
public:
    explicit profiler_x_position_scan(pi_list* list);
};

class profiler_y_position_scan : public profiler_base<parm_float> {
public:
    explicit profiler_y_position_scan(pi_list* list);
};

class profiler_z_position_scan : public profiler_base<parm_float> {
public:
    explicit profiler_z_position_scan(pi_list* list);
};

class profiler_profiler_position_scan : public profiler_base<parm_float> {
public:
    explicit profiler_profiler_position_scan(pi_list* list);
};

class profiler_tilt_angle_scan : public profiler_base<parm_float> {
public:
    explicit profiler_tilt_angle_scan(pi_list* list);
};

class profiler_direction_scan : public profiler_base<parm_select> {
public:
    explicit profiler_direction_scan(pi_list* list);
};

class profiler_axis_scan : public profiler_base<parm_select> {
public:
    explicit profiler_axis_scan(pi_list* list);
};

class profiler_ramp_up_ideal_distance_multiplier_scan : public profiler_base<parm_long> {
public:
    explicit profiler_ramp_up_ideal_distance_multiplier_scan(pi_list* list);
};

class profiler_ramp_up_total_distance_minimum_scan : public profiler_base<parm_float> {
public:
    explicit profiler_ramp_up_total_distance_minimum_scan(pi_list* list);
};

class profiler_ramp_up_total_distance_goal_scan : public profiler_base<parm_float> {
public:
    explicit profiler_ramp_up_total_distance_goal_scan(pi_list* list);
};

class profiler_backlash_removal_distance_scan : public profiler_base<parm_float> {
public:
    explicit profiler_backlash_removal_distance_scan(pi_list* list);
};

class profiler_backlash_removal_speed_scan : public profiler_base<parm_float> {
public:
    explicit profiler_backlash_removal_speed_scan(pi_list* list);
};

class profiler_num_profile_axis_display_points_3d_scan : public profiler_base<parm_long> {
public:
    explicit profiler_num_profile_axis_display_points_3d_scan(pi_list* list);
};

class high_voltage_scan : public parm_float {
public:
    high_voltage_scan(pi_list* list, int group);
    // Always in use without the signal-access extender; with it, while the group's output is
    // active in the present mode (the bias item when piezo response drives the tip, else the
    // second analog output).
    bool HasValue() const override;
    // The signal group the output belongs to (ImageMainGroup or ImageInterGroup).
    int Group() const { return group_; }

protected:
    int group_;
};

class fourpt_current_scan : public parm_select {
public:
    explicit fourpt_current_scan(pi_list* list);
};

class fourpt_ishunt_scan : public parm_select {
public:
    explicit fourpt_ishunt_scan(pi_list* list);
};

class fourpt_gain_scan : public parm_select {
public:
    explicit fourpt_gain_scan(pi_list* list);
};

class fourpt_mplexer_scan : public parm_select {
public:
    explicit fourpt_mplexer_scan(pi_list* list);
};

class fourpt_mmode_scan : public parm_select {
public:
    explicit fourpt_mmode_scan(pi_list* list);
};

class fourpt_fdbkgain_scan : public parm_select {
public:
    explicit fourpt_fdbkgain_scan(pi_list* list);
};

class fourpt_lasergain_scan : public parm_select {
public:
    explicit fourpt_lasergain_scan(pi_list* list);
};

class fourpt_lock_in_freq_scan : public parm_select {
public:
    explicit fourpt_lock_in_freq_scan(pi_list* list);
};

class fourpt_integrationtime_scan : public parm_select {
public:
    explicit fourpt_integrationtime_scan(pi_list* list);
};

class fourpt_sdthreshold_scan : public parm_float {
public:
    explicit fourpt_sdthreshold_scan(pi_list* list);
};
