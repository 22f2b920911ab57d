#include "PC/realtime/scopescreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PC/datafiles/capturefile.h"
#include "PC/hardware/dspfilter.h"
#include "PC/hardware/dspstream.h"
#include "PC/params/listset.h"
#include "PC/params/parm.h"
#include "PC/params/progversion.h"
#include "PC/plists/datalist.h"
#include "PC/realtime/engagestate.h"
#include "PC/toolkit/messages.h"
#include "System/debug.h"
#include "System/servicetrace.h"

namespace {

// The request programs of the trace and retrace lines (as the channel displays ask for them);
// 0xFF stands for the scan line selection.
const std::uint8_t kTraceProgram[] = {0x09, 0x06, 0x1F, 0x03, 0x09, 0x0E,
                                      0x1F, 0x0F, 0xFF, 0x1B, 0x01, 0x00};
const std::uint8_t kRetraceProgram[] = {0x09, 0x06, 0x1F, 0x04, 0x09, 0x0E,
                                        0x1F, 0x0F, 0xFF, 0x1B, 0x01, 0x00};

// The trace windows by channel count (left, top, right, bottom as the screen places them).
constexpr BoxRect kOne{200, 444, 712, 700};
constexpr BoxRect kTwoSecond{200, 128, 712, 384};
constexpr BoxRect kThree[3] = {{256, 500, 656, 700}, {256, 270, 656, 470}, {256, 40, 656, 240}};
constexpr BoxRect kZBar{850, 444, 882, 702};
constexpr BoxRect kMessageBox{264, 100, 648, 300};
constexpr int kTextColour = 243;
constexpr int kHighpassWhenLowpassOnly = 9;

// Captures of the scope: "Start context" 13 ("SCPOL"), data type 7 (AFM) or 8 (STM), list kind
// 56 ("Dadi scope image list").
constexpr std::int32_t kScopeContext = 13;
constexpr std::int32_t kTypeAfm = 7, kTypeStm = 8;
constexpr std::int32_t kScopeListKind = 56;
constexpr std::int64_t kHeaderBytes = 40960;
constexpr std::int32_t kTagPlaneFit = 0x2007;

std::string Format(const char* format, double value, const std::string& units) {
    char text[96];
    std::snprintf(text, sizeof text, format, value, units.c_str());
    return text;
}

void SetLong(parm* p, std::int32_t value) {
    if (p) p->SetLong(value);
}

// A line shifted by a fraction of a sample (16.16), linearly between neighbours, the ends held.
void ShiftLine(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
               std::int32_t shift) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int64_t at = (std::int64_t{i} << 16) - shift;
        const std::int64_t whole = std::clamp<std::int64_t>(at >> 16, 0, n - 1);
        const std::int64_t next = std::min<std::int64_t>(whole + 1, n - 1);
        const std::int64_t fraction = at < 0 ? 0 : at >> 16 >= n - 1 ? 0 : at & 0xFFFF;
        destination[i] = static_cast<std::int16_t>(
            source[whole] + (((source[next] - source[whole]) * fraction) >> 16));
    }
}

}  // namespace

// ---- rtScopeSup --------------------------------------------------------------------------------

rtScopeSup::rtScopeSup(std::int32_t width, std::int32_t height, bool engaged)
    : width_(width),
      height_(height),
      engaged_(engaged),
      lineSetup_(std::make_shared<const LineSetup>()),
      work_(kMaxSamples) {
    for (auto& set : sets_) {
        set.samples.assign(2 * kMaxSamples, 0);
        for (auto& rows : set.rows) rows.assign(static_cast<std::size_t>(width_), 0);
    }
}

void rtScopeSup::Reset() {
    for (auto& set : sets_) {
        set.traceDone.store(false, std::memory_order_release);
        set.retraceDone.store(false, std::memory_order_release);
        set.shown = {};
    }
    current_.store(0, std::memory_order_release);
    armed_.store(false, std::memory_order_release);
    ready_.store(false, std::memory_order_release);
}

