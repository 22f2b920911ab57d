// The fixed-point spectra against a plain floating-point transform: an impulse is flat, a
// random line and a packed real line match within the rounding of 24 fraction bits, the peak
// bin and the table magnitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "PC/graphics/device/plotaxes.h"
#include "PC/graphics/raster/fixedfft.h"

namespace {

using Line = std::vector<FixedComplex>;
using Reference = std::vector<std::complex<double>>;

Reference Dft(const Reference& in) {
    const auto n = in.size();
    Reference out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t j = 0; j < n; ++j)
            out[k] += in[j] * std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k * j) /
                                                  static_cast<double>(n));
    return out;
}

Line RandomLine(std::int32_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> value(-20000, 20000);
    Line line(static_cast<std::size_t>(n));
    for (auto& z : line) z = {value(random), value(random)};
    return line;
}

TEST(FixedFFT, AnImpulseGivesAFlatSpectrum) {
    for (std::int32_t n : {2, 16, 1024}) {
        Line line(static_cast<std::size_t>(n));
        line[0] = {1 << 20, -3};
        FixedFFT(line.data(), FftStageFactors(n, false).data(), n);
        for (const FixedComplex& z : line) ASSERT_EQ(z, (FixedComplex{1 << 20, -3})) << n;
    }

    // A shifted impulse keeps a flat magnitude, its phase turning by k / n per bin.
    const std::int32_t n = 256, k = 3;
    Line line(n);
    line[k] = {1 << 20, 0};
    FixedFFT(line.data(), FftStageFactors(n, false).data(), n);
    for (std::int32_t bin = 0; bin < n; ++bin) {
        const auto z = std::polar(double(1 << 20), -2 * std::numbers::pi * k * bin / n);
        EXPECT_NEAR(line[static_cast<std::size_t>(bin)].re, z.real(), 32) << bin;
        EXPECT_NEAR(line[static_cast<std::size_t>(bin)].im, z.imag(), 32) << bin;
    }
}

TEST(FixedFFT, MatchesTheFloatingTransformBothWays) {
    const std::int32_t n = 64;
    const Line in = RandomLine(n, 11);
    Reference reference(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) reference[i] = {double(in[i].re), double(in[i].im)};
    reference = Dft(reference);

    Line line = in;
    FixedFFT(line.data(), FftStageFactors(n, false).data(), n);
    for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_NEAR(line[i].re, reference[i].real(), 64) << i;
        EXPECT_NEAR(line[i].im, reference[i].imag(), 64) << i;
    }
    // The inverse factors bring back n times the line.
    FixedFFT(line.data(), FftStageFactors(n, true).data(), n);
    for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_NEAR(line[i].re, n * in[i].re, 2 * n) << i;
        EXPECT_NEAR(line[i].im, n * in[i].im, 2 * n) << i;
    }
}

TEST(FixedFFT, SizesNotAPowerOfTwoAreLeftAlone) {
    for (std::int32_t n : {0, 1, 3, 12}) {
        Line line = RandomLine(std::max(n, 1), 3);
        const Line before = line;
        const std::vector<FixedComplex> factors(8, FixedComplex{kFftOne, 0});
        FixedFFT(line.data(), factors.data(), n);
        EXPECT_EQ(line, before) << n;
    }
}

TEST(RealFFTSplit, PackedRealValuesGiveTheirSpectrum) {
    const std::int32_t n = 32;  // 64 real values
    std::mt19937 random(5);
    std::uniform_int_distribution<std::int32_t> value(-20000, 20000);
    std::vector<std::int32_t> real(2 * n);
    for (auto& v : real) v = value(random);
    Line packed(n);
    Reference reference(2 * n);
    for (std::int32_t i = 0; i < n; ++i)
        packed[static_cast<std::size_t>(i)] = {real[2 * i], real[2 * i + 1]};
    for (std::int32_t i = 0; i < 2 * n; ++i)
        reference[static_cast<std::size_t>(i)] = real[static_cast<std::size_t>(i)];
    reference = Dft(reference);

    FixedFFT(packed.data(), FftStageFactors(n, false).data(), n);
    RealFFTSplit(packed.data(), RealSplitFactor(n, false), n, 1);
    EXPECT_NEAR(packed[0].re, reference[0].real(), 64) << "bin 0";
    EXPECT_NEAR(packed[0].im, reference[n].real(), 64) << "bin n";
    for (std::int32_t k = 1; k < n; ++k) {
        EXPECT_NEAR(packed[static_cast<std::size_t>(k)].re,
                    reference[static_cast<std::size_t>(k)].real(), 64)
            << k;
        EXPECT_NEAR(packed[static_cast<std::size_t>(k)].im,
                    reference[static_cast<std::size_t>(k)].imag(), 64)
            << k;
    }
}

TEST(PeakBin, LargestOfTheFirstHalfEarliestOnATie) {
    struct Case {
        const char* name;
        Line data;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"largest power", {{1, 0}, {0, 5}, {-3, -3}, {2, 2}}, 1},
        {"a tie gives the lower index", {{0, 0}, {3, 4}, {5, 0}, {0, 0}, {9, 9}, {0, 0}}, 1},
        {"the second half does not count", {{1, 0}, {2, 0}, {0, 0}, {100, 0}}, 1},
        {"large parts compared unsigned",
         {{1, 0}, {std::numeric_limits<std::int32_t>::min(), 0}, {0, 0}, {0, 0}},
         1},
        {"nothing to compare", {{5, 5}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeakBin(c.data.data(), static_cast<std::int32_t>(c.data.size())), c.expected)
            << c.name;

    // A tone at bin 5 of 128.
    const std::int32_t n = 128;
    Line tone(n);
    for (std::int32_t i = 0; i < n; ++i)
        tone[static_cast<std::size_t>(i)] = {
            static_cast<std::int32_t>(10000 * std::cos(2 * std::numbers::pi * 5 * i / n)), 0};
    FixedFFT(tone.data(), FftStageFactors(n, false).data(), n);
    EXPECT_EQ(PeakBin(tone.data(), n), 5);
}

TEST(MagnitudeByTable, ScaledIntoTheTableAndBack) {
    const std::uint16_t* table = SqrtTable1024();
    struct Case {
        const char* name;
        FixedComplex z;
        double expected, tolerance;
    };
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {"zero", {0, 0}, 0, 0},
        {"3, 4", {3, 4}, 5, 0},
        {"signs do not count", {-3, -4}, 5, 0},
        {"shifted into the table", {30000, 40000}, 50000, 150},
        {"beyond 32 bits", {3 << 28, 4 << 28}, 5.0 * (1 << 28), 0},
        {"odd magnitudes near the table's resolution",
         {123457, -98765},
         std::hypot(123457.0, 98765.0),
         480},
        {"the largest saturates", {kMin, kMin}, std::numeric_limits<std::int32_t>::max(), 0},
    };
    for (const Case& c : cases) {
        std::int32_t out = -1;
        MagnitudeByTable(&out, &c.z, 1, table);
        EXPECT_NEAR(out, c.expected, c.tolerance) << c.name;
    }
}

}  // namespace
