// LineBuffer: the two halves, the line-record ring and the capture marking.
//
// The sequence counter: the writer makes it odd, stores with release and makes it even again;
// a reader takes an even value with acquire, loads with acquire (so that no load of a field
// moves past the second look at the counter) and keeps what it read only when the counter is
// still the same. The reader never waits for a lock; it reads again.
#include "PC/graphics/plots/linebuffer.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "System/debug.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;

std::atomic<std::int32_t> lastFrameId{-1};

void CpuRelax(int& spins) {
    if (++spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        return;
    }
    spins = 0;
    std::this_thread::yield();  // the writer thread was switched out in the middle of a call
}

std::int32_t NextIndex(std::int32_t index) { return (index + 1) % LineBuffer::kRingRecords; }

std::int32_t IndexOf(std::uint64_t read) { return static_cast<std::int32_t>(read & 0xFFFFFFFFu); }
std::uint64_t Moved(std::uint64_t read, std::int32_t index) {
    return ((read >> 32) + 1) << 32 | static_cast<std::uint32_t>(index);
}

}  // namespace

std::int32_t LineBufferLastFrameId() { return lastFrameId.load(kAcquire); }

// One writer call: the counter is odd from the start to the end of the section.
class LineBuffer::WriteSection {
public:
    explicit WriteSection(std::atomic<std::uint32_t>& sequence)
        : sequence_(sequence), begun_(sequence.load(kRelaxed) + 1) {
        sequence_.store(begun_, kRelaxed);  // the stores after it are releases: none moves above
    }
    ~WriteSection() { sequence_.store(begun_ + 1, kRelease); }
    WriteSection(const WriteSection&) = delete;
    WriteSection& operator=(const WriteSection&) = delete;

private:
    std::atomic<std::uint32_t>& sequence_;
    std::uint32_t begun_;
};

// Sizes are answered as 32-bit counts, so a half never holds more than fits one.
LineBuffer::LineBuffer(std::size_t len)
    : block_(AllocProcessBlock(len)),
      halfBytes_(std::min<std::size_t>(len / 2, std::numeric_limits<std::int32_t>::max())) {
    // Both halves start as a frame of 256 lines of 512 bytes; a smaller block starts with the
    // frame that fits, so that every shape a half holds lies within it.
    const std::size_t lineBytes = std::min<std::size_t>(512, halfBytes_);
    const std::size_t lines =
        lineBytes == 0 ? 0 : std::min<std::size_t>(256, halfBytes_ / lineBytes);
    for (std::size_t h = 0; h < halves_.size(); ++h) {
        halves_[h].data = block_.get() + h * halfBytes_;
        halves_[h].lineBytes.store(static_cast<std::int32_t>(lineBytes), kRelaxed);
        halves_[h].lines.store(static_cast<std::int32_t>(lines), kRelaxed);
    }
    lastFrameId.store(-1, kRelease);
}

LineBuffer::~LineBuffer() = default;

std::uint32_t LineBuffer::ReadBegin() const {
    int spins = 0;
    for (;;) {
        const std::uint32_t s = sequence_.load(kAcquire);
        if ((s & 1u) == 0) return s;
        CpuRelax(spins);
    }
}

bool LineBuffer::Unchanged(std::uint32_t begun) const { return sequence_.load(kRelaxed) == begun; }

LineBuffer::HalfShape LineBuffer::Shape(std::int32_t half) const {
    const Half& h = halves_[static_cast<std::size_t>(half & 1)];
    return {h.data, h.lineBytes.load(kAcquire), h.lines.load(kAcquire), h.line.load(kAcquire),
            h.direction.load(kAcquire)};
}

std::int32_t LineBuffer::ReadIndex() const { return IndexOf(read_.load(kAcquire)); }

bool LineBuffer::MoveReadFrom(std::uint64_t seen, std::int32_t index) {
    return read_.compare_exchange_strong(seen, Moved(seen, index), std::memory_order_acq_rel);
}

