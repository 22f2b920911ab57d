// The controller board's kernel-driver interface. Every exchange with the controller goes
// through one DspDriver backend: device open with a revision check, buffered control requests
// with exact input and output byte counts, posted (overlapped) reads whose completion routine
// runs as a queued call on a chosen thread, cancellation, and the board's dual-port RAM.
// The backend in use is process-wide; the program installs it at start-up, and until then there
// is none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/kernel/thread.h"

namespace platform {

// Control codes: device type 0xD591, buffered, any access, functions 0x802..0x80F.
inline constexpr std::uint32_t kDspIoSetTimeout = 0xD5912008;   // in 4: ms
inline constexpr std::uint32_t kDspIoMapDualPort = 0xD591200C;  // out 8: RAM id, variant flag
inline constexpr std::uint32_t kDspIoSetLine = 0xD5912010;      // in 3: u16 line, u8 value
inline constexpr std::uint32_t kDspIoReadLine = 0xD5912014;     // in 2: u16 line; out 1
inline constexpr std::uint32_t kDspIoCommand = 0xD5912018;      // in 4n words; out 4m words
inline constexpr std::uint32_t kDspIoDownload = 0xD591201C;     // in 3n: packed program words
inline constexpr std::uint32_t kDspIoWriteBytes = 0xD5912020;   // in n raw bytes
inline constexpr std::uint32_t kDspIoStopStream = 0xD5912028;   // none
inline constexpr std::uint32_t kDspIoBusTransfer = 0xD591202C;  // in/out 4 + 4n
inline constexpr std::uint32_t kDspIoAttach = 0xD5912030;       // in 8: 0, 18
inline constexpr std::uint32_t kDspIoStartStream = 0xD5912034;  // none
inline constexpr std::uint32_t kDspIoRequestList = 0xD5912038;  // in: list bytes (0: clear)
inline constexpr std::uint32_t kDspIoReadBlock = 0xD591203C;    // in 8192; out caller's size

// System error codes the driver reports (Win32 numbering, which callers test for).
inline constexpr std::uint32_t kDspErrorNone = 0;
inline constexpr std::uint32_t kDspErrorNoDevice = 2;             // file not found
inline constexpr std::uint32_t kDspErrorInvalidFunction = 1;      // unknown control code
inline constexpr std::uint32_t kDspErrorNotReady = 21;            // stream read overrun
inline constexpr std::uint32_t kDspErrorInvalidParameter = 87;    // bad buffer sizes
inline constexpr std::uint32_t kDspErrorOperationAborted = 995;   // read cancelled
inline constexpr std::uint32_t kDspErrorRevisionMismatch = 1306;  // driver of another revision
inline constexpr std::uint32_t kDspErrorNotOpen = 6;              // invalid handle

// The device's name and the unit the program opens ("\\.\OtCv56K\7").
inline constexpr const char* kDspDevicePath = "\\\\.\\OtCv56K\\7";

// Size of the dual-port RAM in 16-bit words (at least 0x2000 bytes).
inline constexpr std::size_t kDspDualPortWords = 0x1000;

// Completion of a posted read: error (0 or one of the codes above) and the bytes transferred.
using DspReadCompletion = std::function<void(std::uint32_t error, std::size_t bytes)>;

class DspDriver {
public:
    virtual ~DspDriver() = default;

    // Opens the device at `path`. Returns kDspErrorNone, kDspErrorNoDevice when there is no such
    // device, or kDspErrorRevisionMismatch when the driver is of another revision.
    virtual std::uint32_t Open(const char* path) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // One control request. `in` carries exactly inLen bytes, `out` has room for outLen bytes;
    // `returned` gets the bytes written to `out`. False on failure (LastError() says why);
    // `returned` is then 0.
    virtual bool Request(std::uint32_t code, const void* in, std::size_t inLen, void* out,
                         std::size_t outLen, std::size_t& returned) = 0;

    // Posts a read of up to `size` bytes at the 64-bit file offset `offset` (the event read
    // carries its request word in the low half and 1 in the high half; stream reads use 0).
    // `completion` later runs as a queued call on `completionThread` (at its next alertable
    // wait), exactly once per read that was posted. False when the read cannot be posted; the
    // completion then never runs.
    virtual bool PostRead(void* buffer, std::size_t size, std::uint64_t offset,
                          const ThreadRef& completionThread, DspReadCompletion completion) = 0;
    // Cancels every posted read; each completes with kDspErrorOperationAborted.
    virtual void CancelReads() = 0;

    // The board's dual-port RAM as 16-bit words (DualPortWords() of them); valid while open.
    // A 32-bit field cannot carry a 64-bit address, so the map request's first word is only an
    // id (0): callers reach the RAM through this pointer.
    virtual volatile std::uint16_t* DualPort() = 0;
    virtual std::size_t DualPortWords() const = 0;

    // The error of the last failed call.
    virtual std::uint32_t LastError() const = 0;
};

// Installs the backend in use; null removes it (no controller board).
void SetDspDriverBackend(std::shared_ptr<DspDriver> backend);
// The backend in use; null when none is installed.
std::shared_ptr<DspDriver> GetDspDriverBackend();
// The backend in use or, when none is installed, NoDspBoard().
DspDriver& GetDspDriver();
// A driver without a device, for callers that need one when no backend is installed: its Open
// answers kDspErrorNoDevice and every other call fails with kDspErrorNotOpen. Never installed.
std::shared_ptr<DspDriver> NoDspBoard();

}  // namespace platform
