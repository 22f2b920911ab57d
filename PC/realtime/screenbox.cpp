#include "PC/realtime/screenbox.h"

#include "PC/graphics/device/grdevice.h"
#include "PC/realtime/scansetup.h"

namespace {

constexpr std::int32_t kBackground = 254;

}  // namespace

screenBox::screenBox() : applyZLimit_([] { ApplyZLimit(); }) { channels_.fill(-1); }

screenBox::~screenBox() {
    // The writer owns nothing of the screen's but the screen itself.
    if (writer_.joinable()) writer_.join();
    if (GetRtScreen() == this) SetRtScreen(nullptr);
}

void screenBox::StartData(int change) {
    if (change == 0) Show();
    if (change == 0 || change == 10) SelectColorTable();
}

void screenBox::Redisplay() {
    if (hold_) return;
    // The image window starts over in the screen's background; the displays draw again on it.
    if (grDevice) grDevice->ClearAll(kBackground);
    for (auto& d : displays_)
        if (d) d->Redraw();
}

bool screenBox::DrawDisplays() {
    bool any = false;
    for (int slot = 0; slot < kCaptureSlots; ++slot)
        if (ChannelDisplay* d = Display(slot)) any = d->DrawPending() || any;
    return any;
}

bool screenBox::Update() {
    if (hold_) return false;
    const bool any = DrawDisplays();
    const bool expired = status_.Expired();
    if (!any || expired) UpdateStatus();
    if (expired) status_.Set(0.5);
    return any;
}

void screenBox::ResetDisplays() {
    for (auto& d : displays_)
        if (d) d->ResetPlanes();
}

void screenBox::ClearSlots() {
    for (auto& d : displays_) d.reset();
    channels_.fill(-1);
}

void screenBox::NoteZValue(std::int32_t value) {
    pendingZ_.store(value, std::memory_order_release);
    std::int32_t n = zCountdown_.load(std::memory_order_acquire);
    while (n > 0 && !zCountdown_.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) {}
}

bool screenBox::ApplyPendingZLimit() {
    if (zCountdown_.load(std::memory_order_acquire) != 0 || CaptureStarted()) return false;
    std::int32_t zero = 0;
    if (!zCountdown_.compare_exchange_strong(zero, -1, std::memory_order_acq_rel)) return false;
    if (applyZLimit_) applyZLimit_();
    return true;
}
