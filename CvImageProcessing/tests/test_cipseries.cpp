#include "CvImageProcessing/cipseries.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reference DFT of a real series: X[k] = sum x[j] e^(-2 pi i jk/n).
std::vector<std::complex<double>> naiveDft(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            out[k] += double(x[j]) * std::polar(1.0, -2.0 * kPi * double(j * k) / double(n));
    return out;
}

// Reference Gaussian smoothing with renormalised edges, computed in double.
std::vector<double> referenceSmooth(const std::vector<float>& x, int width) {
    const int n = static_cast<int>(x.size());
    if (width > n / 2) width = 0;
    const int len = width | 1;
    const int half = len / 2;
    std::vector<double> k(static_cast<size_t>(len));
    for (int i = -half; i <= half; ++i)
        k[static_cast<size_t>(i + half)] = std::exp(-14.23883 * i * i / double(len * len));
    std::vector<double> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double s = 0.0, w = 0.0;
        for (int j = -half; j <= half; ++j) {
            if (i + j < 0 || i + j >= n) continue;
            s += k[static_cast<size_t>(j + half)] * x[static_cast<size_t>(i + j)];
            w += k[static_cast<size_t>(j + half)];
        }
        out[static_cast<size_t>(i)] = s / w;
    }
    return out;
}

}  // namespace

class CIPSeries : public ::testing::Test {
protected:
    CIPMath m;
};

TEST_F(CIPSeries, RoundHalvesAwayFromZero) {
    struct {
        float x;
        int r;
    } cases[] = {{2.5f, 3}, {-2.5f, -3}, {-0.4f, 0}, {0.4f, 0}, {1.49f, 1}, {-1.5f, -2}, {0.0f, 0}};
    for (auto c : cases) EXPECT_EQ(m.round(c.x), c.r) << c.x;
    // Out-of-range and NaN have defined results.
    EXPECT_EQ(m.round(1e20f), INT_MAX);
    EXPECT_EQ(m.round(-1e20f), INT_MIN);
    EXPECT_EQ(m.round(std::nanf("")), 0);
    EXPECT_EQ(m.round(7.6f, 0, 5), 5);
    EXPECT_EQ(m.round(-7.6f, 0, 5), 0);
    EXPECT_EQ(m.round(2.6f, 0, 5), 3);
}

