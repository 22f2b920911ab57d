// The live image's line steps: colour indices around a baseline, halving and widening a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PC/graphics/raster/liveline.h"

namespace {

TEST(LiveLine, ColorIndicesAroundTheBaseline) {
    struct Case {
        const char* name;
        std::int16_t sample;
        std::int32_t centre, gain;
        std::uint8_t index;
    } const cases[] = {
        {"on the baseline", 500, 500, 65536, 120},  {"above, unit gain", 510, 500, 65536, 130},
        {"below, half gain", 480, 500, 32768, 110}, {"clamped high", 32000, 0, 65536, 239},
        {"clamped low", -32000, 0, 65536, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::int16_t> line(8, c.sample);
        std::vector<std::uint8_t> out(8);
        ColorIndexLine(out.data(), line.data(), 8, c.centre, 0, c.gain);
        for (std::uint8_t v : out) EXPECT_EQ(v, c.index) << c.name;
    }
}

TEST(LiveLine, TiltTakesOutALinearRamp) {
    std::vector<std::int16_t> ramp(64);
    for (int x = 0; x < 64; ++x) ramp[static_cast<std::size_t>(x)] = std::int16_t(x * 10);
    std::vector<std::uint8_t> out(64);
    ColorIndexLine(out.data(), ramp.data(), 64, 315, 640, 65536);
    for (int x = 0; x < 64; ++x) EXPECT_NEAR(out[static_cast<std::size_t>(x)], 120, 5) << x;
}

TEST(LiveLine, HalvingAndRepeating) {
    const std::vector<std::int16_t> line = {1, 2, 3, 4, 5, 6};
    std::vector<std::int16_t> half(3);
    HalveLine(half.data(), line.data(), 3);
    EXPECT_EQ(half, (std::vector<std::int16_t>{1, 3, 5}));
    const std::vector<std::uint8_t> pixels = {7, 8, 9};
    std::vector<std::uint8_t> wide(6);
    RepeatPixels(wide.data(), pixels.data(), 3, 2);
    EXPECT_EQ(wide, (std::vector<std::uint8_t>{7, 7, 8, 8, 9, 9}));
    std::vector<std::uint8_t> same(3);
    RepeatPixels(same.data(), pixels.data(), 3, 1);
    EXPECT_EQ(same, pixels);
}

}  // namespace
