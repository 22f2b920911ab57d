#include "PC/graphics/windows/grshared.h"

#include "System/action.h"
#include "System/timer.h"

GrEventRecord GrEventState;
GrTrackable* mouseCursor = nullptr;
GrTrackable* trackedCursor = nullptr;
std::int32_t openMenuDepth = 0;

std::unique_ptr<Timer> GrTimer::timer_;
bool GrTimer::expired_ = false;
bool GrTimer::fired_ = false;
bool GrTimer::running_ = false;

namespace {
std::int32_t ExpireTimer() { return GrTimer::OnExpire() ? 1 : 0; }
}  // namespace

void GrTimer::Start(double seconds) {
    if (!timer_)
        timer_ =
            std::make_unique<Timer>(new FnAction(FnRef(&ExpireTimer), ActionArgs::List(acNone)));
    expired_ = fired_ = false;
    running_ = true;
    timer_->Start(seconds);
}

bool GrTimer::OnExpire() {
    expired_ = fired_ = true;
    return true;
}

void GrTimer::Stop() {
    timer_.reset();
    expired_ = fired_ = running_ = false;
}
