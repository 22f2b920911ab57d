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
#include <string>
#include <thread>
#include <vector>

#include "PC/datafiles/capturefile.h"
#include "PC/realtime/channeldisplay.h"
#include "PC/realtime/rtscreen.h"
#include "System/timer.h"

class ListSet;

// What the capture engine reads and tells outside the screen; the defaults are the program's
// (the capture name, the status bar, the capture note, the capture drive's free space).
struct CaptureServices {
    std::function<std::string()> nextName;  // "": a name made of the date
    std::function<void()> advanceName;
    std::function<void(const char* state)> showState;
    std::function<std::string()> note;
    std::function<std::int64_t(std::uint64_t bytes)> unitsFree;
    std::function<ListSet*()> lists;
    std::function<bool()> profilerPresent;            // a profiler manager exists
    std::function<bool()> basicTipExchanger;          // the equipment has the basic tip exchanger
    std::function<void()> tipCaptureEnded;            // tells the tip exchanger a capture ended
    std::function<bool(float& ohms)> msmResistance;   // the MSM sensor's present reading
    std::function<bool(float& milliamps)> hfCurrent;  // the HF-MFM sensor's present current
};
void SetCaptureServices(CaptureServices services);

// A capture name the screen may use: a plain file name, no separators, no drive, no "..".
bool IsPlainCaptureName(const char* name);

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

    // ---- Capture engine (core thread) ----
    // capStat values.
    enum : int { kCapIdle = 0, kCapPending = 1, kCapWriting = 2, kCapFailed = 3, kCapWritten = 4 };
    std::int64_t CaptureSize() override;
    void Capture() override;
    void CaptureNow();
    void CaptureMovie();
    void capAbort();
    void StopCapture() override { capAbort(); }
    // 1 while pending or writing.
    int CaptureState() override;
    bool PrepareCaptureBuffers() override;
    double CaptureRemaining();
    // Whether every taking-part display has begun the frame to capture.
    virtual bool CaptureStarted();
    bool FrameReady();
    void SetCaptureDelay(std::int32_t frames) { captureDelay_ = frames; }
    std::int32_t GetCaptureDelay() const { return captureDelay_; }
    bool IsCaptureWritten() const { return capStat_.load(std::memory_order_acquire) == 4; }
    int CapStat() const { return capStat_.load(std::memory_order_acquire); }
    int CaptureKind() const { return captureKind_; }
    bool Forced() const { return forced_; }
    // The end-of-frame processing, every main-loop pass; true when it took a frame or ended a
    // write.
    bool ProcessCapture();
    // Waits for a running writer and reports its result; true when there was one.
    bool JoinCaptureWriter();
    // The last capture state the screen showed ("Next", "On", "Done", ...).
    const std::string& CaptureStatusText() const { return statusText_; }
    // The file the last capture wrote ("!:\name"); empty before.
    const std::string& LastCaptureName() const { return lastCapture_; }

protected:
    // The header lists of the captures (the capture set unless the services say otherwise).
    static ListSet* CaptureLists();
    // The capture services in use, for a screen that captures by its own rules.
    static const CaptureServices& CaptureServicesInUse();
    // Writes the capture context into the header lists (channels taking part).
    virtual void SetStartContext(int channels);
    // Whether a capture into the set is a profile: a profiler manager exists and the set's scan
    // list has "Profiler profiling" on.
    static bool ProfilerCapture(ListSet& set);
    // Whether the display in a capture slot takes part.
    ChannelDisplay* CaptureDisplay(int slot) const;
    template <class F>
    void ForEachCaptureDisplay(F f) const {
        for (int slot = 0; slot < kCaptureSlots; ++slot)
            if (ChannelDisplay* d = CaptureDisplay(slot)) f(slot, *d);
    }
    // Draws each capture display's pending line; true when any drew.
    bool DrawDisplays();
    // The capture state in the status bar ("Next", "On", ...); nothing while held.
    void ShowCaptureState(const char* state);
    void ClearSlots();

    bool hold_ = false;
    bool shown_ = false;
    std::array<std::unique_ptr<ChannelDisplay>, kSlots> displays_;
    std::array<int, kSlots> channels_;
    Deadline status_;
    std::atomic<std::int32_t> zCountdown_{4};
    std::atomic<std::int32_t> pendingZ_{0};
    std::function<void()> applyZLimit_;

private:
    void CaptureDone();
    bool TakeFrames(bool now, int& channels);
    void WriteHeaderValues(ListSet& set, int slot, ChannelDisplay& display);
    static void WritePlaneFit(parmlist& list, const ChannelDisplay& display);
    static void RecordSensorReadings();
    bool StartWrite(ListSet& set);
    void WriteCapture();
    void FinishWrite();

    int captureKind_ = 0;  // 0 none, 1 single, 2 movie
    std::int32_t captureDelay_ = 0;
    std::atomic<int> capStat_{0};
    std::atomic<bool> writing_{false};
    bool forced_ = false;
    bool captureNow_ = false;
    bool reportPending_ = false;
    std::string statusText_, lastCapture_;
    // The frames being written: owned by the capture until its writer is joined.
    std::array<std::vector<std::int16_t>, kCaptureSlots> frames_;
    std::unique_ptr<CaptureFile> file_;
    std::thread writer_;
};
