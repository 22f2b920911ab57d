// The real-time context (id 2). Its start-up is not built yet: entering it says so in the debug
// log and asks for the top level, as a failed start-up does.
#pragma once
#include "PC/realtime/datacontext.h"

class RealtimeContext : public DataContext {
public:
    RealtimeContext();
    void Start() override;
};

// Registers the real-time context's maker with the context switcher.
void RegisterRealtimeContext();
