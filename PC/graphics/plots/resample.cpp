#include "PC/graphics/plots/resample.h"

#include <algorithm>

namespace plots {

void ResampleLine(std::int16_t* destination, const std::int16_t* source, std::int32_t nOut,
                  std::int32_t nIn) {
    if (nOut <= 0 || nIn <= 0) return;
    if (nOut == nIn) {
        std::copy(source, source + nIn, destination);
        return;
    }
    if (nOut == 1 || nIn == 1) {
        std::fill(destination, destination + nOut, source[0]);
        return;
    }
    // 64-bit where the 32-bit original would overflow on lines beyond 65,536 samples.
    const std::uint64_t step = (static_cast<std::uint64_t>(nIn - 1) << 16) /
                               static_cast<std::uint64_t>(nOut - 1);
    std::uint64_t fraction = 0;
    const std::int16_t* s = source;
    for (std::int32_t i = 0; i < nOut; ++i) {
        const std::int64_t s0 = s[0];
        const std::int64_t s1 = s[1];
        destination[i] =
            static_cast<std::int16_t>(s0 + (((s1 - s0) * static_cast<std::int64_t>(fraction)) >> 16));
        fraction += step;
        while (fraction > 65536) {
            fraction -= 65536;
            ++s;
        }
    }
}

}  // namespace plots
