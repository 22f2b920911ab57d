#include "PC/realtime/channeldisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PC/graphics/device/grdevice.h"
#include "PC/graphics/plots/capturedplane.h"
#include "PC/graphics/raster/liveline.h"
#include "PC/hardware/dspstream.h"

namespace {

// The request programs of the trace and retrace lines; 0xFF stands for the scan line selection.
const std::uint8_t kTraceProgram[] = {0x09, 0x06, 0x1F, 0x03, 0x09, 0x0E,
                                      0x1F, 0x0F, 0xFF, 0x1B, 0x01, 0x00};
const std::uint8_t kRetraceProgram[] = {0x09, 0x06, 0x1F, 0x04, 0x09, 0x0E,
                                        0x1F, 0x0F, 0xFF, 0x1B, 0x01, 0x00};

constexpr std::int32_t kScreenRows = 768;

// A line shifted by a fraction of a sample (16.16), linearly between neighbours, the ends held.
void ShiftLine(std::int16_t* destination, const std::int16_t* source, std::int32_t n,
               std::int32_t shift) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int64_t at = (std::int64_t{i} << 16) + shift;
        const std::int64_t whole = at >> 16;
        if (whole < 0) {
            destination[i] = source[0];
        } else if (whole >= n - 1) {
            destination[i] = source[n - 1];
        } else {
            const std::int64_t f = at & 0xFFFF;
            const std::int64_t a = source[whole], b = source[whole + 1];
            destination[i] = static_cast<std::int16_t>(a + (((b - a) * f) >> 16));
        }
    }
}

}  // namespace

const char* ChannelDisplay::ShownName(std::int32_t shown) {
    static const char* const names[] = {"None",           "Offset",    "Line by Line",  "AC",
                                        "Frame by Frame", "*waiting*", "Captured Plane"};
    return shown >= 0 && shown <= 6 ? names[shown] : "";
}

ChannelDisplay::ChannelDisplay(std::int32_t width, std::int32_t height)
    : width_(width), height_(height), setup_(std::make_shared<const ChannelSetup>()) {
    ResetPlanes();
}

ChannelDisplay::~ChannelDisplay() = default;

void ChannelDisplay::Place(std::int32_t left, std::int32_t top) {
    left_ = left;
    top_ = top;
}

void ChannelDisplay::SetLineBuffer(std::unique_ptr<LineBuffer> buffer) {
    buffer_ = std::move(buffer);
}

// ---- Changes and requests --------------------------------------------------------------------

void ChannelDisplay::Update(std::int32_t change, const ChannelSetup& setup) {
    if (change == 1 || change == 2 || change == 8) {
        ResetPlanes();
        // The captured plane follows the present scan geometry: the screen does that, it reads
        // the lists.
    }
    if (change == 0 || change == 1 || change == 2 || change == 8 || (change >= 4 && change <= 7) ||
        change == 14) {
        acCentre_ = acTilt_ = 0;
        acCount_ = 0;
        if (buffer_) {
            if (change == 4) buffer_->DisarmCapture();
            buffer_->SetRewind(false);
        }
    }
    if (change == 3) restart_.Set(1.0);
    setup_.store(std::make_shared<const ChannelSetup>(setup), std::memory_order_release);
    if (planeRequest_ && setup.softId != kHeight) planeRequest_ = false;
}

void ChannelDisplay::AddRequests(DspDataRequestList& list) {
    const ChannelSetup& s = *setup_.load(std::memory_order_acquire);
    const auto bytes = static_cast<std::uint32_t>(s.samples * 2);
    const std::uint16_t scanLine[] = {s.scanLine};
    list.AddTemplate(this, DspMemberHandler<ChannelDisplay, &ChannelDisplay::LineHandler>,
                     s.address, bytes, kTraceProgram, scanLine);
    list.AddTemplate(this, DspMemberHandler<ChannelDisplay, &ChannelDisplay::LineHandler>,
                     s.address + bytes, bytes, kRetraceProgram, scanLine);
}

// ---- I/O thread ------------------------------------------------------------------------------

void ChannelDisplay::SetStatus(const ScanStatus* status) {
    haveStatus_ = status != nullptr;
    if (status) status_ = *status;
}

