// The serial ports: the port manager that start-up creates and shutdown deletes, and the table
// that binds equipment types to ports.
//
// No port settings are read yet: no equipment type has a port, so FindComPortForEquip answers 0
// ("no port assigned") and the manager opens no port. Each says so once in the debug log.
#pragma once
#include <cstdint>

#include "System/heap.h"

// Equipment types of the serial-port table (those the program asks for by number).
enum SerialEquipType : int {
    kSerialEquipNone = 0,
    kSerialEquipTempController = 21,  // "Temp Controller"
};

// The port manager: created once by the core main, deleted by the core shutdown (its
// destructor closes the ports).
class RS232Manager : public HeapAllocated {
public:
    RS232Manager();
    virtual ~RS232Manager();
    RS232Manager(const RS232Manager&) = delete;
    RS232Manager& operator=(const RS232Manager&) = delete;

    // The number of ports open now.
    int OpenPortCount() const { return openPorts_; }

private:
    int openPorts_ = 0;
};

// The manager made by the core main (null before and after).
RS232Manager* GetRS232Manager();

// The binding of equipment types to serial ports. The first member is the flag that
// UpdateSerComm sets when the bindings were changed; equipment editing reads (and clears) it.
struct SerCommManager {
    std::uint8_t updated = 0;

    // Applies changed port bindings and sets `updated`.
    void UpdateSerComm();
};

extern SerCommManager serCommManager;

// The port bound to an equipment type: the port index plus one, or 0 when no port is assigned.
int FindComPortForEquip(int equipType);
