// Scan-list parameters of the scan rate and its limits, the slow-axis switch, the motor step
// size, the display units, colour table and scope trace, and the automatic multi-capture pattern
// with its pre-lines.
#pragma once
#include <cstdint>

#include "PC/params/parm.h"

class y_disable_scan : public parm_select {
public:
    explicit y_disable_scan(pi_list* list);
};

class scan_rate_scan : public parm_float {
public:
    explicit scan_rate_scan(pi_list* list);
};

class tip_velocity_scan : public parm_float {
public:
    explicit tip_velocity_scan(pi_list* list);
};

class minimum_scan_rate_scan : public parm_float {
public:
    explicit minimum_scan_rate_scan(pi_list* list);
};

class step_size_scan : public parm_float {
public:
    explicit step_size_scan(pi_list* list);
};

class units_scan : public parm_select {
public:
    explicit units_scan(pi_list* list);
};

class color_table_scan : public parm_long {
public:
    explicit color_table_scan(pi_list* list);
};

class scope_dualtrace_scan : public parm_select {
public:
    explicit scope_dualtrace_scan(pi_list* list);
};

class auto_x_sep_scan : public parm_float {
public:
    explicit auto_x_sep_scan(pi_list* list);
};

class auto_y_sep_scan : public parm_float {
public:
    explicit auto_y_sep_scan(pi_list* list);
};

class auto_pattern_scan : public parm_select {
public:
    explicit auto_pattern_scan(pi_list* list);
};

class auto_number_scan : public parm_long {
public:
    explicit auto_number_scan(pi_list* list);
};

class capture_direction_scan : public parm_select {
public:
    explicit capture_direction_scan(pi_list* list);
};

class capture_prelines_scan : public parm_float {
public:
    explicit capture_prelines_scan(pi_list* list);
};