TEST_F(CIPSeries, OrderAndLesserGreater) {
    int a = 3, b = 3;
    m.order(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    a = 5;
    b = 2;
    m.order(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(m.lesserOf(4, 9), 4);
    EXPECT_EQ(m.greaterOf(4, 9), 9);
    EXPECT_EQ(m.lesserOf(1.5f, -2.0f), -2.0f);
    EXPECT_EQ(m.greaterOf(1.5f, -2.0f), 1.5f);
}

TEST_F(CIPSeries, ExtremesAndLocations) {
    float d[] = {3, -1, 7, 7, -1, 2, -9};
    int minLoc = -5, maxLoc = -5;
    float mn = 0, mx = 0;
    m.dataExtremes(d, 7, minLoc, mn, maxLoc, mx);
    EXPECT_EQ(mn, -9.0f);
    EXPECT_EQ(minLoc, 6);
    EXPECT_EQ(mx, 7.0f);
    EXPECT_EQ(maxLoc, 2);  // first of the tie
    EXPECT_EQ(m.getMaxAbsLoc(d, 0, 5), 2);
    EXPECT_EQ(m.getMaxAbsLoc(d, 0, 6), 6);
    EXPECT_EQ(m.getMaxLoc(d, 0, 6, 7), 2);
    EXPECT_EQ(m.getMinLoc(d, 0, 5, 7), 1);
    // Never looks at index >= n.
    EXPECT_EQ(m.getMinLoc(d, 0, 6, 6), 1);
    float flat[] = {4, 4, 4, 4};
    EXPECT_EQ(m.getMaxLoc(flat, 1, 3, 4), 1);
    float v = 0;
    int loc = 0;
    m.locationOfMaximum(d, 3, 6, v, loc, 7);
    EXPECT_EQ(loc, 3);
    EXPECT_EQ(v, 7.0f);
    m.locationOfMinimum(d, 0, 4, v, loc, 7);
    EXPECT_EQ(loc, 1);
    EXPECT_EQ(v, -1.0f);
}

TEST_F(CIPSeries, CentroidAndCutoffWindows) {
    float eq[] = {5, 5, 5, 5, 5};
    EXPECT_EQ(m.centroid(eq, 1, 3, 5), 1);
    // Bounds beyond the series are clamped to n - 1.
    EXPECT_EQ(m.centroid(eq, 9, 12, 5), 4);
    // Weighted by value above the window minimum: weights 0, 1, 3 at offsets 0..2.
    float d[] = {0, 1, 2, 4, 0};
    EXPECT_EQ(m.centroid(d, 3, 1, 5), 1 + m.round((1.0f * 1 + 2.0f * 3) / 4.0f));

    float peak[] = {0, 1, 3, 6, 10, 6, 3, 1, 0};
    int lo = 0, hi = 0;
    m.getCutoffLimits(peak, 0, 4, 8, 50.0f, lo, hi);
    EXPECT_EQ(lo, 2);  // first sample at or below 5 on each side
    EXPECT_EQ(hi, 6);
    EXPECT_EQ(m.dataCentroid(peak, 0, 4, 8, 50.0f, lo, hi), 4);
    // No sample falls below the cut: lowest - 1 and highest + 1.
    m.getCutoffLimits(peak, 3, 4, 5, 90.0f, lo, hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 6);
    m.getCutoffLimits(peak, 3, 4, 5, 50.0f, lo, hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 6);
}

TEST_F(CIPSeries, SumsAndBuffers) {
    float d[] = {1, 2, 3, 4};
    EXPECT_EQ(m.sumData(d, 4), 10.0f);
    EXPECT_EQ(m.sumSquares(d, 4), 30.0f);
    float out[4];
    m.integrate(d, out, 4, true);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 3, 6, 10}));
    m.integrate(d, out, 4, false);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{4, 7, 9, 10}));
    float inplace[] = {1, 2, 3, 4};
    m.integrate(inplace, inplace, 4, false);
    EXPECT_EQ(std::vector<float>(inplace, inplace + 4), (std::vector<float>{4, 7, 9, 10}));

    float sq[] = {1, 4, 9, 16, 25};
    m.derivative(sq, out, 4);  // reads 5 samples
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{3, 5, 7, 9}));

    float inv[] = {1, 5, 3};
    m.invertData(inv, 3);
    EXPECT_EQ(std::vector<float>(inv, inv + 3), (std::vector<float>{5, 1, 3}));

    float nb[] = {1, 3};
    m.normalizeBuffer(nb, 2);
    EXPECT_FLOAT_EQ(nb[0], 0.25f);
    EXPECT_FLOAT_EQ(nb[1], 0.75f);
    float dst[3] = {-1, -1, -1};
    float src[3] = {7, 8, 9};
    m.highPass(src, dst, 1, 2, 0, 0);
    EXPECT_EQ(std::vector<float>(dst, dst + 3), (std::vector<float>{-1, 8, 9}));
    m.copyBuffer(src, dst, 3);
    EXPECT_EQ(std::vector<float>(dst, dst + 3), (std::vector<float>{7, 8, 9}));
}

TEST_F(CIPSeries, WindowStatistics) {
    float d[] = {100, 2, 4, 4, 4, 5, 5, 7, 9, 100};
    float mean = 0;
    EXPECT_FLOAT_EQ(m.mean(d, 1, 8), 5.0f);
    EXPECT_NEAR(m.variance(d, 1, 8, mean), 4.0f, 1e-5);
    EXPECT_FLOAT_EQ(mean, 5.0f);
    EXPECT_NEAR(m.sigma(d, 1, 8, mean), 2.0f, 1e-5);
    EXPECT_FLOAT_EQ(m.range(d, 1, 8), 7.0f);
    // Ra: |trunc(v)|, not centred.
    float r[] = {1.9f, -1.9f, 0.5f, -3.2f};
    EXPECT_FLOAT_EQ(m.meanAbsolute(r, 0, 3), (1 + 1 + 0 + 3) / 4.0f);
    short mask[] = {0, 1, 0, 1};
    EXPECT_FLOAT_EQ(m.meanAbsolute(r, mask, 4), 2.0f);
    short none[] = {0, 0, 0, 0};
    EXPECT_EQ(m.meanAbsolute(r, none, 4), 0.0f);
    float s[] = {1, 2, 3, 6};
    m.subtractMean(s, 1, 3);
    EXPECT_EQ(s[0], 1.0f);
    EXPECT_NEAR(s[1], 2.0f - 11.0f / 3.0f, 1e-6);
    EXPECT_NEAR(s[2], 3.0f - 11.0f / 3.0f, 1e-6);
    EXPECT_NEAR(s[3], 6.0f - 11.0f / 3.0f, 1e-6);
}

