// LineBuffer: two frames of image lines (two halves of one block: the frame being written and
// the one before it) and a ring of 1,024 line records telling the reader which lines arrived,
// in order. The live image and force-volume screens write each scan line into it on the data
// thread and read completed lines back for drawing on the core thread; a capture takes a whole
// frame out of it without copying.
//
// One writer thread (BeginLine, EndLine) and one reading thread (ReadLine, NextLine, SetRewind;
// the other operations from any thread), no lock. The writer never waits: each of its calls is
// one write section of a sequence counter (odd while it writes), and a reader that saw the
// counter odd or changed reads again, so the fields of one line record and its half are always
// read together. The few fields a reader changes itself (read position, mark, capture flags,
// the marked half) are single atomics.
//
// Frames: a frame whose shape (line bytes, lines, direction) stays the same from its first to
// its last line is intact. While armed, every intact frame that ends is captured: its half is
// marked and its frame id published in LineBufferLastFrameId; TakeMarked hands the marked half
// out exactly once. A line that does not fit its half is refused (none is answered, the
// record is not written) and the frame is no longer intact.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "PC/graphics/plots/bufferbase.h"

// The frame id of the last captured frame, shared by all line buffers; every LineBuffer
// constructor sets it to -1.
std::int32_t LineBufferLastFrameId();

class LineBuffer : public BufferBase {
public:
    static constexpr std::int32_t kRingRecords = 1024;
    static constexpr std::size_t kLiveImageBytes = 1u << 20;  // what the live image screen uses

    explicit LineBuffer(std::size_t len);
    ~LineBuffer() override;

    std::uint8_t* CurrentLine(std::int32_t& line, std::int32_t& direction) override;
    std::int32_t LinesWritten() override;
    std::uint8_t* BeginLine(std::int32_t lineBytes, std::int32_t lines, std::int32_t line,
                            std::int32_t type, std::int32_t direction,
                            std::int32_t frameId) override;
    std::int32_t EndLine(std::int32_t tag, std::int32_t value) override;
    std::uint8_t* ReadLine(std::int32_t& lineBytes, std::int32_t& lines, std::int32_t& line,
                           std::int32_t& tag, std::int32_t& value,
                           std::int32_t& direction) override;
    void NextLine() override;
    void SetRewind(bool flag) override;

    void ArmCapture() override;
    void MarkOtherHalf() override;
    void DisarmCapture() override;
    bool CancelCapture() override;
    bool IsCaptured() override;
    void SetFrameIntact() override;
    void ClearFrameState() override;
    bool IsFrameIntact() override;
    std::uint8_t* TakeMarked(std::int32_t& size) override;
    std::uint8_t* CurrentFrame(std::int32_t& size, std::int32_t& offset) override;
    std::uint8_t* TakeMarkedIfIntact(std::int32_t& size, std::int32_t& offset) override;
    void ClearCaptured() override;

    // Bytes in each half.
    std::size_t HalfBytes() const { return halfBytes_; }
    // Lines refused by BeginLine since construction.
    std::uint32_t RefusedLines() const { return refusedLines_.load(std::memory_order_relaxed); }

private:
    using Field = std::atomic<std::int32_t>;
    struct Half {
        std::uint8_t* data = nullptr;
        Field lineBytes{512};
        Field lines{256};
        Field line{0};  // the line last begun
        Field direction{0};
    };
    struct Record {
        std::atomic<std::uint8_t*> address{nullptr};
        Field half{0};
        Field line{0};
        Field tag{0};
        Field value{0};
    };
    // What a reader takes of one half in one pass.
    struct HalfShape {
        std::uint8_t* data;
        std::int32_t lineBytes, lines, line, direction;
    };
    class WriteSection;

    // Reader side of the sequence counter: the value to hand to Unchanged (never odd), and
    // whether nothing was written since.
    std::uint32_t ReadBegin() const;
    bool Unchanged(std::uint32_t begun) const;
    HalfShape Shape(std::int32_t half) const;
    bool Fits(std::int32_t lineBytes, std::int32_t lines, std::int32_t line) const;
    void Refuse(std::int32_t lineBytes, std::int32_t lines, std::int32_t line);
    std::int32_t RewoundRead(std::int32_t write) const;
    std::int32_t ReadIndex() const;
    // Moves read from the position seen (false when it moved meanwhile), or from wherever it is.
    bool MoveReadFrom(std::uint64_t seen, std::int32_t index);
    void MoveRead(std::int32_t index);

    ProcessHeapBlock block_;
    std::size_t halfBytes_;

    // Written by the writer (the reader only looks), on cache lines of their own so that a
    // polling reader's own stores do not take them from the writer.
    alignas(64) std::atomic<std::uint32_t> sequence_{0};  // odd while the writer changes fields
    std::atomic<bool> frameIntact_{false};
    Field frameId_{0};
    Field writeHalf_{0};
    Field lastHalf_{0};
    Field lastType_{0};
    Field ringSize_{kRingRecords};
    Field write_{0};
    bool lineOpen_ = false;       // writer's own: a line was begun and not yet ended
    bool refusalLogged_ = false;  // writer's own: this frame's first refusal is in the debug log
    std::atomic<std::uint32_t> refusedLines_{0};
    std::array<Half, 2> halves_;

    // Written by the reader too.
    // The read position with a count of its moves: the writer can lap the ring while a reader
    // is switched out between looking at read and moving it, and the count keeps that reader
    // from taking a position that came round again for the one it saw.
    alignas(64) std::atomic<std::uint64_t> read_{0};
    Field mark_{0};
    std::atomic<bool> armed_{false};
    std::atomic<bool> captured_{false};
    Field markedHalf_{-1};
    bool rewind_ = false;        // reader's own
    bool haveReadSeen_ = false;  // reader's own: read as it was when ReadLine gave a line
    std::uint64_t readSeen_ = 0;

    alignas(64) std::array<Record, kRingRecords> ring_;
};