void LineBuffer::MoveRead(std::int32_t index) {
    std::uint64_t seen = read_.load(kAcquire);
    while (!read_.compare_exchange_weak(seen, Moved(seen, index), std::memory_order_acq_rel)) {}
}

// Writer side.

bool LineBuffer::Fits(std::int32_t lineBytes, std::int32_t lines, std::int32_t line) const {
    if (lineBytes <= 0 || lines <= 0 || line < 0 || line >= lines) return false;
    return static_cast<std::uint64_t>(lineBytes) * static_cast<std::uint64_t>(lines) <= halfBytes_;
}

void LineBuffer::Refuse(std::int32_t lineBytes, std::int32_t lines, std::int32_t line) {
    lineOpen_ = false;
    refusedLines_.fetch_add(1, kRelaxed);
    {
        WriteSection section(sequence_);
        frameIntact_.store(false, kRelease);
    }
    if (refusalLogged_) return;
    refusalLogged_ = true;
    Debug(
        "LineBuffer: line %d of %d lines of %d bytes does not fit a half of %zu bytes; "
        "frame not intact\n",
        line, lines, lineBytes, halfBytes_);
}

std::uint8_t* LineBuffer::BeginLine(std::int32_t lineBytes, std::int32_t lines, std::int32_t line,
                                    std::int32_t type, std::int32_t direction,
                                    std::int32_t frameId) {
    if (!Fits(lineBytes, lines, line)) {
        Refuse(lineBytes, lines, line);
        return nullptr;
    }
    WriteSection section(sequence_);
    const std::int32_t h = writeHalf_.load(kRelaxed);
    Half& half = halves_[static_cast<std::size_t>(h)];
    const std::int32_t write = write_.load(kRelaxed);
    const bool sameShape = half.lineBytes.load(kAcquire) == lineBytes &&
                           half.lines.load(kAcquire) == lines &&
                           half.direction.load(kAcquire) == direction;
    if (type == 1 || !sameShape) {
        if (type == 1) refusalLogged_ = false;
        frameIntact_.store(type == 1, kRelease);
        half.lineBytes.store(lineBytes, kRelease);
        half.lines.store(lines, kRelease);
        half.direction.store(direction, kRelease);
        // A new shape, or a first line that follows no last line: the reader drops what it has
        // not read.
        if (type != 1 || lastType_.load(kRelaxed) != 2) MoveRead(write);
    }
    // Compared before the cap, as the screens expect: beyond 512 lines this runs at every line.
    const std::int64_t twice = 2 * static_cast<std::int64_t>(lines);
    if (twice != ringSize_.load(kRelaxed)) {
        ringSize_.store(static_cast<std::int32_t>(std::min<std::int64_t>(twice, kRingRecords)),
                        kRelease);
        mark_.store(ReadIndex(), kRelease);
    }
    half.line.store(line, kRelease);
    lastHalf_.store(h, kRelease);
    std::uint8_t* address =
        half.data + static_cast<std::size_t>(lineBytes) * static_cast<std::size_t>(line);
    Record& record = ring_[static_cast<std::size_t>(write)];
    record.address.store(address, kRelease);
    record.half.store(h, kRelease);
    record.line.store(line, kRelease);
    if (type == 2) {
        if (frameIntact_.load(kAcquire) && armed_.load(kAcquire)) {
            frameId_.store(frameId, kRelease);
            lastFrameId.store(frameId, kRelease);
            markedHalf_.store(h, kRelease);
            captured_.store(true, kRelease);
        }
        writeHalf_.store(1 - h, kRelease);
    }
    lastType_.store(type, kRelease);
    lineOpen_ = true;
    return address;
}

