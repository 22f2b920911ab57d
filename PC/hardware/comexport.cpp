#include "PC/hardware/comexport.h"

#include "PC/hardware/rs232.h"
#include "System/debug.h"

namespace {

// The port objects that ComOpen made, with the manager that holds them. A port counts as the
// plug-ins' only while the manager still holds that very object: a port closed by any other
// path and reopened by a device is a new object.
struct ExportedPorts {
    RS232Manager* manager = nullptr;
    Win32Comm* port[kRs232PortCount] = {};
};
ExportedPorts exported;

RS232Manager* Manager() {
    RS232Manager* m = GetRS232Manager();
    if (m != exported.manager) exported = ExportedPorts{m, {}};
    return m;
}

bool InRange(int index) { return index >= 0 && index < kRs232PortCount; }

// The manager's mark, not the port object's address: a port closed elsewhere and reopened by a
// device may land at the same address.
bool OpenedHere(RS232Manager& m, int index) {
    return InRange(index) && m.IsExported(index) && m.IsOpen(index);
}

}  // namespace

void ComInit() {
    RS232Manager* m = Manager();
    if (!m) return;
    m->CloseExported();
    for (Win32Comm*& p : exported.port) p = nullptr;
}

void ComClose(int port) {
    RS232Manager* m = Manager();
    if (!m) return;
    const int index = port - 1;
    // Out of range: the manager writes its line.
    if (m->OutOfBounds(index) || !m->IsOpen(index)) {
        m->Close(index);
        return;
    }
    if (!OpenedHere(*m, index)) {
        // Devices hold their ports; a plug-in pulling one away would leave them talking to nothing.
        Debug(dtSerial, "\nComClose(%d) refused - port not opened through ComOpen", port);
        return;
    }
    m->Close(index);
    exported.port[index] = nullptr;
}

bool ComOpen(int port, int baud, char parity, int wordSize, int stopBits) {
    RS232Manager* m = Manager();
    if (!m) return true;
    const int index = port - 1;
    if (m->Open(index, baud, parity, wordSize, stopBits, 4096)) return true;
    m->MarkExported(index);
    exported.port[index] = m->Port(index);
    return false;
}

bool ComGet(int port, char* buffer, int& count) {
    RS232Manager* m = Manager();
    return !m || m->Get(port - 1, buffer, count);
}

bool ComPut(int port, char* buffer, int& count) {
    RS232Manager* m = Manager();
    return !m || m->Put(port - 1, buffer, count);
}

bool ComSetDTR(int port, bool on) {
    RS232Manager* m = Manager();
    if (!m) return true;
    return on ? m->SetDTR(port - 1) : m->ClearDTR(port - 1);
}

bool ComSetRTS(int port, bool on) {
    RS232Manager* m = Manager();
    if (!m) return true;
    return on ? m->SetRTS(port - 1) : m->ClearRTS(port - 1);
}

bool ComCTS(int port) {
    RS232Manager* m = Manager();
    return m && m->CTS(port - 1);
}

bool ComDSR(int port) {
    RS232Manager* m = Manager();
    return m && m->DSR(port - 1);
}

bool ComDTR(int port) {
    RS232Manager* m = Manager();
    return m && m->DTR(port - 1);
}

bool ComRTS(int port) {
    RS232Manager* m = Manager();
    return m && m->RTS(port - 1);
}

void ComSetRxTimeout(int port, float seconds) {
    if (RS232Manager* m = Manager()) m->SetRxTimeout(port - 1, seconds);
}

void ComSetTxTimeout(int port, float seconds) {
    if (RS232Manager* m = Manager()) m->SetTxTimeout(port - 1, seconds);
}

void ComFlush(int port) {
    if (RS232Manager* m = Manager()) m->Flush(port - 1);
}

// The manager's buffers are its own; the exported type has always been a plain char*.
char* ComRxError(int port) {
    RS232Manager* m = Manager();
    return m ? const_cast<char*>(m->RxError(port - 1)) : nullptr;
}

char* ComTxError(int port) {
    RS232Manager* m = Manager();
    return m ? const_cast<char*>(m->TxError(port - 1)) : nullptr;
}
