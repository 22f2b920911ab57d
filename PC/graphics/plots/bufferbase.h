// The capture-buffer interface between the thread that receives measurement data and the screens
// that draw and capture it. Plot hooks reach a line buffer or a sample ring only through it.
//
// Every operation has a base body (nothing done, none or false answered), so that a buffer
// replaces only what it has. Addresses point into the buffer's own block and stay valid while
// the buffer lives; sizes and lengths count bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class BufferBase {
public:
    BufferBase() = default;
    BufferBase(const BufferBase&) = delete;
    BufferBase& operator=(const BufferBase&) = delete;
    virtual ~BufferBase();

    // The line being written and its direction.
    virtual std::uint8_t* CurrentLine(std::int32_t& line, std::int32_t& direction);
    virtual std::int32_t LinesWritten();
    // Writer: the address where line `line` of a frame of `lines` lines of `lineBytes` bytes
    // goes. type 1 is the first line of a frame, 2 the last.
    virtual std::uint8_t* BeginLine(std::int32_t lineBytes, std::int32_t lines, std::int32_t line,
                                    std::int32_t type, std::int32_t direction,
                                    std::int32_t frameId);
    // Writer: the line begun last is complete; answers the new write position.
    virtual std::int32_t EndLine(std::int32_t tag, std::int32_t value);
    // Reader: the oldest line not yet read, without consuming it (NextLine does).
    virtual std::uint8_t* ReadLine(std::int32_t& lineBytes, std::int32_t& lines, std::int32_t& line,
                                   std::int32_t& tag, std::int32_t& value, std::int32_t& direction);
    virtual void NextLine();
    virtual void SetRewind(bool flag);

    virtual void ArmCapture();
    virtual void MarkOtherHalf();
    virtual void DisarmCapture();
    virtual bool CancelCapture();
    virtual bool IsCaptured();
    virtual void SetFrameIntact();
    virtual void ClearFrameState();
    virtual bool IsFrameIntact();
    virtual std::uint8_t* TakeMarked(std::int32_t& size);
    virtual std::uint8_t* CurrentFrame(std::int32_t& size, std::int32_t& offset);
    virtual std::uint8_t* TakeMarkedIfIntact(std::int32_t& size, std::int32_t& offset);
    virtual void ClearCaptured();
};

// A zero-filled block of the "process" heap (the default heap before the process manager runs),
// freed with its owner.
struct ProcessHeapFree {
    void operator()(std::uint8_t* block) const;
};
using ProcessHeapBlock = std::unique_ptr<std::uint8_t[], ProcessHeapFree>;
ProcessHeapBlock AllocProcessBlock(std::size_t bytes);
