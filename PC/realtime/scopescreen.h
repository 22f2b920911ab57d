// The oscilloscope screen: for each channel that is on, the newest scan line as a trace across a
// window, trace and retrace in two colours, with scale texts. Withdrawn, the screen is the live
// screen and runs a data stream of its own, paced by the controller's sampling sweep; engaged, it
// stands beside the image screen as its companion and shows the lines of the image stream.
//
// Threads: the status handler and the line handlers run on the I/O thread; everything else on
// the core thread. Each trace window keeps two line sets used in turn: the I/O thread fills the
// current one and publishes it through its done flags (release); the core thread draws it, then
// hands the other set back once it has taken its old line off the screen. The Z-limit flag, the
// running Z average and the capture flags are atomics.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PC/graphics/raster/signal.h"
#include "PC/realtime/channeldisplay.h"
#include "PC/realtime/displayboxes.h"
#include "PC/realtime/screenbox.h"

class DspDataRequestList;
class ListSet;

// The drawn line's scaling, kept in the capture's "Plane fit" item (32 bytes as the file has it).
struct ScopeScaling {
    double span = 0;
    std::int32_t first = 0, second = 0;
    double centre = 0;
    float last = 0;
};
static_assert(sizeof(ScopeScaling) == 32);

// What the scope reads of the scan list.
struct ScopeScan {
    std::int32_t samples = 512;
    double scanRate = 1;         // Hz
    std::int32_t dualTrace = 0;  // "Scope dualtrace": 0 single, 1 dual
    std::int32_t lineShift = 0;  // "Scan line shift" x 65536
};

// What the scope reads of one channel's data list and its signal.
struct ScopeChannel {
    std::int32_t type = 93;  // "Data type" of the channel; 93 "ImageOff"
    std::string name;
    std::uint16_t scanLine = 0;
    std::int32_t planefit = 0;  // "Realtime planefit"
    std::int32_t centreOffset = 0;
    std::int32_t lineDirection = 0;
    std::int32_t highpass = 0, lowpass = 0;
    std::int32_t sign = 1;
    std::uint16_t mask = 0x8000;
    std::uint32_t address = 0;
    double zScale = 0;  // counts (unit code 4) that fill the window height
    // The readout and the labels: Z per count in the display units, the data scale and the scan
    // length per division.
    double unitsPerCount = 0;
    std::string zUnits;
    double scalePerDivision = 0;
    std::string scaleUnits;
    double scanPerDivision = 0;
    std::string scanUnits;
};

class ScopeSource {
public:
    virtual ~ScopeSource() = default;
    virtual ScopeScan ReadScan() = 0;
    // -1 when the set has no list i or it is not an image list: it ends the channel count.
    virtual std::int32_t ChannelType(int i) = 0;
    virtual ScopeChannel ReadChannel(int i) = 0;
    virtual void SetDualTrace(int /*on*/) {}
    virtual bool StmMode() { return false; }
    // The message box's text for a message code, from channel i's list.
    virtual void MessageText(int /*i*/, int /*code*/, std::string& /*text*/) {}
    // The capture set: header lists of the scope's capture.
    virtual ListSet* Lists() { return nullptr; }
};

// One trace window's data: the line sets the I/O thread fills and the drawing of the finished
// line. Window coordinates: x to the right from the left edge, rows up from the middle.
class rtScopeSup {
public:
    static constexpr std::int32_t kMaxSamples = ChannelDisplay::kMaxSamples;
    static constexpr int kTraceColour = 255, kRetraceColour = 253, kBackground = 254;

    rtScopeSup(std::int32_t width, std::int32_t height, bool engaged);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

    // Core thread: the change with the scan and channel as they now stand.
    void Update(int change, const ScopeScan& scan, const ScopeChannel& channel);
    // The trace and retrace line requests, unless the lines come through the image screen.
    void AddRequests(DspDataRequestList& list, bool ownRequests);

    // I/O thread: the status record the next lines belong to (null: none).
    void SetStatus(const ScanStatus* status);
    void LineHandler(const void* samples);

    // Core thread: draws a finished line on the canvas at the window's bottom left (screen
    // pixels, y down); true when it drew.
    bool DrawPending(BoxCanvas& canvas, int left, int bottom);
    // The trace-retrace mismatch readout (engaged only).
    void DrawReadout(BoxCanvas& canvas, int left, int bottom);
    std::string ReadoutText() const;

    // Capture: a frame is complete when armed and ready; the block is the last drawn line's
    // samples, trace then retrace half, once.
    void Arm() { armed_.store(true, std::memory_order_release); }
    void Disarm() { armed_.store(false, std::memory_order_release); }
    bool FrameComplete() const {
        return armed_.load(std::memory_order_acquire) && ready_.load(std::memory_order_acquire);
    }
    bool NextDataBlock(std::vector<std::int16_t>& out);
    std::int32_t DataLength() const { return scan_.samples * 4; }
    const ScopeScaling& Scaling() const { return scaling_; }
    std::int32_t Mismatch() const { return mismatch_; }
    const ScopeChannel& Channel() const { return channel_; }
    const ScopeScan& Scan() const { return scan_; }
    // The display rows of the last drawn trace (0) or retrace (1).
    const std::vector<std::int16_t>& DrawnRows(int direction) const;

private:
    struct LineSet {
        std::atomic<bool> traceDone{false}, retraceDone{false};
        std::int32_t count = 0;
        std::array<std::int32_t, 2> minimum{}, maximum{};
        std::vector<std::int16_t> samples;              // trace half, retrace half
        std::array<std::vector<std::int16_t>, 2> rows;  // display rows, window width each
        std::array<bool, 2> shown{};                    // a line of this set is on the screen
    };
    void Reset();
    void ScaleHalf(LineSet& set, int direction, std::int32_t minimum, std::int32_t maximum);
    void DrawRows(BoxCanvas& canvas, int left, int bottom, const std::vector<std::int16_t>& rows,
                  int colour);

