#include "PC/hardware/rs232.h"

#include <cstdio>
#include <cstring>

#include "PC/hardware/rs232plist.h"
#include "System/debug.h"
#include "System/servicetrace.h"

SerCommManager serCommManager;

namespace {

RS232Manager* theManager = nullptr;

}  // namespace

namespace {

bool (*debugModeSource)() = nullptr;

bool InDebugMode() { return debugModeSource != nullptr && debugModeSource(); }

// Appends to a text buffer of 80 characters.
void Append(char* text, const char* more) {
    std::size_t used = std::strlen(text);
    std::snprintf(text + used, 80 - used, "%s", more);
}

}  // namespace

RS232Manager::RS232Manager() {
    TraceServiceCall("RS232Manager::RS232Manager");
    for (PortSettings& s : settings_) s.equipType = kEquipTypeNotUsed;
    LoadSettings();
    // The ports up to the highest one present, and always at least COM1 and COM2.
    maxIndex_ = kRs232PortCount - 1;
    while (maxIndex_ > 1 && !Probe(maxIndex_)) --maxIndex_;
    if (!theManager) theManager = this;
}

RS232Manager::~RS232Manager() {
    TraceServiceCall("RS232Manager::~RS232Manager");
    for (int i = 0; i <= maxIndex_; ++i)
        if (IsOpen(i)) Close(i);
    if (theManager == this) theManager = nullptr;
}

RS232Manager* GetRS232Manager() { return theManager; }

void RS232Manager::LoadSettings() {
    auto list = std::make_unique<rs232_plist>(nullptr);
    list->InitParms();
    list->Load(rs232_plist::kFileName);  // missing or foreign: the defaults stand
    for (int i = 0; i < kRs232PortCount; ++i) {
        const int com = i + 1;
        PortSettings& s = settings_[i];
        parm_select* baud = list->Port(com, kRs232Baud);
        int value = 0;
        s.baud = std::sscanf(baud->ItemText(baud->get_value()), "%d", &value) == 1 ? value : 0;
        parm_select* parity = list->Port(com, kRs232Parity);
        s.parity = parity->ItemText(parity->get_value())[0];
        s.wordSize = list->Port(com, kRs232WordSize)->get_value() + 7;
        s.stopBits = list->Port(com, kRs232StopBits)->get_value() + 1;
        s.equipType = list->Port(com, kRs232EquipType)->get_value();
    }
}

bool RS232Manager::Probe(int index) {
    if (OutOfBounds(index)) return false;
    if (IsOpen(index)) return true;
    const PortSettings& s = settings_[index];
    if (Open(index, s.baud, s.parity, s.wordSize, s.stopBits, 0)) return false;
    Close(index);
    return true;
}

bool RS232Manager::OutOfBounds(int index) { return index < 0 || index > maxIndex_; }

char* RS232Manager::ErrorText(int code, char* text) {
    if (code == 0) {
        Append(text, "None");
    } else {
        char number[40];
        std::snprintf(number, sizeof number, "Windows error %d", code);
        Append(text, number);
    }
    return text;
}

bool RS232Manager::Open(int index, int baud, char parity, int wordSize, int stopBits, int) {
    if (OutOfBounds(index) || ports_[index]) return true;
    ports_[index] = std::make_unique<Win32Comm>();
    if (ports_[index]->Open(index, baud, parity, wordSize, stopBits, 0, 0, 0)) {
        Close(index);
        Debug(dtSerial, "\nWin32CommManager::Open(%d) failed", index + 1);
        return true;
    }
    return false;
}

void RS232Manager::Close(int index) {
    if (OutOfBounds(index)) {
        Debug(dtSerial, "\nRS232Manager::Close(%d) failed - out of bounds or not open", index + 1);
        return;
    }
    if (!ports_[index]) return;
    ports_[index].reset();
    settings_[index].exported = false;
}

bool RS232Manager::IsOpen(int index) const {
    return index >= 0 && index <= maxIndex_ && ports_[index] != nullptr;
}

bool RS232Manager::CanOpen(int index) { return !OutOfBounds(index) && !ports_[index]; }

Win32Comm* RS232Manager::Port(int index) const {
    return IsOpen(index) ? ports_[index].get() : nullptr;
}

int RS232Manager::OpenPortCount() const {
    int n = 0;
    for (const auto& p : ports_) n += p != nullptr;
    return n;
}

bool RS232Manager::CTS(int index) { return IsOpen(index) && ports_[index]->CTS(); }
bool RS232Manager::CharReady(int index) { return IsOpen(index) && ports_[index]->CharReady(); }
bool RS232Manager::DCD(int index) { return IsOpen(index) && ports_[index]->DCD(); }
bool RS232Manager::DSR(int index) { return IsOpen(index) && ports_[index]->DSR(); }
bool RS232Manager::DTR(int index) { return IsOpen(index) && ports_[index]->DTR(); }
bool RS232Manager::Ring(int index) { return IsOpen(index) && ports_[index]->Ring(); }
bool RS232Manager::RTS(int index) { return IsOpen(index) && ports_[index]->RTS(); }