void ChannelDisplay::Publish(int q, bool valid, std::int32_t lines) {
    PassRecord& r = passes_[static_cast<std::size_t>(q)];
    const std::uint32_t s = r.sequence.load(std::memory_order_relaxed);
    r.sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    r.tl.store(sums_[0], std::memory_order_relaxed);
    r.tr.store(sums_[1], std::memory_order_relaxed);
    r.bl.store(sums_[2], std::memory_order_relaxed);
    r.br.store(sums_[3], std::memory_order_relaxed);
    r.lines.store(lines, std::memory_order_relaxed);
    r.valid.store(valid, std::memory_order_relaxed);
    r.sequence.store(s + 2, std::memory_order_release);
}

void ChannelDisplay::LineHandler(const void* data) {
    if (!haveStatus_ || !buffer_ || !data) return;
    const std::shared_ptr<const ChannelSetup> setup = setup_.load(std::memory_order_acquire);
    const ChannelSetup& s = *setup;
    const auto* w = status_.words.data();
    std::int32_t c = w[0];
    if (s.interleave) c /= 2;
    if (s.bidirectional) c *= 2;
    const std::int32_t n = w[1];
    std::int32_t d = w[3];
    std::int32_t i = s.bidirectional ? d + 2 * w[2] : w[2];
    // The payload holds the samples that were requested; a status that says otherwise belongs
    // to another geometry.
    if (n != s.samples || n <= 0 || n > kMaxSamples || s.lines <= 0) return;
    if (s.profiling) d = (d != 0) - 2;
    std::int32_t pass = 0, position = 0;
    if (i < s.lines) {
        position = i == 0 ? 1 : i == s.lines - 1 ? 2 : 0;
    } else {
        pass = 1;
        i = 2 * s.lines - i - 1;
        position = i == s.lines - 1 ? 1 : i == 0 ? 2 : 0;
    }
    const bool stored = d == s.lineDirection || s.bidirectional;
    std::int16_t* target = internal_.data();
    if (stored) {
        auto* place = buffer_->BeginLine(n * 2, c, i, position, pass, w[6]);
        if (!place) return;
        target = reinterpret_cast<std::int16_t*>(place);
        if (position == 1) passesBegun_.fetch_add(1, std::memory_order_acq_rel);
    }
    const auto* source = static_cast<const std::int16_t*>(data);
    std::int16_t m1 = 0, m2 = 0;
    const bool reverse = s.profiling ? pass != 0 : d == 1;
    if (s.highpass != 0 || s.lowpass != 0) {
        const std::int32_t order = s.highpass != 0 ? s.highpass : 9;
        if (d == 0)
            FilterLine(target, source, n, 1, s.mask, filter_, order, s.lowpass, m1, m2);
        else
            FilterLine(target + n - 1, source, n, -1, s.mask, filter_, order, s.lowpass, m1, m2);
    } else {
        std::int16_t* into = s.lineShift != 0 ? internal_.data() : target;
        if (reverse)
            CopyStridedSamples(into, source + n - 1, n, -1, s.mask, m1, m2);
        else
            CopyStridedSamples(into, source, n, 1, s.mask, m1, m2);
        if (s.lineShift != 0 && stored)
            ShiftLine(target, internal_.data(), n, d == 1 ? -s.lineShift : s.lineShift);
    }
    if (!stored) return;
    if (LineTap* tap = tap_.load(std::memory_order_acquire)) tap->TakeLine(s.softId, target, n);
    const int top = i < c / 2 ? 0 : 2;
    sums_[top] += m1;
    sums_[top + 1] += m2;
    if (position == 2) {
        const bool complete = buffer_->IsFrameIntact();
        Publish(pass, complete, c);
        if (complete) lastPass_.store(pass, std::memory_order_release);
        std::fill(std::begin(sums_), std::end(sums_), 0);
    }
    buffer_->EndLine(m1, m2);
    // Published after the last line's samples are in the store.
    if (position == 2)
        passEnded_.store(passesBegun_.load(std::memory_order_acquire), std::memory_order_release);
}

// ---- Core thread -----------------------------------------------------------------------------

