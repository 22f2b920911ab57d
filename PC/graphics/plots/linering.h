// LineRing: a byte ring of 16-bit samples keeping the recent history of one trace. The
// electrochemistry screen keeps one per trace: it writes samples in, reads them back one by one,
// and rescales the whole history when the time axis changes.
//
// Positions count bytes (two per sample). The ring is empty after construction and Reset;
// after its first wrap it stays full and the oldest position moves with the write position.
// Used from one thread only; NextChunk's progress is one value shared by every ring of the
// process, so one chunked read runs at a time, to its closing none.
#pragma once
#include <cstdint>

#include "PC/graphics/plots/bufferbase.h"

class LineRing : public BufferBase {
public:
    // size: bytes, at least two (one sample).
    explicit LineRing(std::int32_t size);
    ~LineRing() override;

    // Where n bytes can be written without reaching the read position, or none.
    std::uint8_t* Room(std::int32_t n);
    void Write(const void* source, std::int32_t n);
    std::uint8_t* ReadPointer();
    // The read position and a count the screens compare with their backlog limit: write - read
    // - 1 before the wrap point, size - read + write + 1 across it.
    std::uint8_t* Readable(std::int32_t& n);
    // A negative step jumps to the newest; otherwise read moves on by step bytes.
    void Seek(std::int16_t step);
    void Reset();
    // The byte index bytes from the oldest, or from the newest, or none.
    std::uint8_t* At(std::int32_t index, bool fromNewest);
    // The filled part in at most two pieces, oldest first, then none.
    std::uint8_t* NextChunk(std::int32_t& n);
    // The history stretched or squeezed for a time axis of newSpan samples in place of oldSpan.
    void Rescale(std::int32_t oldSpan, std::int32_t newSpan);

    void ArmCapture() override;
    void DisarmCapture() override;
    bool CancelCapture() override;
    void ClearFrameState() override;
    bool IsFrameIntact() override;
    std::uint8_t* TakeMarked(std::int32_t& n) override;
    void ClearCaptured() override;

    std::int32_t Size() const { return size_; }
    std::int32_t Oldest() const { return oldest_; }
    std::int32_t WritePosition() const { return write_; }
    std::int32_t ReadPosition() const { return read_; }
    bool Wrapped() const { return wrapped_; }
    bool Armed() const { return armed_; }

private:
    ProcessHeapBlock buffer_;
    bool armed_ = false;
    bool intact_ = true;
    bool captured_ = false;
    bool wrapped_ = false;
    std::int32_t size_;
    std::int32_t oldest_ = 0;
    std::int32_t write_ = 0;
    std::int32_t read_ = 0;
};