void rtScopeSup::Update(int change, const ScopeScan& scan, const ScopeChannel& channel) {
    // The handlers are quiet during a change: the screen stops or relinks the stream first.
    Reset();
    (void)change;
    scan_ = scan;
    scan_.samples = std::clamp(scan.samples, 1, kMaxSamples);
    channel_ = channel;
    auto setup = std::make_shared<LineSetup>();
    setup->samples = scan_.samples;
    setup->lineShift = scan.lineShift;
    setup->highpass = channel.highpass;
    setup->lowpass = channel.lowpass;
    setup->sign = channel.sign;
    setup->mask = channel.mask;
    lineSetup_.store(std::move(setup), std::memory_order_release);
    verticalScale_ =
        channel.zScale > 0 ? static_cast<std::int32_t>(height_ / channel.zScale * 65536.0) : 65536;
}

void rtScopeSup::AddRequests(DspDataRequestList& list, bool ownRequests) {
    if (engaged_ && !ownRequests) return;
    const auto bytes = static_cast<std::uint32_t>(scan_.samples * 2);
    const std::uint16_t scanLine[] = {channel_.scanLine};
    list.AddTemplate(this, DspMemberHandler<rtScopeSup, &rtScopeSup::LineHandler>, channel_.address,
                     bytes, kTraceProgram, scanLine);
    list.AddTemplate(this, DspMemberHandler<rtScopeSup, &rtScopeSup::LineHandler>,
                     channel_.address + bytes, bytes, kRetraceProgram, scanLine);
}

void rtScopeSup::SetStatus(const ScanStatus* status) {
    haveStatus_ = status != nullptr;
    if (status) status_ = *status;
}

void rtScopeSup::LineHandler(const void* data) {
    if (!haveStatus_ || !data) return;
    try {
        LineSet& set = sets_[static_cast<std::size_t>(current_.load(std::memory_order_acquire))];
        // A set waits until its line was drawn.
        if (set.retraceDone.load(std::memory_order_acquire)) return;
        if (!engaged_ && set.traceDone.load(std::memory_order_acquire)) return;
        const std::shared_ptr<const LineSetup> setup = lineSetup_.load(std::memory_order_acquire);
        const LineSetup& u = *setup;
        const std::int32_t n = status_.words[1];
        const std::int32_t direction = status_.words[3];
        // A count that does not fit the line the scope asked for belongs to another geometry.
        if (n != u.samples || n <= 0 || n > kMaxSamples || (direction != 0 && direction != 1))
            return;
        set.count = n;
        const auto* source = static_cast<const std::int16_t*>(data);
        std::int16_t* half = set.samples.data() + (direction == 0 ? 0 : n);
        const std::int16_t* first = direction == 0 ? source : source + n - 1;
        const std::int32_t stride = direction == 0 ? 1 : -1;
        std::int16_t m1 = 0, m2 = 0;
        const bool filtered = u.highpass != 0 || u.lowpass != 0;
        const bool shifted = u.lineShift != 0 && !filtered;
        std::int16_t* target = shifted ? work_.data() : half;
        if (filtered) {
            const std::int32_t k1 = u.highpass == 0 ? kHighpassWhenLowpassOnly : u.highpass;
            FilterLine(direction == 0 ? target : target + n - 1, source, n, stride, u.mask, filter_,
                       k1, u.lowpass, m1, m2);
        } else {
            CopyStridedSamples(target, first, n, stride, u.mask, m1, m2);
        }
        if (shifted) ShiftLine(half, work_.data(), n, direction == 0 ? u.lineShift : -u.lineShift);
        std::int32_t minimum = INT32_MAX, maximum = INT32_MIN;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t v = std::clamp(half[i] * u.sign, -32768, 32767);
            half[i] = static_cast<std::int16_t>(v);
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
        set.minimum[static_cast<std::size_t>(direction)] = minimum;
        set.maximum[static_cast<std::size_t>(direction)] = maximum;
        if (direction == 0)
            set.traceDone.store(true, std::memory_order_release);
        else
            set.retraceDone.store(set.traceDone.load(std::memory_order_acquire),
                                  std::memory_order_release);
    } catch (...) {
        Debug("ERROR in rtScopeSup::dspHandler(void* data). Exception caught.\n");
    }
}