bool ChannelDisplay::Snapshot(int q, PassSnapshot& out) const {
    const PassRecord& r = passes_[static_cast<std::size_t>(q)];
    for (;;) {
        const std::uint32_t begun = r.sequence.load(std::memory_order_acquire);
        if (begun & 1u) return false;  // being written: the next line looks again
        out.tl = r.tl.load(std::memory_order_relaxed);
        out.tr = r.tr.load(std::memory_order_relaxed);
        out.bl = r.bl.load(std::memory_order_relaxed);
        out.br = r.br.load(std::memory_order_relaxed);
        out.lines = r.lines.load(std::memory_order_relaxed);
        out.valid = r.valid.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (r.sequence.load(std::memory_order_relaxed) == begun) {
            out.sequence = begun;
            return true;
        }
    }
}

void ChannelDisplay::ResetPlanes() {
    for (int q = 0; q < 2; ++q) {
        seen_[static_cast<std::size_t>(q)] =
            passes_[static_cast<std::size_t>(q)].sequence.load(std::memory_order_acquire);
        planes_[static_cast<std::size_t>(q)] = Plane{};
    }
}

void ChannelDisplay::RequestPlaneCapture() {
    if (setup_.load(std::memory_order_acquire)->softId == kHeight) planeRequest_ = true;
}

void ChannelDisplay::StorePlane() {
    const Plane& p = planes_[static_cast<std::size_t>(LastCompletedPass() & 1)];
    if (!p.computed) return;
    // The scan the plane belongs to is recorded by the screen, which reads the lists.
    TheCapturedPlane().Store(p.xSlope, p.ySlope, p.offset, PlaneScan{});
    planeRequest_ = false;
}

std::int32_t ChannelDisplay::ColourGain(const ChannelSetup& s) const {
    if (std::fabs(s.zScale) > 1e-7) return static_cast<std::int32_t>(240.0 * 65536.0 / s.zScale);
    return 65536;  // 1.0: a zero scale must not divide
}

void ChannelDisplay::UpdatePassPlane(std::int32_t q) {
    Plane& plane = planes_[static_cast<std::size_t>(q)];
    PassSnapshot r;
    if (!Snapshot(q, r) || r.sequence == seen_[static_cast<std::size_t>(q)]) return;
    seen_[static_cast<std::size_t>(q)] = r.sequence;
    plane.computed = false;
    if (!r.valid || r.lines < 2) return;
    const double half = r.lines / 2;
    plane.xSlope = double((r.tr - r.tl) + (r.br - r.bl)) / half;
    plane.ySlope = double((r.bl - r.tl) + (r.br - r.tr)) / half;
    plane.offset = double(r.tl + r.tr + r.bl + r.br) / r.lines / 2;
    plane.computed = true;
    if (planeRequest_) StorePlane();
}

void ChannelDisplay::FramePlane(const ChannelSetup& s, std::int32_t row, std::int32_t q,
                                std::int32_t& centre, std::int32_t& tilt) {
    const double t = s.lines > 1 ? double(row) / (s.lines - 1) - 0.5 : 0.0;
    const Plane& plane = planes_[static_cast<std::size_t>(q)];
    const CapturedPlane& captured = TheCapturedPlane();
    if (s.planefit == 5 && captured.Valid()) {
        const double offset = plane.computed ? plane.offset : captured.Offset();
        centre = static_cast<std::int32_t>(captured.YSlope() * t + offset);
        tilt = static_cast<std::int32_t>(captured.XSlope());
        shown_ = kShownCaptured;
    } else if (plane.computed) {
        centre = static_cast<std::int32_t>(plane.ySlope * t + plane.offset);
        tilt = static_cast<std::int32_t>(plane.xSlope);
        shown_ = kShownFrame;
    } else {
        shown_ = kShownWaiting;
    }
}

