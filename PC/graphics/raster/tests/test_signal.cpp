// The line routines of the signal primitives: scalings and width conversions, the display
// conversion against the raster module's, channel extraction with its means, the live line
// filter, resampling and blending, each with its edge cases in tables.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "PC/graphics/raster/raster.h"
#include "PC/graphics/raster/signal.h"

namespace {

using Samples = std::vector<std::int16_t>;
using Values = std::vector<std::int32_t>;
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int16_t kSentinel = 12345;

std::int32_t Size(const auto& v) { return static_cast<std::int32_t>(v.size()); }

TEST(SignalScaling, ProductsAreSixtyFourBitsAndShiftsArithmetic) {
    struct Case {
        const char* name;
        std::int32_t a, b, n, expected;
    };
    const Case cases[] = {
        {"plain product", 3, 5, 0, 15},
        {"negative rounds down", -3, 5, 1, -8},
        {"product beyond 32 bits shifted back", 1 << 30, 4, 2, 1 << 30},
        {"two large factors", 1 << 30, 1 << 30, 31, 1 << 29},
        {"low 32 bits kept", 1 << 30, 1 << 30, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MulShift(c.a, c.b, c.n), c.expected) << c.name;

    Values v{100, -100, 7};
    ScaleArrayShift(v.data(), Size(v), 3, 1);
    EXPECT_EQ(v, (Values{150, -150, 10}));

    struct ShiftCase {
        const char* name;
        std::int32_t s;
        Values in, out;
    };
    const ShiftCase shifts[] = {
        {"left by -s", -2, {1, -3}, {4, -12}},
        {"right, arithmetic", 3, {64, -9}, {8, -2}},
        {"right beyond 31 leaves the sign", 40, {5, -5}, {0, -1}},
        {"left by 32 or more clears", -32, {5, -5}, {0, 0}},
    };
    for (ShiftCase c : shifts) {
        ShiftArray(c.in.data(), Size(c.in), c.s);
        EXPECT_EQ(c.in, c.out) << c.name;
    }
}

TEST(SignalScaling, MaxAbsPassesOverTheValueWithoutANegation) {
    struct Case {
        const char* name;
        Values values;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"negative largest", {-5, 3, 4}, 5},
        {"most negative passed over", {2, kMin32, -1}, 2},
        {"only the most negative", {kMin32}, 0},
        {"none", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaxAbs(c.values.data(), Size(c.values)), c.expected) << c.name;
}

TEST(SignalConversion, WideningAndNarrowingMayOverlayTheirSource) {
    // Four samples widened inside one buffer of four 32-bit values, and back.
    std::int32_t buffer[4] = {};
    const std::int16_t samples[4] = {-1, 2, -32768, 32767};
    std::memcpy(buffer, samples, sizeof samples);
    ShortToIntArray(buffer, reinterpret_cast<const std::int16_t*>(buffer), 4);
    EXPECT_EQ((Values(buffer, buffer + 4)), (Values{-1, 2, -32768, 32767}));

    buffer[1] = 0x12345;  // low 16 bits 0x2345
    IntToShortArray(reinterpret_cast<std::int16_t*>(buffer), buffer, 4);
    std::int16_t back[4];
    std::memcpy(back, buffer, sizeof back);
    EXPECT_EQ((Samples(back, back + 4)), (Samples{-1, 0x2345, -32768, 32767}));
}

TEST(SignalConversion, BytesAndSamples) {
    const std::uint8_t bytes[] = {0x80, 0xFF, 0x00, 0x7F};
    std::int16_t widened[4];
    ByteToSample(widened, bytes, 4);
    EXPECT_EQ((Samples(widened, widened + 4)), (Samples{0, 32512, -32768, -256}));

    const std::int16_t samples[] = {-32767, 0, 32767, -32768, 256};
    std::uint8_t narrowed[5];
    SampleToByte(narrowed, samples, 5);
    // -32768 wraps to the top: the offset is 32767, not 32768.
    EXPECT_EQ((std::vector<std::uint8_t>(narrowed, narrowed + 5)),
              (std::vector<std::uint8_t>{0, 127, 255, 255, 128}));
}

TEST(SignalConversion, GainOneWithoutBaselineMapsSamplesAroundTheMiddleColour) {
    const std::int16_t samples[] = {100, -200, 0, 119, 120};
    std::uint8_t colours[5];
    LineToColorIndex(colours, samples, 5, 0, 0, 1 << 16);
    EXPECT_EQ((std::vector<std::uint8_t>(colours, colours + 5)),
              (std::vector<std::uint8_t>{220, 0, 120, 239, 239}));

    std::int16_t scaled[5];
    ScaleLineToDisplay(scaled, samples, 5, 0, 0, 1 << 16, -150, 110);
    EXPECT_EQ((Samples(scaled, scaled + 5)), (Samples{100, -150, 0, 110, 110}));
}

TEST(SignalConversion, DisplayScalingFollowsTheColourConversionsBaseline) {
    // With the colour range as bounds, the display scaling is the colour conversion less 120.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    struct Case {
        std::int32_t n, offset, slope, gain;
    };
    const Case cases[] = {{512, 0, 0, 1 << 16},
                          {512, 3000, -9000, 3 << 14},
                          {100, -700, 25000, 1 << 18},
                          {7, 123, 77, 5 << 16},
                          {1, 1000, 1000, 1 << 16}};
    for (const Case& c : cases) {
        Samples in(static_cast<std::size_t>(c.n));
        for (auto& s : in) s = static_cast<std::int16_t>(sample(random) / 16);
        std::vector<std::uint8_t> colours(in.size());
        Samples scaled(in.size());
        LineToColorIndex(colours.data(), in.data(), c.n, c.offset, c.slope, c.gain);
        ScaleLineToDisplay(scaled.data(), in.data(), c.n, c.offset, c.slope, c.gain, -120, 119);
        for (std::int32_t i = 0; i < c.n; ++i)
            ASSERT_EQ(scaled[static_cast<std::size_t>(i)] + 120,
                      colours[static_cast<std::size_t>(i)])
                << "n " << c.n << " slope " << c.slope << " at " << i;
    }
}

TEST(SignalConversion, ReflectTakeReplicateScatter) {
    const std::int16_t a[] = {1, -32768, 0};
    const std::int16_t b[] = {5, 32767, -1};
    std::int16_t reflected[3];
    ReflectLine(reflected, a, b, 3);
    EXPECT_EQ((Samples(reflected, reflected + 3)), (Samples{9, 32766, -2}))
        << "kept to 16 bits, not saturated";

    const std::int16_t interleaved[] = {1, 9, 2, 9, 3, 9};
    std::int16_t taken[3];
    TakeEveryOther(taken, interleaved, 3);
    EXPECT_EQ((Samples(taken, taken + 3)), (Samples{1, 2, 3}));

    const std::uint8_t bytes[] = {7, 8, 9};
    std::vector<std::uint8_t> wide(8, 0);
    ReplicateBytes(wide.data(), bytes, 3, 2);
    EXPECT_EQ(wide, (std::vector<std::uint8_t>{7, 7, 8, 8, 9, 9, 0, 0}));
    ReplicateBytes(wide.data(), bytes, 3, 0);
    EXPECT_EQ(wide[0], 7) << "factor 0 writes nothing";

    Samples scattered(7, 0);
    const std::int16_t source[] = {4, 5, 6};
    ScatterShorts(scattered.data(), source, 3, 3);
    EXPECT_EQ(scattered, (Samples{4, 0, 0, 5, 0, 0, 6}));
    ScatterShorts(scattered.data() + 2, source, 3, -1);
    EXPECT_EQ(scattered, (Samples{6, 5, 4, 5, 0, 0, 6}));
}

TEST(ChannelExtraction, StridedCopiesWithMaskAndHalfMeans) {
    struct Case {
        const char* name;
        Samples block;
        std::int32_t n, stride;
        std::uint16_t mask;
        Samples out;
        std::int16_t mean1, mean2;
    };
    const Case cases[] = {
        {"one channel of two", {10, -1, 20, -1, 30, -1, 50, -1}, 4, 2, 0, {10, 20, 30, 50}, 15, 40},
        {"offset binary 0x8000 is 0",
         {std::int16_t(0x8000), 0, std::int16_t(0x8010), 0x7FFF},
         4,
         1,
         0x8000,
         {0, -32768, 16, -1},
         -16384,
         7},
        {"odd count leaves the last out of the means",
         {2, 4, 6, 8, 100},
         5,
         1,
         0,
         {2, 4, 6, 8, 100},
         3,
         7},
        {"negative means truncate toward zero", {-1, -2, 0, 0}, 4, 1, 0, {-1, -2, 0, 0}, -1, 0},
        {"one sample: copied, means 0", {9}, 1, 1, 0, {9}, 0, 0},
        {"none: means 0", {}, 0, 1, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        Samples out(static_cast<std::size_t>(c.n) + 1, kSentinel);
        std::int16_t mean1 = 99, mean2 = 99;
        CopyStridedSamples(out.data(), c.block.data(), c.n, c.stride, c.mask, mean1, mean2);
        EXPECT_EQ(out.back(), kSentinel) << c.name;
        out.pop_back();
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(mean1, c.mean1) << c.name;
        EXPECT_EQ(mean2, c.mean2) << c.name;
    }
}

TEST(ChannelExtraction, LongLinesKeepTheirMeans) {
    // 140,000 samples of 30,000: a 32-bit sum would wrap, a 16-bit count would too.
    const Samples block(140000, 30000);
    Samples out(block.size());
    std::int16_t mean1 = 0, mean2 = 0;
    CopyStridedSamples(out.data(), block.data(), Size(block), 1, 0, mean1, mean2);
    EXPECT_EQ(mean1, 30000);
    EXPECT_EQ(mean2, 30000);
}

TEST(ChannelExtraction, AbsoluteSamplesMirrorTheNegativeOnes) {
    const std::int16_t block[] = {-5, 0, 7, -32768};
    std::int16_t out[4];
    std::int16_t mean1 = 0, mean2 = 0;
    CopyAbsSamples(out, block, 4, 1, mean1, mean2);
    EXPECT_EQ((Samples(out, out + 4)), (Samples{4, -1, 7, 32767}));
    EXPECT_EQ(mean1, 1);
    EXPECT_EQ(mean2, 16387);
}

TEST(ChannelExtraction, PairsGatherAndScatterByStride) {
    const Values block{1, 2, 9, 3, 4, 9, 5, 6, 9};
    Values pairs(6);
    GatherPairs(pairs.data(), block.data(), 3, 3);
    EXPECT_EQ(pairs, (Values{1, 2, 3, 4, 5, 6}));
    Values back(9, 9);
    CopyPairsStrided(back.data(), pairs.data(), 3, 3);
    EXPECT_EQ(back, block);
}

TEST(ChannelExtraction, RingReadsWrapBothWays) {
    const Samples ring{0, 1, 2, 3, 4, 5, 6, 7};
    const std::int32_t bytes = 2 * Size(ring);
    struct Case {
        const char* name;
        std::int32_t startByte, n, step;
        std::uint16_t mask;
        Samples out;
    };
    const Case cases[] = {
        {"forward across the end", 12, 4, 1, 0, {6, 7, 0, 1}},
        {"backward across the start", 2, 4, -1, 0, {1, 0, 7, 6}},
        {"three apart", 0, 4, 3, 0, {0, 3, 6, 1}},
        {"step beyond the ring", 0, 3, 9, 0, {0, 1, 2}},
        {"start beyond the ring", 20, 2, 1, 0, {2, 3}},
        {"masked", 4, 2, 1, 0x8000, {std::int16_t(0x8002), std::int16_t(0x8003)}},
    };
    for (const Case& c : cases) {
        Samples out(static_cast<std::size_t>(c.n));
        CircularCopyXor(out.data(), ring.data(), bytes, c.startByte, c.n, c.step, c.mask);
        EXPECT_EQ(out, c.out) << c.name;
    }

    Values sums{100, 100, 100};
    const Samples negative{-1, -2};
    CircularAddXor(sums.data(), negative.data(), 4, 0, 3, 1, 0);
    EXPECT_EQ(sums, (Values{99, 98, 99})) << "sign-extended, wrapping";

    Samples untouched(2, kSentinel);
    CircularCopyXor(untouched.data(), ring.data(), 1, 0, 2, 1, 0);
    EXPECT_EQ(untouched, Samples(2, kSentinel)) << "a ring of less than one sample reads nothing";
}

// The filter over one line of samples, answering the outputs.
Samples Filter(const Samples& in, FilterState& state, std::int32_t k1, std::int32_t k2) {
    Samples out(in.size());
    std::int16_t mean1 = 0, mean2 = 0;
    FilterLine(out.data(), in.data(), Size(in), 1, 0, state, k1, k2, mean1, mean2);
    return out;
}

TEST(FilterLine, ConstantInputSettlesTowardZero) {
    FilterState state;
    const Samples flat(4000, 5000);
    const Samples out = Filter(flat, state, 5, 2);
    EXPECT_GT(out[3], 1000) << "the step comes through first";
    EXPECT_LE(std::abs(out.back()), 1);
}

TEST(FilterLine, SaturatesAtMinus32767) {
    // After a long high level a fall of a whole range overshoots both ways once the level comes
    // back; the outputs stop at -32767 and 32767.
    FilterState state;
    Filter(Samples(4000, 32767), state, 4, 0);
    const Samples down = Filter(Samples(8, -32768), state, 4, 0);
    EXPECT_EQ(down[0], -32767);
    Filter(Samples(4000, -32768), state, 4, 0);
    const Samples up = Filter(Samples(8, 32767), state, 4, 0);
    EXPECT_EQ(up[0], 32767);
}

TEST(FilterLine, StateCarriesOnAcrossLines) {
    Samples ramp(600);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>((i * 97) % 20000 - 10000);
    FilterState whole, split;
    const Samples once = Filter(ramp, whole, 3, 1);
    Samples twice = Filter(Samples(ramp.begin(), ramp.begin() + 250), split, 3, 1);
    const Samples rest = Filter(Samples(ramp.begin() + 250, ramp.end()), split, 3, 1);
    twice.insert(twice.end(), rest.begin(), rest.end());
    EXPECT_EQ(once, twice);
    EXPECT_EQ(whole.s1, split.s1);
    EXPECT_EQ(whole.s3, split.s3);
}

TEST(FilterLine, NegativeStrideWritesBackwardsAndExchangesTheMeans) {
    // Shifts of 31 leave the samples as they are (low-pass of one, high-pass removing nothing).
    const Samples in{10, 10, 30, 30};
    FilterState forwardState, backwardState;
    Samples forward(4), backward(4);
    std::int16_t f1 = 0, f2 = 0, b1 = 0, b2 = 0;
    FilterLine(forward.data(), in.data(), 4, 1, 0, forwardState, 31, 0, f1, f2);
    FilterLine(backward.data() + 3, in.data(), 4, -1, 0, backwardState, 31, 0, b1, b2);
    EXPECT_EQ(forward, in);
    EXPECT_EQ(backward, (Samples{30, 30, 10, 10}));
    EXPECT_EQ(f1, 10);
    EXPECT_EQ(f2, 30);
    EXPECT_EQ(b1, 30);
    EXPECT_EQ(b2, 10);

    std::int16_t m1 = 99, m2 = 99;
    std::int16_t one = 0;
    FilterState fresh;
    FilterLine(&one, in.data(), 1, 1, 0, fresh, 31, 0, m1, m2);
    EXPECT_EQ(one, 10);
    EXPECT_EQ(m1, 0) << "one sample: no halves to divide by";
    EXPECT_EQ(m2, 0);
}

TEST(ResampleLine, LinearInSixteenBitFractions) {
    struct Case {
        const char* name;
        Samples source;
        std::int32_t nOut;
        Samples out;
    };
    const Case cases[] = {
        {"three to five keeps the sources at 0, 2 and 4", {10, 20, -40}, 5, {10, 15, 20, -10, -40}},
        {"five to three takes 0, 2 and 4", {1, 2, 3, 4, 5}, 3, {1, 3, 5}},
        {"equal lengths copy", {1, 2, 3}, 3, {1, 2, 3}},
        {"full 16-bit swing", {-32768, 32767}, 3, {-32768, -1, 32767}},
        {"one output is the first sample", {7, 8, 9}, 1, {7}},
        {"one source sample repeats", {7}, 3, {7, 7, 7}},
        {"nothing out", {7, 8}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Samples out(static_cast<std::size_t>(c.nOut) + 1, kSentinel);
        ResampleLine(out.data(), c.source.data(), c.nOut, Size(c.source));
        EXPECT_EQ(out.back(), kSentinel) << "nothing beyond nOut";
        out.pop_back();
        EXPECT_EQ(out, c.out);
    }
}

TEST(ResampleLine, EndsOnTheLastSampleWithoutReadingPastIt) {
    // Odd ratios, long lines: the last output is the last source sample or, with the step cut to
    // 16 fraction bits, just short of it; a sentinel after the source never shows.
    for (const auto& [nIn, nOut] :
         {std::pair{3, 7}, {7, 3}, {512, 300}, {300, 512}, {70000, 3}, {2, 70001}}) {
        Samples source(static_cast<std::size_t>(nIn) + 1);
        for (std::int32_t i = 0; i < nIn; ++i)
            source[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 1000);
        source.back() = 30000;
        Samples out(static_cast<std::size_t>(nOut));
        ResampleLine(out.data(), source.data(), nOut, nIn);
        EXPECT_EQ(out.front(), 0) << nIn << " to " << nOut;
        EXPECT_NEAR(out.back(), source[static_cast<std::size_t>(nIn) - 1], 1)
            << nIn << " to " << nOut;
        for (std::int16_t s : out) ASSERT_LT(s, 1000) << nIn << " to " << nOut;
    }
}

TEST(ResampleLine, ThirtyTwoBitValuesFormTheirProductInSixtyFourBits) {
    const Values source{0, 2000000000, -2000000000};
    Values out(5);
    ResampleLine32(out.data(), source.data(), 5, 3);
    EXPECT_EQ(out, (Values{0, 1000000000, 2000000000, 0, -2000000000}));
    Values one(1);
    ResampleLine32(one.data(), source.data(), 1, 3);
    EXPECT_EQ(one[0], 0);
}

TEST(ResampleLineOffset, RoundsAndNeverReadsPastTheLastSample) {
    struct Case {
        const char* name;
        Samples source;  // the last is a sentinel after the nIn samples
        std::int32_t nOut;
        std::uint32_t start;
        Samples out;
    };
    const Case cases[] = {
        {"doubling runs on past the end along the last pair",
         {0, 100, 200, 30000},
         6,
         0,
         {0, 50, 100, 150, 200, 250}},
        {"half-way start", {0, 100, 30000}, 2, 32768, {50, 150}},
        {"rounded to nearest", {0, 1, 30000}, 4, 0, {0, 1, 1, 2}},
        {"shrinking by 3/2", {0, 100, 200, 30000}, 2, 0, {0, 150}},
        {"the extension saturates", {32000, 32767, 0}, 3, 65536, {32767, 32767, 32767}},
        {"one source sample repeats", {5, 30000}, 3, 0, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        Samples out(static_cast<std::size_t>(c.nOut));
        ResampleLineOffset(out.data(), c.source.data(), c.nOut, Size(c.source) - 1, c.start);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(BlendLines, WeightsRunFromAToBAndSaturate) {
    const Samples a{100, -200, 32767, 1000};
    const Samples b{300, 200, 32767, 3000};
    struct Case {
        const char* name;
        std::int32_t weight, step;
        Samples out;
    };
    const Case cases[] = {
        {"weight 0 copies a", 0, 0, a},
        {"weight one copies b", 65536, 0, b},
        {"half way", 32768, 0, {200, 0, 32767, 2000}},
        {"a quarter more each sample", 0, 16384, {100, -100, 32767, 2500}},
        {"beyond one extrapolates and saturates", 4 * 65536, 0, {900, 1400, 32767, 9000}},
    };
    for (const Case& c : cases) {
        Samples out(a.size());
        BlendLines(out.data(), a.data(), b.data(), Size(a), c.weight, c.step);
        EXPECT_EQ(out, c.out) << c.name;
    }
    const Samples low{-32768}, high{32767};
    std::int16_t out = 0;
    BlendLines(&out, low.data(), high.data(), 1, 2 * 65536, 0);
    EXPECT_EQ(out, 32767) << "-a + 2b is 98302";
}

TEST(SmoothAndUpsample, EndsAndOverlay) {
    Samples line{0, 4, 8, 4};
    Samples smoothed(4);
    Smooth3(smoothed.data(), line.data(), 4);
    EXPECT_EQ(smoothed, (Samples{2, 4, 6, 6}));
    Smooth3(line.data(), line.data(), 4);
    EXPECT_EQ(line, smoothed) << "in place";
    Samples single{9};
    Smooth3(single.data(), single.data(), 1);
    EXPECT_EQ(single[0], 9);

    struct Case {
        const char* name;
        Samples source;
        Samples out;
    };
    const Case cases[] = {
        {"means between, the last extrapolated", {0, 10, 20, 30}, {0, 5, 10, 15, 20, 25, 30, 35}},
        {"one sample stays flat", {7}, {7, 7}},
        {"the extrapolation saturates", {32000, 32767}, {32000, 32383, 32767, 32767}},
    };
    for (const Case& c : cases) {
        // In one buffer: the n/2 samples at its start.
        Samples buffer(c.out.size(), kSentinel);
        std::copy(c.source.begin(), c.source.end(), buffer.begin());
        Upsample2(buffer.data(), buffer.data(), Size(buffer));
        EXPECT_EQ(buffer, c.out) << c.name;
    }
}

}  // namespace
