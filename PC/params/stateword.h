// The little-endian 32-bit words of the parameters' state records (the snapshot format is the
// same on every machine).
#pragma once
#include <cstdint>
#include <cstring>

namespace stateword {

// Writes the word when four bytes are left before end.
inline bool Put32(char*& cursor, const char* end, std::uint32_t v) {
    if (end - cursor < 4) return false;
    for (int i = 0; i < 4; ++i) *cursor++ = static_cast<char>((v >> (8 * i)) & 0xFF);
    return true;
}
// Reads a word; the caller has checked that four bytes are there.
inline std::uint32_t Get32(const char*& cursor) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(*cursor++)) << (8 * i);
    return v;
}
inline std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float BitsFloat(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace stateword