    std::int32_t width_, height_;
    bool engaged_;
    ScopeScan scan_;
    ScopeChannel channel_;
    std::int32_t verticalScale_ = 0;  // 16.16 pixels per count

    std::array<LineSet, 2> sets_;
    std::atomic<int> current_{0};
    int previous_ = 0;
    ScopeScaling scaling_;
    std::int32_t mismatch_ = 0;
    std::atomic<bool> armed_{false}, ready_{false};

    // What the line handler reads of the set-up: a snapshot swapped whole at each change.
    struct LineSetup {
        std::int32_t samples = 512, lineShift = 0, highpass = 0, lowpass = 0, sign = 1;
        std::uint16_t mask = 0x8000;
    };
    std::atomic<std::shared_ptr<const LineSetup>> lineSetup_;

    // I/O thread's own.
    ScanStatus status_;
    bool haveStatus_ = false;
    FilterState filter_;
    std::vector<std::int16_t> work_;
};

class rtScopeScreen : public screenBox {
public:
    static constexpr std::int32_t kImageOff = 93;
    static constexpr std::uint32_t kStatusRequestBytes = 32;
    static constexpr int kMaxTraces = 3;
    static constexpr int kSweepCode = 543;

    // What the screen asks of the controller link and of the live screen it stands beside
    // (defaults: the DSP stream's calls and the current real-time screen).
    struct Link {
        std::function<void()> stopData;
        std::function<void(const DspDataRequestList&)> sendRequests;
        std::function<void(std::int32_t samples, std::int32_t ticks)> setupSweep;
        // The current screen links its channel displays to the scope (null: unlink); false when
        // it cannot, and the scope then asks for its lines itself.
        std::function<bool(rtScopeScreen*)> linkDisplays;
        std::function<bool()> engaged;
    };

    explicit rtScopeScreen(std::unique_ptr<ScopeSource> source, Link link = {},
                           BoxCanvas* canvas = nullptr);
    ~rtScopeScreen() override;

    int ScreenKind() override { return 2; }
    int DisplayCount() override { return count_; }
    void StartData(int change) override;
    bool Update() override;
    void UpdateStatus() override;
    bool PrepareCaptureBuffers() override { return true; }

    // The capture of the scope: the last drawn line of every trace window.
    std::int64_t CaptureSize() override;
    void Capture() override;
    int CaptureState() override;
    void StopCapture() override;
    bool ProcessCapture() override;

    // I/O thread: the scan-status record, for the scope's own request or from the current screen.
    void StatusHandler(const void* record);
    // I/O thread, companion: one line of channel display slot `slot` of the current screen.
    void LineHandler(int slot, const void* samples);

    // The menu actions "Single Trace" (0) and "Dual Trace" (1).
    void SelectTrace(int dual);
    // The own-requests flag: the scope sends its own requests even as a companion.
    void SetOwnRequests(bool on) { ownRequests_ = on; }
    bool OwnRequests() const { return ownRequests_; }

    bool Engaged() const { return engaged_; }
    rtScopeSup* Trace(int slot) const;
    // The window of slot: left and bottom in screen pixels (y up), width and height.
    BoxRect Window(int slot) const;
    std::int32_t ZAverage() const { return zAverage_.load(std::memory_order_acquire); }
    bool LimitFlag() const { return limit_.load(std::memory_order_acquire); }
    ZCenterBar* ZBar() const { return zBar_.get(); }
    // The menu's marked entry: 0 "Single Trace", 1 "Dual Trace"; -1 without a menu.
    int MarkedEntry() const { return marked_; }

protected:
    void SetStartContext(int channels) override;

private:
    void Layout();
    void SendRequests();
    void DrawExtras();
    void DrawLabels(int slot);
    void MarkMenu();
    BoxCanvas& Canvas();
    void WriteCaptureValues(ListSet& set, int slot);
    bool WriteCaptureFile(ListSet& set);

    std::unique_ptr<ScopeSource> source_;
    Link link_;
    BoxCanvas* canvas_;
    std::unique_ptr<BoxCanvas> ownCanvas_;
    bool engaged_;
    bool ownRequests_ = false;
    bool linked_ = false;
    ScopeScan scan_;
    int count_ = 0;
    int marked_ = -1;
    std::array<std::unique_ptr<rtScopeSup>, kMaxTraces> traces_;
    std::array<BoxRect, kMaxTraces> windows_{};
    std::array<int, kMaxTraces> channelOf_{-1, -1, -1};
    std::unique_ptr<ZCenterBar> zBar_;
    std::unique_ptr<MessageDisplay> message_;

    std::atomic<bool> limit_{false};
    std::atomic<std::int32_t> zAverage_{0};

    // Capture state: 0 idle, 1 pending.
    std::atomic<int> capture_{0};
    std::array<std::vector<std::int16_t>, kMaxTraces> frames_;
};

// A scope screen over the capture set's lists (PFimage); its data is not started.
std::unique_ptr<rtScopeScreen> NewRtScopeScreen();
