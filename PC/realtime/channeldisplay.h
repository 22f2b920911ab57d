// The channel display of the live image: one image channel's scan lines, from the controller's
// data requests on the I/O thread into a line store, and from there drawn row by row on the core
// thread with a colour scale and a real-time plane removal; the frame statistics of each pass
// give the frame-by-frame plane and the channel's plane at capture.
//
// Threads: LineHandler and SetStatus run on the I/O thread only; everything else on the core
// thread. They meet in the line store (one producer, one consumer: LineBuffer), in the channel
// set-up (an immutable snapshot swapped atomically) and in the two pass records (published
// through a sequence counter), never in plain shared fields.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "PC/graphics/plots/linebuffer.h"
#include "PC/graphics/raster/signal.h"
#include "System/timer.h"

class DspDataRequestList;

// What a channel display reads of the scan list, the channel's image list and the signal
// configuration; the screen fills it at each change.
struct ChannelSetup {
    std::int32_t samples = 512, lines = 512;
    bool bidirectional = false;
    bool interleave = false;
    std::int32_t aspect = 0;         // "Aspect ratio" as a shift
    std::int32_t lineShift = 0;      // "Scan line shift" x 65536
    std::int32_t softId = 94;        // the channel's signal (94 "Height")
    std::uint32_t address = 0;       // the channel's data source address
    std::uint16_t mask = 0;          // XORed into every sample
    std::int32_t lineDirection = 0;  // 0 trace, 1 retrace
    std::uint16_t scanLine = 0;      // "Scan line" selection
    std::int32_t highpass = 0, lowpass = 0;
    std::int32_t planefit = 2;  // "Realtime planefit": 0 None ... 5 Captured Plane
    bool slowAxis = true;       // "Y disable" is "Enabled"
    double zScale = 0;          // Z scale in counts (unit code 4)
    std::int32_t zOffset = 0;   // Z offset in counts
    double scanRate = 1;        // Hz
    bool profiling = false;
};

// The status record of the scan (16-bit words, as the controller sends it).
struct ScanStatus {
    std::array<std::int16_t, 16> words{};
};

// Sees every line the display stores, in display order and unmasked (I/O thread).
class LineTap {
public:
    virtual ~LineTap() = default;
    virtual void TakeLine(std::int32_t signal, const std::int16_t* samples, std::int32_t count) = 0;
};

class ChannelDisplay {
public:
    // The longest line a data block can carry: the internal line buffer holds it, whatever the
    // set-up says, so that a line of any length the controller sends stays inside it.
    static constexpr std::int32_t kMaxSamples = 4096;
    static constexpr std::int32_t kHeight = 94;

    // Shown plane-fit modes.
    enum Shown : std::int32_t {
        kShownNone = 0,
        kShownOffset = 1,
        kShownLine = 2,
        kShownAc = 3,
        kShownFrame = 4,
        kShownWaiting = 5,
        kShownCaptured = 6,
    };
    static const char* ShownName(std::int32_t shown);

    ChannelDisplay(std::int32_t width, std::int32_t height);
    ~ChannelDisplay();
    ChannelDisplay(const ChannelDisplay&) = delete;
    ChannelDisplay& operator=(const ChannelDisplay&) = delete;

