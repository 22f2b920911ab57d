// The bottom of the serial stack: the COM layer (plain functions over the serial platform ports)
// and the port object of one open COM port. Port operations that act return true on failure;
// state queries return true when the line or condition is on.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/serial/comtable.h"
#include "platform/serial/serialport.h"

// An open device; null when none is held.
using ComHandle = std::unique_ptr<serial::Port>;

// The table that maps COM numbers to devices. Until one is set, the table is read from the
// instrument directory on first use.
void ComLoSetTable(const serial::ComTable& table);

// Each returns 0 or an error number.
std::uint32_t ComLoOpen(ComHandle& h, int comNumber);
std::uint32_t ComLoClose(ComHandle& h);
std::uint32_t ComLoSetLine(serial::Port* h, int baud, char parity, int wordSize, int stopBits);
std::uint32_t ComLoTransfer(serial::Port* h, bool write, char* buffer, int count, int& moved);
// 1 when started, 170 when the process's transfer is busy, 0 for a cancel (count 0).
std::uint32_t ComLoStartTransfer(serial::Port* h, bool write, char* buffer, int count,
                                 volatile int*& gotCount, volatile int*& doneFlag);
std::uint32_t ComLoSetLineSignal(serial::Port* h, bool dtr, bool raise);
std::uint32_t ComLoModemStatus(serial::Port* h, int& status);
std::uint32_t ComLoSetReadTimeouts(serial::Port* h, unsigned interval, unsigned multiplier,
                                   unsigned constant);
std::uint32_t ComLoSetWriteTimeouts(serial::Port* h, unsigned multiplier, unsigned constant);
std::uint32_t ComLoPurgeRx(serial::Port* h);

// Where the asynchronous transfer's start and cancel routines run. By default they are queued
// to the process manager's I/O thread, or run at once when there is none. Tests plug in their
// own runner; null restores the default.
using ComLoQueueFn = void (*)(void (*routine)(std::uintptr_t), std::uintptr_t value);
void ComLoSetIoQueue(ComLoQueueFn queue);
// True while no asynchronous transfer is outstanding.
bool ComLoTransferIdle();

// Modem status bits as the port object reports them.
constexpr int kComCts = 0x1000;
constexpr int kComDsr = 0x2000;
constexpr int kComRing = 0x4000;
constexpr int kComRlsd = 0x8000;

class RS232Port {
public:
    RS232Port() = default;
    RS232Port(const RS232Port&) = delete;
    RS232Port& operator=(const RS232Port&) = delete;

    virtual std::uint32_t Init() = 0;
    virtual ~RS232Port() = default;
    virtual bool CTS() = 0;
    virtual bool CharReady() = 0;
    virtual bool DCD() = 0;
    virtual bool DSR() = 0;
    virtual bool DTR() = 0;
    virtual void Flush() = 0;
    virtual int Baud() { return baud_; }
    virtual bool GetChar(char& c) = 0;
    virtual bool Get(char* buffer, int& count) = 0;
    virtual char Parity() { return parity_; }
    virtual int StopBits() { return stopBits_; }
    virtual int WordSize() { return wordSize_; }
    virtual bool ClearDTR() = 0;
    virtual bool ClearRTS() = 0;
    virtual bool Open(int index, int baud, char parity, int wordSize, int stopBits, int, int,
                      int) = 0;
    virtual bool PutChar(char c) = 0;
    virtual bool Put(const char* buffer, int& count) = 0;
    virtual bool SetDTR() = 0;
    virtual bool SetRTS() = 0;
    virtual bool Reserved1() = 0;
    virtual bool Ring() = 0;
    virtual bool RTS() = 0;
    virtual bool Reserved2(int, int) = 0;
    virtual bool SetTimeouts(unsigned interval, unsigned multiplier, unsigned constant) = 0;
    virtual bool SetRxTimeout(float seconds) = 0;
    virtual void SetTxTimeout(float seconds) = 0;
    virtual bool StartRead(int count, char** buffer, volatile int** doneFlag,
                           volatile int** gotCount) = 0;
    virtual void CancelRead() = 0;

    std::uint32_t LastError() const { return lastError_; }
    std::uint32_t RxErrorCode() const { return rxError_; }
    std::uint32_t TxErrorCode() const { return txError_; }

protected:
    char parity_ = 0;
    std::int32_t baud_ = 0;
    std::uint32_t lastError_ = 0;
    std::int32_t stopBits_ = 0;
    std::int32_t wordSize_ = 0;
    std::uint32_t rxError_ = 0;
    std::uint32_t txError_ = 0;
};

class Win32Comm : public RS232Port {
public:
    Win32Comm() = default;
    ~Win32Comm() override;

    std::uint32_t Init() override;
    bool CTS() override;
    bool CharReady() override;
    bool DCD() override;
    bool DSR() override;
    bool DTR() override { return dtr_; }
    void Flush() override;
    bool GetChar(char& c) override;
    bool Get(char* buffer, int& count) override;
    bool ClearDTR() override;
    bool ClearRTS() override;
    bool Open(int index, int baud, char parity, int wordSize, int stopBits, int, int, int) override;
    bool PutChar(char c) override;
    bool Put(const char* buffer, int& count) override;
    bool SetDTR() override;
    bool SetRTS() override;
    bool Reserved1() override { return true; }
    bool Ring() override;
    bool RTS() override { return rts_; }
    bool Reserved2(int, int) override { return true; }
    bool SetTimeouts(unsigned interval, unsigned multiplier, unsigned constant) override;
    bool SetRxTimeout(float seconds) override;
    void SetTxTimeout(float seconds) override;
    bool StartRead(int count, char** buffer, volatile int** doneFlag,
                   volatile int** gotCount) override;
    void CancelRead() override;

    // The device, for drivers and tests that need the platform port itself.
    serial::Port* Handle() const { return handle_.get(); }
    int ComNumber() const { return comNumber_; }

private:
    bool ModemBit(int bit);
    bool LineSignal(bool dtr, bool raise);

    ComHandle handle_;
    std::int32_t comNumber_ = 0;
    bool lookAheadValid_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    char lookAhead_ = 0;
    std::uint32_t rxInterval_ = 0;
    std::uint32_t rxMultiplier_ = 0;
    std::uint32_t rxConstant_ = 0;
};