std::int32_t LineBuffer::EndLine(std::int32_t tag, std::int32_t value) {
    const std::int32_t write = write_.load(kRelaxed);
    if (!lineOpen_) return write;  // no line begun, or it was refused: no record
    lineOpen_ = false;
    WriteSection section(sequence_);
    Record& record = ring_[static_cast<std::size_t>(write)];
    record.tag.store(tag, kRelease);
    record.value.store(value, kRelease);
    const std::int32_t next = NextIndex(write);
    // A full ring drops its oldest record. Whether it is full is decided before the new write
    // position shows: after that, read reaching it is a reader that caught up.
    const std::uint64_t read = read_.load(kAcquire);
    std::int32_t mark = mark_.load(kAcquire);
    write_.store(next, kRelease);
    if (mark == next)
        mark_.compare_exchange_strong(mark, NextIndex(next), std::memory_order_acq_rel);
    // Should the reader take the oldest record meanwhile, its move stands.
    if (IndexOf(read) == next) MoveReadFrom(read, NextIndex(next));
    return next;
}

// Reader side.

std::int32_t LineBuffer::RewoundRead(std::int32_t write) const {
    // Back to mark, but never more records behind write than the ring of this frame shape holds
    // (and never onto write from behind, which would read as an empty ring).
    const std::int32_t limit = std::min(ringSize_.load(kAcquire), kRingRecords - 1);
    const std::int32_t behind = (write - mark_.load(kAcquire) + kRingRecords) % kRingRecords;
    return (write - std::min(behind, std::max(limit, 0)) + kRingRecords) % kRingRecords;
}

std::uint8_t* LineBuffer::ReadLine(std::int32_t& lineBytes, std::int32_t& lines, std::int32_t& line,
                                   std::int32_t& tag, std::int32_t& value,
                                   std::int32_t& direction) {
    for (;;) {
        const std::uint32_t begun = ReadBegin();
        const std::int32_t write = write_.load(kAcquire);
        const std::uint64_t seen = read_.load(kAcquire);
        const std::int32_t read = IndexOf(seen);
        const std::int32_t at = rewind_ ? RewoundRead(write) : read;
        const Record& record = ring_[static_cast<std::size_t>(at)];
        std::uint8_t* address = record.address.load(kAcquire);
        const HalfShape shape = Shape(record.half.load(kAcquire));
        const std::int32_t recordLine = record.line.load(kAcquire);
        const std::int32_t recordTag = record.tag.load(kAcquire);
        const std::int32_t recordValue = record.value.load(kAcquire);
        if (!Unchanged(begun)) continue;
        if (at != read && !MoveReadFrom(seen, at)) continue;
        rewind_ = false;
        if (at == write) {
            haveReadSeen_ = false;
            return nullptr;
        }
        // A record two frames old whose half has since taken a larger shape would reach past
        // the half: it is passed over.
        if (address < shape.data || static_cast<std::size_t>(address - shape.data) +
                                            static_cast<std::size_t>(shape.lineBytes) >
                                        halfBytes_) {
            MoveReadFrom(at != read ? Moved(seen, at) : seen, NextIndex(at));
            continue;
        }
        readSeen_ = at != read ? Moved(seen, at) : seen;
        haveReadSeen_ = true;
        lineBytes = shape.lineBytes;
        lines = shape.lines;
        line = recordLine;
        tag = recordTag;
        value = recordValue;
        direction = shape.direction;
        return address;
    }
}

void LineBuffer::NextLine() {
    // On from the line read last; if the writer moved read since (it dropped what was unread),
    // its position stands and no unread line is skipped.
    if (haveReadSeen_) {
        haveReadSeen_ = false;
        MoveReadFrom(readSeen_, NextIndex(IndexOf(readSeen_)));
        return;
    }
    const std::uint64_t seen = read_.load(kAcquire);
    const std::int32_t read = IndexOf(seen);
    if (read == write_.load(kAcquire)) return;  // nothing read: read never passes write
    MoveReadFrom(seen, NextIndex(read));        // the writer moved it meanwhile: its move stands
}

void LineBuffer::SetRewind(bool flag) {
    rewind_ = flag;
    if (!flag) mark_.store(ReadIndex(), kRelease);
}

