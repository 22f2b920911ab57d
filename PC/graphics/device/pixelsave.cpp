#include "PC/graphics/device/pixelsave.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Keeps the device's layer and operation and gives them back at the end of a scope.
class DeviceStateKeeper {
public:
    explicit DeviceStateKeeper(GrDevice& device)
        : device_(device), mode_(device.Mode()), operation_(device.Operation()) {}
    ~DeviceStateKeeper() {
        device_.SetMode(mode_);
        device_.SetOperation(operation_);
    }
    DeviceStateKeeper(const DeviceStateKeeper&) = delete;
    DeviceStateKeeper& operator=(const DeviceStateKeeper&) = delete;

private:
    GrDevice& device_;
    std::int32_t mode_, operation_;
};

}  // namespace

// ---- GrPixelSave -------------------------------------------------------------------------------

void GrPixelSave::EnsureBuffer() {
    ComputeSize();
    if (static_cast<std::size_t>(size_) != buffer_.size())
        buffer_.assign(static_cast<std::size_t>(size_), 0);
}

void GrPixelSave::FreeBuffer() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    size_ = 0;
}

void GrPixelSave::UseDrawingState() const {
    grDevice->SetMode(mode_);
    grDevice->SetOperation(operation_);
    grDevice->SetColor(colour_);
}

// ---- GrLineSave --------------------------------------------------------------------------------

void GrLineSave::Set(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::int32_t flags) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    flags_ = flags;
    offset_ = x1 & 3;
}

void GrLineSave::ComputeSize() {
    size_ = std::max(std::abs(x2_ - x1_) + 1, std::abs(y2_ - y1_) + 1) + offset_ -
            ((flags_ & GrNoLast) ? 1 : 0);
}

void GrLineSave::Save() {
    if (!grDevice) return;
    EnsureBuffer();
    grDevice->ReadLine(Pixels(), x1_, y1_, x2_, y2_, flags_);
}

void GrLineSave::Restore() {
    if (!grDevice || buffer_.empty()) return;
    DeviceStateKeeper keep(*grDevice);
    grDevice->SetMode(2);
    grDevice->SetOperation(0);
    grDevice->WriteLine(Pixels(), x1_, y1_, x2_, y2_, flags_);
}

void GrLineSave::Draw() {
    if (!grDevice) return;
    UseDrawingState();
    grDevice->Line(x1_, y1_, x2_, y2_, flags_);
}

GrLineSave::Segment GrLineSave::SegmentOf(const GrRect& segment) const {
    Segment s{segment, flags_, 0};
    if (s.ends.x1 == x2_ && s.ends.y1 == y2_) {
        std::swap(s.ends.x1, s.ends.x2);
        std::swap(s.ends.y1, s.ends.y2);
    } else if (s.ends.x2 != x2_ || s.ends.y2 != y2_) {
        s.flags &= ~GrNoLast;
    }
    const bool alongX = std::abs(x2_ - x1_) > std::abs(y2_ - y1_);
    s.index = alongX ? std::abs(s.ends.x1 - x1_) : std::abs(s.ends.y1 - y1_);
    return s;
}

void GrLineSave::ResaveSegment(const GrRect& segment) {
    if (!grDevice || buffer_.empty()) return;
    const Segment s = SegmentOf(segment);
    const std::int32_t room = static_cast<std::int32_t>(buffer_.size()) - offset_ - s.index;
    const std::int32_t length =
        std::max(std::abs(s.ends.x2 - s.ends.x1), std::abs(s.ends.y2 - s.ends.y1)) + 1;
    if (s.index < 0 || length > room) return;  // not a piece of this line
    grDevice->ReadLine(Pixels() + s.index, s.ends.x1, s.ends.y1, s.ends.x2, s.ends.y2, s.flags);
}

void GrLineSave::RestoreSegment(const GrRect& segment) {
    if (!grDevice || buffer_.empty()) return;
    const Segment s = SegmentOf(segment);
    const std::int32_t room = static_cast<std::int32_t>(buffer_.size()) - offset_ - s.index;
    const std::int32_t length =
        std::max(std::abs(s.ends.x2 - s.ends.x1), std::abs(s.ends.y2 - s.ends.y1)) + 1;
    if (s.index < 0 || length > room) return;
    DeviceStateKeeper keep(*grDevice);
    grDevice->SetMode(2);
    grDevice->SetOperation(0);
    grDevice->WriteLine(Pixels() + s.index, s.ends.x1, s.ends.y1, s.ends.x2, s.ends.y2, s.flags);
}

void GrLineSave::DrawSegment(const GrRect& segment) {
    if (!grDevice) return;
    const Segment s = SegmentOf(segment);
    UseDrawingState();
    grDevice->Line(s.ends.x1, s.ends.y1, s.ends.x2, s.ends.y2, s.flags);
}

