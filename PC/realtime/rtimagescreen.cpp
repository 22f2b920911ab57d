#include "PC/realtime/rtimagescreen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "PC/datafiles/captureset.h"
#include "PC/graphics/device/colortables.h"
#include "PC/hardware/dspstream.h"
#include "PC/realtime/featureengage.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/realtime/autogain.h"
#include "PC/realtime/datacontext.h"
#include "PC/realtime/profilerdisplay.h"
#include "System/servicetrace.h"

namespace {

// First display's left and top offset by channel count (no live video beside the images).
struct FirstPlace {
    std::int32_t left, top;
};
constexpr FirstPlace kFirst[4] = {{0, 0}, {60, 100}, {0, 200}, {42, 300}};

// The display boxes beside the images (screen pixels, y down).
constexpr BoxRect kWideScale{648, 30, 888, 62};
constexpr BoxRect kWideZBar{127, 30, 385, 62};
constexpr BoxRect kTallScale{732, 356, 764, 596};
constexpr BoxRect kTallZBar{852, 356, 884, 614};
constexpr BoxRect kMessageBox{645, 80, 1022, 230};
constexpr int kScaleTicks = 10, kScaleTickLength = 10;
constexpr int kWindowBackground = 254, kLiftColour = 241;

class FeatureTap : public LineTap {
public:
    explicit FeatureTap(FeatureEngage& engage) : engage_(engage) {}
    void TakeLine(std::int32_t signal, const std::int16_t* samples, std::int32_t count) override {
        engage_.CaptureLine(signal, samples, count);
    }

private:
    FeatureEngage& engage_;
};

}  // namespace

rtImageScreen::rtImageScreen(std::unique_ptr<LiveImageSource> source, Link link, Boxes boxes)
    : source_(std::move(source)), link_(std::move(link)), boxes_(std::move(boxes)) {
    if (!boxes_.zSetup) boxes_.zSetup = &ReadZBarSetup;
    if (!link_.stopData) link_.stopData = [] { DspLoStopData(); };
    if (!link_.sendRequests)
        link_.sendRequests = [](const DspDataRequestList& list) { DspLoSetRequestList(list); };
    InstallProfilingQuery();
    profiler_ = std::make_unique<ProfilerDisplay>();
    autoGain_ = std::make_unique<AutoGain>();
    // A run is asked for afresh on each screen.
    autoGain_->ClearRequest();
}

rtImageScreen::~rtImageScreen() {
    // No handler call may reach a display that is going.
    StopData();
    profiler_.reset();
    autoGain_.reset();
}

void rtImageScreen::StopData() {
    if (link_.stopData) link_.stopData();
}

void rtImageScreen::StartData(int change) {
    scan_ = source_->ReadScan();
    cachedSamples_.store(scan_.samples, std::memory_order_release);
    cachedLines_.store(scan_.lines, std::memory_order_release);
    cachedBidirectional_.store(scan_.bidirectional, std::memory_order_release);
    // The profiler engine takes the image area while it may: the layout then has no displays.
    const bool handedOver = profiler_ && profiler_->DataStart();
    const bool layout = change == 0 || change == 2 || change == 4 || handedOver;
    screenBox::StartData(change);
    const bool rebuilt = layout && Layout(scan_);
    cachedHeight_.store(height_, std::memory_order_release);
    for (int slot = 0; slot < kCaptureSlots; ++slot)
        if (ChannelDisplay* d = Display(slot))
            d->Update(change, source_->ReadChannel(ChannelIndex(slot)));
    // New boxes draw whole; the change itself reaches them as it reaches the displays.
    if (rebuilt && change != 0) BoxesStartData(0);
    BoxesStartData(change);
    if (layout) {
        FitLineBuffers();
        SendRequests();
    }
    ToolsStartData(change);
}

bool rtImageScreen::Layout(const LiveImageSource::Scan& scan) {
    SkipFrame();
    std::array<int, 3> channels{-1, -1, -1};
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const std::int32_t type = source_->ChannelType(i);
        if (type < 0) break;
        if (type != kImageOff) channels[static_cast<std::size_t>(count++)] = i;
    }
    const std::int32_t width = count == 3 ? 256 : 512;
    const std::int32_t height = width >> scan.aspect;
    // While the profiler engine may show, its layout stands beside the displays.
    const bool profilerLayout = profiler_ && profiler_->AllowedNow();
    if (count == count_ && width == width_ && height == height_ &&
        profilerLayout == profilerLayout_) {
        bool same = true;
        for (int slot = 0; slot < count; ++slot)
            same = same && ChannelIndex(slot) == channels[static_cast<std::size_t>(slot)];
        if (same) return false;
    }
    StopData();
    ClearSlots();
    scale_.reset();
    zBar_.reset();
    message_.reset();
    width_ = width;
    height_ = height;
    count_ = count;
    profilerLayout_ = profilerLayout;
    BuildDisplays(count, channels);
    return true;
}