void RS232Manager::Flush(int index) {
    if (IsOpen(index)) ports_[index]->Flush();
}

void RS232Manager::CancelRead(int index) {
    if (IsOpen(index)) ports_[index]->CancelRead();
}

bool RS232Manager::GetChar(int index, char& c) {
    return !IsOpen(index) || ports_[index]->GetChar(c);
}
bool RS232Manager::Get(int index, char* buffer, int& count) {
    return !IsOpen(index) || ports_[index]->Get(buffer, count);
}
bool RS232Manager::PutChar(int index, char c) {
    return !IsOpen(index) || ports_[index]->PutChar(c);
}
bool RS232Manager::Put(int index, const char* buffer, int& count) {
    return !IsOpen(index) || ports_[index]->Put(buffer, count);
}
bool RS232Manager::SetDTR(int index) { return !IsOpen(index) || ports_[index]->SetDTR(); }
bool RS232Manager::ClearDTR(int index) { return !IsOpen(index) || ports_[index]->ClearDTR(); }
bool RS232Manager::SetRTS(int index) { return !IsOpen(index) || ports_[index]->SetRTS(); }
bool RS232Manager::ClearRTS(int index) { return !IsOpen(index) || ports_[index]->ClearRTS(); }
bool RS232Manager::Reserved1(int index) { return !IsOpen(index) || ports_[index]->Reserved1(); }
bool RS232Manager::Reserved2(int index, int a, int b) {
    return !IsOpen(index) || ports_[index]->Reserved2(a, b);
}

bool RS232Manager::SetTimeouts(int index, unsigned interval, unsigned multiplier,
                               unsigned constant) {
    return !IsOpen(index) || ports_[index]->SetTimeouts(interval, multiplier, constant);
}

bool RS232Manager::StartRead(int index, int count, char** buffer, volatile int** doneFlag,
                             volatile int** gotCount) {
    return !IsOpen(index) || ports_[index]->StartRead(count, buffer, doneFlag, gotCount);
}

// Callers take an open port's time-out as applied, whatever the port reports.
bool RS232Manager::SetRxTimeout(int index, float seconds) {
    if (!IsOpen(index)) return true;
    ports_[index]->SetRxTimeout(seconds);
    return false;
}

bool RS232Manager::SetTxTimeout(int index, float seconds) {
    if (!IsOpen(index)) return true;
    ports_[index]->SetTxTimeout(seconds);
    return false;
}

int RS232Manager::RxErrorCode(int index) {
    return IsOpen(index) ? static_cast<int>(ports_[index]->RxErrorCode()) : 0;
}

int RS232Manager::TxErrorCode(int index) {
    return IsOpen(index) ? static_cast<int>(ports_[index]->TxErrorCode()) : 0;
}

const char* RS232Manager::RxError(int index) {
    if (!IsOpen(index)) return nullptr;
    std::snprintf(rxText_, sizeof rxText_, "RS232 RX errors: ");
    return ErrorText(static_cast<int>(ports_[index]->RxErrorCode()), rxText_);
}

const char* RS232Manager::TxError(int index) {
    if (!IsOpen(index)) return nullptr;
    std::snprintf(txText_, sizeof txText_, "RS232 TX errors: ");
    return ErrorText(static_cast<int>(ports_[index]->TxErrorCode()), txText_);
}

const char* RS232Manager::StatusText(int code) {
    std::snprintf(statusText_, sizeof statusText_, "RS232 Status: ");
    return ErrorText(code, statusText_);
}

void RS232Manager::MarkExported(int index) {
    if (IsOpen(index)) settings_[index].exported = true;
}

void RS232Manager::CloseExported() {
    for (int i = 0; i <= maxIndex_; ++i)
        if (settings_[i].exported) Close(i);
}

// ---------------------------------------------------------------------------------------------
// Serial handles

namespace {

constexpr int kEquipSecs = 8;  // "SECSII/GEM"

const char* EquipName(int type) {
    return type >= 0 && type < kEquipTypeCount ? EquipTypeNames[type] : "";
}

// The first present port configured for a type, -1 for none.
int BoundPort(int equipType) {
    RS232Manager* m = GetRS232Manager();
    if (!m) return -1;
    for (int i = 0; i <= m->MaxIndex(); ++i)
        if (m->EquipType(i) == equipType) return i;
    return -1;
}

template <class R, class F>
R Forward(R whenNone, F f) {
    RS232Manager* m = GetRS232Manager();
    return m ? f(*m) : whenNone;
}

}  // namespace

