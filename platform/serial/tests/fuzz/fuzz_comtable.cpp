// Fuzz target: the table of COM ports (comports.txt), read from a file in an instrument
// directory as start-up reads it. Every entry it keeps names a COM number of 1 or more and a
// device without surrounding blanks; the text read whole and the file read give one table.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/serial/comtable.h"
#include "tools/fuzzdriver/scratchdir.h"

namespace {

bool Trimmed(const std::string& s) {
    return !s.empty() && !std::isspace(static_cast<unsigned char>(s.front())) &&
           !std::isspace(static_cast<unsigned char>(s.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchDir dir;
    dir.Put(serial::kComTableFile, data, size);
    const serial::ComTable table = serial::ComTable::Load(dir.Path().string());
    const serial::ComTable parsed =
        serial::ComTable::Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (table.Entries() != parsed.Entries() || table.BadLines() != parsed.BadLines()) std::abort();
    for (const auto& [number, device] : table.Entries()) {
        if (number < 1 || !Trimmed(device)) std::abort();
        if (table.DeviceOf(number) != device) std::abort();
    }
    return 0;
}
