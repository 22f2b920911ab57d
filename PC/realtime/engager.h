// The engager: a static manager, in its slot of the manager table for the whole run. Its startup
// and update choose the engage object of the current engage type (inside a busy scope), its
// shutdown deletes that object; the choice is the engage family's (engagers.h).
#pragma once
#include "PC/realtime/engage.h"

class EngagerMgr : public EngageType {
public:
    void startup() override;
    void shutdown() override;
    void update() override;
};

extern EngagerMgr Engager;
