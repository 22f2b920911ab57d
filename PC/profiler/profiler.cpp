#include "PC/profiler/profiler.h"

#include "System/servicetrace.h"

bool ProfilerMgr::DisableProfilingOnExit() {
    TraceServiceCall("ProfilerMgr::DisableProfilingOnExit");
    // Profiling is never turned on yet, so it is off at once.
    profiling_ = false;
    return true;
}
