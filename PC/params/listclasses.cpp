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
sweep_plist::~sweep_plist() = default;
vision_plist::~vision_plist() = default;
climara_plist::~climara_plist() = default;
univ_potentio_plist::~univ_potentio_plist() = default;
