// The engager: a static manager, in its slot of the manager table for the whole run. It has no
// device to start yet; the base operations serve.
#pragma once
#include "PC/core/devicemgr.h"

class EngagerMgr : public DeviceMgr {};

extern EngagerMgr Engager;
