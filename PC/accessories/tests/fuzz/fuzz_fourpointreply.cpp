// Fuzz target: the four-point probe's 'U' reply, parsed as the manager parses it.
#include <cstdint>
#include <string>
#include <string_view>

#include "PC/accessories/fourpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    FourPointReading reading;
    std::string why;
    const int fields = ParseFourPointReply(reply, reading, why);
    if (fields < 0 || fields > 6 || (fields < 6) == why.empty()) __builtin_trap();
    return 0;
}