void rtScopeSup::ScaleHalf(LineSet& set, int direction, std::int32_t minimum,
                           std::int32_t maximum) {
    const std::int32_t n = set.count;
    const std::int16_t* half = set.samples.data() + (direction == 0 ? 0 : n);
    const double centre =
        channel_.planefit != 0 ? (minimum + maximum) / 2.0 : channel_.centreOffset;
    const double span =
        channel_.planefit < 0 || channel_.planefit > 1 ? 2.0 * (maximum - minimum) : 0.0;
    // The span, where there is one, fills the window; else the channel's Z scale does.
    const double gain = span > 0 ? height_ / span : verticalScale_ / 65536.0;
    const std::int32_t limit = height_ / 2;
    std::vector<std::int16_t> rows(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const double row = std::floor((half[i] - centre) * gain);
        rows[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::clamp<double>(row, -limit, limit));
    }
    ResampleLine(set.rows[static_cast<std::size_t>(direction)].data(), rows.data(), width_, n);
    if (direction == 0 || engaged_) {
        scaling_.span = span;
        scaling_.centre = centre;
    }
}

void rtScopeSup::DrawRows(BoxCanvas& canvas, int left, int bottom,
                          const std::vector<std::int16_t>& rows, int colour) {
    const int middle = bottom - height_ / 2;
    for (std::int32_t x = 1; x < width_; ++x)
        canvas.Line(left + x - 1, middle - rows[static_cast<std::size_t>(x - 1)], left + x,
                    middle - rows[static_cast<std::size_t>(x)], colour);
}

bool rtScopeSup::DrawPending(BoxCanvas& canvas, int left, int bottom) {
    const int index = current_.load(std::memory_order_acquire);
    LineSet& set = sets_[static_cast<std::size_t>(index)];
    const bool finished = engaged_ ? set.retraceDone.load(std::memory_order_acquire)
                                   : set.traceDone.load(std::memory_order_acquire);
    if (!finished) return false;
    auto tmin = set.minimum[0], tmax = set.maximum[0];
    auto rmin = set.minimum[1], rmax = set.maximum[1];
    const bool dual = scan_.dualTrace == 1;
    if (engaged_) {
        mismatch_ = std::abs((tmin + tmax - rmin - rmax) / 2);
        if (dual) {
            tmin = rmin = (tmin + rmin) / 2;
            tmax = rmax = (tmax + rmax) / 2;
        }
    }
    ScaleHalf(set, 0, tmin, tmax);
    set.shown[0] = dual || channel_.lineDirection == 0 || !engaged_;
    if (set.shown[0]) DrawRows(canvas, left, bottom, set.rows[0], kTraceColour);
    if (engaged_) {
        ScaleHalf(set, 1, rmin, rmax);
        set.shown[1] = dual || channel_.lineDirection == 1;
        if (set.shown[1]) DrawRows(canvas, left, bottom, set.rows[1], kRetraceColour);
        scaling_.first = scaling_.second = 0;
        scaling_.last = 0;
        previous_ = index;
        ready_.store(true, std::memory_order_release);
    }
    // The other set's line comes off the screen before the set is filled again.
    const int other = 1 - index;
    LineSet& next = sets_[static_cast<std::size_t>(other)];
    for (int d = 0; d < 2; ++d)
        if (next.shown[static_cast<std::size_t>(d)])
            DrawRows(canvas, left, bottom, next.rows[static_cast<std::size_t>(d)], kBackground);
    next.shown = {};
    next.traceDone.store(false, std::memory_order_release);
    next.retraceDone.store(false, std::memory_order_release);
    current_.store(other, std::memory_order_release);
    return true;
}

const std::vector<std::int16_t>& rtScopeSup::DrawnRows(int direction) const {
    const int index = 1 - current_.load(std::memory_order_acquire);
    return sets_[static_cast<std::size_t>(index)].rows[static_cast<std::size_t>(direction & 1)];
}

std::string rtScopeSup::ReadoutText() const {
    return Format("  %4.2f %s  ", mismatch_ * channel_.unitsPerCount, channel_.zUnits);
}

void rtScopeSup::DrawReadout(BoxCanvas& canvas, int left, int bottom) {
    if (!engaged_) return;
    const int y = bottom - height_ / 2;
    canvas.Text(left - 100 - 12, y - 4, kTextColour, -1, "TMR");
    canvas.Text(left - 100 - 48, y + 14, kTextColour, -1, ReadoutText());
}