    // The display's rectangle on the screen: left and top in screen pixels (top row 0).
    void Place(std::int32_t left, std::int32_t top);
    std::int32_t Left() const { return left_; }
    std::int32_t Top() const { return top_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

    // A change of the plot window (codes 0 to 14) with the set-up as it now stands.
    void Update(std::int32_t change, const ChannelSetup& setup);
    // The channel's two line requests (trace and retrace) on the screen's request list.
    void AddRequests(DspDataRequestList& list);

    // I/O thread: the scan status that the next lines belong to (null: none).
    void SetStatus(const ScanStatus* status);
    // I/O thread: one line block of either request.
    void LineHandler(const void* samples);

    // Core thread: draws the next pending line; true when it drew.
    bool DrawPending();
    // Stops the line store and clears the display to colour 0.
    void Erase();
    // Re-arms the line store (a redraw of the window).
    void Redraw();

    void SetLineBuffer(std::unique_ptr<LineBuffer> buffer);
    // The tap outlives the display's stream (null: none).
    void SetLineTap(LineTap* tap) { tap_.store(tap, std::memory_order_release); }
    LineBuffer* Buffer() const { return buffer_.get(); }

    // Plane capture: only the "Height" channel takes a request.
    void RequestPlaneCapture();
    void CancelPlaneCapture() { planeRequest_ = false; }
    bool PlaneCaptureRequested() const { return planeRequest_; }
    void ResetPlanes();
    // The captured plane takes the last completed pass's plane when it is computed.
    void StorePlane();

    std::int32_t ShownMode() const { return shown_; }
    // Bytes of one frame.
    std::int32_t DataLength() const;
    // Seconds the line store still needs for its frame; 0 without one.
    double RemainingTime() const;
    // The plane of pass q as the drawing side last computed it.
    struct Plane {
        bool computed = false;
        double xSlope = 0, ySlope = 0, offset = 0;
    };
    const Plane& PassPlane(int q) const { return planes_[static_cast<std::size_t>(q & 1)]; }
    std::int32_t LastCompletedPass() const { return lastPass_.load(std::memory_order_acquire); }

    // Capture hooks (core thread). A capture arms for the next pass that begins, or for the pass
    // in progress; the pass is complete once its last line is in the line store. The frame is
    // copied out, so that neither the next passes nor a new layout can change what is written.
    void ArmNextFrame();
    void ArmCurrentFrame();
    bool CaptureStarted() const;
    bool FrameComplete() const;
    // The completed frame, DataLength() bytes; false when the line store has moved on past it.
    bool TakeFrame(std::vector<std::int16_t>& out);
    // The pass in progress as far as it has come; the rest stays 0.
    void TakeCurrent(std::vector<std::int16_t>& out);
    void EndCapture();
    // The plane of the last completed pass from its quadrant sums: slopes and offset in counts.
    bool CapturePlane(Plane& out) const;

private:
    // The quadrant sums of one pass as the I/O side completed them.
    struct PassRecord {
        std::atomic<std::uint32_t> sequence{0};  // odd while written
        std::atomic<std::int64_t> tl{0}, tr{0}, bl{0}, br{0};
        std::atomic<std::int32_t> lines{0};
        std::atomic<bool> valid{false};
    };
    struct PassSnapshot {
        std::uint32_t sequence = 0;
        std::int64_t tl = 0, tr = 0, bl = 0, br = 0;
        std::int32_t lines = 0;
        bool valid = false;
    };
    void Publish(int q, bool valid, std::int32_t lines);
    bool Snapshot(int q, PassSnapshot& out) const;

    void ReadBaseline(const ChannelSetup& s, std::int32_t row, std::int32_t q, std::int16_t m1,
                      std::int16_t m2, std::int32_t& centre, std::int32_t& tilt);
    void UpdatePassPlane(std::int32_t q);
    void FramePlane(const ChannelSetup& s, std::int32_t row, std::int32_t q, std::int32_t& centre,
                    std::int32_t& tilt);
    void ConvertLine(const ChannelSetup& s, const std::int16_t* data, std::int32_t centre,
                     std::int32_t tilt);
    void DrawRows(std::int32_t y, std::int32_t rows);
    std::int32_t ColourGain(const ChannelSetup& s) const;

    std::int32_t width_, height_;
    std::int32_t left_ = 0, top_ = 0;
    std::unique_ptr<LineBuffer> buffer_;
    std::atomic<std::shared_ptr<const ChannelSetup>> setup_;
    std::atomic<LineTap*> tap_{nullptr};

    // I/O thread's own.
    ScanStatus status_;
    bool haveStatus_ = false;
    FilterState filter_;
    std::array<std::int16_t, kMaxSamples> internal_{};
    std::int64_t sums_[4] = {};  // top-left, top-right, bottom-left, bottom-right

    // Shared: the pass records, the last completed pass.
    std::array<PassRecord, 2> passes_;
    std::atomic<std::int32_t> lastPass_{0};
    // Passes begun and the pass last ended, counted by the I/O side; the pass a capture waits
    // for (core side).
    std::atomic<std::int64_t> passesBegun_{0}, passEnded_{0};
    std::int64_t armedPass_ = 0;
    bool armed_ = false;

    // Core thread's own.
    std::array<std::uint32_t, 2> seen_{};
    std::array<Plane, 2> planes_;
    std::int32_t shown_ = -1;
    bool planeRequest_ = false;
    double acCentre_ = 0, acTilt_ = 0;
    std::int32_t acCount_ = 0;
    Deadline restart_;
    std::vector<std::int16_t> halved_;
    std::vector<std::uint8_t> indices_, row_;
};