void rtImageScreen::BuildDisplays(int count, const std::array<int, 3>& channels) {
    Hide();
    if (count == 0) return;
    BuildBoxes(count, channels);
    std::int32_t left = kFirst[count].left;
    const std::int32_t top = (width_ - height_) / 2 + kFirst[count].top;
    for (int slot = 0; slot < count; ++slot) {
        auto display = std::make_unique<ChannelDisplay>(width_, height_);
        display->Place(left, top);
        display->SetLineTap(featureTap_.get());
        displays_[static_cast<std::size_t>(slot)] = std::move(display);
        channels_[static_cast<std::size_t>(slot)] = channels[static_cast<std::size_t>(slot)];
        left += width_ + (count == 3 ? 85 : 0);
    }
    Show();
}

void rtImageScreen::BuildBoxes(int count, const std::array<int, 3>& channels) {
    if (profilerLayout_) {
        // The profiler layout: the Z-centre bar alone, as with one channel.
        zBar_ = std::make_unique<ZCenterBar>(DisplayBox::kVertical, kTallZBar, boxes_.canvas,
                                             boxes_.zSetup, boxes_.now);
        return;
    }
    std::vector<ScaleSource> sources;
    for (int slot = 0; slot < count; ++slot) {
        const int channel = channels[static_cast<std::size_t>(slot)];
        sources.push_back([this, channel] { return source_->ChannelScale(channel); });
    }
    const bool one = count == 1;
    scale_ = std::make_unique<ScaleDisplay>(one ? DisplayBox::kVertical : DisplayBox::kHorizontal,
                                            one ? kTallScale : kWideScale, std::move(sources),
                                            kScaleTicks, kScaleTickLength, false, boxes_.canvas);
    zBar_ = std::make_unique<ZCenterBar>(one ? DisplayBox::kVertical : DisplayBox::kHorizontal,
                                         one ? kTallZBar : kWideZBar, boxes_.canvas, boxes_.zSetup,
                                         boxes_.now);
    if (one) {
        const int channel = channels[0];
        message_ = std::make_unique<MessageDisplay>(
            kMessageBox,
            [this, channel](int code, std::string& text) {
                source_->MessageText(channel, code, text);
            },
            boxes_.canvas);
        message_->Subscribe({1, 5});
    }
}

void rtImageScreen::BoxesStartData(int change) {
    if (scale_) scale_->StartData(change);
    if (zBar_) {
        zBar_->StartData(change);
        // A bar drawn anew shows where Z stands now.
        if (change == 0) zBar_->SetValue(ZAverage(), false);
    }
    if (message_) {
        // The box shows (empty) from the start; its codes bring the owner's texts.
        if (change == 0) message_->Redisplay();
        message_->StartData(change);
    }
}

void rtImageScreen::Redisplay() {
    if (hold_) return;
    if (count_ == 0) return StartData(0);
    screenBox::Redisplay();
    SelectColorTable();
    if (scale_) scale_->Redisplay();
    if (zBar_) zBar_->Redisplay();
    if (message_) message_->Redisplay();
}

std::size_t rtImageScreen::LineBufferBytes() const {
    // Two frames, so that a frame of any size the scan list allows is kept whole; never less
    // than the usual store.
    const std::size_t lines =
        static_cast<std::size_t>(std::max(scan_.lines, 1)) * (scan_.bidirectional ? 2 : 1);
    const std::size_t frame = static_cast<std::size_t>(std::max(scan_.samples, 1)) * 2 * lines;
    return std::max(LineBuffer::kLiveImageBytes, 2 * frame);
}

void rtImageScreen::FitLineBuffers() {
    const std::size_t bytes = LineBufferBytes();
    bool stopped = false;
    for (int slot = 0; slot < kCaptureSlots; ++slot) {
        ChannelDisplay* d = Display(slot);
        if (!d || (d->Buffer() && d->Buffer()->HalfBytes() * 2 >= bytes)) continue;
        // The I/O thread may be writing into the old store: the stream stops first.
        if (!stopped && d->Buffer()) StopData();
        stopped = true;
        d->SetLineBuffer(std::make_unique<LineBuffer>(bytes));
    }
}

