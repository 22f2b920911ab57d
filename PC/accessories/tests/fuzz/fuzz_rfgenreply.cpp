// Fuzz target: the RF generator's query reply read as a number.
#include <cstdint>
#include <string>
#include <string_view>

#include "PC/accessories/rfgen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    double value = 1;
    std::string why;
    const bool ok = ParseRFReplyValue(reply, value, why);
    if (ok == !why.empty() || (!ok && value != 0)) __builtin_trap();
    return 0;
}
