// The live screen of the imaging modes: up to three channel images side by side, laid out by the
// number of channels that are on, each fed by its channel display from the controller's line
// requests; the scan-status request gives the current row, the running Z average and the limit
// and lift-warning flags. Beside the images stand the display boxes of the channel count: the
// colour scale, the Z-centre bar (fed the Z average and the limit flag by the status step) and,
// with one channel, the message box. The status cycle, one step per call, also shows the capture
// state in the status bar and the lift warning beside the bar. The scan list's colour table is
// loaded into the image palette at each data start and redisplay.
//
// The screen reads the scan list, the image lists and the signal configuration through a
// LiveImageSource, so that it draws the same whether the lists or a test supply them.
// LineHandler runs on the I/O thread; everything else on the core thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "PC/realtime/displayboxes.h"
#include "PC/realtime/screenbox.h"

class AutoGain;
class DspDataRequestList;
class ProfilerDisplay;
class FeatureEngage;

class LiveImageSource {
public:
    struct Scan {
        std::int32_t samples = 512, lines = 512;
        bool bidirectional = false;
        std::int32_t aspect = 0;  // "Aspect ratio" selection: the height is width >> aspect
    };
    virtual ~LiveImageSource() = default;
    virtual Scan ReadScan() = 0;
    // The data type of image list i (0..2): 93 "ImageOff" when the channel is off, -1 when the
    // set has no list i.
    virtual std::int32_t ChannelType(int i) = 0;
    virtual ChannelSetup ReadChannel(int i) = 0;
    // The colour scale's label source of channel i: its image list's Z scale with its units.
    virtual ScaleValue ChannelScale(int /*i*/) { return {}; }
    // The message box's text for a message code, filled by channel i's data owner.
    virtual void MessageText(int /*i*/, int /*code*/, std::string& /*text*/) {}
    // The scan list's "Color table"; -1 without a scan list.
    virtual std::int32_t ColorTable() { return -1; }
};

// Where the display boxes draw and what the Z-centre bar reads (defaults: the drawing device, the
// signal configuration, the system clock).
struct LiveScreenBoxes {
    BoxCanvas* canvas = nullptr;
    std::function<ZBarSetup()> zSetup;
    std::function<double()> now;
};

class rtImageScreen : public screenBox {
public:
    static constexpr std::int32_t kImageOff = 93;
    static constexpr std::uint32_t kStatusRequestBytes = 32;

    // What the screen asks of the controller link (defaults: the DSP stream's own calls).
    struct Link {
        std::function<void()> stopData;
        std::function<void(const DspDataRequestList&)> sendRequests;
    };

    using Boxes = LiveScreenBoxes;

    explicit rtImageScreen(std::unique_ptr<LiveImageSource> source, Link link = {},
                           Boxes boxes = {});
    ~rtImageScreen() override;

    int ScreenKind() override { return 1; }
    int DisplayCount() override { return count_; }
    void StartData(int change) override;
    bool Update() override;
    void UpdateStatus() override;
    void Redisplay() override;
    // The scan list's colour table, with contrast and offset 0, into the image palette.
    void SelectColorTable() override;

    // I/O thread: the scan-status record (16-bit words).
    void LineHandler(const void* record);
    // "Erase Image": every display that shows a channel is cleared.
    void EraseImage();
    // Feature engage on this screen: the displays hand it their lines and each update with a
    // new line steps it. The screen keeps it, since a display may be handing it a line.
    FeatureEngage* SetFeatureEngage(std::unique_ptr<FeatureEngage> engage);
    FeatureEngage* Feature() const { return feature_.get(); }

    std::int32_t DisplayWidth() const { return width_; }
    std::int32_t DisplayHeight() const { return height_; }
    std::int32_t CurrentRow() const { return row_.load(std::memory_order_acquire); }
    std::int32_t ZAverage() const { return zAverage_.load(std::memory_order_acquire); }
    bool LimitFlag() const { return limit_.load(std::memory_order_acquire); }
    std::int32_t LimitCount() const { return limitCount_.load(std::memory_order_acquire); }
    bool LiftWarning() const { return liftWarning_.load(std::memory_order_acquire); }
    // The step the next UpdateStatus runs (0 to 4).
    int StatusStep() const { return statusStep_; }
    // Whether "Lift Warning" stands beside the Z-centre bar.
    bool LiftWarningShown() const { return liftShown_; }
    static constexpr const char* kLiftWarningText = "Lift Warning";

