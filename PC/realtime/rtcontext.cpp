#include "PC/realtime/rtcontext.h"

#include "System/servicetrace.h"

RealtimeContext::RealtimeContext() : DataContext(RTCON) {}

void RealtimeContext::Start() {
    TraceServiceCall("RealtimeContext::Start");
    ServiceNoteOnce("RealtimeContext::Start",
                    "RealtimeContext: the real-time start-up is not built yet; back to the top "
                    "level\n");
    RequestContext(TOP);
}

namespace {
DataContext* MakeRealtimeContext(heap* where, std::int32_t) { return new (where) RealtimeContext; }
}  // namespace

void RegisterRealtimeContext() {
    ContextSwitcher::SetContextMaker(DataContext::RTCON, &MakeRealtimeContext);
}