void GrLineSave::Update(const GrRect& rect) {
    if (!grDevice || buffer_.empty()) return;
    if (x1_ == x2_ || y1_ == y2_) {
        // The straight piece inside the rectangle, in the line's own direction.
        const std::int32_t lo_x = std::max(std::min(x1_, x2_), rect.x1),
                           hi_x = std::min(std::max(x1_, x2_), rect.x2);
        const std::int32_t lo_y = std::max(std::min(y1_, y2_), rect.y1),
                           hi_y = std::min(std::max(y1_, y2_), rect.y2);
        if (lo_x > hi_x || lo_y > hi_y) return;
        GrRect piece{lo_x, lo_y, hi_x, hi_y};
        if (x2_ < x1_) std::swap(piece.x1, piece.x2);
        if (y2_ < y1_) std::swap(piece.y1, piece.y2);
        ResaveSegment(piece);
        return;
    }
    std::vector<GrPoint> points;
    const std::int32_t n = grDevice->LinePoints(points, x1_, y1_, x2_, y2_, flags_);
    std::uint8_t* saved = Pixels();
    for (std::int32_t i = 0; i < n; ++i) {
        const GrPoint p = points[static_cast<std::size_t>(i)];
        if (p.x >= rect.x1 && p.x <= rect.x2 && p.y >= rect.y1 && p.y <= rect.y2)
            saved[i] = grDevice->GetPixel(p.x, p.y);
    }
}

// ---- GrPixelRect -------------------------------------------------------------------------------

void GrPixelRect::Set(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::int32_t flags) {
    x1_ = std::min(x1, x2);
    x2_ = std::max(x1, x2);
    y1_ = std::min(y1, y2);
    y2_ = std::max(y1, y2);
    flags_ = flags;
    ComputeSize();
}

void GrPixelRect::ComputeSize() {
    offset_ = x1_ & 3;
    rowLength_ = Width();
    gap_ = (-(rowLength_ + offset_)) & 3;
    if (Filled()) {
        size_ = Stride() * Height() - gap_;
    } else if (Height() == 1) {
        size_ = offset_ + rowLength_;  // one row is both edges
    } else {
        size_ = gap_ + 2 * rowLength_ + 2 * offset_ + 2 * Height() - 4;
    }
}

std::uint8_t* GrPixelRect::Column(std::int32_t which) {
    return buffer_.data() + 2 * offset_ + 2 * rowLength_ + gap_ +
           static_cast<std::ptrdiff_t>(which) * (Height() - 2);
}

template <class RowFn, class ColumnFn>
void GrPixelRect::ForEachPart(RowFn row, ColumnFn column) {
    if (Filled()) {
        for (std::int32_t i = 0; i < Height(); ++i) row(Row(i), y1_ + i);
        return;
    }
    row(Row(0), y1_);
    if (Height() < 2) return;
    row(Row(1), y2_);
    if (Height() <= 2) return;
    column(Column(0), x1_);
    column(Column(1), x2_);
}

void GrPixelRect::Save() {
    if (!grDevice) return;
    EnsureBuffer();
    DeviceStateKeeper keep(*grDevice);
    grDevice->SetMode(mode_);
    ForEachPart(
        [this](std::uint8_t* to, std::int32_t y) { grDevice->ReadSpan(to, x1_, y, rowLength_); },
        [this](std::uint8_t* to, std::int32_t x) {
            grDevice->ReadLine(to, x, y1_ + 1, x, y2_ - 1, 0);
        });
}

void GrPixelRect::Restore() {
    if (!grDevice || buffer_.empty()) return;
    DeviceStateKeeper keep(*grDevice);
    grDevice->SetMode(mode_ == 1 ? 2 : mode_);
    grDevice->SetOperation(0);
    ForEachPart([this](std::uint8_t* from,
                       std::int32_t y) { grDevice->WriteSpan(from, x1_, y, rowLength_); },
                [this](std::uint8_t* from, std::int32_t x) {
                    grDevice->WriteLine(from, x, y1_ + 1, x, y2_ - 1, 0);
                });
}

void GrPixelRect::Draw() {
    if (!grDevice) return;
    UseDrawingState();
    grDevice->Rectangle(x1_, y1_, x2_, y2_, flags_);
}

bool GrPixelRect::Intersect(const GrRect& other, GrRect& out) const {
    out = GrRect{std::max(x1_, other.x1), std::max(y1_, other.y1), std::min(x2_, other.x2),
                 std::min(y2_, other.y2)};
    return out.x1 <= out.x2 && out.y1 <= out.y2;
}

void GrPixelRect::Update(const GrRect& rect, bool redraw) {
    GrRect in;
    if (!grDevice || buffer_.empty() || !Intersect(rect, in)) return;
    if (redraw) UseDrawingState();
    const std::int32_t lineFlags = flags_ & ~(GrFill | GrClosed);
    // The part of a saved row inside the intersection, read again and drawn again.
    auto rowPart = [&](std::uint8_t* slot, std::int32_t y) {
        if (y < in.y1 || y > in.y2) return;
        grDevice->ReadSpan(slot + (in.x1 - x1_), in.x1, y, in.x2 - in.x1 + 1);
        if (redraw) grDevice->Line(in.x1, y, in.x2, y, lineFlags);
    };
    if (Filled()) {
        for (std::int32_t y = in.y1; y <= in.y2; ++y) rowPart(Row(y - y1_), y);
        return;
    }
    rowPart(Row(0), y1_);
    if (Height() < 2) return;
    rowPart(Row(1), y2_);
    if (Height() <= 2) return;
    const std::int32_t from = std::max(y1_ + 1, in.y1), to = std::min(y2_ - 1, in.y2);
    if (from > to) return;
    for (const auto& [which, x] : {std::pair{0, x1_}, std::pair{1, x2_}}) {
        if (x < in.x1 || x > in.x2) continue;
        grDevice->ReadLine(Column(which) + (from - (y1_ + 1)), x, from, x, to, 0);
        if (redraw) grDevice->Line(x, from, x, to, lineFlags);
    }
}