void SerCommManager::SetHandle(SerComm* handle, int equipType) {
    if (equipType >= 0 && equipType < kEquipTypeCount) entries[equipType].handle = handle;
}

void SerCommManager::UpdateSerComm() {
    TraceServiceCall("SerCommManager::UpdateSerComm");
    updated = 1;
    RS232Manager* m = GetRS232Manager();
    struct Before {
        int index = -1;
        PortSettings line;
    } before[kEquipTypeCount];
    for (int t = 0; t < kEquipTypeCount; ++t) {
        SerComm* h = entries[t].handle;
        entries[t].wasOpen = h && h->IsOpen();
        if (h && m && h->PortIndex() >= 0) {
            before[t].index = h->PortIndex();
            const int i = before[t].index;
            before[t].line = {m->Baud(i), m->Parity(i), m->WordSize(i), m->StopBits(i), 0, false};
        }
    }
    if (m) m->LoadSettings();
    for (int t = 0; t < kEquipTypeCount; ++t) {
        SerComm* h = entries[t].handle;
        if (t == kEquipSecs && secsChanged) {
            // The SECS driver takes its port from its own file, which the set-up has rewritten.
            Debug(dtAlways, "SerCommManager::UpdateSerComm - attempting SECS change");
            continue;
        }
        if (!h) continue;
        const int index = BoundPort(t);
        bool same = index == before[t].index && index >= 0 && m;
        if (same) {
            const PortSettings& b = before[t].line;
            same = b.baud == m->Baud(index) && b.parity == m->Parity(index) &&
                   b.wordSize == m->WordSize(index) && b.stopBits == m->StopBits(index);
        }
        if (same && entries[t].wasOpen) continue;  // unchanged: stays open as it is
        if (entries[t].wasOpen) h->Close();
        // Rebind before any reopen, so a moved device never reopens the port it left.
        h->FindPort();
        if (entries[t].wasOpen && h->PortIndex() >= 0) h->Open(0);
    }
}

SerComm::SerComm(int equipType) : equipType_(equipType) {
    serCommManager.SetHandle(this, equipType);
    FindPort();
    Debug(dtSerial, "\nSerComm Constructor: %s Port %d\n", EquipName(equipType_), portIndex_ + 1);
}

SerComm::~SerComm() {
    serCommManager.SetHandle(nullptr, equipType_);
    if (IsOpen()) Close();
    Debug(dtSerial, "\nSerComm Destructor: %s Port: %d\n", EquipName(equipType_), portIndex_ + 1);
}

int SerComm::FindPort() {
    portIndex_ = BoundPort(equipType_);
    return portIndex_;
}

bool SerComm::Open(int sizeHint) {
    if (portIndex_ == -1) return true;
    Close();
    Debug(dtSerial, "\nSerComm::Open %s, Port %d\n", EquipName(equipType_), portIndex_ + 1);
    return Forward(true, [&](RS232Manager& m) {
        return m.Open(portIndex_, m.Baud(portIndex_), m.Parity(portIndex_), m.WordSize(portIndex_),
                      m.StopBits(portIndex_), sizeHint);
    });
}

void SerComm::Close() {
    Debug(dtSerial, "\nSerComm::Close Port %d\n", portIndex_ + 1);
    if (closeCallBack_ && closeCallBack_(this)) closeCallBack_ = nullptr;
    if (RS232Manager* m = GetRS232Manager()) m->Close(portIndex_);
}

void SerComm::SetCloseCallBack(CloseCallBack fn) {
    closeCallBack_ = fn;
    Debug(dtAlways, "\nSerComm::SetCloseCallBack(%x)",
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(fn) & 0xFFFFFFFFu));
}