bool rtScopeSup::NextDataBlock(std::vector<std::int16_t>& out) {
    if (!ready_.exchange(false, std::memory_order_acq_rel)) return false;
    const LineSet& set = sets_[static_cast<std::size_t>(previous_)];
    const auto n = static_cast<std::size_t>(scan_.samples);
    out.assign(set.samples.begin(), set.samples.begin() + static_cast<std::ptrdiff_t>(2 * n));
    return true;
}

// ---- rtScopeScreen -----------------------------------------------------------------------------

rtScopeScreen::rtScopeScreen(std::unique_ptr<ScopeSource> source, Link link, BoxCanvas* canvas)
    : source_(std::move(source)), link_(std::move(link)), canvas_(canvas) {
    if (!link_.stopData) link_.stopData = [] { DspLoStopData(); };
    if (!link_.sendRequests)
        link_.sendRequests = [](const DspDataRequestList& list) { DspLoSetRequestList(list); };
    if (!link_.setupSweep)
        link_.setupSweep = [](std::int32_t samples, std::int32_t ticks) {
            DspSetupSweep(0, samples, samples, ticks, kSweepCode, 0, 0, 0, false, 0);
        };
    if (!link_.linkDisplays)
        link_.linkDisplays = [](rtScopeScreen*) {
            ServiceNoteOnce("scope.link",
                            "scope: the live screen does not pass its lines on; the scope asks "
                            "for its own\n");
            return false;
        };
    if (!link_.engaged) link_.engaged = [] { return TipIsEngaged(); };
    engaged_ = link_.engaged();
    if (engaged_) {
        marked_ = 0;
        zBar_ = std::make_unique<ZCenterBar>(DisplayBox::kVertical, kZBar, &Canvas());
        zBar_->StartData(0);
    }
}

rtScopeScreen::~rtScopeScreen() {
    if (!engaged_) {
        link_.stopData();
    } else if (linked_) {
        link_.linkDisplays(nullptr);
    } else if (rtScreen* current = GetRtScreen(); current && current != this) {
        // The scope's own requests replaced those of the screen it stood beside.
        link_.stopData();
        current->StartData(0);
    }
    StopCapture();
}

BoxCanvas& rtScopeScreen::Canvas() {
    if (canvas_) return *canvas_;
    if (!ownCanvas_) ownCanvas_ = NewDeviceCanvas();
    return *ownCanvas_;
}

rtScopeSup* rtScopeScreen::Trace(int slot) const {
    return slot >= 0 && slot < kMaxTraces ? traces_[static_cast<std::size_t>(slot)].get() : nullptr;
}

BoxRect rtScopeScreen::Window(int slot) const {
    return slot >= 0 && slot < kMaxTraces ? windows_[static_cast<std::size_t>(slot)] : BoxRect{};
}

void rtScopeScreen::StartData(int change) {
    scan_ = source_->ReadScan();
    bool handled = false;
    if (change == 10 || change == 0) {
        SelectColorTable();
        handled = true;
    }
    bool laidOut = false;
    if (change == 2 || change == 4 || change == 0) {
        const int old = count_;
        std::array<int, kMaxTraces> channels{-1, -1, -1};
        int count = 0;
        for (int i = 0; i < kMaxTraces; ++i) {
            const std::int32_t type = source_->ChannelType(i);
            if (type < 0) break;
            if (type != kImageOff) channels[static_cast<std::size_t>(count++)] = i;
        }
        if (count != old || change == 0) {
            count_ = count;
            channelOf_ = channels;
            Layout();
            laidOut = true;
            handled = true;
        }
    }
    if (!handled) {
        screenBox::StartData(change);
        if (zBar_) zBar_->StartData(change);
        if (message_) message_->StartData(change);
    }
    for (int slot = 0; slot < count_; ++slot)
        if (rtScopeSup* t = Trace(slot))
            t->Update(change, scan_,
                      source_->ReadChannel(channelOf_[static_cast<std::size_t>(slot)]));
    if (marked_ >= 0 && (change == 12 || change == 0 || handled)) MarkMenu();
    if (!engaged_ && (change == 4 || change == 5 || change == 0)) {
        const double rate = scan_.scanRate > 0 ? scan_.scanRate : 1;
        const auto ticks =
            static_cast<std::int32_t>((0.5 / rate * 1000000.0 / std::max(1, scan_.samples)) / 20.0);
        link_.setupSweep(scan_.samples, ticks);
    }
    if (engaged_ && !ownRequests_) {
        if (!linked_) linked_ = link_.linkDisplays(this);
        if (!linked_ && laidOut) SendRequests();
    } else if (laidOut) {
        SendRequests();
    }
}

