// LineRing: writing, reading, chunked reading and rescaling of the sample history.
#include "PC/graphics/plots/linering.h"

#include <algorithm>
#include <cstring>

#include "PC/graphics/raster/signal.h"

namespace {

// NextChunk's progress: 0 before the first piece, 1 after the piece up to the end of a wrapped
// buffer, 2 after the last piece.
std::int16_t chunkPhase = 0;

}  // namespace

LineRing::LineRing(std::int32_t size)
    : buffer_(AllocProcessBlock(static_cast<std::size_t>(std::max(size, 2)))),
      size_(std::max(size, 2)) {}

LineRing::~LineRing() = default;

std::uint8_t* LineRing::Room(std::int32_t n) {
    const std::int32_t free = (write_ < read_ ? read_ - write_ : size_ + read_ - write_) - 1;
    return free >= n ? buffer_.get() + write_ : nullptr;
}

void LineRing::Write(const void* source, std::int32_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    for (std::int32_t i = 0; i < n; ++i) {
        buffer_[static_cast<std::size_t>(write_)] = bytes[i];
        write_ = (write_ + 1) % size_;
        if (write_ == 0) wrapped_ = true;
    }
    if (wrapped_) oldest_ = (write_ + 1) % size_;
}

std::uint8_t* LineRing::ReadPointer() { return write_ == read_ ? nullptr : buffer_.get() + read_; }

std::uint8_t* LineRing::Readable(std::int32_t& n) {
    if (write_ == read_) return nullptr;
    n = write_ > read_ ? write_ - read_ - 1 : size_ - read_ + write_ + 1;
    return buffer_.get() + read_;
}

void LineRing::Seek(std::int16_t step) {
    if (step < 0) {
        read_ = write_;
    } else if (read_ != write_) {
        read_ = (read_ + step) % size_;
    }
}

void LineRing::Reset() {
    armed_ = false;
    intact_ = true;
    captured_ = false;
    wrapped_ = false;
    oldest_ = write_ = read_ = 0;
}

std::uint8_t* LineRing::At(std::int32_t index, bool fromNewest) {
    if (index < 0) return nullptr;
    if (oldest_ <= write_) {
        if (read_ == 0 || index >= read_) return nullptr;
    } else if (index >= size_) {
        return nullptr;
    }
    if (!fromNewest) return buffer_.get() + (index + oldest_) % size_;
    if (index < read_) return buffer_.get() + read_ - 1 - index;
    return buffer_.get() + size_ - 1 - (index - read_);
}

std::uint8_t* LineRing::NextChunk(std::int32_t& n) {
    if (oldest_ == write_) {
        n = 0;
        return nullptr;
    }
    switch (chunkPhase) {
    case 0:
        if (oldest_ < write_) {
            chunkPhase = 2;
            n = write_ - oldest_;
            return buffer_.get() + oldest_;
        }
        chunkPhase = 1;
        n = size_ - oldest_ + 1;
        return buffer_.get() + oldest_ - 1;
    case 1:
        chunkPhase = 2;
        n = write_;
        return buffer_.get();
    default:
        chunkPhase = 0;
        n = 0;
        return nullptr;
    }
}

void LineRing::Rescale(std::int32_t oldSpan, std::int32_t newSpan) {
    // Everything filled, oldest first; the scratch holds a whole buffer and some.
    const std::size_t scratchBytes = static_cast<std::size_t>(size_ / 2) * 2 + 20;
    ProcessHeapBlock scratch = AllocProcessBlock(scratchBytes);
    std::size_t copied = 0;
    std::int32_t n = 0;
    while (const std::uint8_t* piece = NextChunk(n)) {
        const std::size_t take = std::min(static_cast<std::size_t>(n), scratchBytes - copied);
        std::memcpy(scratch.get() + copied, piece, take);
        copied += take;
    }
    if (copied == 0) return;

    // The newest sample is dropped: a chunk may end half way through it.
    const std::int32_t samples = copied < 4 ? 0 : static_cast<std::int32_t>((copied - 2) / 2);
    Reset();
    if (samples == 0 || oldSpan <= 0 || newSpan <= 0) return;  // spans of nothing: ring empty

    const auto* source = reinterpret_cast<const std::int16_t*>(scratch.get());
    auto* target = reinterpret_cast<std::int16_t*>(buffer_.get());
    const std::int32_t capacity = size_ / 2 - 1;
    std::int32_t kept = 0;
    if (newSpan < capacity && oldSpan < capacity) {
        ResampleLine(target, source, newSpan, samples);
        kept = newSpan;
    } else if (oldSpan < newSpan) {
        // The newest part that the longer span still shows, stretched over the whole history.
        const auto k = static_cast<std::int32_t>(static_cast<double>(samples) * oldSpan / newSpan);
        if (k > 0) {
            ResampleLine(target, source + (samples - k), samples, k);
            kept = samples;
        }
    } else {
        const auto m = static_cast<std::int32_t>(static_cast<double>(newSpan) * samples / oldSpan);
        if (m > 0) {
            ResampleLine(target, source, m, samples);
            kept = m;
        }
    }
    write_ = 2 * kept;
    oldest_ = 0;
    read_ = write_;
}

void LineRing::ArmCapture() { armed_ = true; }

void LineRing::DisarmCapture() {
    armed_ = false;
    captured_ = false;
}

bool LineRing::CancelCapture() {
    const bool was = captured_;
    captured_ = false;
    return was;
}

void LineRing::ClearFrameState() {
    intact_ = true;
    armed_ = false;
}

bool LineRing::IsFrameIntact() { return intact_; }

std::uint8_t* LineRing::TakeMarked(std::int32_t& n) { return NextChunk(n); }

void LineRing::ClearCaptured() {}