bool SerComm::IsOpen() {
    return Forward(false, [&](RS232Manager& m) { return m.IsOpen(portIndex_); });
}
bool SerComm::CanOpen() {
    return Forward(false, [&](RS232Manager& m) { return m.CanOpen(portIndex_); });
}
Win32Comm* SerComm::PortObject() {
    return Forward(static_cast<Win32Comm*>(nullptr),
                   [&](RS232Manager& m) { return m.Port(portIndex_); });
}
bool SerComm::CTS() {
    return Forward(false, [&](RS232Manager& m) { return m.CTS(portIndex_); });
}
bool SerComm::DSR() {
    return Forward(false, [&](RS232Manager& m) { return m.DSR(portIndex_); });
}
bool SerComm::DCD() {
    return Forward(false, [&](RS232Manager& m) { return m.DCD(portIndex_); });
}
bool SerComm::Ring() {
    return Forward(false, [&](RS232Manager& m) { return m.Ring(portIndex_); });
}
bool SerComm::DTR() {
    return Forward(false, [&](RS232Manager& m) { return m.DTR(portIndex_); });
}
bool SerComm::RTS() {
    return Forward(false, [&](RS232Manager& m) { return m.RTS(portIndex_); });
}
bool SerComm::SetDTR() {
    return Forward(true, [&](RS232Manager& m) { return m.SetDTR(portIndex_); });
}
bool SerComm::ClearDTR() {
    return Forward(true, [&](RS232Manager& m) { return m.ClearDTR(portIndex_); });
}
bool SerComm::SetRTS() {
    return Forward(true, [&](RS232Manager& m) { return m.SetRTS(portIndex_); });
}
bool SerComm::ClearRTS() {
    return Forward(true, [&](RS232Manager& m) { return m.ClearRTS(portIndex_); });
}
bool SerComm::CharReady() {
    return Forward(false, [&](RS232Manager& m) { return m.CharReady(portIndex_); });
}
bool SerComm::GetChar(char& c) {
    return Forward(true, [&](RS232Manager& m) { return m.GetChar(portIndex_, c); });
}
bool SerComm::Get(char* buffer, int& count) {
    return Forward(true, [&](RS232Manager& m) { return m.Get(portIndex_, buffer, count); });
}
bool SerComm::PutChar(char c) {
    return Forward(true, [&](RS232Manager& m) { return m.PutChar(portIndex_, c); });
}
bool SerComm::Put(const char* buffer, int& count) {
    return Forward(true, [&](RS232Manager& m) { return m.Put(portIndex_, buffer, count); });
}
void SerComm::Flush() {
    if (RS232Manager* m = GetRS232Manager()) m->Flush(portIndex_);
}
void SerComm::SetRxTimeout(float seconds) {
    if (RS232Manager* m = GetRS232Manager()) m->SetRxTimeout(portIndex_, seconds);
}
void SerComm::SetTxTimeout(float seconds) {
    if (RS232Manager* m = GetRS232Manager()) m->SetTxTimeout(portIndex_, seconds);
}
bool SerComm::SetTimeouts(unsigned interval, unsigned multiplier, unsigned constant) {
    return Forward(true, [&](RS232Manager& m) {
        return m.SetTimeouts(portIndex_, interval, multiplier, constant);
    });
}
bool SerComm::StartRead(int count, char** buffer, volatile int** doneFlag,
                        volatile int** gotCount) {
    return Forward(true, [&](RS232Manager& m) {
        return m.StartRead(portIndex_, count, buffer, doneFlag, gotCount);
    });
}
void SerComm::CancelRead() {
    if (RS232Manager* m = GetRS232Manager()) m->CancelRead(portIndex_);
}
const char* SerComm::RxError() {
    return Forward(static_cast<const char*>(nullptr),
                   [&](RS232Manager& m) { return m.RxError(portIndex_); });
}
const char* SerComm::TxError() {
    return Forward(static_cast<const char*>(nullptr),
                   [&](RS232Manager& m) { return m.TxError(portIndex_); });
}
int SerComm::RxErrorCode() {
    return Forward(0, [&](RS232Manager& m) { return m.RxErrorCode(portIndex_); });
}
int SerComm::TxErrorCode() {
    return Forward(0, [&](RS232Manager& m) { return m.TxErrorCode(portIndex_); });
}
bool SerComm::Reserved1() {
    return Forward(true, [&](RS232Manager& m) { return m.Reserved1(portIndex_); });
}
bool SerComm::Reserved2(int a, int b) {
    return Forward(true, [&](RS232Manager& m) { return m.Reserved2(portIndex_, a, b); });
}
void SerComm::MarkExported() {
    if (RS232Manager* m = GetRS232Manager()) m->MarkExported(portIndex_);
}
// Valid only while bound.
int SerComm::Baud() {
    return Forward(0, [&](RS232Manager& m) { return m.Baud(portIndex_); });
}
int SerComm::WordSize() {
    return Forward(0, [&](RS232Manager& m) { return m.WordSize(portIndex_); });
}
int SerComm::StopBits() {
    return Forward(0, [&](RS232Manager& m) { return m.StopBits(portIndex_); });
}
char SerComm::Parity() {
    return Forward('\0', [&](RS232Manager& m) { return m.Parity(portIndex_); });
}

int FindComPortForEquip(int equipType) {
    TraceServiceCall("FindComPortForEquip");
    RS232Manager* manager = GetRS232Manager();
    if (!manager) return 0;
    for (int i = 0; i < kRs232PortCount; ++i) {
        const int type = manager->EquipType(i);
        if (InDebugMode())
            Debug(dtAlways, "\nCOM: %i, Type: %s", i + 1,
                  type >= 0 && type < kEquipTypeCount ? EquipTypeNames[type] : "");
        if (type == equipType) return i + 1;
    }
    return 0;
}

void SetDebugModeSource(bool (*isDebugMode)()) { debugModeSource = isDebugMode; }
