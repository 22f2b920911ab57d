// A small automation plug-in: it reaches the COM functions only through the program's exported
// symbols, resolved when it is loaded.
#include <cstring>

#include "PC/hardware/comexport.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Entry {
    const char* name;
    void* address;
};

#define ENTRY(fn) \
    { #fn, reinterpret_cast < void*>(&fn) }
const Entry entries[] = {
    ENTRY(ComInit),         ENTRY(ComClose),  ENTRY(ComOpen),    ENTRY(ComGet),
    ENTRY(ComPut),          ENTRY(ComSetDTR), ENTRY(ComSetRTS),  ENTRY(ComCTS),
    ENTRY(ComDSR),          ENTRY(ComDTR),    ENTRY(ComRTS),     ENTRY(ComSetRxTimeout),
    ENTRY(ComSetTxTimeout), ENTRY(ComFlush),  ENTRY(ComRxError), ENTRY(ComTxError),
};
#undef ENTRY

}  // namespace

// The address the plug-in's own reference to a COM function resolved to; null for other names.
PLUGIN_EXPORT void* ComPluginResolve(const char* name) {
    for (const Entry& e : entries)
        if (std::strcmp(e.name, name) == 0) return e.address;
    return nullptr;
}

// A typical session: open at 9600 baud, even parity, 7 data bits, 2 stop bits, raise the
// handshake lines, ask the instrument for its identity and read the answer of up to size
// characters. Leaves the port open. The number of characters read, or -1 when the port could
// not be opened or the question not sent.
PLUGIN_EXPORT int ComPluginSession(int port, char* answer, int size) {
    if (ComOpen(port, 9600, 'e', 7, 2)) return -1;
    ComSetDTR(port, true);
    ComSetRTS(port, true);
    ComSetRxTimeout(port, 0.5f);
    char question[] = "ID?\r";
    int count = 4;
    if (ComPut(port, question, count)) return -1;
    count = size;
    ComGet(port, answer, count);
    return count;
}
