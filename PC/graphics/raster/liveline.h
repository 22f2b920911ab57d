// The live image's per-line pixel steps: a line of samples into colour indices with a linear
// baseline removed, halving a line that has more samples than the display has pixels, and
// widening a line of indices that has fewer. One pass each, no allocation; the caller's buffers
// hold what the counts say.
#pragma once
#include <cstdint>

// index = 120 + (sample - b(x)) x gain / 65536, clamped to 0..239, with the baseline
// b(x) = centre + tilt x (x / n - 0.5); gain has 16 fraction bits. The baseline runs in 24.8.
void ColorIndexLine(std::uint8_t* destination, const std::int16_t* samples, std::int32_t n,
                    std::int32_t centre, std::int32_t tilt, std::int32_t gain);
// destination[i] = source[2i] for count samples (the source holds 2 x count).
void HalveLine(std::int16_t* destination, const std::int16_t* source, std::int32_t count);
// Each of count pixels written k times in a row (the destination holds count x k).
void RepeatPixels(std::uint8_t* destination, const std::uint8_t* source, std::int32_t count,
                  std::int32_t k);