std::uint8_t* LineBuffer::CurrentLine(std::int32_t& line, std::int32_t& direction) {
    HalfShape shape;
    for (;;) {
        const std::uint32_t begun = ReadBegin();
        shape = Shape(lastHalf_.load(kAcquire));
        if (Unchanged(begun)) break;
    }
    line = shape.direction != 0 ? shape.lines - shape.line - 1 : shape.line;
    direction = shape.direction;
    return shape.data;
}

std::int32_t LineBuffer::LinesWritten() {
    HalfShape shape;
    bool intact;
    for (;;) {
        const std::uint32_t begun = ReadBegin();
        shape = Shape(writeHalf_.load(kAcquire));
        intact = frameIntact_.load(kAcquire);
        if (Unchanged(begun)) break;
    }
    const std::int32_t done = shape.direction != 0 ? shape.line : shape.lines - shape.line - 1;
    return intact ? done : done + shape.lines;
}

// Capture.

void LineBuffer::ArmCapture() {
    captured_.store(false, kRelease);
    armed_.store(true, kRelease);
}

void LineBuffer::MarkOtherHalf() {
    std::int32_t h;
    HalfShape shape;
    for (;;) {
        const std::uint32_t begun = ReadBegin();
        h = writeHalf_.load(kAcquire);
        shape = Shape(h);
        if (Unchanged(begun)) break;
    }
    // Should the writer switch halves meanwhile, it finds this shape in its new half: at worst
    // that frame is no longer intact. Its own addresses come from its own arguments.
    Half& other = halves_[static_cast<std::size_t>(1 - h)];
    other.lineBytes.store(shape.lineBytes, kRelease);
    other.lines.store(shape.lines, kRelease);
    markedHalf_.store(1 - h, kRelease);
}

void LineBuffer::DisarmCapture() {
    armed_.store(false, kRelease);
    captured_.store(false, kRelease);
    markedHalf_.store(-1, kRelease);
}

bool LineBuffer::CancelCapture() {
    captured_.store(false, kRelease);
    armed_.store(false, kRelease);
    return false;
}

bool LineBuffer::IsCaptured() {
    return captured_.load(kAcquire) && lastFrameId.load(kAcquire) == frameId_.load(kAcquire);
}

void LineBuffer::SetFrameIntact() { frameIntact_.store(true, kRelease); }

void LineBuffer::ClearFrameState() {
    frameIntact_.store(false, kRelease);
    captured_.store(false, kRelease);
}

bool LineBuffer::IsFrameIntact() { return frameIntact_.load(kAcquire); }

void LineBuffer::ClearCaptured() { captured_.store(false, kRelease); }

std::uint8_t* LineBuffer::TakeMarked(std::int32_t& size) {
    const std::int32_t h = markedHalf_.exchange(-1, std::memory_order_acq_rel);
    if (h < 0) return nullptr;
    HalfShape shape;
    for (;;) {
        const std::uint32_t begun = ReadBegin();
        shape = Shape(h);
        if (Unchanged(begun)) break;
    }
    size = shape.lineBytes * shape.lines;
    return shape.data;
}

std::uint8_t* LineBuffer::CurrentFrame(std::int32_t& size, std::int32_t& offset) {
    HalfShape shape;
    bool intact;
    for (;;) {
        const std::uint32_t begun = ReadBegin();
        intact = frameIntact_.load(kAcquire);
        shape = Shape(writeHalf_.load(kAcquire));
        if (Unchanged(begun)) break;
    }
    if (!intact) return nullptr;
    const std::int32_t lines = shape.direction != 0 ? shape.lines - shape.line : shape.line + 1;
    size = lines * shape.lineBytes;
    offset = shape.direction == 1 ? shape.line * shape.lineBytes : 0;
    return shape.data + offset;
}

std::uint8_t* LineBuffer::TakeMarkedIfIntact(std::int32_t& size, std::int32_t& offset) {
    if (!IsFrameIntact()) return nullptr;
    offset = 0;
    return TakeMarked(size);
}
