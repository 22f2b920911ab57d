// The serial ports: the port manager that start-up creates and shutdown deletes (it owns the
// port objects and forwards every port operation by 0-based port index), and the lookup of the
// port that carries an equipment type.
#pragma once
#include <cstdint>
#include <memory>

#include "PC/hardware/comport.h"
#include "System/heap.h"

// Equipment types of the serial-port table (those the program asks for by number).
enum SerialEquipType : int {
    kSerialEquipNone = 0,
    kSerialEquipTempController = 21,  // "Temp Controller"
};

constexpr int kRs232PortCount = 18;

// The line settings and equipment of one port as the assignment list gives them.
struct PortSettings {
    std::int32_t baud = 0;
    char parity = 0;
    std::int32_t wordSize = 0;
    std::int32_t stopBits = 0;
    std::int32_t equipType = 0;
    bool exported = false;
};

// The port manager: created once by the core main, deleted by the core shutdown (its
// destructor closes the ports). Port operations that act return true on failure.
class RS232Manager : public HeapAllocated {
public:
    // Loads the settings and probes for the highest port present.
    RS232Manager();
    virtual ~RS232Manager();
    RS232Manager(const RS232Manager&) = delete;
    RS232Manager& operator=(const RS232Manager&) = delete;

    virtual bool Probe(int index);
    virtual bool OutOfBounds(int index);
    virtual char* ErrorText(int code, char* text);
    virtual bool Open(int index, int baud, char parity, int wordSize, int stopBits, int sizeHint);

    void Close(int index);
    bool IsOpen(int index) const;
    bool CanOpen(int index);
    Win32Comm* Port(int index) const;

    bool CTS(int index);
    bool CharReady(int index);
    bool DCD(int index);
    bool DSR(int index);
    bool DTR(int index);
    bool Ring(int index);
    bool RTS(int index);
    void Flush(int index);
    void CancelRead(int index);
    bool GetChar(int index, char& c);
    bool Get(int index, char* buffer, int& count);
    bool PutChar(int index, char c);
    bool Put(int index, const char* buffer, int& count);
    bool SetDTR(int index);
    bool ClearDTR(int index);
    bool SetRTS(int index);
    bool ClearRTS(int index);
    bool Reserved1(int index);
    bool Reserved2(int index, int a, int b);
    bool SetTimeouts(int index, unsigned interval, unsigned multiplier, unsigned constant);
    bool StartRead(int index, int count, char** buffer, volatile int** doneFlag,
                   volatile int** gotCount);
    bool SetRxTimeout(int index, float seconds);
    bool SetTxTimeout(int index, float seconds);
    int RxErrorCode(int index);
    int TxErrorCode(int index);

    // Texts valid until the next call of the same operation; RxError/TxError null when closed.
    const char* RxError(int index);
    const char* TxError(int index);
    const char* StatusText(int code);

    // Configured settings of index 0..17, open or not (not checked).
    int Baud(int index) const { return settings_[index].baud; }
    char Parity(int index) const { return settings_[index].parity; }
    int WordSize(int index) const { return settings_[index].wordSize; }
    int StopBits(int index) const { return settings_[index].stopBits; }
    int EquipType(int index) const { return settings_[index].equipType; }

    int MaxIndex() const { return maxIndex_; }
    void MarkExported(int index);
    // Open and opened through the exported functions (a close clears the mark).
    bool IsExported(int index) const {
        return index >= 0 && index <= maxIndex_ && settings_[index].exported;
    }
    void CloseExported();
    // Reads rs232.par (its defaults when missing) into the settings records.
    void LoadSettings();

    // The number of ports open now.
    int OpenPortCount() const;

private:
    PortSettings settings_[kRs232PortCount];
    std::unique_ptr<Win32Comm> ports_[kRs232PortCount];
    std::int32_t maxIndex_ = kRs232PortCount - 1;
    char rxText_[80] = {};
    char statusText_[80] = {};
    char txText_[80] = {};
};

// The manager built on the system's COM ports (the only kind there is).
class Win32CommManager : public RS232Manager {};

// The manager made by the core main (null before and after).
RS232Manager* GetRS232Manager();

class SerComm;

// The binding of equipment types to serial ports: the live handle of each equipment type. The
// first member is the flag that UpdateSerComm sets when the bindings were changed; equipment
// editing reads (and clears) it.
struct SerCommManager {
    std::uint8_t updated = 0;
    std::uint8_t secsChanged = 0;  // the port just edited is the SECS driver's
    struct Entry {
        SerComm* handle = nullptr;
        bool wasOpen = false;
    };
    Entry entries[27];

    void SetHandle(SerComm* handle, int equipType);
    // After the assignment changed: reloads the settings, rebinds every handle, and closes and
    // reopens only the handles whose port or line settings changed.
    void UpdateSerComm();
};

// A device's serial handle: bound by equipment type to the first present port that the
// assignment list gives that type, forwarding every port operation to the port manager.
class SerComm {
public:
    using CloseCallBack = bool (*)(SerComm*);

    explicit SerComm(int equipType);
    ~SerComm();
    SerComm(const SerComm&) = delete;
    SerComm& operator=(const SerComm&) = delete;

    int PortIndex() const { return portIndex_; }
    int EquipType() const { return equipType_; }
    int FindPort();
    bool Open(int sizeHint);
    void Close();
    // A call-back run at the start of every Close; one that returns true is forgotten.
    void SetCloseCallBack(CloseCallBack fn);

    bool IsOpen();
    bool CanOpen();
    Win32Comm* PortObject();
    bool CTS();
    bool DSR();
    bool DCD();
    bool Ring();
    bool DTR();
    bool RTS();
    bool SetDTR();
    bool ClearDTR();
    bool SetRTS();
    bool ClearRTS();
    bool CharReady();
    bool GetChar(char& c);
    bool Get(char* buffer, int& count);
    bool PutChar(char c);
    bool Put(const char* buffer, int& count);
    void Flush();
    void SetRxTimeout(float seconds);
    void SetTxTimeout(float seconds);
    bool SetTimeouts(unsigned interval, unsigned multiplier, unsigned constant);
    bool StartRead(int count, char** buffer, volatile int** doneFlag, volatile int** gotCount);
    void CancelRead();
    const char* RxError();
    const char* TxError();
    int RxErrorCode();
    int TxErrorCode();
    bool Reserved1();
    bool Reserved2(int a, int b);
    void MarkExported();
    int Baud();
    int WordSize();
    int StopBits();
    char Parity();

private:
    CloseCallBack closeCallBack_ = nullptr;
    std::int32_t equipType_;
    std::int32_t portIndex_ = -1;
};

extern SerCommManager serCommManager;

// The COM number (1..18) of the first port configured for an equipment type, 0 for none (and
// while there is no manager).
int FindComPortForEquip(int equipType);

// The -d switch of the program's start-up, which lives above this library; unset: off.
void SetDebugModeSource(bool (*isDebugMode)());