void rtImageScreen::SendRequests() {
    DspDataRequestList list;
    list.Add(this, DspMemberHandler<rtImageScreen, &rtImageScreen::LineHandler>, kDspStatusAddress,
             kStatusRequestBytes);
    for (int slot = 0; slot < kCaptureSlots; ++slot)
        if (ChannelDisplay* d = Display(slot)) d->AddRequests(list);
    AddToolRequests(list);
    link_.sendRequests(list);
}

void rtImageScreen::LineHandler(const void* data) {
    ScanStatus status;
    const ScanStatus* accepted = nullptr;
    if (data) {
        std::memcpy(status.words.data(), data, sizeof status.words);
        const auto* w = status.words.data();
        const std::int32_t lines = cachedLines_.load(std::memory_order_acquire);
        const std::int32_t samples = cachedSamples_.load(std::memory_order_acquire);
        const bool bidirectional = cachedBidirectional_.load(std::memory_order_acquire);
        const std::int32_t frame = bidirectional ? 2 * w[0] : w[0];
        const bool matches = (frame == lines || frame == 2 * lines) && w[1] == samples;
        std::int32_t index = bidirectional ? w[3] + 2 * w[2] : w[2];
        if (limit_.load(std::memory_order_relaxed) || w[11] != 0) {
            limit_.store(true, std::memory_order_release);
            limitCount_.fetch_add(1, std::memory_order_acq_rel);
        }
        if (w[7] != 0 && w[3] != 0) liftWarning_.store(w[15] != 0, std::memory_order_release);
        const bool dropped = index < 0 || index >= 1024 || (w[3] != 0 && w[3] != 1);
        if (matches && !dropped && lines > 0) {
            if (index >= lines) index = 2 * lines - index - 1;
            row_.store(
                static_cast<std::int32_t>(std::int64_t{index} *
                                          cachedHeight_.load(std::memory_order_acquire) / lines),
                std::memory_order_release);
            const std::int32_t z = (zAverage_.load(std::memory_order_relaxed) + 3 * w[14]) / 4;
            zAverage_.store(z, std::memory_order_release);
            if (w[7] == 0) NoteZValue(z);
            accepted = &status;
        }
    }
    for (int slot = 0; slot < kCaptureSlots; ++slot)
        if (ChannelDisplay* d = Display(slot)) d->SetStatus(accepted);
}

bool rtImageScreen::Update() {
    if (hold_) return false;
    ApplyPendingZLimit();
    ToolsUpdate();
    if (feature_ && feature_->LinePending()) feature_->Step();
    const bool any = DrawDisplays();
    const bool expired = status_.Expired();
    if (!any || expired) UpdateStatus();
    if (expired) status_.Set(0.5);
    return any;
}

void rtImageScreen::UpdateStatus() {
    switch (statusStep_) {
    case 0:
        // The Z-centre bar takes the average and the flag; the flag stays until shown.
        if (zBar_) zBar_->SetValue(ZAverage(), LimitFlag());
        limit_.store(false, std::memory_order_release);
        break;
    case 1:
        // The scan-line marker is one of the analysis cursors, which the live screen lacks.
        if (CurrentRow() >= 0 && count_ > 0)
            ServiceNoteOnce("rtImageScreen.marker",
                            "rtImageScreen: no scan-line marker is built; the current row is "
                            "not marked\n");
        break;
    case 2: ShowCaptureStatus(); break;
    case 3: ShowLiftWarning(); break;
    case 4:
        ServiceNoteOnce("rtImageScreen.monitor",
                        "rtImageScreen: no external monitor is built; its lines are not "
                        "written\n");
        break;
    default: break;
    }
    statusStep_ = (statusStep_ + 1) % 5;
}

void rtImageScreen::ShowCaptureStatus() {
    if (CaptureKind() == 0) {
        for (int slot = 0; slot < kCaptureSlots; ++slot)
            if (ChannelDisplay* d = Display(slot); d && d->PlaneCaptureRequested())
                return ShowCaptureState("Plane");
        return;
    }
    if (GetCaptureDelay() > 0) {
        const std::string skip = "Skip " + std::to_string(GetCaptureDelay());
        ShowCaptureState(skip.c_str());
    } else if (CaptureStarted()) {
        ShowCaptureState(CaptureKind() == 2 ? "Movie" : Forced() ? "Forced" : "On");
    } else {
        ShowCaptureState("Next");
    }
}

