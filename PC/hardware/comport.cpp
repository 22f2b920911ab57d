#include "PC/hardware/comport.h"

#include <cmath>
#include <optional>

#include "System/debserver.h"
#include "System/debug.h"
#include "System/filename.h"
#include "System/processman.h"
#include "System/sysman.h"
#include "System/timer.h"

namespace {

constexpr std::uint32_t kErrorInvalidHandle = 6;

std::optional<serial::ComTable> comTable;

// The one asynchronous transfer of the process. The I/O thread writes the count and then the
// idle flag; the core reads them through the addresses it was handed.
struct TransferRecord {
    serial::Port* handle = nullptr;
    bool write = false;
    char* buffer = nullptr;
    volatile int count = 0;
    volatile int idle = 1;
};
TransferRecord transfer;

ComLoQueueFn ioQueue = nullptr;

void QueueToIo(void (*routine)(std::uintptr_t), std::uintptr_t value) {
    if (ioQueue) {
        ioQueue(routine, value);
    } else if (thread* io = processman.IoThread()) {
        io->queue(routine, value);
    } else {
        routine(value);
    }
}

void Publish(int count) {
    __atomic_store_n(const_cast<int*>(&transfer.count), count, __ATOMIC_RELAXED);
    __atomic_store_n(const_cast<int*>(&transfer.idle), 1, __ATOMIC_RELEASE);
}

// The handle is synchronous: the transfer runs to its end under the port's time-outs, then
// completes at once.
void StartRoutine(std::uintptr_t) {
    serial::Port* port = transfer.handle;
    const std::uint32_t count = static_cast<std::uint32_t>(transfer.count);
    std::uint32_t moved = 0;
    bool ok = port && (transfer.write ? port->Write(transfer.buffer, count, moved)
                                      : port->Read(transfer.buffer, count, moved));
    if (!ok && moved == 0) {
        Publish(0);
        return;
    }
    Publish(static_cast<int>(moved));
    // Without a running core there is no wake event to set.
    if (CoreIsRunning()) CoreWake();
}

// The transfer queued before it has already finished by the time this runs.
void CancelRoutine(std::uintptr_t) {}

// Milliseconds for a time-out in seconds, truncated, but never 0 (which would mean "no limit")
// and never the all-ones value.
std::uint32_t TimeoutMs(float seconds) {
    double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
    if (!(ms >= 1.0)) return 1;
    if (ms >= static_cast<double>(serial::MaxDword - 1)) return serial::MaxDword - 1;
    return static_cast<std::uint32_t>(ms);
}

}  // namespace

void ComLoSetTable(const serial::ComTable& table) { comTable = table; }

void ComLoSetIoQueue(ComLoQueueFn queue) { ioQueue = queue; }

bool ComLoTransferIdle() {
    return __atomic_load_n(const_cast<int*>(&transfer.idle), __ATOMIC_ACQUIRE) != 0;
}

std::uint32_t ComLoOpen(ComHandle& h, int comNumber) {
    h.reset();
    if (!comTable) comTable = serial::ComTable::Load(InstrumentRoot());
    std::uint32_t error = 0;
    h = serial::OpenComPort(*comTable, comNumber, error);
    if (!h) return error ? error : serial::ErrorFileNotFound;
    return 0;
}

std::uint32_t ComLoClose(ComHandle& h) {
    if (!h) return kErrorInvalidHandle;
    h.reset();
    return 0;
}

std::uint32_t ComLoSetLine(serial::Port* h, int baud, char parity, int wordSize, int stopBits) {
    if (!h) return kErrorInvalidHandle;
    serial::LineSettings line;
    if (!h->GetLine(line)) return h->LastError();
    line.baud = static_cast<std::uint32_t>(baud);
    line.byteSize = static_cast<std::uint8_t>(wordSize & 0xFF);
    if (parity == 'E' || parity == 'e') {
        line.parity = serial::EvenParity;
    } else if (parity == 'O' || parity == 'o') {
        line.parity = serial::OddParity;
    } else {
        line.parity = serial::NoParity;
    }
    line.stopBits = stopBits == 2 ? serial::TwoStopBits : serial::OneStopBit;
    if (!h->SetLine(line)) return h->LastError();
    // Both outputs start low; the program drives them itself.
    if (!h->Escape(serial::EscClrDtr) || !h->Escape(serial::EscClrRts)) return h->LastError();
    return 0;
}

