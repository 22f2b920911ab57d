#include "PC/profiler/profiler.h"

#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

std::function<bool()>& ProfilingQuery() {
    static std::function<bool()> query;
    return query;
}

ProfilerMgr* (*profilerLookup)() = nullptr;

}  // namespace

bool ProfilerMgr::DisableProfilingOnExit() {
    TraceServiceCall("ProfilerMgr::DisableProfilingOnExit");
    // Profiling is never turned on yet, so it is off at once.
    profiling_ = false;
    return true;
}

void ProfilerMgr::SetProfilingQuery(std::function<bool()> query) {
    ProfilingQuery() = std::move(query);
}

bool ProfilerMgr::RealtimeDisplayAllowed() {
    Debug(dtProfiler, "ProfilerMgr::RealtimeDisplayAllowed() called.\n");
    if (!realtimeDisplay_) return false;
    const std::function<bool()>& query = ProfilingQuery();
    if (!query) {
        ServiceNoteOnce("ProfilingQuery",
                        "ProfilerMgr: no reader of \"Profiler profiling\"; no real-time display\n");
        return false;
    }
    return query();
}

void SetProfilerMgrLookup(ProfilerMgr* (*lookup)()) { profilerLookup = lookup; }

ProfilerMgr* LookupProfilerMgr() { return profilerLookup != nullptr ? profilerLookup() : nullptr; }