void ChannelDisplay::ReadBaseline(const ChannelSetup& s, std::int32_t row, std::int32_t q,
                                  std::int16_t m1, std::int16_t m2, std::int32_t& centre,
                                  std::int32_t& tilt) {
    centre = (m1 + m2) / 2;
    tilt = (m2 - m1) * 2;
    shown_ = kShownLine;
    const std::int32_t window = std::max(s.samples / 2, 1);
    if (acCount_ < window) {
        ++acCount_;
        if (acCount_ > 1) {
            const double grow = double(acCount_) / (acCount_ - 1);
            acCentre_ *= grow;
            acTilt_ *= grow;
        }
    }
    acCentre_ = acCentre_ * (acCount_ - 1) / acCount_ + centre;
    acTilt_ = acTilt_ * (acCount_ - 1) / acCount_ + tilt;
    switch (s.planefit) {
    case 0:
        centre = s.zOffset;
        tilt = 0;
        shown_ = kShownNone;
        break;
    case 1:
        tilt = 0;
        shown_ = kShownOffset;
        break;
    case 3:
        centre = static_cast<std::int32_t>(acCentre_ / acCount_);
        tilt = static_cast<std::int32_t>(acTilt_ / acCount_);
        shown_ = kShownAc;
        break;
    default: break;
    }
    if (s.softId != kHeight || !s.slowAxis) return;
    UpdatePassPlane(q);
    if (s.planefit == 4 || s.planefit == 5) FramePlane(s, row, q, centre, tilt);
}

void ChannelDisplay::ConvertLine(const ChannelSetup& s, const std::int16_t* data,
                                 std::int32_t centre, std::int32_t tilt) {
    const std::int32_t gain = ColourGain(s), n = s.samples;
    row_.assign(static_cast<std::size_t>(width_), 0);
    const std::int32_t k = width_ / n;
    if (k == 1) {
        ColorIndexLine(row_.data(), data, n, centre, tilt, gain);
    } else if (k == 0) {
        // More samples than pixels: every (n / width)-th sample, width in all.
        halved_.resize(static_cast<std::size_t>(width_));
        const std::int32_t step = n / width_;
        if (step == 2) {
            HalveLine(halved_.data(), data, width_);
        } else {
            for (std::int32_t x = 0; x < width_; ++x)
                halved_[static_cast<std::size_t>(x)] = data[std::int64_t{x} * n / width_];
        }
        ColorIndexLine(row_.data(), halved_.data(), width_, centre, tilt, gain);
    } else {
        indices_.resize(static_cast<std::size_t>(n));
        ColorIndexLine(indices_.data(), data, n, centre, tilt, gain);
        RepeatPixels(row_.data(), indices_.data(), n, k);
    }
}

void ChannelDisplay::DrawRows(std::int32_t y, std::int32_t rows) {
    if (!grDevice || width_ < 3) return;
    for (std::int32_t r = y; r < y + rows; ++r) {
        if (r <= 0 || r >= height_ - 1) continue;  // the frame rows stay
        grDevice->WriteRowRaw(left_ + 1, kScreenRows - 1 - (top_ + r), row_.data() + 1, width_ - 2);
    }
}

bool ChannelDisplay::DrawPending() {
    if (!buffer_) return false;
    if (restart_.IsSet() && restart_.Expired()) {
        buffer_->SetRewind(false);
        restart_.Clear();
    }
    std::int32_t bytes = 0, frameLines = 0, row = 0, m1 = 0, m2 = 0, q = 0;
    const auto* data =
        reinterpret_cast<const std::int16_t*>(buffer_->ReadLine(bytes, frameLines, row, m1, m2, q));
    if (!data) return false;
    const std::shared_ptr<const ChannelSetup> setup = setup_.load(std::memory_order_acquire);
    const ChannelSetup& s = *setup;
    const std::int32_t expectLines = s.bidirectional ? 2 * s.lines : s.lines;
    if (bytes / 2 != s.samples || frameLines != expectLines || s.lines <= 0 || s.samples <= 0) {
        buffer_->NextLine();
        return false;
    }
    const std::int64_t scaled = std::int64_t{row} * height_;
    if (scaled % s.lines != 0) {
        buffer_->NextLine();
        return false;
    }
    const auto y = static_cast<std::int32_t>(scaled / s.lines);
    std::int32_t centre = 0, tilt = 0;
    ReadBaseline(s, row, q & 1, static_cast<std::int16_t>(m1), static_cast<std::int16_t>(m2),
                 centre, tilt);
    ConvertLine(s, data, centre, tilt);
    // Each scan line covers its share of the height: with fewer lines than rows the rows in
    // between take the same line instead of staying blank.
    DrawRows(y, std::max(height_ / s.lines, 1));
    buffer_->NextLine();
    return true;
}