TEST_F(CIPSeries, LeastSquaresLineAndSubtract) {
    float slope = 9, intercept = 9;
    float one[] = {3};
    EXPECT_FALSE(m.leastSquaresLine(one, 0, 0, &slope, &intercept));
    EXPECT_EQ(slope, 0.0f);
    EXPECT_EQ(intercept, 0.0f);
    float d[] = {1, 3, 5, 7};
    ASSERT_TRUE(m.leastSquaresLine(d, 0, 3, &slope, &intercept));
    EXPECT_NEAR(slope, 2.0f, 1e-6);
    EXPECT_NEAR(intercept, 1.0f, 1e-6);
    // The abscissae start at `start`, the samples at data[0].
    ASSERT_TRUE(m.leastSquaresLine(d, 10, 13, &slope, &intercept));
    EXPECT_NEAR(slope, 2.0f, 1e-5);
    EXPECT_NEAR(intercept, 1.0f - 20.0f, 1e-4);
    float out[4];
    m.subtractLine(d, out, 4, 2.0f, 1.0f);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(CIPSeries, PercentPoints) {
    float d[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(m.getBottomPercent(d, 10, 100.0f), 9);
    EXPECT_EQ(m.getBottomPercent(d, 10, 30.0f), 2);
    EXPECT_EQ(m.getTopPercent(d, 10, 30.0f), 7);
    // Target beyond the total: never reached.
    EXPECT_EQ(m.getBottomPercent(d, 10, 150.0f), 10);
    EXPECT_EQ(m.getTopPercent(d, 10, 150.0f), -1);
    // The target lies between the sum before index 2 (2) and the sum through it (3): nearer
    // to the former gives index 3, nearer to the latter index 2.
    float e[] = {1, 1, 1, 1};
    EXPECT_EQ(m.getBottomPercent(e, 4, 60.0f), 3);
    EXPECT_EQ(m.getBottomPercent(e, 4, 65.0f), 2);
    EXPECT_EQ(m.getTopPercent(e, 4, 60.0f), 0);
    EXPECT_EQ(m.getTopPercent(e, 4, 65.0f), 1);
    float p[] = {1, 2, 4, 2, 1};
    EXPECT_FLOAT_EQ(m.dataPercent(p, 5, 1), -50.0f);
    EXPECT_FLOAT_EQ(m.dataPercent(p, 5, 3), 50.0f);
    EXPECT_FLOAT_EQ(m.dataPercent(p, 5, 2), 100.0f);
}

TEST_F(CIPSeries, OffsetDataHalfHeight) {
    // Symmetric triangle around 10: value 10 - |i - 10|; half height 5 lies at 5 and 15.
    std::vector<float> tri(21);
    for (int i = 0; i < 21; ++i) tri[static_cast<size_t>(i)] = 10.0f - std::fabs(float(i) - 10.0f);
    EXPECT_EQ(m.offsetData(tri.data(), 21, 50.0f), 15);
    EXPECT_EQ(m.offsetData(tri.data(), 21, -50.0f), 5);
    // Half-height between samples: 10 .. 1 step 3 (10, 7, 4, 1), the nearer sample wins.
    float dec[] = {10, 7, 4, 1};
    EXPECT_EQ(m.offsetData(dec, 4, 50.0f), 2);  // 4 is nearer to 5 than 7
    EXPECT_EQ(m.offsetData(dec, 4, 35.0f), 2);  // 3.5: 4 is nearer than 1
    // Long series: indices beyond 16 bits stay right.
    std::vector<float> big(70000, 0.0f);
    for (int i = 40000; i < 40100; ++i) big[static_cast<size_t>(i)] = 100.0f;
    EXPECT_EQ(m.offsetData(big.data(), 70000, 50.0f), 40100);
    EXPECT_EQ(m.offsetData(big.data(), 70000, -50.0f), 39999);
}

TEST_F(CIPSeries, CrossCorelateMatchesGaussianReference) {
    std::vector<float> ramp(12);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    std::vector<float> out(12, -1.0f);
    ASSERT_TRUE(m.crossCorelate(ramp.data(), out.data(), 4, 12));
    const auto ref = referenceSmooth(ramp, 4);
    for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(out[i], ref[i], 1e-4) << i;
    EXPECT_NEAR(out[0], 0.462f, 1e-3);
    EXPECT_NEAR(out[11], 10.538f, 1e-3);
    EXPECT_NEAR(out[5], 5.0f, 1e-4);
    EXPECT_EQ(m.kernelLength, 5);
    EXPECT_TRUE(m.kernel.empty());  // released after the call
    EXPECT_EQ(m.seriesLength, 12);

    std::vector<float> noise = {3, -1, 4, 1, -5, 9, 2, -6, 5, 3};
    ASSERT_TRUE(m.crossCorelate(noise.data(), out.data(), 2, 10));
    const auto ref2 = referenceSmooth(noise, 2);
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(out[i], ref2[i], 1e-4) << i;

    // Width above n/2: one-element kernel, the input comes back.
    ASSERT_TRUE(m.crossCorelate(noise.data(), out.data(), 6, 10));
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(out[i], noise[i], 1e-5);

    float keep[] = {1, 2};
    EXPECT_FALSE(m.crossCorelate(keep, nullptr, 1, 2));
    EXPECT_EQ(keep[0], 1.0f);
}

TEST_F(CIPSeries, MedianAndAverageFilters) {
    std::vector<float> d = {9, 1, 5, 2, 8, 3, 7};
    std::vector<float> ref = d;
    for (size_t i = 1; i + 1 < d.size(); ++i) {
        float w[3] = {d[i - 1], d[i], d[i + 1]};
        std::sort(w, w + 3);
        ref[i] = w[1];
    }
    m.medianFilter(d.data(), 7, 3);
    EXPECT_EQ(d, ref);
    EXPECT_EQ(d.front(), 9.0f);
    EXPECT_EQ(d.back(), 7.0f);

    std::vector<float> e = {4, 1, 3, 2, 9};
    m.medianFilter(e.data(), 5, 4);  // lower middle: windows {1,2,3,4} -> 2, {1,2,3,9} -> 2
    EXPECT_EQ(e, (std::vector<float>{4, 2, 2, 2, 9}));
    std::vector<float> f = {4, 1, 3};
    m.medianFilter(f.data(), 3, 2);
    EXPECT_EQ(f, (std::vector<float>{4, 1, 3}));

    std::vector<float> a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    m.averageFilter(a.data(), 10, 3);
    EXPECT_EQ(a, (std::vector<float>{2, 2, 2, 5, 5, 5, 8, 8, 8, 10}));
}

TEST_F(CIPSeries, ConvoluteThreeByThree) {
    const int cols = 5, rows = 4;
    std::vector<short> in(cols * rows);
    for (int i = 0; i < cols * rows; ++i)
        in[static_cast<size_t>(i)] = static_cast<short>((i * 7) % 11 - 3);
    float k[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<float> out(cols * rows, -99.0f);
    m.convolute(in.data(), out.data(), cols, rows, k);
    auto I = [&](int r, int c) { return float(in[static_cast<size_t>(r * cols + c)]); };
    std::vector<float> ref(cols * rows);
    for (int r = 1; r < rows - 1; ++r)
        for (int c = 1; c < cols - 1; ++c) {
            // First kernel row acts on the following image row.
            float s = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    s += k[(1 - dr) * 3 + (dc + 1)] * I(r + dr, c + dc);
            ref[static_cast<size_t>(r * cols + c)] = s / 45.0f;
        }
    for (int r = 1; r < rows - 1; ++r) {
        ref[static_cast<size_t>(r * cols)] = ref[static_cast<size_t>(r * cols + 1)];
        ref[static_cast<size_t>(r * cols + cols - 1)] =
            ref[static_cast<size_t>(r * cols + cols - 2)];
    }
    for (int c = 0; c < cols; ++c) {
        ref[static_cast<size_t>(c)] = ref[static_cast<size_t>(cols + c)];
        ref[static_cast<size_t>((rows - 1) * cols + c)] =
            ref[static_cast<size_t>((rows - 2) * cols + c)];
    }
    for (size_t i = 0; i < ref.size(); ++i) EXPECT_NEAR(out[i], ref[i], 1e-5) << i;

    // A zero-sum kernel is not normalised.
    float edge[9] = {0, 0, 0, -1, 0, 1, 0, 0, 0};
    m.convolute(in.data(), out.data(), cols, rows, edge);
    EXPECT_FLOAT_EQ(out[1 * cols + 2], I(1, 3) - I(1, 1));
}

TEST_F(CIPSeries, CrossingsAndLocalExtrema) {
    float d[] = {1, 2, -1, -3, -2, 2, 5, 1, -1, -2};
    int out[10];
    EXPECT_EQ(m.crossOverValue(d, 0, 9, out, 0.0f), 3);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 8);
    // Starting at or below the level looks for a rise first.
    EXPECT_EQ(m.crossOverValue(d, 2, 9, out, 0.0f), 2);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 8);

    CIPPeakInfo neg[5], pos[5];
    int nNeg = -1, nPos = -1;
    m.localExtrema(d, 0, 9, neg, pos, &nNeg, &nPos);
    // Stretches 0..2, 2..5, 5..8; the part after the last crossing is not searched.
    EXPECT_EQ(nPos, 2);
    EXPECT_EQ(nNeg, 1);
    EXPECT_EQ(pos[0].loc, 1);
    EXPECT_EQ(pos[0].start, 0);
    EXPECT_EQ(pos[0].end, 1);
    EXPECT_EQ(pos[0].height, 2.0f);
    EXPECT_EQ(neg[0].loc, 3);
    EXPECT_EQ(neg[0].start, 1);
    EXPECT_EQ(neg[0].height, -3.0f);
    EXPECT_EQ(pos[1].loc, 6);
    EXPECT_EQ(pos[1].start, 2);

    float flat[] = {1, 2, 3, 2};
    m.localExtrema(flat, 0, 3, neg, pos, &nNeg, &nPos);
    EXPECT_EQ(nNeg, 0);
    EXPECT_EQ(nPos, 0);
}

TEST_F(CIPSeries, Real1DFftAgainstNaiveDft) {
    for (int n : {8, 7}) {
        std::vector<float> x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = float(i + 1);
        std::vector<float> hc(static_cast<size_t>(n));
        m.real1DFft(x.data(), hc.data(), n);
        const auto ref = naiveDft(x);
        for (int k = 0; k <= n / 2; ++k)
            EXPECT_NEAR(hc[static_cast<size_t>(k)], ref[static_cast<size_t>(k)].real(), 1e-4)
                << n << ":" << k;
        for (int k = 1; k < (n + 1) / 2; ++k)
            EXPECT_NEAR(hc[static_cast<size_t>(n - k)], ref[static_cast<size_t>(k)].imag(), 1e-4)
                << n << ":" << k;

        std::vector<float> amp(static_cast<size_t>(n / 2 + 1), -1.0f);
        m.powerSpectrum(hc.data(), amp.data(), n);
        for (int k = 0; k <= n / 2; ++k)
            EXPECT_NEAR(amp[static_cast<size_t>(k)], std::abs(ref[static_cast<size_t>(k)]), 1e-4);

        std::vector<float> back(static_cast<size_t>(n));
        m.real1DInverseFft(hc.data(), back.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[static_cast<size_t>(i)] / float(n), x[static_cast<size_t>(i)], 1e-4);
    }
    std::vector<float> x = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<float> hc(8);
    m.real1DFft(x.data(), hc.data(), 8);
    const float expect[] = {36, -4, -4, -4, -4, 1.6569f, 4, 9.6569f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(hc[static_cast<size_t>(i)], expect[i], 1e-3);
}

TEST_F(CIPSeries, PowerSpectrumLengths) {
    float src8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float dst[6];
    std::fill(dst, dst + 6, -1.0f);
    m.powerSpectrum(src8, dst, 8);
    EXPECT_EQ(dst[4], 5.0f);
    EXPECT_EQ(dst[5], -1.0f);
    EXPECT_FLOAT_EQ(dst[1], std::sqrt(2.0f * 2.0f + 8.0f * 8.0f));
    std::fill(dst, dst + 6, -1.0f);
    m.powerSpectrum(src8, dst, 7);
    EXPECT_FLOAT_EQ(dst[3], std::sqrt(4.0f * 4.0f + 5.0f * 5.0f));
    EXPECT_EQ(dst[4], -1.0f);
    m.powerSpectrum(src8, dst, 0);
    EXPECT_FLOAT_EQ(dst[0], 1.0f);
}

TEST_F(CIPSeries, Real2DFftNonSquareAgainstNaiveDft) {
    for (auto [rows, cols] : {std::pair{3, 4}, std::pair{4, 6}, std::pair{5, 5}}) {
        std::vector<float> img(static_cast<size_t>(rows * cols));
        for (int i = 0; i < rows * cols; ++i)
            img[static_cast<size_t>(i)] = float((i * 5) % 7) - 2.5f + 0.1f * float(i);
        const int half = cols / 2 + 1;
        std::vector<double> spec(static_cast<size_t>(rows * half * 2), 0.0);
        m.real2DFft(img.data(), spec.data(), rows, cols);
        for (int u = 0; u < rows; ++u) {
            for (int v = 0; v < half; ++v) {
                std::complex<double> ref;
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < cols; ++c)
                        ref += double(img[static_cast<size_t>(r * cols + c)]) *
                               std::polar(
                                   1.0, -2.0 * kPi * (double(u * r) / rows + double(v * c) / cols));
                const size_t at = static_cast<size_t>((u * half + v) * 2);
                EXPECT_NEAR(spec[at], ref.real(), 1e-4)
                    << rows << "x" << cols << " " << u << "," << v;
                EXPECT_NEAR(spec[at + 1], ref.imag(), 1e-4)
                    << rows << "x" << cols << " " << u << "," << v;
            }
        }
        const std::vector<double> kept = spec;
        std::vector<float> back(static_cast<size_t>(rows * cols));
        m.real2DInverseFft(spec.data(), back.data(), rows, cols);
        for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], img[i], 1e-4);
        EXPECT_EQ(spec, kept);  // the spectrum survives the inverse
    }
}

