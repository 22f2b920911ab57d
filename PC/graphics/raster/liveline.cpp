#include "PC/graphics/raster/liveline.h"

#include <algorithm>

#include "PC/graphics/raster/raster.h"
#include "PC/graphics/raster/signal.h"

void ColorIndexLine(std::uint8_t* destination, const std::int16_t* samples, std::int32_t n,
                    std::int32_t centre, std::int32_t tilt, std::int32_t gain) {
    LineToColorIndex(destination, samples, n, centre, tilt, gain);
}

void HalveLine(std::int16_t* destination, const std::int16_t* source, std::int32_t count) {
    TakeEveryOther(destination, source, count);
}

void RepeatPixels(std::uint8_t* destination, const std::uint8_t* source, std::int32_t count,
                  std::int32_t k) {
    if (k <= 1) {
        if (k == 1) std::copy_n(source, std::max(count, 0), destination);
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) destination = std::fill_n(destination, k, source[i]);
}
