// The robot list ("Robot list", kind 67): the whole configuration of the wafer loader - the file
// version, the wafer sizes the loader serves, the prealigner, cassette detection, inventory, arm
// and stage-load positions, the jog limits, lamphouse detection, the station working copy,
// time-outs, per-size arm load positions, speeds, the cassette-size encoder table and the
// loader options. Its text form is the file robot.par in the main parameter directory:
//
//   \*Robot list
//   \<key>: <value>      one line per entry that holds a value, in insertion order
//
// Integers are written "%ld", reals "%g", choices by item text; keys are matched without regard
// to case and unknown keys are skipped. A load limits every entry to its own minimum and maximum
// (so "Arm Z Load Position 2: 20000" reads as 10000). A freshly built list writes its header
// line alone.
//
// Insertion order is tag order (0x1000-0x10F6) but for "Auto Preinventory" (0x1058) before
// "Preinventory" (0x1057), and the second group's first 18 rows: 0x1061-0x1063, 0x1065-0x1068,
// 0x106A, 0x1064, 0x1069, 0x1071, 0x1072, 0x106B-0x1070.
//
// Robot positions are integers in the robot's own units: thousandths of an inch for radial and
// Z, hundredths of a degree for theta. Entries greyed in the loader dialogs answer HasValue
// false; the rules read the current robot list (robotParms) and the current cassette's wafer
// size (cassette.h). Accessor names are the keys in snake case; a key that begins with a digit
// takes the prefix "size_" ("300 mm enable" -> size_300_mm_enable).
#pragma once
#include <cstdint>
#include <span>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"
#include "PC/plists/rows.h"

// The wafer size indexes of "Cassette Slots/Wafer Size", shared by the robot and cassette lists.
namespace wafer_size {
constexpr std::int32_t kTwoInch = 0;
constexpr std::int32_t kFourInch = 1;
constexpr std::int32_t kFiveInch = 2;
constexpr std::int32_t kSixInch = 3;
constexpr std::int32_t kEightInch25 = 4;
constexpr std::int32_t kEightInch26 = 5;
constexpr std::int32_t kSquare = 6;
constexpr std::int32_t kPhotoMask = 7;
constexpr std::int32_t k300mm = 8;
constexpr std::int32_t kUnknown = 9;
constexpr std::int32_t kAutoSize = 10;
// The item texts, index 0 first.
extern const char* const kItems[];
}  // namespace wafer_size

// A robot integer: step 1, one unit per knob step.
class robot_long_parm : public parm_long {
public:
    explicit robot_long_parm(pi_list* list);
};

// A robot real: value 1.0, each knob step a tenth of the magnitude (at least 0.00001).
class robot_float_parm : public parm_float {
public:
    explicit robot_float_parm(pi_list* list);
};

// "Cassette Slots/Wafer Size": knob stepping visits only the sizes robot.par admits (enabled,
// and in the range of "Wafer Range"), else "Unknown"; it never reaches "AutoSize".
class WaferSizeParm : public parm_select {
public:
    explicit WaferSizeParm(pi_list* list);
    void TempStep(std::int32_t steps) override;
};