    // The display boxes of the present layout (null where the layout has none).
    ScaleDisplay* Scale() const { return scale_.get(); }
    ZCenterBar* ZBar() const { return zBar_.get(); }
    MessageDisplay* Messages() const { return message_.get(); }

    // The image screen's tools: the profiler engine's display (on profiler instruments) and the
    // auto gain adjustment. The screen makes both with the program's services; a test gives its
    // own.
    void SetTools(std::unique_ptr<ProfilerDisplay> profiler, std::unique_ptr<AutoGain> autoGain);
    ProfilerDisplay* Profiler() const { return profiler_.get(); }
    AutoGain* AutoGainTool() const { return autoGain_.get(); }
    // The profiler manager's notice that profiling ended.
    void ProfilerDisplayStop();
    void Show() override;
    void Hide() override;

protected:
    // "Start context" of the header's file list: 4 for one channel, 5 for more.
    void SetStartContext(int channels) override;

private:
    // Rebuilds the displays and boxes when the channels or the geometry changed; true when it did.
    bool Layout(const LiveImageSource::Scan& scan);
    void BuildDisplays(int count, const std::array<int, 3>& channels);
    void BuildBoxes(int count, const std::array<int, 3>& channels);
    void BoxesStartData(int change);
    void SendRequests();
    // Gives every display a line store that holds two frames of the present scan.
    void FitLineBuffers();
    std::size_t LineBufferBytes() const;
    void StopData();
    // The status cycle's steps: the capture state, the lift warning beside the Z-centre bar.
    void ShowCaptureStatus();
    void ShowLiftWarning();
    BoxCanvas& Canvas();
    // The tools' share of a data start and of the periodic update.
    void ToolsStartData(int change);
    void ToolsUpdate();
    void AddToolRequests(DspDataRequestList& list);

    std::unique_ptr<LiveImageSource> source_;
    std::unique_ptr<FeatureEngage> feature_;
    std::unique_ptr<LineTap> featureTap_;
    Link link_;
    Boxes boxes_;
    std::unique_ptr<ScaleDisplay> scale_;
    std::unique_ptr<ZCenterBar> zBar_;
    std::unique_ptr<MessageDisplay> message_;
    LiveImageSource::Scan scan_;
    std::int32_t count_ = 0;
    std::int32_t width_ = 0, height_ = 0;
    int statusStep_ = 0;
    bool liftShown_ = false;
    std::unique_ptr<BoxCanvas> ownCanvas_;  // when the boxes were given none

    // Geometry the I/O thread checks records against, published by StartData.
    std::atomic<std::int32_t> cachedSamples_{0}, cachedLines_{0}, cachedHeight_{0};
    std::atomic<bool> cachedBidirectional_{false};
    // Written by the I/O thread, read by the core thread.
    std::atomic<std::int32_t> row_{-1};
    std::atomic<std::int32_t> zAverage_{0};
    std::atomic<bool> limit_{false};
    std::atomic<std::int32_t> limitCount_{0};
    std::atomic<bool> liftWarning_{false};

    std::unique_ptr<ProfilerDisplay> profiler_;
    bool profilerLayout_ = false;
    std::unique_ptr<AutoGain> autoGain_;
};

// An image screen over the current capture set's lists (PFimage) with its data started
// (StartData 0).
// The live image's channels as the capture set's scan and image lists give them.
std::unique_ptr<LiveImageSource> NewCaptureSetSource();
std::unique_ptr<rtImageScreen> NewRtImageScreen();
// The start-up's entry: a new image screen becomes the current real-time screen (the old one is
// closed first); answers it.
rtImageScreen* OpenRtImageScreen();