void rtScopeScreen::Layout() {
    // No handler may reach a trace window that is going.
    if (!engaged_ || !linked_) link_.stopData();
    StopCapture();
    Hide();
    for (auto& t : traces_) t.reset();
    windows_ = {};
    message_.reset();
    ClearSlots();
    Canvas().Rect(0, 0, 1023, 767, rtScopeSup::kBackground);
    if (!engaged_ && count_ == 1) {
        const int channel = channelOf_[0];
        message_ = std::make_unique<MessageDisplay>(
            kMessageBox,
            [this, channel](int code, std::string& text) {
                source_->MessageText(channel, code, text);
            },
            &Canvas());
        message_->Subscribe({1, 3, 2, 5, 4, 7, 6});
        message_->StartData(0);
    }
    const bool small = count_ == 3;
    for (int slot = 0; slot < count_; ++slot) {
        const BoxRect rect = small ? kThree[slot] : slot == 0 ? kOne : kTwoSecond;
        windows_[static_cast<std::size_t>(slot)] = rect;
        traces_[static_cast<std::size_t>(slot)] =
            std::make_unique<rtScopeSup>(small ? 400 : 512, small ? 200 : 256, engaged_);
        channels_[static_cast<std::size_t>(slot)] = channelOf_[static_cast<std::size_t>(slot)];
    }
    for (int slot = 0; slot < count_; ++slot)
        traces_[static_cast<std::size_t>(slot)]->Update(
            0, scan_, source_->ReadChannel(channelOf_[static_cast<std::size_t>(slot)]));
    for (int slot = 0; slot < count_; ++slot) DrawLabels(slot);
    DrawExtras();
    Show();
    if (zBar_) zBar_->Redisplay();
}

void rtScopeScreen::SendRequests() {
    DspDataRequestList list;
    list.Add(this, DspMemberHandler<rtScopeScreen, &rtScopeScreen::StatusHandler>,
             kDspStatusAddress, kStatusRequestBytes);
    for (auto& t : traces_)
        if (t) t->AddRequests(list, true);
    link_.sendRequests(list);
}

void rtScopeScreen::StatusHandler(const void* record) {
    if (!record) return;
    ScanStatus status;
    try {
        std::memcpy(status.words.data(), record, sizeof status.words);
        if (status.words[11] != 0) limit_.store(true, std::memory_order_release);
    } catch (...) {
        Debug("ERROR in rtScopeScreen::dspHandler(void* data). Exception caught.\n");
        return;
    }
    const std::int32_t z = (zAverage_.load(std::memory_order_relaxed) + 3 * status.words[14]) / 4;
    zAverage_.store(z, std::memory_order_release);
    for (auto& t : traces_)
        if (t) t->SetStatus(&status);
}

void rtScopeScreen::LineHandler(int slot, const void* samples) {
    if (rtScopeSup* t = Trace(slot)) t->LineHandler(samples);
}

bool rtScopeScreen::Update() {
    if (hold_) return false;
    bool any = false;
    for (int slot = 0; slot < count_; ++slot) {
        const BoxRect& w = windows_[static_cast<std::size_t>(slot)];
        if (rtScopeSup* t = Trace(slot)) any = t->DrawPending(Canvas(), w.left, w.bottom) || any;
    }
    const bool expired = status_.Expired();
    if (!any || expired) UpdateStatus();
    if (expired) status_.Set(0.5);
    return false;
}

