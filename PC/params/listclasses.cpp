#include "PC/params/listclasses.h"

#include <cstdlib>

#include "PC/params/equipplist.h"
#include "PC/params/hwlimits.h"
#include "PC/params/listfiles.h"
#include "PC/params/listkinds.h"
#include "PC/params/parm.h"
#include "PC/params/systemplist.h"
#include "System/heap.h"

controller_plist::~controller_plist() = default;
void controller_plist::InitParms() {
    parmlist::InitParms();
    controller_limits::InitParms(*this);
}
dadi_force_plist::~dadi_force_plist() = default;
force_cal_plist::~force_cal_plist() = default;
sweep_plist::~sweep_plist() = default;
robot_plist::~robot_plist() = default;
vision_plist::~vision_plist() = default;
fast_scan_plist::~fast_scan_plist() = default;
cassette_plist::~cassette_plist() = default;
climara_plist::~climara_plist() = default;
univ_potentio_plist::~univ_potentio_plist() = default;
