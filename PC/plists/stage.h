// The stage list ("Stage list", kind 65): the set-up of the motorised sample stage, kept in the
// stage file ("stage.par", or a stage model's own file) as the list's text form:
//
//   \*Stage list
//   \<key>: <value>          one line per entry that holds a value, in insertion order
//
// Insertion order: the axis groups X, Y, Optics and SPM, the chamber stage's Z motors CMZ1-CMZ3
// with its tilts and safety distance, the axis groups Aux, Tilt and Deskew, then the common
// entries (controller addresses, origins, calibration, SPM safety distances, remembered
// positions, the stage program). An axis group is one axis's motion-controller set-up; the servo
// set-up of X, Y, Optics and SPM exists only on equipment of Microscope choice 14 and above, so a
// list holds 303 entries below that and 372 from there. Lines carry keys; unknown keys are
// skipped, and after a load every value is brought within its limits.
//
// The stage object makes the one list, publishes it in `Pstage` before building it and deletes
// it with itself. Entries that read other stage entries (SPM steps, origins, safety minimums, the
// chamber motors' micrometres, the relative positions' formats) read them in `Pstage`; a list
// read while none is published reads its own.
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/plists/rows.h"

// An integer whose list text is bare upper-case hexadecimal ("%lX": 528 is "210", -1 is
// "FFFFFFFF"), never followed by "linked". Display and editing stay those of parm_hex.
class parm_stage_hex : public parm_hex {
public:
    explicit parm_stage_hex(pi_list* list) : parm_hex(list) {}
    bool WriteValue(char*& cursor, const char* end) override;
    // Blanks, then a hex number as "%lX" reads it (the low 32 bits are kept); the cursor moves
    // past what was used. Without a number value and cursor stay. Either way the entry is set.
    void ReadValue(const char*& cursor) override;
};

// A distance in micrometres kept at whole steps of the SPM motor, u = "SPM units/count": the
// editing increment, minimum step and minimum are u; a read raises the value to u, lowers it to
// the maximum, rounds it down to whole steps and keeps what it answers. The rounding adds 0.005
// um first, or half a step where a step is below 0.01 um (0.005 um would be a whole step there
// and every read would add one). While u is 0 (no stage file yet) the value is only limited.
class parm_spm_step : public parm_float {
public:
    explicit parm_spm_step(pi_list* list);
    float Increment() override;
    float MinStep() override;
    float Min() override;
    float get_value(int selector) override;

private:
    float StepLength();
};