std::uint32_t ComLoTransfer(serial::Port* h, bool write, char* buffer, int count, int& moved) {
    moved = 0;
    if (!h) return kErrorInvalidHandle;
    if (count < 0) return serial::ErrorInvalidParameter;
    std::uint32_t got = 0;
    bool ok = write ? h->Write(buffer, static_cast<std::uint32_t>(count), got)
                    : h->Read(buffer, static_cast<std::uint32_t>(count), got);
    moved = static_cast<int>(got);
    return ok ? 0 : h->LastError();
}

std::uint32_t ComLoStartTransfer(serial::Port* h, bool write, char* buffer, int count,
                                 volatile int*& gotCount, volatile int*& doneFlag) {
    if (count <= 0) {
        if (h && h == transfer.handle) QueueToIo(CancelRoutine, 0);
        return 0;
    }
    if (!ComLoTransferIdle()) return serial::ErrorBusy;
    transfer.idle = 0;
    transfer.handle = h;
    transfer.write = write;
    transfer.buffer = buffer;
    transfer.count = count;
    gotCount = &transfer.count;
    doneFlag = &transfer.idle;
    QueueToIo(StartRoutine, 0);
    return 1;
}

std::uint32_t ComLoSetLineSignal(serial::Port* h, bool dtr, bool raise) {
    if (!h) return kErrorInvalidHandle;
    std::uint32_t function = dtr ? (raise ? serial::EscSetDtr : serial::EscClrDtr)
                                 : (raise ? serial::EscSetRts : serial::EscClrRts);
    return h->Escape(function) ? 0 : h->LastError();
}

std::uint32_t ComLoModemStatus(serial::Port* h, int& status) {
    status = 0;
    if (!h) return kErrorInvalidHandle;
    std::uint32_t bits = 0;
    if (!h->GetModemStatus(bits)) return h->LastError();
    if (bits & serial::MsCtsOn) status |= kComCts;
    if (bits & serial::MsDsrOn) status |= kComDsr;
    if (bits & serial::MsRingOn) status |= kComRing;
    if (bits & serial::MsRlsdOn) status |= kComRlsd;
    return 0;
}

std::uint32_t ComLoSetReadTimeouts(serial::Port* h, unsigned interval, unsigned multiplier,
                                   unsigned constant) {
    if (!h) return kErrorInvalidHandle;
    serial::Timeouts t;
    if (!h->GetTimeouts(t)) return h->LastError();
    t.readInterval = interval;
    t.readTotalMultiplier = multiplier;
    t.readTotalConstant = constant;
    return h->SetTimeouts(t) ? 0 : h->LastError();
}

std::uint32_t ComLoSetWriteTimeouts(serial::Port* h, unsigned multiplier, unsigned constant) {
    if (!h) return kErrorInvalidHandle;
    serial::Timeouts t;
    if (!h->GetTimeouts(t)) return h->LastError();
    t.writeTotalMultiplier = multiplier;
    t.writeTotalConstant = constant;
    return h->SetTimeouts(t) ? 0 : h->LastError();
}

std::uint32_t ComLoPurgeRx(serial::Port* h) {
    if (!h) return kErrorInvalidHandle;
    return h->Purge(serial::PurgeRxClear) ? 0 : h->LastError();
}

// ---------------------------------------------------------------------------------------------

Win32Comm::~Win32Comm() {
    if (!handle_) return;
    // The I/O thread may still be reading from this device: let the transfer end first (it is
    // bounded by the port's time-outs) so that it never touches a deleted port.
    for (int waited = 0; transfer.handle == handle_.get() && !ComLoTransferIdle() && waited < 5000;
         ++waited)
        SleepMs(1);
    if (transfer.handle == handle_.get()) transfer.handle = nullptr;
    ComLoClose(handle_);
}

std::uint32_t Win32Comm::Init() {
    lastError_ = ComLoSetLine(handle_.get(), baud_, parity_, wordSize_, stopBits_);
    return lastError_;
}

bool Win32Comm::Open(int index, int baud, char parity, int wordSize, int stopBits, int, int, int) {
    if (handle_) {
        lastError_ = serial::ErrorAccessDenied;
        return true;
    }
    comNumber_ = index + 1;
    baud_ = baud;
    parity_ = parity;
    wordSize_ = wordSize;
    stopBits_ = stopBits;
    if (std::uint32_t error = ComLoOpen(handle_, comNumber_)) {
        lastError_ = error;
        Debug(dtSerial, "\nWin32Comm::Open(%d) failed: error=%d", comNumber_,
              static_cast<int>(error));
        handle_.reset();
        return true;
    }
    if (std::uint32_t error = ComLoSetLine(handle_.get(), baud_, parity_, wordSize_, stopBits_)) {
        lastError_ = error;
        Debug(dtSerial, "\nWin32Comm::Init(%d) failed: error=%d", comNumber_,
              static_cast<int>(error));
        ComLoClose(handle_);
        handle_.reset();
        return true;
    }
    // Reads return at once with what has arrived; writes get one second.
    SetRxTimeout(0);
    SetTxTimeout(1.0f);
    return false;
}