// Accessor, class and tag of every entry, in insertion order.
#define ROBOT_PLIST_ACCESSORS(X)                                  \
    X(parm_long, robot_version, 0x1000)                           \
    X(parm_select, super_auto_mode, 0x1001)                       \
    X(parm_select, lark_station_data, 0x1002)                     \
    X(parm_select, wafer_range, 0x1003)                           \
    X(parm_select, size_25_2_inch_wafer_enable, 0x1004)           \
    X(parm_select, size_25_4_inch_wafer_enable, 0x1005)           \
    X(parm_select, size_25_5_inch_wafer_enable, 0x1006)           \
    X(parm_select, size_25_6_inch_wafer_enable, 0x1007)           \
    X(parm_select, size_25_8_inch_wafer_enable, 0x1008)           \
    X(parm_select, size_26_8_inch_wafer_enable, 0x1009)           \
    X(parm_select, size_12_square_wafer_enable, 0x100A)           \
    X(parm_select, photomask_enable, 0x100B)                      \
    X(parm_select, size_300_mm_enable, 0x100C)                    \
    X(parm_select, prealign_on, 0x100D)                           \
    X(parm_select, prealigner_priority, 0x100E)                   \
    X(parm_select, prealigner_lamphouse_detect, 0x100F)           \
    X(parm_select, prealigned_wafer_ref, 0x1010)                  \
    X(parm_float, prealigner_reference_angle, 0x1011)             \
    X(parm_float, square_wafer_rotation_angle, 0x1012)            \
    X(parm_float, square_wafer_unrotate_angle, 0x1013)            \
    X(parm_select, prealigner_ccd, 0x1014)                        \
    X(parm_select, prealigner_direct_load_2, 0x1015)              \
    X(parm_select, prealigner_direct_load_4, 0x1016)              \
    X(parm_select, prealigner_direct_load_5, 0x1017)              \
    X(parm_select, prealigner_direct_load_6, 0x1018)              \
    X(parm_select, prealigner_direct_load_8, 0x1019)              \
    X(parm_long, prealigner_load_position_radius_2_inch, 0x101A)  \
    X(parm_long, prealigner_load_position_theta_2_inch, 0x101B)   \
    X(parm_long, prealigner_load_position_radius_4_inch, 0x101C)  \
    X(parm_long, prealigner_load_position_theta_4_inch, 0x101D)   \
    X(parm_long, prealigner_load_position_radius_5_inch, 0x101E)  \
    X(parm_long, prealigner_load_position_theta_5_inch, 0x101F)   \
    X(parm_long, prealigner_load_position_radius_6_inch, 0x1020)  \
    X(parm_long, prealigner_load_position_theta_6_inch, 0x1021)   \
    X(parm_long, prealigner_load_position_radius_8_inch, 0x1022)  \
    X(parm_long, prealigner_load_position_theta_8_inch, 0x1023)   \
    X(parm_long, prealigner_clear_position_radius_2_inch, 0x1024) \
    X(parm_long, prealigner_clear_position_theta_2_inch, 0x1025)  \
    X(parm_long, prealigner_clear_position_radius_4_inch, 0x1026) \
    X(parm_long, prealigner_clear_position_theta_4_inch, 0x1027)  \
    X(parm_long, prealigner_clear_position_radius_5_inch, 0x1028) \
    X(parm_long, prealigner_clear_position_theta_5_inch, 0x1029)  \
    X(parm_long, prealigner_clear_position_radius_6_inch, 0x102A) \
    X(parm_long, prealigner_clear_position_theta_6_inch, 0x102B)  \
    X(parm_long, prealigner_clear_position_radius_8_inch, 0x102C) \
    X(parm_long, prealigner_clear_position_theta_8_inch, 0x102D)  \
    X(parm_select, prealigner_3rd_position_2_inch, 0x102E)        \
    X(parm_select, prealigner_3rd_position_4_inch, 0x102F)        \
    X(parm_select, prealigner_3rd_position_5_inch, 0x1030)        \
    X(parm_select, prealigner_3rd_position_6_inch, 0x1031)        \
    X(parm_select, prealigner_3rd_position_8_inch, 0x1032)        \
    X(parm_long, prealigner_3rd_r_2_inch, 0x1033)                 \
    X(parm_long, prealigner_3rd_t_2_inch, 0x1034)                 \
    X(parm_long, prealigner_3rd_r_4_inch, 0x1035)                 \
    X(parm_long, prealigner_3rd_t_4_inch, 0x1036)                 \
    X(parm_long, prealigner_3rd_r_5_inch, 0x1037)                 \
    X(parm_long, prealigner_3rd_t_5_inch, 0x1038)                 \
    X(parm_long, prealigner_3rd_r_6_inch, 0x1039)                 \
    X(parm_long, prealigner_3rd_t_6_inch, 0x103A)                 \
    X(parm_long, prealigner_3rd_r_8_inch, 0x103B)                 \
    X(parm_long, prealigner_3rd_t_8_inch, 0x103C)                 \
    X(parm_select, robot_port_number, 0x103D)                     \
    X(parm_select, robot_port_irq, 0x103E)                        \
    X(parm_select, cassette_autodetect, 0x103F)                   \
    X(parm_long, cassette_detect_radial_2, 0x1040)                \
    X(parm_long, cassette_detect_theta_2, 0x1041)                 \
    X(parm_long, cassette_detect_z_2, 0x1042)                     \
    X(parm_long, cassette_detect_radial_4, 0x1043)                \
    X(parm_long, cassette_detect_theta_4, 0x1044)                 \
    X(parm_long, cassette_detect_z_4, 0x1045)                     \
    X(parm_long, cassette_detect_radial_5, 0x1046)                \
    X(parm_long, cassette_detect_theta_5, 0x1047)                 \
    X(parm_long, cassette_detect_z_5, 0x1048)                     \
    X(parm_long, cassette_detect_radial_6, 0x1049)                \
    X(parm_long, cassette_detect_theta_6, 0x104A)                 \
    X(parm_long, cassette_detect_z_6, 0x104B)                     \
    X(parm_long, cassette_detect_radial_8_25, 0x104C)             \
    X(parm_long, cassette_detect_theta_8_25, 0x104D)              \
    X(parm_long, cassette_detect_z_8_25, 0x104E)                  \
    X(parm_long, cassette_detect_radial_8_26, 0x104F)             \
    X(parm_long, cassette_detect_theta_8_26, 0x1050)              \
    X(parm_long, cassette_detect_z_8_26, 0x1051)                  \
    X(parm_select, assume_25_eight_or_26_eight_on_det, 0x1052)    \
    X(parm_long, cassette_detect_radial_6_sq, 0x1053)             \
    X(parm_long, cassette_detect_theta_6_sq, 0x1054)              \
    X(parm_long, cassette_detect_z_6_sq, 0x1055)                  \
    X(parm_select, cassette_slots_wafer_size, 0x1056)             \
    X(parm_select, auto_preinventory, 0x1058)                     \
    X(parm_select, preinventory, 0x1057)                          \
    X(parm_long, current_slot, 0x1059)                            \
    X(parm_long, inventory, 0x105A)                               \
    X(parm_select, next_wafer_select, 0x105B)                     \
    X(parm_long, lark_x_load_position, 0x105C)                    \
    X(parm_long, lark_y_load_position, 0x105D)                    \
    X(parm_long, arm_retract_r_pos, 0x105E)                       \
    X(parm_long, arm_stroke_z1, 0x105F)                           \
    X(parm_long, arm_stroke_z2, 0x1060)                           \
    X(parm_long, calibration_radius, 0x1061)                      \
    X(parm_long, calibration_theta, 0x1062)                       \
    X(parm_long, calibration_z, 0x1063)                           \
    X(parm_long, calibration_v, 0x1065)                           \
    X(parm_long, calibration_radius_delta, 0x1066)                \
    X(parm_long, calibration_theta_delta, 0x1067)                 \
    X(parm_long, calibration_z_delta, 0x1068)                     \
    X(parm_long, calibration_v_delta, 0x106A)                     \
    X(parm_long, calibration_w, 0x1064)                           \
    X(parm_long, calibration_w_delta, 0x1069)                     \
    X(parm_long, cal_min_w_0_001_in, 0x1071)                      \
    X(parm_long, cal_max_w_0_001_in, 0x1072)                      \
    X(parm_long, cal_max_radial_0_001_in, 0x106B)                 \
    X(parm_long, cal_min_radial_0_001_in, 0x106C)                 \
    X(parm_long, cal_max_theta_0_01_deg, 0x106D)                  \
    X(parm_long, cal_min_theta_0_01_deg, 0x106E)                  \
    X(parm_long, cal_max_z_0_001_in, 0x106F)                      \
    X(parm_long, cal_min_z_0_001_in, 0x1070)                      \
    X(parm_long, lamphouse_detect_theta_min, 0x1073)              \
    X(parm_long, lamphouse_detect_theta_max, 0x1074)              \
    X(parm_long, lamphouse_detect_radial_retract, 0x1075)         \
    X(parm_long, lamphouse_detect_theta_start_scan, 0x1076)       \
    X(parm_long, lamphouse_detect_radial_start_scan, 0x1077)      \
    X(parm_long, lamphouse_detect_delta_theta_large, 0x1078)      \
    X(parm_long, lamphouse_detect_delta_theta_medium, 0x1079)     \
    X(parm_long, lamphouse_detect_delta_theta_small, 0x107A)      \
    X(parm_long, lamphouse_detect_theta_2, 0x107B)                \
    X(parm_long, lamphouse_detect_theta_4, 0x107C)                \
    X(parm_long, lamphouse_detect_theta_5, 0x107D)                \
    X(parm_long, lamphouse_detect_theta_6, 0x107E)                \
    X(parm_long, lamphouse_detect_theta_8, 0x107F)                \
    X(parm_long, lamphouse_detect_theta_max_delta, 0x1080)        \
    X(parm_select, assume_8_in_when_no_lamp_detected, 0x1081)     \
    X(parm_long, lever_arm, 0x1082)                               \
    X(parm_long, theta_perpendicular, 0x1083)                     \
    X(parm_select, door_monitor_on_off, 0x1084)                   \
    X(parm_long, door_monitor_delay_ticks, 0x1085)                \
    X(parm_select, servos_off_after_motion, 0x1086)               \
    X(parm_long, radial, 0x1087)                                  \
    X(parm_long, theta, 0x1088)                                   \
    X(parm_long, z, 0x1089)                                       \
    X(parm_long, w, 0x108A)                                       \
    X(parm_long, acceleration, 0x108B)                            \
    X(parm_long, velocity, 0x108C)                                \
    X(parm_long, delay, 0x108D)                                   \
    X(parm_long, pitch_z, 0x108E)                                 \
    X(parm_long, stroke_z, 0x108F)                                \
    X(parm_long, offset_z, 0x1090)                                \
    X(parm_long, retract_r, 0x1091)                               \
    X(parm_long, timeout_msec, 0x1092)                            \
    X(parm_long, start_scan_r, 0x1093)                            \
    X(parm_long, end_scan_r, 0x1094)                              \
    X(parm_long, start_scan_z, 0x1095)                            \
    X(parm_long, theta_scan_t, 0x1096)                            \
    X(parm_long, scan_sector, 0x1097)                             \
    X(parm_long, scan_start_r, 0x1098)                            \
    X(parm_long, scan_start_theta, 0x1099)                        \
    X(parm_long, scan_start_z, 0x109A)                            \
    X(parm_long, scan_start_w, 0x109B)                            \
    X(parm_long, timeout_general, 0x109C)                         \
    X(parm_long, timeout_for_motion, 0x109D)                      \
    X(parm_long, vireo_door_timeout_sec, 0x109E)                  \
    X(parm_long, air_table_bladder_wait_time_sec, 0x109F)         \
    X(parm_long, ionizer_delay_sec, 0x10A0)                       \
    X(parm_select, thickness_enable, 0x10A1)                      \
    X(parm_select, thickness_detect, 0x10A2)                      \
    X(parm_select, sq_wafer_error_recovery, 0x10A3)               \
    X(parm_select, i_o_card_irq, 0x10A4)                          \
    X(parm_long, arm_radial_load_position_2, 0x10A5)              \
    X(parm_long, arm_theta_load_position_2, 0x10A6)               \
    X(parm_long, arm_z_load_position_2, 0x10A7)                   \
    X(parm_long, arm_radial_load_position_4, 0x10A8)              \
    X(parm_long, arm_theta_load_position_4, 0x10A9)               \
    X(parm_long, arm_z_load_position_4, 0x10AA)                   \
    X(parm_long, arm_radial_load_position_5, 0x10AB)              \
    X(parm_long, arm_theta_load_position_5, 0x10AC)               \
    X(parm_long, arm_z_load_position_5, 0x10AD)                   \
    X(parm_long, arm_radial_load_position_6, 0x10AE)              \
    X(parm_long, arm_theta_load_position_6, 0x10AF)               \
    X(parm_long, arm_z_load_position_6, 0x10B0)                   \
    X(parm_long, arm_radial_load_position_8, 0x10B1)              \
    X(parm_long, arm_theta_load_position_8, 0x10B2)               \
    X(parm_long, arm_z_load_position_8, 0x10B3)                   \
    X(parm_long, arm_radial_load_position_6_sq, 0x10B4)           \
    X(parm_long, arm_theta_load_position_6_sq, 0x10B5)            \
    X(parm_long, arm_z_load_position_6_sq, 0x10B6)                \
    X(parm_long, arm_radial_load_pos_photomask, 0x10B7)           \
    X(parm_long, arm_theta_load_pos_photomask, 0x10B8)            \
    X(parm_long, arm_z_load_pos_photomask, 0x10B9)                \
    X(parm_long, arm_radial_load_pos_300mm, 0x10BA)               \
    X(parm_long, arm_theta_load_pos_300mm, 0x10BB)                \
    X(parm_long, arm_z_load_pos_300mm, 0x10BC)                    \
    X(parm_long, arm_w_load_position_2, 0x10BD)                   \
    X(parm_long, arm_w_load_position_4, 0x10BE)                   \
    X(parm_long, arm_w_load_position_5, 0x10BF)                   \
    X(parm_long, arm_w_load_position_6, 0x10C0)                   \
    X(parm_long, arm_w_load_position_8, 0x10C1)                   \
    X(parm_long, arm_w_load_position_6sq, 0x10C2)                 \
    X(parm_long, arm_w_load_position_photo, 0x10C3)               \
    X(parm_long, arm_w_load_position_300, 0x10C4)                 \
    X(parm_float, robot_debug_level, 0x10C5)                      \
    X(parm_select, logger, 0x10C6)                                \
    X(parm_select, robot_debug_input, 0x10C7)                     \
    X(parm_select, loader_velocity_select, 0x10C8)                \
    X(parm_long, fast_velocity_r, 0x10C9)                         \
    X(parm_long, fast_velocity_t, 0x10CA)                         \
    X(parm_long, fast_velocity_z, 0x10CB)                         \
    X(parm_long, fast_velocity_v, 0x10CC)                         \
    X(parm_long, fast_accel_r, 0x10CD)                            \
    X(parm_long, fast_accel_t, 0x10CE)                            \
    X(parm_long, fast_accel_z, 0x10CF)                            \
    X(parm_long, fast_accel_v, 0x10D0)                            \
    X(parm_long, slow_velocity_r, 0x10D1)                         \
    X(parm_long, slow_velocity_t, 0x10D2)                         \
    X(parm_long, slow_velocity_z, 0x10D3)                         \
    X(parm_long, slow_velocity_v, 0x10D4)                         \
    X(parm_long, slow_accel_r, 0x10D5)                            \
    X(parm_long, slow_accel_t, 0x10D6)                            \
    X(parm_long, slow_accel_z, 0x10D7)                            \
    X(parm_long, slow_accel_v, 0x10D8)                            \
    X(parm_long, slow_accel_w, 0x10D9)                            \
    X(parm_long, fast_accel_w, 0x10DA)                            \
    X(parm_long, slow_velocity_w, 0x10DB)                         \
    X(parm_long, fast_velocity_w, 0x10DC)                         \
    X(parm_select, cass_encoder_0, 0x10DD)                        \
    X(parm_select, cass_encoder_1, 0x10DE)                        \
    X(parm_select, cass_encoder_2, 0x10DF)                        \
    X(parm_select, cass_encoder_3, 0x10E0)                        \
    X(parm_select, cass_encoder_4, 0x10E1)                        \
    X(parm_select, cass_encoder_5, 0x10E2)                        \
    X(parm_select, cass_encoder_6, 0x10E3)                        \
    X(parm_select, cass_encoder_7, 0x10E4)                        \
    X(parm_select, smif_enable, 0x10E5)                           \
    X(parm_select, docking_enable, 0x10E6)                        \
    X(parm_select, adv_stage_ctrl, 0x10E7)                        \
    X(parm_select, adv_wafer_door_ctrl, 0x10E8)                   \
    X(parm_select, restore_initial_orientation, 0x10E9)           \
    X(parm_select, prealign_error_recovery, 0x10EA)               \
    X(parm_long, wafers_per_cassette_2_only, 0x10EB)              \
    X(parm_long, wafers_per_cassette_4_only, 0x10EC)              \
    X(parm_long, wafers_per_cassette_5_only, 0x10ED)              \
    X(parm_long, wafers_per_cassette_6_only, 0x10EE)              \
    X(parm_long, wafers_per_cassette_square_6_only, 0x10EF)       \
    X(parm_long, wafers_per_cassette_photomask_only, 0x10F0)      \
    X(parm_long, wafers_per_cassette_300mm_only, 0x10F1)          \
    X(parm_float, vacuum_bleed_delay_sec, 0x10F2)                 \
    X(parm_long, end_effector_token, 0x10F3)                      \
    X(parm_long, prealigner_token, 0x10F4)                        \
    X(parm_long, stage_token, 0x10F5)                             \
    X(parm_long, select_cassette, 0x10F6)

