// The base of the live screens: up to eight display slots (the first three take part in
// captures), the channel index each slot shows, the hold flag under which the screen draws
// nothing, the 0.5-second status refresh, and the Z-limit countdown through which the scan's Z
// average reaches the scanner's Z range once the scan has settled.
//
// The screen's own operations run on the core thread; the Z-limit countdown is also fed from the
// I/O thread (the screen's line handler), so its fields are atomics.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "PC/realtime/channeldisplay.h"
#include "PC/realtime/rtscreen.h"
#include "System/timer.h"

class screenBox : public rtScreen {
public:
    static constexpr int kSlots = 8;
    static constexpr int kCaptureSlots = 3;

    screenBox();
    ~screenBox() override;

    // Change 0 shows the screen; 0 and 10 select the colour table; the displays get every code.
    void StartData(int change) override;
    // Draws what the first three displays have; false while held or when none drew.
    virtual bool Update();
    virtual void UpdateStatus() {}
    virtual void SelectColorTable() {}
    // Clears the image window to the background and lets every display draw again; nothing while
    // held. A screen without displays (the blank screen) shows the empty window.
    void Redisplay() override;
    virtual void Show() { shown_ = true; }
    virtual void Hide() { shown_ = false; }
    virtual int DisplayCount() { return 0; }
    void SkipFrame() override {}
    void ResetDisplays() override;
    double PendingZValue() override { return pendingZ_.load(std::memory_order_acquire); }

    void SetHold(bool on) { hold_ = on; }
    bool Held() const { return hold_; }
    bool Shown() const { return shown_; }

    ChannelDisplay* Display(int slot) const {
        return slot >= 0 && slot < kSlots ? displays_[static_cast<std::size_t>(slot)].get()
                                          : nullptr;
    }
    int ChannelIndex(int slot) const { return channels_[static_cast<std::size_t>(slot)]; }

    // I/O thread: a new Z average for the scanner's Z range; the countdown runs down once per
    // value.
    void NoteZValue(std::int32_t value);
    // Core thread: applies the Z limit once when the countdown has run out; true when it did.
    bool ApplyPendingZLimit();
    std::int32_t ZLimitCountdown() const { return zCountdown_.load(std::memory_order_acquire); }
    // What applies the Z limit (default: the scan set-up's ApplyZLimit).
    void SetZLimitApplier(std::function<void()> apply) { applyZLimit_ = std::move(apply); }
    // Whether a capture has started (the capture engine answers; none here).
    virtual bool CaptureStarted() { return false; }

protected:
    // Draws each capture display's pending line; true when any drew.
    bool DrawDisplays();
    void ClearSlots();

    bool hold_ = false;
    bool shown_ = false;
    std::array<std::unique_ptr<ChannelDisplay>, kSlots> displays_;
    std::array<int, kSlots> channels_;
    Deadline status_;
    std::atomic<std::int32_t> zCountdown_{4};
    std::atomic<std::int32_t> pendingZ_{0};
    std::function<void()> applyZLimit_;
};