void ChannelDisplay::Erase() {
    if (buffer_) buffer_->DisarmCapture();
    if (!grDevice) return;
    const std::int32_t foreground = grDevice->Color();
    grDevice->SetColor(0);
    grDevice->Rectangle(left_, kScreenRows - (top_ + height_), left_ + width_ - 1,
                        kScreenRows - 1 - top_, GrFill);
    grDevice->SetColor(foreground);
}

void ChannelDisplay::Redraw() {
    if (buffer_) buffer_->SetRewind(false);
}

std::int32_t ChannelDisplay::DataLength() const {
    const ChannelSetup& s = *setup_.load(std::memory_order_acquire);
    return s.samples * s.lines * 2;
}

double ChannelDisplay::RemainingTime() const {
    if (!buffer_) return 0;
    const std::shared_ptr<const ChannelSetup> s = setup_.load(std::memory_order_acquire);
    const std::int32_t lines = s->bidirectional ? 2 * s->lines : s->lines;
    const std::int32_t remaining = std::max(lines - buffer_->LinesWritten(), 0);
    return s->scanRate > 0 ? remaining / s->scanRate : 0;
}

// ---- Capture ---------------------------------------------------------------------------------

void ChannelDisplay::ArmNextFrame() {
    armedPass_ = passesBegun_.load(std::memory_order_acquire) + 1;
    armed_ = true;
    if (buffer_) buffer_->ArmCapture();
}

void ChannelDisplay::ArmCurrentFrame() {
    armedPass_ = std::max<std::int64_t>(passesBegun_.load(std::memory_order_acquire), 1);
    armed_ = true;
    if (buffer_) buffer_->ArmCapture();
}

bool ChannelDisplay::CaptureStarted() const {
    return armed_ && passesBegun_.load(std::memory_order_acquire) >= armedPass_;
}

bool ChannelDisplay::FrameComplete() const {
    return armed_ && buffer_ && passEnded_.load(std::memory_order_acquire) >= armedPass_ &&
           buffer_->IsCaptured();
}

bool ChannelDisplay::TakeFrame(std::vector<std::int16_t>& out) {
    if (!FrameComplete()) return false;
    const std::int64_t ended = passEnded_.load(std::memory_order_acquire);
    std::int32_t size = 0;
    const std::uint8_t* half = buffer_->TakeMarked(size);
    const std::int32_t length = DataLength();
    out.assign(static_cast<std::size_t>(std::max(length, 0) / 2), 0);
    if (!half || size <= 0) return false;
    std::memcpy(out.data(), half, static_cast<std::size_t>(std::min(size, length)));
    buffer_->ClearCaptured();
    // The half a pass ended in is written again by the pass after next: a copy made while
    // that one began is not the frame.
    return passesBegun_.load(std::memory_order_acquire) <= ended + 1;
}

void ChannelDisplay::TakeCurrent(std::vector<std::int16_t>& out) {
    const std::int32_t length = DataLength();
    out.assign(static_cast<std::size_t>(std::max(length, 0) / 2), 0);
    if (!buffer_) return;
    std::int32_t size = 0, offset = 0;
    const std::uint8_t* part = buffer_->CurrentFrame(size, offset);
    if (!part || size <= 0 || offset < 0 || offset >= length) return;
    std::memcpy(reinterpret_cast<std::uint8_t*>(out.data()) + offset, part,
                static_cast<std::size_t>(std::min(size, length - offset)));
}

void ChannelDisplay::EndCapture() {
    armed_ = false;
    if (buffer_) buffer_->DisarmCapture();
}

bool ChannelDisplay::CapturePlane(Plane& out) const {
    const std::int32_t q = lastPass_.load(std::memory_order_acquire);
    PassSnapshot r;
    if (!Snapshot(q, r) || !r.valid || r.lines < 2) return false;
    const double half = r.lines / 2;
    out.xSlope = double((r.tr - r.tl) + (r.br - r.bl)) / half;
    out.ySlope = double((r.bl - r.tl) + (r.br - r.tr)) / half;
    out.offset = double(r.tl + r.tr + r.bl + r.br) / 4 / half;
    out.computed = true;
    return true;
}