class robot_plist : public parmlist {
public:
    static constexpr std::int32_t kKind = 67;
    static constexpr int kEntryCount = 247;
    static constexpr int kFirstGroupCount = 97;
    // The version of the file's contents this program writes.
    static constexpr std::int32_t kVersion = 1;

    explicit robot_plist(parmlist* parent = nullptr) : parmlist(parent) { SetKind(kKind); }
    ~robot_plist() override;

    // The first group (0x1000-0x1060), then InitMoreParms.
    void InitParms() override;
    // The second group (0x1061-0x10F6); the builder's last step.
    void InitMoreParms();

#define ROBOT_PLIST_DECLARE(type, name, tag) type* name();
    ROBOT_PLIST_ACCESSORS(ROBOT_PLIST_DECLARE)
#undef ROBOT_PLIST_DECLARE

    // The rows of both groups in insertion order, and the accessors with their tags.
    static std::span<const plrows::Row> Rows();
    static std::span<const plrows::AccessorTag> Accessors();

private:
    template <class T>
    T* Entry(std::int32_t tag);
};

// The robot list in force: set by the loader start-up, null before it. The enabled rules read
// it (a list of their own when there is none).
extern robot_plist* robotParms;

// Lets the list factory make robot and cassette lists (kinds 67 and 81). Start-up calls it; it
// also runs when the library is linked in.
void InstallLoaderListKinds();