bool Win32Comm::ModemBit(int bit) {
    int status = 0;
    lastError_ = ComLoModemStatus(handle_.get(), status);
    return lastError_ == 0 && (status & bit) != 0;
}

bool Win32Comm::CTS() { return ModemBit(kComCts); }
bool Win32Comm::DSR() { return ModemBit(kComDsr); }
bool Win32Comm::Ring() { return ModemBit(kComRing); }
bool Win32Comm::DCD() { return ModemBit(kComRlsd); }

bool Win32Comm::LineSignal(bool dtr, bool raise) {
    lastError_ = ComLoSetLineSignal(handle_.get(), dtr, raise);
    if (lastError_ != 0) return true;
    (dtr ? dtr_ : rts_) = raise;
    return false;
}

bool Win32Comm::SetDTR() { return LineSignal(true, true); }
bool Win32Comm::ClearDTR() { return LineSignal(true, false); }
bool Win32Comm::SetRTS() { return LineSignal(false, true); }
bool Win32Comm::ClearRTS() { return LineSignal(false, false); }

void Win32Comm::Flush() { lastError_ = ComLoPurgeRx(handle_.get()); }

bool Win32Comm::GetChar(char& c) {
    int count = 1;
    return Get(&c, count);
}

bool Win32Comm::Get(char* buffer, int& count) {
    if (count == 0) return false;
    const int requested = count;
    if (lookAheadValid_) {
        buffer[0] = lookAhead_;
        lookAheadValid_ = false;
        count = 1;
        if (requested == 1) return false;
    } else {
        count = 0;
    }
    int moved = 0;
    lastError_ = ComLoTransfer(handle_.get(), false, buffer + count, requested - count, moved);
    count += moved;
    if (count != requested && lastError_ == 0) lastError_ = serial::ErrorNotReady;
    rxError_ = lastError_;
    return lastError_ != 0;
}

bool Win32Comm::CharReady() {
    if (lookAheadValid_) return true;
    const std::uint32_t interval = rxInterval_, multiplier = rxMultiplier_, constant = rxConstant_;
    SetRxTimeout(0);
    char c = 0;
    if (!GetChar(c)) {
        lookAhead_ = c;
        lookAheadValid_ = true;
    }
    SetTimeouts(interval, multiplier, constant);
    return lookAheadValid_;
}

bool Win32Comm::PutChar(char c) {
    int count = 1;
    return Put(&c, count);
}

bool Win32Comm::Put(const char* buffer, int& count) {
    char* data = const_cast<char*>(buffer);  // written from, never into
    int written = 0;
    lastError_ = ComLoTransfer(handle_.get(), true, data, count, written);
    if (lastError_ == 0 && written < count) {
        SleepMs(10);
        int more = 0;
        lastError_ = ComLoTransfer(handle_.get(), true, data + written, count - written, more);
        written += more;
    }
    if (lastError_ == 0 && written < count) lastError_ = serial::ErrorNotReady;
    count = written;
    txError_ = lastError_;
    return lastError_ != 0;
}

bool Win32Comm::SetTimeouts(unsigned interval, unsigned multiplier, unsigned constant) {
    rxInterval_ = interval;
    rxMultiplier_ = multiplier;
    rxConstant_ = constant;
    lastError_ = ComLoSetReadTimeouts(handle_.get(), interval, multiplier, constant);
    return lastError_ != 0;
}

bool Win32Comm::SetRxTimeout(float seconds) {
    if (seconds == 0.0f) return SetTimeouts(serial::MaxDword, 0, 0);
    return SetTimeouts(0, 0, TimeoutMs(seconds));
}

void Win32Comm::SetTxTimeout(float seconds) {
    lastError_ = ComLoSetWriteTimeouts(handle_.get(), 0, TimeoutMs(seconds));
}

bool Win32Comm::StartRead(int count, char** buffer, volatile int** doneFlag,
                          volatile int** gotCount) {
    lastError_ = ComLoStartTransfer(handle_.get(), false, *buffer, count, *gotCount, *doneFlag);
    return lastError_ != 0;
}

void Win32Comm::CancelRead() {
    volatile int* got = nullptr;
    volatile int* done = nullptr;
    lastError_ = ComLoStartTransfer(handle_.get(), false, nullptr, 0, got, done);
}