// Accessor, class and tag of every entry, in insertion order (with the servo set-up).
#define STAGE_PLIST_ACCESSORS(X)                       \
    X(parm_long, x_axis, 0x50a5)                       \
    X(parm_long, x_axis_sign, 0x50a6)                  \
    X(parm_long, x_axis_display_sign, 0x50a7)          \
    X(parm_long, x_axis_trackball_sign, 0x50a8)        \
    X(parm_long, x_maximum_count, 0x50a9)              \
    X(parm_long, x_minimum_count, 0x50aa)              \
    X(parm_long, x_acceleration, 0x50ab)               \
    X(parm_long, x_settle_time, 0x50d2)                \
    X(parm_long, x_deceleration, 0x50ac)               \
    X(parm_long, x_start_speed, 0x50ad)                \
    X(parm_long, x_speed, 0x50ae)                      \
    X(parm_long, x_filter_zero, 0x50af)                \
    X(parm_long, x_filter_pole, 0x50b0)                \
    X(parm_long, x_filter_gain, 0x50b1)                \
    X(parm_long, x_sample_timer, 0x50b2)               \
    X(parm_long, x_initial_status, 0x50b3)             \
    X(parm_float, x_units_count, 0x50b4)               \
    X(parm_string, x_format, 0x50b5)                   \
    X(parm_long, x_manual_speed, 0x50b6)               \
    X(parm_long, x_manual_acceleration, 0x50b7)        \
    X(parm_long, x_manual_deceleration, 0x50b8)        \
    X(parm_float, x_manual_multiplier, 0x50b9)         \
    X(parm_float, x_manual_quadratic, 0x50ba)          \
    X(parm_long, x_manual_filter_zero, 0x50bb)         \
    X(parm_long, x_manual_filter_pole, 0x50bc)         \
    X(parm_long, x_manual_filter_gain, 0x50bd)         \
    X(parm_long, x_manual_sample_timer, 0x50be)        \
    X(parm_float, x_dual_units_count, 0x50bf)          \
    X(parm_float, x_derivative, 0x50c0)                \
    X(parm_float, x_integrator, 0x50c1)                \
    X(parm_float, x_proportional, 0x50c2)              \
    X(parm_float, x_manual_derivative, 0x50c3)         \
    X(parm_float, x_manual_integrator, 0x50c4)         \
    X(parm_float, x_manual_proportional, 0x50c5)       \
    X(parm_long, x_off_on_error, 0x50c6)               \
    X(parm_long, x_idle_state, 0x50c7)                 \
    X(parm_long, x_motor_type, 0x50c8)                 \
    X(parm_long, x_encoder_config, 0x50c9)             \
    X(parm_long, x_dual_loop, 0x50ca)                  \
    X(parm_long, x_error_limit, 0x50cb)                \
    X(parm_float, x_integrator_limit, 0x50cc)          \
    X(parm_float, x_torque_limit, 0x50cd)              \
    X(parm_string, x_init_macro, 0x50ce)               \
    X(parm_long, x_max_error, 0x50d1)                  \
    X(parm_long, y_axis, 0x50d3)                       \
    X(parm_long, y_axis_sign, 0x50d4)                  \
    X(parm_long, y_axis_display_sign, 0x50d5)          \
    X(parm_long, y_maximum_count, 0x50d6)              \
    X(parm_long, y_minimum_count, 0x50d7)              \
    X(parm_long, y_acceleration, 0x50d8)               \
    X(parm_long, y_settle_time, 0x50ff)                \
    X(parm_long, y_deceleration, 0x50d9)               \
    X(parm_long, y_start_speed, 0x50da)                \
    X(parm_long, y_speed, 0x50db)                      \
    X(parm_long, y_filter_zero, 0x50dc)                \
    X(parm_long, y_filter_pole, 0x50dd)                \
    X(parm_long, y_filter_gain, 0x50de)                \
    X(parm_long, y_sample_timer, 0x50df)               \
    X(parm_long, y_initial_status, 0x50e0)             \
    X(parm_float, y_units_count, 0x50e1)               \
    X(parm_string, y_format, 0x50e2)                   \
    X(parm_long, y_manual_speed, 0x50e3)               \
    X(parm_long, y_manual_acceleration, 0x50e4)        \
    X(parm_long, y_manual_deceleration, 0x50e5)        \
    X(parm_float, y_manual_multiplier, 0x50e6)         \
    X(parm_float, y_manual_quadratic, 0x50e7)          \
    X(parm_long, y_manual_filter_zero, 0x50e8)         \
    X(parm_long, y_manual_filter_pole, 0x50e9)         \
    X(parm_long, y_manual_filter_gain, 0x50ea)         \
    X(parm_long, y_manual_sample_timer, 0x50eb)        \
    X(parm_float, y_dual_units_count, 0x50ec)          \
    X(parm_float, y_derivative, 0x50ed)                \
    X(parm_float, y_integrator, 0x50ee)                \
    X(parm_float, y_proportional, 0x50ef)              \
    X(parm_float, y_manual_derivative, 0x50f0)         \
    X(parm_float, y_manual_integrator, 0x50f1)         \
    X(parm_float, y_manual_proportional, 0x50f2)       \
    X(parm_long, y_off_on_error, 0x50f3)               \
    X(parm_long, y_idle_state, 0x50f4)                 \
    X(parm_long, y_motor_type, 0x50f5)                 \
    X(parm_long, y_encoder_config, 0x50f6)             \
    X(parm_long, y_dual_loop, 0x50f7)                  \
    X(parm_long, y_error_limit, 0x50f8)                \
    X(parm_float, y_integrator_limit, 0x50f9)          \
    X(parm_float, y_torque_limit, 0x50fa)              \
    X(parm_string, y_init_macro, 0x50fb)               \
    X(parm_long, y_max_error, 0x50fe)                  \
    X(parm_long, optics_axis, 0x505f)                  \
    X(parm_long, optics_axis_sign, 0x5060)             \
    X(parm_long, optics_axis_display_sign, 0x5061)     \
    X(parm_long, optics_maximum_count, 0x5062)         \
    X(parm_long, optics_minimum_count, 0x5063)         \
    X(parm_long, optics_acceleration, 0x5064)          \
    X(parm_long, optics_deceleration, 0x5065)          \
    X(parm_long, optics_start_speed, 0x5066)           \
    X(parm_long, optics_speed, 0x5067)                 \
    X(parm_long, optics_filter_zero, 0x5068)           \
    X(parm_long, optics_filter_pole, 0x5069)           \
    X(parm_long, optics_filter_gain, 0x506a)           \
    X(parm_long, optics_sample_timer, 0x506b)          \
    X(parm_long, optical_initial_status, 0x506c)       \
    X(parm_float, optics_units_count, 0x506d)          \
    X(parm_string, optics_format, 0x506e)              \
    X(parm_long, optics_manual_speed, 0x506f)          \
    X(parm_long, optics_manual_acceleration, 0x5070)   \
    X(parm_long, optics_settle_time, 0x5081)           \
    X(parm_long, optics_manual_deceleration, 0x5071)   \
    X(parm_float, optics_manual_multiplier, 0x5072)    \
    X(parm_float, optics_manual_quadratic, 0x5073)     \
    X(parm_float, optics_derivative, 0x5074)           \
    X(parm_float, optics_integrator, 0x5075)           \
    X(parm_float, optics_proportional, 0x5076)         \
    X(parm_long, optics_off_on_error, 0x5077)          \
    X(parm_long, optics_motor_type, 0x5078)            \
    X(parm_long, optics_encoder_config, 0x5079)        \
    X(parm_long, optics_dual_loop, 0x507a)             \
    X(parm_long, optics_error_limit, 0x507b)           \
    X(parm_float, optics_integrator_limit, 0x507c)     \
    X(parm_float, optics_torque_limit, 0x507d)         \
    X(parm_long, optics_spm_move_simultaneous, 0x5161) \
    X(parm_long, optics_max_error, 0x5080)             \
    X(parm_long, spm_axis, 0x5082)                     \
    X(parm_long, spm_axis_sign, 0x5083)                \
    X(parm_long, spm_axis_display_sign, 0x5084)        \
    X(parm_long, spm_maximum_count, 0x5085)            \
    X(parm_long, spm_minimum_count, 0x5086)            \
    X(parm_long, spm_acceleration, 0x5087)             \
    X(parm_long, spm_deceleration, 0x5088)             \
    X(parm_long, spm_start_speed, 0x5089)              \
    X(parm_long, spm_speed, 0x508a)                    \
    X(parm_long, spm_filter_zero, 0x508b)              \
    X(parm_long, spm_filter_pole, 0x508c)              \
    X(parm_long, spm_filter_gain, 0x508d)              \
    X(parm_long, spm_sample_timer, 0x508e)             \
    X(parm_long, spm_initial_status, 0x508f)           \
    X(parm_float, spm_units_count, 0x5090)             \
    X(parm_string, spm_format, 0x5091)                 \
    X(parm_long, spm_manual_speed, 0x5092)             \
    X(parm_long, spm_manual_acceleration, 0x5093)      \
    X(parm_long, spm_settle_time, 0x50a4)              \
    X(parm_long, spm_manual_deceleration, 0x5094)      \
    X(parm_float, spm_manual_multiplier, 0x5095)       \
    X(parm_float, spm_manual_quadratic, 0x5096)        \
    X(parm_float, spm_derivative, 0x5097)              \
    X(parm_float, spm_integrator, 0x5098)              \
    X(parm_float, spm_proportional, 0x5099)            \
    X(parm_long, spm_off_on_error, 0x509a)             \
    X(parm_long, spm_motor_type, 0x509b)               \
    X(parm_long, spm_encoder_config, 0x509c)           \
    X(parm_long, spm_dual_loop, 0x509d)                \
    X(parm_long, spm_error_limit, 0x509e)              \
    X(parm_float, spm_integrator_limit, 0x509f)        \
    X(parm_float, spm_torque_limit, 0x50a0)            \
    X(parm_long, spm_max_error, 0x50a3)                \
    X(parm_long, last_cmz1_count, 0x5162)              \
    X(parm_long, last_cmz1_count_um, 0x5163)           \
    X(parm_long, cmz1_maximum_count, 0x5164)           \
    X(parm_long, cmz1_minimum_count, 0x5165)           \
    X(parm_long, cmz1_acceleration, 0x5166)            \
    X(parm_long, cmz1_manual_acceleration, 0x5167)     \
    X(parm_long, cmz1_manual_speed, 0x5168)            \
    X(parm_long, cmz1_start_speed, 0x5169)             \
    X(parm_long, cmz1_speed, 0x516a)                   \
    X(parm_long, cmz1_initial_position, 0x516b)        \
    X(parm_long, last_cmz2_count, 0x516c)              \
    X(parm_long, last_cmz2_count_um, 0x516d)           \
    X(parm_long, cmz2_maximum_count, 0x516e)           \
    X(parm_long, cmz2_minimum_count, 0x516f)           \
    X(parm_long, cmz2_acceleration, 0x5170)            \
    X(parm_long, cmz2_manual_acceleration, 0x5171)     \
    X(parm_long, cmz2_manual_speed, 0x5172)            \
    X(parm_long, cmz2_start_speed, 0x5173)             \
    X(parm_long, cmz2_speed, 0x5174)                   \
    X(parm_long, cmz2_initial_position, 0x5175)        \
    X(parm_long, last_cmz3_count, 0x5176)              \
    X(parm_long, last_cmz3_count_um, 0x5177)           \
    X(parm_long, cmz3_maximum_count, 0x5178)           \
    X(parm_long, cmz3_minimum_count, 0x5179)           \
    X(parm_long, cmz3_acceleration, 0x517a)            \
    X(parm_long, cmz3_manual_acceleration, 0x517b)     \
    X(parm_long, cmz3_manual_speed, 0x517c)            \
    X(parm_long, cmz3_start_speed, 0x517d)             \
    X(parm_long, cmz3_speed, 0x517e)                   \
    X(parm_long, cmz3_initial_position, 0x517f)        \
    X(parm_float, y_tilt, 0x5180)                      \
    X(parm_float, x_tilt, 0x5181)                      \
    X(parm_float, safety_distance, 0x5182)             \
    X(parm_long, aux_axis, 0x5100)                     \
    X(parm_long, aux_axis_sign, 0x5101)                \
    X(parm_long, aux_maximum_count, 0x5102)            \
    X(parm_long, aux_minimum_count, 0x5103)            \
    X(parm_long, aux_acceleration, 0x5104)             \
    X(parm_long, aux_deceleration, 0x5105)             \
    X(parm_long, aux_speed, 0x5106)                    \
    X(parm_long, aux_initial_status, 0x5107)           \
    X(parm_float, aux_units_count, 0x5108)             \
    X(parm_string, aux_format, 0x5109)                 \
    X(parm_long, aux_load_count, 0x510a)               \
    X(parm_long, aux_manual_speed, 0x510b)             \
    X(parm_long, aux_manual_acceleration, 0x510c)      \
    X(parm_long, aux_settle_time, 0x5123)              \
    X(parm_long, aux_manual_deceleration, 0x510d)      \
    X(parm_float, aux_derivative, 0x510e)              \
    X(parm_float, aux_integrator, 0x510f)              \
    X(parm_float, aux_proportional, 0x5110)            \
    X(parm_long, aux_off_on_error, 0x5111)             \
    X(parm_long, aux_idle_state, 0x5112)               \
    X(parm_long, aux_motor_type, 0x5113)               \
    X(parm_long, aux_encoder_config, 0x5114)           \
    X(parm_long, aux_dual_loop, 0x5115)                \
    X(parm_long, aux_error_limit, 0x5116)              \
    X(parm_float, aux_integrator_limit, 0x5117)        \
    X(parm_float, aux_torque_limit, 0x5118)            \
    X(parm_long, aux_max_error, 0x5119)                \
    X(parm_long, aux_offset, 0x511a)                   \
    X(parm_string, aux_init_macro, 0x511b)             \
    X(parm_long, aux_timer, 0x511c)                    \
    X(parm_long, aux_sensor_inputs, 0x511d)            \
    X(parm_float, aux_magnetic_cycle, 0x511e)          \
    X(parm_long, aux_zero_phase, 0x511f)               \
    X(parm_long, aux_encoder_factor, 0x5120)           \
    X(parm_long, tilt_axis, 0x5124)                    \
    X(parm_long, tilt_axis_sign, 0x5125)               \
    X(parm_long, tilt_maximum_count, 0x5126)           \
    X(parm_long, tilt_minimum_count, 0x5127)           \
    X(parm_long, tilt_acceleration, 0x5128)            \
    X(parm_long, tilt_deceleration, 0x5129)            \
    X(parm_long, tilt_speed, 0x512a)                   \
    X(parm_long, tilt_initial_status, 0x512b)          \
    X(parm_float, tilt_units_count, 0x512c)            \
    X(parm_string, tilt_format, 0x512d)                \
    X(parm_long, tilt_settle_time, 0x513f)             \
    X(parm_float, tilt_derivative, 0x512e)             \
    X(parm_float, tilt_integrator, 0x512f)             \
    X(parm_float, tilt_proportional, 0x5130)           \
    X(parm_long, tilt_off_on_error, 0x5131)            \
    X(parm_long, tilt_idle_state, 0x5132)              \
    X(parm_long, tilt_motor_type, 0x5133)              \
    X(parm_long, tilt_encoder_config, 0x5134)          \
    X(parm_long, tilt_dual_loop, 0x5135)               \
    X(parm_long, tilt_error_limit, 0x5136)             \
    X(parm_float, tilt_integrator_limit, 0x5137)       \
    X(parm_float, tilt_torque_limit, 0x5138)           \
    X(parm_long, tilt_max_error, 0x5139)               \
    X(parm_long, tilt_offset, 0x513a)                  \
    X(parm_string, tilt_init_macro, 0x513b)            \
    X(parm_long, tilt_encoder_factor, 0x513c)          \
    X(parm_long, deskew_axis, 0x5140)                  \
    X(parm_long, deskew_axis_sign, 0x5141)             \
    X(parm_long, deskew_maximum_count, 0x5142)         \
    X(parm_long, deskew_minimum_count, 0x5143)         \
    X(parm_long, deskew_acceleration, 0x5144)          \
    X(parm_long, deskew_deceleration, 0x5145)          \
    X(parm_long, deskew_speed, 0x5146)                 \
    X(parm_long, deskew_initial_status, 0x5147)        \
    X(parm_float, deskew_units_count, 0x5148)          \
    X(parm_string, deskew_format, 0x5149)              \
    X(parm_long, deskew_settle_time, 0x515b)           \
    X(parm_float, deskew_derivative, 0x514a)           \
    X(parm_float, deskew_integrator, 0x514b)           \
    X(parm_float, deskew_proportional, 0x514c)         \
    X(parm_long, deskew_off_on_error, 0x514d)          \
    X(parm_long, deskew_idle_state, 0x514e)            \
    X(parm_long, deskew_motor_type, 0x514f)            \
    X(parm_long, deskew_encoder_config, 0x5150)        \
    X(parm_long, deskew_dual_loop, 0x5151)             \
    X(parm_long, deskew_error_limit, 0x5152)           \
    X(parm_float, deskew_integrator_limit, 0x5153)     \
    X(parm_float, deskew_torque_limit, 0x5154)         \
    X(parm_long, deskew_max_error, 0x5155)             \
    X(parm_long, deskew_offset, 0x5156)                \
    X(parm_string, deskew_init_macro, 0x5157)          \
    X(parm_long, deskew_encoder_factor, 0x5158)        \
    X(parm_long, move_retries, 0x5002)                 \
    X(parm_stage_hex, controller_address, 0x5000)      \
    X(parm_stage_hex, controller_2_address, 0x5001)    \
    X(parm_long, limit_sign, 0x5003)                   \
    X(parm_long, aux_limit_sign, 0x5004)               \
    X(parm_long, stage_center_x_count, 0x5005)         \
    X(parm_long, stage_center_y_count, 0x5006)         \
    X(parm_long, stage_center_x_origin, 0x5008)        \
    X(parm_long, stage_x_origin, 0x5007)               \
    X(parm_float, x_axis_scale_factor, 0x5009)         \
    X(parm_long, stage_center_y_origin, 0x500b)        \
    X(parm_long, stage_y_origin, 0x500a)               \
    X(parm_float, y_axis_scale_factor, 0x500c)         \
    X(parm_float, aux_axis_scale_factor, 0x5010)       \
    X(parm_long, stage_center_z_origin, 0x500e)        \
    X(parm_long, stage_z_origin, 0x500d)               \
    X(parm_long, coordinate_reference, 0x500f)         \
    X(parm_long, spm_x_offset, 0x5011)                 \
    X(parm_long, spm_y_offset, 0x5012)                 \
    X(parm_long, xy_final_gain, 0x5013)                \
    X(parm_long, gain_increment, 0x5014)               \
    X(parm_long, limit_reset_value, 0x5015)            \
    X(parm_float, xy_initial_cal_speed, 0x5016)        \
    X(parm_float, xy_final_cal_speed, 0x5017)          \
    X(parm_float, xy_stage_deskew_angle, 0x5018)       \
    X(parm_float, theta_initial_cal_speed, 0x5019)     \
    X(parm_float, theta_final_cal_speed, 0x501a)       \
    X(parm_long, xy_cal_window, 0x501b)                \
    X(parm_long, xy_home_pulse_sign, 0x501c)           \
    X(parm_long, cal_limit_time, 0x501d)               \
    X(parm_float, optics_cal_pull_off, 0x501e)         \
    X(parm_spm_step, spm_step_size, 0x501f)            \
    X(parm_long, manual_break_1, 0x5020)               \
    X(parm_float, manual_speed_1, 0x5021)              \
    X(parm_long, manual_break_2, 0x5022)               \
    X(parm_float, manual_speed_2, 0x5023)              \
    X(parm_long, manual_break_3, 0x5024)               \
    X(parm_float, manual_speed_3, 0x5025)              \
    X(parm_long, manual_break_4, 0x5026)               \
    X(parm_stage_hex, aux_port, 0x5027)                \
    X(parm_stage_hex, mouse_port, 0x5028)              \
    X(parm_long, max_mouse_count, 0x5029)              \
    X(parm_long, mirror_location_count, 0x502a)        \
    X(parm_long, optics_initial_locate_count, 0x502b)  \
    X(parm_long, tip_height, 0x502c)                   \
    X(parm_long, tip_z_initial_locate_count, 0x502d)   \
    X(parm_float, min_spm_safety_um, 0x502e)           \
    X(parm_float, tip_z_initial_safety_um, 0x5035)     \
    X(parm_float, tip_z_safety_um, 0x5036)             \
    X(parm_float, tip_z_inclusion_um, 0x502f)          \
    X(parm_float, tip_z_exclusion_cnts, 0x5031)        \
    X(parm_float, tip_z_inclusion_2_um, 0x5030)        \
    X(parm_float, tip_z_exclusion_2_cnts, 0x5032)      \
    X(parm_long, exclusion_warning_level, 0x5033)      \
    X(parm_long, active_exclusion_zone_1_2, 0x5034)    \
    X(parm_float, spm_safety_um, 0x5037)               \
    X(parm_spm_step, spm_engage_step_um, 0x5038)       \
    X(parm_spm_step, spm_large_engage_step_um, 0x5039) \
    X(parm_float, afm_overshoot_um, 0x503a)            \
    X(parm_float, stm_overshoot_um, 0x503b)            \
    X(parm_float, spm_withdraw_um, 0x503c)             \
    X(parm_float, min_sample_clearance_um, 0x503d)     \
    X(parm_float, spm_sample_clearance_um, 0x503e)     \
    X(parm_float, load_unload_min_um, 0x503f)          \
    X(parm_float, load_unload_height_um, 0x5040)       \
    X(parm_long, spm_clearance_count, 0x5041)          \
    X(parm_long, x_unload_count, 0x5042)               \
    X(parm_float, tip_x_count, 0x5043)                 \
    X(parm_float, tip_y_count, 0x5044)                 \
    X(parm_float, tip_x_adjustment, 0x5045)            \
    X(parm_float, tip_y_adjustment, 0x5046)            \
    X(parm_long, user_home_x_count, 0x5047)            \
    X(parm_long, user_home_y_count, 0x5048)            \
    X(parm_long, user_axis_x_count, 0x5049)            \
    X(parm_long, user_axis_y_count, 0x504a)            \
    X(parm_long, user_home_z_count, 0x504b)            \
    X(parm_long, last_x_count, 0x504c)                 \
    X(parm_long, last_y_count, 0x504d)                 \
    X(parm_long, last_optics_count, 0x504e)            \
    X(parm_long, last_spm_count, 0x504f)               \
    X(parm_select, z_position_state, 0x505d)           \
    X(parm_long, last_focus_count, 0x5050)             \
    X(parm_long, last_engage_count, 0x5051)            \
    X(parm_float, last_relative_x_count, 0x5052)       \
    X(parm_float, last_relative_y_count, 0x5053)       \
    X(parm_float, last_relative_dx, 0x5054)            \
    X(parm_float, last_relative_dy, 0x5055)            \
    X(parm_long, program_step, 0x5056)                 \
    X(parm_string, program_name, 0x5057)               \
    X(parm_long, program_reference, 0x5058)            \
    X(parm_long, minimum_sum, 0x5059)                  \
    X(parm_long, skip_frames, 0x505a)                  \
    X(parm_select, focus_on, 0x505b)                   \
    X(parm_select, allow_short_withdraw, 0x505c)       \
    X(parm_stage_hex, aux_reset_data, 0x505e)          \
    X(parm_float, x_manual_tipx_position, 0x515c)      \
    X(parm_float, y_manual_tipx_position, 0x515d)      \
    X(parm_float, z_manual_tipx_position, 0x515e)      \
    X(parm_long, coordinate_display, 0x515f)

