#include "PC/hardware/rs232.h"

#include "System/debug.h"
#include "System/servicetrace.h"

SerCommManager serCommManager;

namespace {

RS232Manager* theManager = nullptr;

}  // namespace

RS232Manager::RS232Manager() {
    TraceServiceCall("RS232Manager::RS232Manager");
    ServiceNoteOnce("RS232Manager", "RS232Manager: serial-port settings are not read yet; no port is opened and no "
                                    "equipment type has a port\n");
    if (!theManager) theManager = this;
}

RS232Manager::~RS232Manager() {
    TraceServiceCall("RS232Manager::~RS232Manager");
    openPorts_ = 0;
    if (theManager == this) theManager = nullptr;
}

RS232Manager* GetRS232Manager() { return theManager; }

void SerCommManager::UpdateSerComm() {
    TraceServiceCall("SerCommManager::UpdateSerComm");
    updated = 1;
}

int FindComPortForEquip(int equipType) {
    TraceServiceCall("FindComPortForEquip");
    ServiceNoteOnce("FindComPortForEquip", "FindComPortForEquip: no serial-port table yet; no equipment type has a "
                                           "port\n");
    Debug(dtSerial, "FindComPortForEquip(%d): no port assigned\n", equipType);
    return 0;
}
