// The controller's data stream: 8192-byte blocks read with reads that stay posted on the I/O
// thread, handed whole to one raw block handler or walked as data records, each delivered to
// the handler that asked for it through a data request list sent to the driver in advance.
//
// The driver's records carry 32-bit object and function words; on a 64-bit process these are
// ids in a handle table (DspHandlerObjectId / DspHandlerFunctionId), and the block-address
// words of a raw block carry a block id that DspLoBlockFromId turns back into the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/thread.h"

namespace platform {
class DspDriver;
}

inline constexpr std::size_t kDspBlockSize = 8192;
inline constexpr int kDspRingEntries = 32;
inline constexpr int kDspPostedReads = 30;
inline constexpr std::size_t kDspRawMarkOffset = 7928;    // two 32-bit block-id words
inline constexpr std::size_t kDspRawStatusOffset = 7936;  // the controller's 32-byte status area
inline constexpr std::size_t kDspRecordHeader = 20;
inline constexpr std::uint32_t kDspStatusAddress = 0x1F00;

// A handler: the object it was registered with and one argument (the record's payload, null
// for a record without one; for a raw handler the block).
using DspHandlerFn = void (*)(void* object, const void* data);

// Adapts a member function `void T::f(const void*)` to a DspHandlerFn.
template <class T, void (T::*Member)(const void*)>
void DspMemberHandler(void* object, const void* data) {
    (static_cast<T*>(object)->*Member)(data);
}

// Handle table: stable non-zero 32-bit ids for objects and functions (null gives 0).
std::uint32_t DspHandlerObjectId(void* object);
std::uint32_t DspHandlerFunctionId(DspHandlerFn fn);
void* DspHandlerObject(std::uint32_t id);
DspHandlerFn DspHandlerFunction(std::uint32_t id);

// One data record as the driver lays it out (little-endian).
struct DspDataRecord {
    std::uint32_t length;
    std::uint32_t object;
    std::uint32_t function;
    std::uint32_t address;
    std::uint32_t count;
};
static_assert(sizeof(DspDataRecord) == kDspRecordHeader);

// The request records sent to the driver, end to end, with a 32-bit zero after the last.
class DspDataRequestList {
public:
    DspDataRequestList() = default;
    DspDataRequestList(const DspDataRequestList&) = delete;
    DspDataRequestList& operator=(const DspDataRequestList&) = delete;

    // With the default descriptor (the single byte 8).
    void Add(void* object, DspHandlerFn fn, std::uint32_t address, std::uint32_t count);
    // `descriptor` ends at a zero byte; each 9 or 10 in it takes a 2-byte operand. Null: no
    // descriptor field (a 20-byte record).
    void AddDescribed(void* object, DspHandlerFn fn, std::uint32_t address, std::uint32_t count,
                      const std::uint8_t* descriptor);
    // 0xFE stands for 9 and the next value, 0xFF for 10 and the next value (low byte first).
    void AddTemplate(void* object, DspHandlerFn fn, std::uint32_t address, std::uint32_t count,
                     const std::uint8_t* templ, const std::uint16_t* values);

    // Offset of the terminating zero word; 0 when empty.
    std::size_t Size() const { return size_; }
    // The records and the zero word after them; null when empty.
    const std::uint8_t* Data() const { return buffer_ ? buffer_.get() : nullptr; }

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t size_ = 0;
};

// Bytes a descriptor's field takes (its length up to and with the end byte, padded to 4).
std::size_t DspDescriptorFieldSize(const std::uint8_t* descriptor);

// Stream control; run on the core thread.
void DspLoStartData();
void DspLoStopData();
void DspLoSetRawHandler(void* object, DspHandlerFn fn);
void DspLoSetRequestList(const DspDataRequestList& list);
// Walks the records of one block and calls their handlers.
void DspLoDispatchRecords(const std::uint8_t* block);

bool DspLoStreamRunning();
bool DspLoStreamPriming();
// The block a raw block's id word names (null for an unknown id).
const std::uint8_t* DspLoBlockFromId(std::uint32_t id);

// Set-up: the driver the stream reads from (null: the process-wide backend), the thread the
// reads complete on (null: the process manager's I/O thread), and the thread that shows the
// overflow warning (null: the core thread once the process manager runs).
void DspLoSetStreamDriver(std::shared_ptr<platform::DspDriver> driver);
void DspLoSetStreamThread(platform::ThreadRef thread);
void DspLoSetWarningThread(platform::ThreadRef thread);
// The last line the stream wrote to the debug output (without its line feed).
std::string DspLoLastStreamMessage();

inline constexpr const char* kDspOverflowTitle = "Corvane Driver: Data overflow has occurred";
inline constexpr const char* kDspOverflowText =
    "Warning: The Corvane data collection rate has exceeded capacity:\n"
    "Please reduce the scan rate.\n\n"
    "Note: You must withdraw and reengage to restart data collection.";