TEST_F(CIPSeries, RadiusOfCircleAndLine) {
    // Circle centre (10, -20), radius 25, sampled at x = 0..20.
    std::vector<float> z(21);
    for (int x = 0; x <= 20; ++x)
        z[static_cast<size_t>(x)] = -20.0f + std::sqrt(625.0f - float((x - 10) * (x - 10)));
    float xc = 0, zc = 0, rms = -1;
    EXPECT_NEAR(m.radius(z.data(), 0, 20, 1.0f, 1.0f, xc, zc, rms), 25.0f, 0.05f);
    EXPECT_NEAR(xc, 10.0f, 0.05f);
    EXPECT_NEAR(zc, -20.0f, 0.05f);
    EXPECT_NEAR(rms, 0.0f, 0.01f);

    std::vector<float> line = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(m.radius(line.data(), 0, 5, 1.0f, 1.0f, xc, zc, rms), 0.0f);
    EXPECT_EQ(xc, 0.0f);
    EXPECT_EQ(zc, 0.0f);
    EXPECT_EQ(rms, 0.0f);
}

TEST_F(CIPSeries, ProfileGeometry) {
    float d[] = {0, 3, 3, 6};
    EXPECT_NEAR(m.segmentLength(d, 0, 3, 4.0f, 1.0f), 5.0f + 4.0f + 5.0f, 1e-5);
    EXPECT_NEAR(m.segmentLength(d, 1, 2, 2.0f, 1.0f), 2.0f, 1e-6);
    EXPECT_NEAR(m.angle(d, 0, 1, 3.0f, 1.0f), kPi / 4, 1e-6);
    EXPECT_NEAR(m.angle(d, 3, 0, 1.0f, 1.0f), std::atan2(-6.0, -3.0), 1e-6);
    EXPECT_NEAR(m.triangleArea(short(1), short(4), short(0), 0.5f),
                std::sqrt((9.0f + 16.0f) * 0.5f + 1.0f), 1e-6);
    CIPPoint a(1, 2, 3.0f), b(4, 6, 15.0f);
    EXPECT_NEAR(m.lineLength(a, b, 1.0f, 1.0f), 13.0f, 1e-5);
    EXPECT_NEAR(m.lineLength(a, b, 2.0f, 0.0f), 10.0f, 1e-5);
}