class stage_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 65;
    static constexpr int kEntryCount = 372;
    static constexpr int kEntryCountWithoutServo = 303;
    static constexpr const char* kFileName = "stage.par";

    stage_plist() : parmlist(nullptr) { SetKind(kKind); }
    ~stage_plist() override;

    // The groups in insertion order, the servo entries where the equipment's Microscope choice
    // is 14 or above, then the common entries.
    void InitParms() override;
    // The group builders; `servo` includes the servo set-up.
    void InitXParms(bool servo);
    void InitYParms(bool servo);
    void InitOpticsParms(bool servo);
    void InitSpmParms(bool servo);
    void InitCmzParms();
    void InitAuxParms();
    void InitTiltParms();
    void InitDeskewParms();

    // Every accessor ends the program ("parmlist::search: Didn't find @%08X, in Stage list")
    // when the list lacks its entry: the servo entries of a list built without them.
#define STAGE_PLIST_DECLARE(type, name, tag) type* name();
    STAGE_PLIST_ACCESSORS(STAGE_PLIST_DECLARE)
#undef STAGE_PLIST_DECLARE

    // The accessors with their tags, in insertion order (for the name check).
    static std::span<const plrows::AccessorTag> Accessors();

private:
    // The entry of a tag as its class; a list built from other rows ends the program.
    template <class T>
    T* Typed(std::int32_t tag) {
        auto* p = dynamic_cast<T*>(search(tag, true));
        if (p == nullptr) WrongEntryClass(tag);
        return p;
    }
    [[noreturn]] static void WrongEntryClass(std::int32_t tag);
};

// The stage list in force (owned by the stage object); null without a stage.
extern stage_plist* Pstage;
