#include "PC/realtime/rtcontext.h"

#include "PC/realtime/rtscreen.h"
#include "System/servicetrace.h"
#include "System/timer.h"

namespace {
RealtimeContextHooks hooks;
}  // namespace

void SetRealtimeContextHooks(RealtimeContextHooks h) { hooks = std::move(h); }

RealtimeContext::RealtimeContext() : DataContext(RTCON), timer_(std::make_unique<Timer>()) {}

RealtimeContext::~RealtimeContext() = default;

void RealtimeContext::Start() {
    TraceServiceCall("RealtimeContext::Start");
    if (hooks.start) {
        hooks.start(*this);
        return;
    }
    ServiceNoteOnce("RealtimeContext::Start",
                    "RealtimeContext: the real-time start-up is not built yet; back to the top "
                    "level\n");
    RequestContext(TOP);
}

void RealtimeContext::Stop() {
    if (!started_) return;
    if (hooks.stop) hooks.stop(*this);
    DataContext::Stop();
}

bool RealtimeContext::Poll() {
    if (hooks.poll) return hooks.poll(*this);
    return false;
}

namespace {
DataContext* MakeRealtimeContext(heap* where, std::int32_t) { return new (where) RealtimeContext; }
}  // namespace

void RegisterRealtimeContext() {
    ContextSwitcher::SetContextMaker(DataContext::RTCON, &MakeRealtimeContext);
}