TEST_F(CIPSeries, StatisticsOverShapes) {
    const int cols = 4, rows = 3;
    std::vector<short> img = {3, -7, 2, 10, 0, 5, -1, 4, 8, 8, -2, 6};
    CIPSingleProcessing p(img.data(), cols, rows);
    ASSERT_NE(p.imageShape, nullptr);
    double sum = 0, sum2 = 0, sumAbs = 0;
    for (short v : img) {
        sum += v;
        sum2 += double(v) * v;
        sumAbs += std::abs(v);
    }
    const double mean = sum / img.size();
    EXPECT_NEAR(m.mean(p.imageShape, &p), mean, 1e-5);
    EXPECT_NEAR(m.sigma(p.imageShape, &p), std::sqrt(sum2 / img.size() - mean * mean), 1e-5);
    EXPECT_NEAR(m.meanAbsolute(p.imageShape, &p), sumAbs / img.size(), 1e-5);
    EXPECT_FLOAT_EQ(m.range(p.imageShape, &p), 17.0f);
    short lo = 1, hi = 1;
    m.dataExtremes(&p, p.imageShape, lo, hi);
    EXPECT_EQ(lo, -7);
    EXPECT_EQ(hi, 10);

    // Extremes of a float image are truncated to their low 16 bits.
    std::vector<float> fimg = {40000.7f, -3.9f, 1.0f, 2.0f};
    CIPFProcessing fp(fimg.data(), 2, 2);
    ASSERT_NE(fp.imageShape, nullptr);
    m.dataExtremes(&fp, fp.imageShape, lo, hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, -25536);
    EXPECT_FLOAT_EQ(m.range(fp.imageShape, &fp), 40000.7f + 3.9f);

    EXPECT_EQ(m.mean(nullptr, &p), 0.0f);
    EXPECT_EQ(m.sigma(nullptr, &p), 0.0f);
    EXPECT_EQ(m.range(nullptr, &p), 0.0f);
    m.dataExtremes(&p, nullptr, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
}

TEST_F(CIPSeries, TriangleAreaOverImagePoints) {
    const int cols = 4, rows = 3;
    std::vector<short> img = {1, 0, 5, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    CIPSingleProcessing p(img.data(), cols, rows);
    CIPPoint a(0, 0), b(2, 0), c(0, 1);
    float flat = -1;
    const float area = m.triangleArea(&p, a, b, c, 2.0f, 3.0f, 0.5f, flat);
    // Reference: half the cross product of the two edge vectors from a.
    const double u[3] = {2 * 2.0, 0, (5 - 1) * 0.5};
    const double v[3] = {0, 1 * 3.0, (3 - 1) * 0.5};
    const double cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2],
                 cz = u[0] * v[1] - u[1] * v[0];
    EXPECT_NEAR(area, 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz), 1e-4);
    EXPECT_FLOAT_EQ(flat, 6.0f);

    // A context without an image cannot read the points.
    CIPSingleProcessing empty;
    flat = -1;
    EXPECT_EQ(m.triangleArea(&empty, a, b, c, 1, 1, 1, flat), 0.0f);
    EXPECT_EQ(flat, 0.0f);
}
