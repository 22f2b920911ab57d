// Scan-list parameters of the scan geometry: size, centre, rotation, samples and lines and their
// ratio, bidirectional scanning, line shift, the panel's main or interleave selection and the tip
// serial number. Size and offsets are stored in nm, the angle in radians.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

class parameter_select_scan : public parm_select {
public:
    explicit parameter_select_scan(pi_list* list);
};

class tip_serial_number_scan : public parm_text {
public:
    explicit tip_serial_number_scan(pi_list* list);
    static constexpr std::int32_t kLength = 11;
};

class scan_size_scan : public parm_float {
public:
    explicit scan_size_scan(pi_list* list);
};

class x_offset_scan : public parm_float {
public:
    explicit x_offset_scan(pi_list* list);
};

class y_offset_scan : public parm_float {
public:
    explicit y_offset_scan(pi_list* list);
};

// The angle behaviour of the scan angles; no texts of its own.
class scan_angle_base : public parm_float {
public:
    explicit scan_angle_base(pi_list* list);
};

class rotate_ang_scan : public scan_angle_base {
public:
    explicit rotate_ang_scan(pi_list* list);
};

// The power-of-two stepping of sample and line counts; no texts of its own.
class pixel_count_base : public parm_long {
public:
    explicit pixel_count_base(pi_list* list);
};

class samps_line_scan : public pixel_count_base {
public:
    explicit samps_line_scan(pi_list* list);
};

class lines_scan : public pixel_count_base {
public:
    explicit lines_scan(pi_list* list);
};

// The nine ratios of lines to samples; the image header lists build it without the stepping
// rules of the scan list's own class.
class aspect_ratio_base : public parm_select {
public:
    explicit aspect_ratio_base(pi_list* list);
};

class aspect_ratio_scan : public aspect_ratio_base {
public:
    explicit aspect_ratio_scan(pi_list* list);
};

class bidirectional_scan_scan : public parm_select {
public:
    explicit bidirectional_scan_scan(pi_list* list);
};

class scan_line_shift_scan : public parm_float {
public:
    explicit scan_line_shift_scan(pi_list* list);
};