void rtScopeScreen::UpdateStatus() {
    if (!engaged_ || !status_.Expired()) return;
    for (int slot = 0; slot < count_; ++slot) {
        const BoxRect& w = windows_[static_cast<std::size_t>(slot)];
        if (rtScopeSup* t = Trace(slot)) t->DrawReadout(Canvas(), w.left, w.bottom);
    }
    if (zBar_)
        zBar_->SetValue(zAverage_.load(std::memory_order_acquire),
                        limit_.exchange(false, std::memory_order_acq_rel));
    status_.Set(0.5);
}

void rtScopeScreen::SelectTrace(int dual) {
    source_->SetDualTrace(dual != 0 ? 1 : 0);
    if (rtScreen* current = GetRtScreen()) current->StartData(12);
    if (GetRtScreen() != this) StartData(12);
}

void rtScopeScreen::MarkMenu() { marked_ = source_->ReadScan().dualTrace == 1 ? 1 : 0; }

void rtScopeScreen::DrawLabels(int slot) {
    rtScopeSup* t = Trace(slot);
    if (!t) return;
    const BoxRect& w = windows_[static_cast<std::size_t>(slot)];
    const ScopeChannel& c = t->Channel();
    BoxCanvas& canvas = Canvas();
    char name[64];
    std::snprintf(name, sizeof name, "%20s", c.name.c_str());
    const int charWidth = 8;
    auto rightAt = [&](int x, int y, const std::string& text) {
        canvas.Text(w.left + x - static_cast<int>(text.size()) * charWidth, w.bottom - y,
                    kTextColour, -1, text);
    };
    const int h = t->Height(), width = t->Width();
    rightAt(-10, h - 20, name);
    rightAt(-10, h - 40, Format("    %4.2f %s/div", c.scalePerDivision / 10, c.scaleUnits));
    const double period = 0.5 / (scan_.scanRate > 0 ? scan_.scanRate : 1);
    if (engaged_) canvas.Text(w.left, w.bottom + 20, kTextColour, -1, "Scan");
    std::string time = Format("   %4.2f ms/div%s", period / 20 * 1000, "");
    if (engaged_) {
        char text[128];
        std::snprintf(text, sizeof text, "%s, %4.2f %s/div", time.c_str(), c.scanPerDivision,
                      c.scanUnits.c_str());
        time = text;
    }
    rightAt(width, -20, time);
}

void rtScopeScreen::DrawExtras() {
    BoxCanvas& canvas = Canvas();
    canvas.Text(456 - 5 * 8, 767 - 705, kTextColour, -1, "Scope Trace");
    auto rightAt = [&](int x, int y, const char* text) {
        canvas.Text(x - static_cast<int>(std::strlen(text)) * 8, y, kTextColour, -1, text);
    };
    if (count_ == 2) {
        rightAt(190, 444, "Left Trace");
        rightAt(190, 128, "Right Trace");
    } else if (count_ == 3) {
        rightAt(246, 500, "First Trace");
        rightAt(246, 270, "Second Trace");
        rightAt(246, 40, "Third Trace");
    }
    if (engaged_ && count_ > 0) {
        canvas.Line(810, 379, 840, 379, rtScopeSup::kTraceColour);
        canvas.Line(840, 379, 834, 375, rtScopeSup::kTraceColour);
        canvas.Line(840, 379, 834, 383, rtScopeSup::kTraceColour);
        canvas.Text(860, 371, rtScopeSup::kTraceColour, -1, "Trace");
        canvas.Line(840, 359, 810, 359, rtScopeSup::kRetraceColour);
        canvas.Line(810, 359, 816, 355, rtScopeSup::kRetraceColour);
        canvas.Line(810, 359, 816, 363, rtScopeSup::kRetraceColour);
        canvas.Text(860, 351, rtScopeSup::kRetraceColour, -1, "Retrace");
    }
}

// ---- Capture -----------------------------------------------------------------------------------

std::int64_t rtScopeScreen::CaptureSize() {
    std::int64_t size = kHeaderBytes;
    for (auto& t : traces_)
        if (t) size += t->DataLength();
    return size;
}

int rtScopeScreen::CaptureState() { return capture_.load(std::memory_order_acquire) != 0 ? 1 : 0; }

void rtScopeScreen::Capture() {
    if (count_ == 0) return;
    for (auto& t : traces_)
        if (t) t->Arm();
    capture_.store(1, std::memory_order_release);
    ShowCaptureState("Next");
}

