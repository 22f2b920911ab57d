// Fuzz target: the host-link driver's configuration file: its COM port and baud words read,
// then the file rewritten with another port and rate as the serial-port windows do.
#include <cstdint>
#include <string>

#include "PC/hardware/secsportfile.h"
#include "tools/fuzzdriver/fuzzfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::Root().Put("sdr/sdrcnfnt.cfg", data, size);
    ClearSecsBaudText();
    ReadSecsPort(path.c_str());
    const char* baud = ReadSecsBaud(path.c_str());
    SecsBaudChoice(baud);
    WriteSecsConfig(path.c_str(), 3, SecsBaudToWrite(baud, "9600", "19200"));
    ReadSecsPort(path.c_str());
    ReadSecsBaud(path.c_str());
    return 0;
}