BoxCanvas& rtImageScreen::Canvas() {
    if (boxes_.canvas) return *boxes_.canvas;
    if (!ownCanvas_) ownCanvas_ = NewDeviceCanvas();
    return *ownCanvas_;
}

void rtImageScreen::ShowLiftWarning() {
    const bool warn = LiftWarning();
    if (!zBar_ || warn == liftShown_) return;
    // Above the bar: left of the tall one, along the wide one.
    const BoxRect& bar = zBar_->Rect();
    const bool one = count_ == 1;
    const int x = bar.left + (one ? -40 : 268), y = bar.top + (one ? -60 : -20);
    if (warn)
        Canvas().Text(x, y, kLiftColour, -1, kLiftWarningText);
    else
        Canvas().Text(x, y, kWindowBackground, kWindowBackground, std::string(12, ' '));
    liftShown_ = warn;
}

void rtImageScreen::SelectColorTable() {
    if (hold_ || !colorTables) return;
    if (DataContext::IsOffline()) {
        // The off-line screens own the palette with their own table.
        ServiceNoteOnce("rtImageScreen.offlineColors",
                        "rtImageScreen: in an off-line context the off-line colour table is "
                        "kept\n");
        return;
    }
    const std::int32_t table = source_->ColorTable();
    if (table >= 0) colorTables->Select(static_cast<std::int16_t>(table), 0, 0);
}

void rtImageScreen::EraseImage() {
    for (int slot = 0; slot < kCaptureSlots; ++slot)
        if (ChannelDisplay* d = Display(slot)) d->Erase();
}

FeatureEngage* rtImageScreen::SetFeatureEngage(std::unique_ptr<FeatureEngage> engage) {
    // No display may be inside the old one's line capture while it goes.
    if (feature_) StopData();
    feature_ = std::move(engage);
    featureTap_ = feature_ ? std::make_unique<FeatureTap>(*feature_) : nullptr;
    for (int slot = 0; slot < kCaptureSlots; ++slot)
        if (ChannelDisplay* d = Display(slot)) d->SetLineTap(featureTap_.get());
    return feature_.get();
}

void rtImageScreen::SetStartContext(int channels) {
    ListSet* set = CaptureLists();
    if (!set) return;
    if (parm* context = set->search(ListSet::kTagStartContext, false))
        context->SetLong(ProfilerCapture(*set) ? 20 : channels > 1 ? 5 : 4);
}

// ---- the tools ------------------------------------------------------------------------------

void rtImageScreen::SetTools(std::unique_ptr<ProfilerDisplay> profiler,
                             std::unique_ptr<AutoGain> autoGain) {
    profiler_ = std::move(profiler);
    autoGain_ = std::move(autoGain);
}

void rtImageScreen::ToolsStartData(int /*change*/) {
    if (autoGain_ && !autoGain_->Running() && autoGain_->Requested()) {
        autoGain_->Start(scan_.samples);
        // The adjustment's own line requests join the displays'.
        SendRequests();
    }
}

void rtImageScreen::AddToolRequests(DspDataRequestList& list) {
    if (!autoGain_ || !autoGain_->Running()) return;
    for (int slot = 0; slot < kCaptureSlots; ++slot) {
        if (!Display(slot)) continue;
        const ChannelSetup setup = source_->ReadChannel(ChannelIndex(slot));
        if (setup.softId != ChannelDisplay::kHeight) continue;
        autoGain_->AddRequests(list, {setup.address, setup.samples, setup.mask, setup.scanLine});
        return;
    }
}

void rtImageScreen::ToolsUpdate() {
    if (autoGain_ && autoGain_->StepPending()) autoGain_->Step();
    if (!profiler_ || !profiler_->Active()) return;
    ProfileData profile;
    if (ChannelDisplay* d = Display(0); d && d->Buffer()) {
        LineBuffer* buffer = d->Buffer();
        std::int32_t size = 0, offset = 0, line = 0, direction = 0;
        profile.data = buffer->CurrentFrame(size, offset);
        buffer->CurrentLine(line, direction);
        profile.lines = buffer->LinesWritten();
        profile.direction = direction;
    }
    profiler_->Feed(profile, scan_.samples, scan_.lines);
}

void rtImageScreen::ProfilerDisplayStop() {
    if (profiler_) profiler_->ProfileEnded();
}

void rtImageScreen::Show() {
    screenBox::Show();
    if (profiler_) profiler_->ScreenShown();
}

void rtImageScreen::Hide() {
    screenBox::Hide();
    if (profiler_) profiler_->ScreenHidden();
}