void rtScopeScreen::StopCapture() {
    if (capture_.exchange(0, std::memory_order_acq_rel) == 0) return;
    for (auto& t : traces_)
        if (t) t->Disarm();
    ShowCaptureState("Off");
}

bool rtScopeScreen::ProcessCapture() {
    if (capture_.load(std::memory_order_acquire) == 0) return false;
    for (auto& t : traces_)
        if (t && !t->FrameComplete()) return false;
    ListSet* set = CaptureLists();
    if (!set) {
        Debug("rtScopeScreen::ProcessCapture: no header lists; capture aborted\n");
        StopCapture();
        return true;
    }
    for (int slot = 0; slot < count_; ++slot)
        traces_[static_cast<std::size_t>(slot)]->NextDataBlock(
            frames_[static_cast<std::size_t>(slot)]);
    for (int slot = 0; slot < count_; ++slot) WriteCaptureValues(*set, slot);
    SetStartContext(count_);
    const bool written = WriteCaptureFile(*set);
    capture_.store(0, std::memory_order_release);
    for (auto& t : traces_)
        if (t) t->Disarm();
    for (auto& frame : frames_) std::vector<std::int16_t>().swap(frame);
    ShowCaptureState(written ? "Done" : "Off");
    return true;
}

void rtScopeScreen::WriteCaptureValues(ListSet& set, int slot) {
    rtScopeSup& t = *traces_[static_cast<std::size_t>(slot)];
    auto* list =
        dynamic_cast<data_plist*>(set.DataList(channelOf_[static_cast<std::size_t>(slot)]));
    if (!list) return;
    // The scaling record goes whole into "Plane fit": span, the two integers, centre, the float.
    if (auto* fit = dynamic_cast<PlaneFitParm*>(list->search(kTagPlaneFit, false))) {
        const ScopeScaling& s = t.Scaling();
        PlaneFitParm::Plane plane;
        plane.slopeX = s.span;
        std::memcpy(&plane.slopeY, &s.first, sizeof plane.slopeY);
        plane.offset = s.centre;
        std::memcpy(&plane.order, &s.last, sizeof plane.order);
        fit->SetRaw(plane);
    }
    SetLong(list->start_context(), kScopeContext);
    SetLong(list->data_type(), source_->StmMode() ? kTypeStm : kTypeAfm);
    list->SetKind(kScopeListKind);
    SetLong(set.search(ListSet::kTagVersion, false),
            static_cast<std::int32_t>(std::min<std::uint32_t>(ProgramVersion(), INT32_MAX)));
}

void rtScopeScreen::SetStartContext(int) {
    if (ListSet* set = CaptureLists())
        if (auto* first = dynamic_cast<data_plist*>(set->DataList(0)))
            SetLong(first->start_context(), kScopeContext);
}

bool rtScopeScreen::WriteCaptureFile(ListSet& set) {
    const CaptureServices& services = CaptureServicesInUse();
    const std::string text = services.nextName();
    const FileBase name(text.c_str());
    if (!text.empty() && (!IsPlainCaptureName(text.c_str()) || !name.IsValid() || name.IsEmpty())) {
        SayError("Capture file name %s is not a file name in the capture directory", text.c_str());
        return false;
    }
    auto owned =
        name.IsEmpty() ? std::make_unique<CaptureFile>() : std::make_unique<CaptureFile>(name);
    CaptureFile& file = *owned;
    file.ResetBlocks().SetHeader(&set);
    for (int slot = 0; slot < count_; ++slot) {
        const auto& frame = frames_[static_cast<std::size_t>(slot)];
        file.SelectList(set.DataList(channelOf_[static_cast<std::size_t>(slot)]))
            .SetBlockTable(BlockList(frame.data(), static_cast<std::uint32_t>(frame.size() * 2)));
    }
    file.Create().FixHeader();
    if (!file.TakeFailed()) file.WriteBlocks().Close();
    if (file.TakeFailed()) {
        const std::string written = file.Name().File().Name();
        SayError("Capture file %s could not be written", written.c_str());
        return false;
    }
    services.advanceName();
    return true;
}
