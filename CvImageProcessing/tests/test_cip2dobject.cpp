#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CvImageProcessing/cip2dobject.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"

namespace {

using Cx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// ---- independent references -----------------------------------------------------------------

std::vector<Cx> naiveDft(const std::vector<double>& x) {
    const size_t n = x.size();
    std::vector<Cx> out(n);
    for (size_t k = 0; k < n; ++k) {
        Cx s = 0.0;
        for (size_t j = 0; j < n; ++j)
            s += x[j] * std::polar(1.0, -2.0 * kPi * double(k * j) / double(n));
        out[k] = s;
    }
    return out;
}

std::vector<double> naiveInverse(const std::vector<Cx>& X) {
    const size_t n = X.size();
    std::vector<double> out(n);
    for (size_t j = 0; j < n; ++j) {
        Cx s = 0.0;
        for (size_t k = 0; k < n; ++k)
            s += X[k] * std::polar(1.0, 2.0 * kPi * double(k * j) / double(n));
        out[j] = s.real() / double(n);
    }
    return out;
}

// 2-D DFT of a raster of `rows` lines of `cols` samples: F(u, v), u the vertical frequency.
Cx naiveDft2(const std::vector<double>& f, int cols, int rows, int u, int v) {
    Cx s = 0.0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            s += f[size_t(y * cols + x)] *
                 std::polar(1.0, -2.0 * kPi * (double(u * y) / rows + double(v * x) / cols));
    return s;
}

std::vector<double> pseudoRandom(size_t n, uint32_t seed, double scale) {
    std::vector<double> v(n);
    for (auto& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = (double((seed >> 8) & 0xffff) / 65535.0 - 0.5) * 2.0 * scale;
    }
    return v;
}

std::vector<float> toFloat(const std::vector<double>& v) { return {v.begin(), v.end()}; }

// An image with a rectangular region of known values; the rest of the image is a marker.
struct Image {
    int width, height;
    std::vector<short> pixels;
    std::unique_ptr<CIPSingleProcessing> ctx;
    CIPShape* region = nullptr;

    Image(int w, int h) : width(w), height(h), pixels(size_t(w * h), short(-7)) {
        ctx = std::make_unique<CIPSingleProcessing>(pixels.data(), w, h);
    }
    short& at(int x, int y) { return pixels[size_t(y * width + x)]; }
    // Fills the region (x0, y0) .. (x0 + c - 1, y0 + r - 1) with v[y * c + x].
    CIPShape* setRegion(int x0, int y0, int c, int r, const std::vector<double>& v) {
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < c; ++x)
                at(x0 + x, y0 + y) = short(std::lround(v[size_t(y * c + x)]));
        region = ctx->createhRectangle(x0, y0, x0 + c - 1, y0 + r - 1);
        return region;
    }
    std::vector<double> regionValues(int x0, int y0, int c, int r) {
        std::vector<double> v;
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < c; ++x) v.push_back(at(x0 + x, y0 + y));
        return v;
    }
};

// Gives the tests a raster filled directly and the protected rescale.
class Raster : public CIP2DDataObject {
public:
    Raster(int c, int r, const std::vector<double>& v) : CIP2DDataObject(nullptr, c, r) {
        for (int i = 0; i < c * r; ++i) data[i] = float(v[size_t(i)]);
        valid = true;
    }
    using CIP2DDataObject::rescaleData;
};

// ---- 1-D spectrum ---------------------------------------------------------------------------

TEST(CIPSpectra1D, HalfcomplexOrderMatchesNaiveDftForEvenAndOddLength) {
    for (int n : {8, 7}) {
        auto x = pseudoRandom(size_t(n), 11u + unsigned(n), 10.0);
        auto series = toFloat(x);
        CIPReal1DFft f(series.data(), n);
        ASSERT_TRUE(f.compute());
        EXPECT_TRUE(f.valid);
        auto X = naiveDft(x);
        for (int k = 0; k <= n / 2; ++k)
            EXPECT_NEAR(f.data[k], X[size_t(k)].real(), 1e-3) << n << " " << k;
        for (int k = 1; k < (n + 1) / 2; ++k)
            EXPECT_NEAR(f.data[n - k], X[size_t(k)].imag(), 1e-3) << n << " " << k;

        // Amplitudes, not squared and not scaled: n/2 + 1 of them (4 for n = 7).
        f.powerSpectrum();
        ASSERT_EQ(f.getNumSpecDataPoints(), n / 2 + 1);
        for (int k = 0; k <= n / 2; ++k)
            EXPECT_NEAR(f.getAmplitude(k), std::abs(X[size_t(k)]), 1e-3) << n << " " << k;
        int maxK = 0;
        for (int k = 1; k <= n / 2; ++k)
            if (std::abs(X[size_t(k)]) > std::abs(X[size_t(maxK)])) maxK = k;
        EXPECT_EQ(f.getMaxAmplitudePos(), maxK);
        // Invert without filtering gives the series back.
        ASSERT_TRUE(f.invert());
        for (int i = 0; i < n; ++i) EXPECT_NEAR(series[size_t(i)], x[size_t(i)], 1e-4);
    }
}

TEST(CIPSpectra1D, FiltersWeightOnlyTheInnerFrequencies) {
    struct Case {
        const char* name;
        std::function<bool(CIPReal1DFft&)> apply;
        std::function<double(int)> weight;  // written out here, not taken from the code
    };
    const Case cases[] = {
        {"lowPass(2)", [](CIPReal1DFft& f) { return f.lowPass(2.0f); },
         [](int i) { return 1.0 / (i * i / 4.0 + 1.0); }},
        {"highPass(2)", [](CIPReal1DFft& f) { return f.highPass(2.0f); },
         [](int i) { return 1.0 / (4.0 / (i * i) + 1.0); }},
        // Centred at 4 with half-width 4 (the textbook band would have half-width 2).
        {"bandPass(2,6)", [](CIPReal1DFft& f) { return f.bandPass(2.0f, 6.0f); },
         [](int i) { return 1.0 / ((i - 4.0) * (i - 4.0) / 16.0 + 1.0); }},
    };
    for (int n : {8, 7}) {
        // Frequencies filtered: 1 .. n/2 - 1. For n = 7 frequency 3 stays unfiltered (textbook:
        // every non-constant frequency would be weighted).
        const int lastFiltered = n / 2 - 1;
        for (const Case& c : cases) {
            auto x = pseudoRandom(size_t(n), 5u, 3.0);
            auto series = toFloat(x);
            CIPReal1DFft f(series.data(), n);
            ASSERT_TRUE(f.compute());
            auto X = naiveDft(x);
            ASSERT_TRUE(c.apply(f)) << c.name;
            std::vector<Cx> Y = X;
            for (int k = 1; k <= lastFiltered; ++k) {
                Y[size_t(k)] *= c.weight(k);
                Y[size_t(n - k)] *= c.weight(k);
            }
            for (int k = 0; k <= n / 2; ++k)
                EXPECT_NEAR(f.data[k], Y[size_t(k)].real(), 1e-3)
                    << c.name << " n=" << n << " k=" << k;
            for (int k = 1; k < (n + 1) / 2; ++k)
                EXPECT_NEAR(f.data[n - k], Y[size_t(k)].imag(), 1e-3)
                    << c.name << " n=" << n << " k=" << k;
            // The caller's series now holds the filtered signal.
            auto y = naiveInverse(Y);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(series[size_t(i)], y[size_t(i)], 1e-4)
                    << c.name << " n=" << n << " i=" << i;
        }
    }
}

TEST(CIPSpectra1D, FilterWithoutSpectrumChangesNothing) {
    std::vector<float> series = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto before = series;
    CIPReal1DFft f(series.data(), 8);
    EXPECT_FALSE(f.lowPass(1.0f));
    EXPECT_FALSE(f.highPass(1.0f));
    EXPECT_FALSE(f.bandPass(1.0f, 2.0f));
    EXPECT_EQ(series, before);
    EXPECT_EQ(f.getNumSpecDataPoints(), 0);
    EXPECT_EQ(f.getSpecData(), nullptr);
    EXPECT_EQ(f.getAmplitude(0), 0.0f);
    EXPECT_EQ(f.getMaxAmplitudePos(), 0);
}

// ---- 2-D raster and transform ---------------------------------------------------------------

TEST(CIPSpectra2D, ForwardTransformOfNonSquareRasterMatchesNaiveDft) {
    // 6 columns, 4 rows: a transposed call would transform a reshaped array.
    const int C = 6, R = 4;
    auto f = pseudoRandom(size_t(C * R), 3u, 100.0);
    Raster r(C, R, f);
    r.real2DFft();
    CIPReal2DFft* t = r.getTransform();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->valid);
    EXPECT_EQ(t->getCols(), R);
    EXPECT_EQ(t->getRows(), C / 2 + 1);
    EXPECT_EQ(t->getNumComplex(), R * (C / 2 + 1));
    EXPECT_GE(t->capacity, 4 * t->getNumComplex());
    for (int u = 0; u < R; ++u)
        for (int v = 0; v <= C / 2; ++v) {
            const Cx ref = naiveDft2(f, C, R, u, v);
            const int k = u * (C / 2 + 1) + v;
            EXPECT_NEAR(t->getReal(k), ref.real(), 1e-2) << u << "," << v;
            EXPECT_NEAR(t->getImag(k), ref.imag(), 1e-2) << u << "," << v;
        }

    // amplitude: |F|^2 in place, imaginary parts 0, answers the largest power.
    double largest = 0.0;
    for (int u = 0; u < R; ++u)
        for (int v = 0; v <= C / 2; ++v)
            largest = std::max(largest, std::norm(naiveDft2(f, C, R, u, v)));
    EXPECT_NEAR(t->amplitude(), largest, largest * 1e-5);
    for (int u = 0; u < R; ++u)
        for (int v = 0; v <= C / 2; ++v) {
            const int k = u * (C / 2 + 1) + v;
            EXPECT_NEAR(t->getReal(k), std::norm(naiveDft2(f, C, R, u, v)), largest * 1e-6);
            EXPECT_EQ(t->getImag(k), 0.0);
        }
}

TEST(CIPSpectra2D, InverseGivesBackTheRasterAndNeedsATransform) {
    for (auto [C, R] : {std::pair{5, 3}, std::pair{8, 8}, std::pair{4, 7}}) {
        auto f = pseudoRandom(size_t(C * R), 9u, 1000.0);
        Raster r(C, R, f);
        EXPECT_EQ(r.real2DInverseFft(), 0.0f);
        r.real2DFft();
        for (int i = 0; i < C * R; ++i) r.data[i] = 0.0f;
        EXPECT_EQ(r.real2DInverseFft(), 1.0f);
        float lo = 1e30f, hi = -1e30f;
        for (int i = 0; i < C * R; ++i) {
            EXPECT_NEAR(r.data[i], f[size_t(i)], 1e-2) << C << "x" << R << " at " << i;
            lo = std::min(lo, r.data[i]);
            hi = std::max(hi, r.data[i]);
        }
        // Extremes go to the scale fields.
        EXPECT_EQ(r.minData, lo);
        EXPECT_EQ(r.maxData, hi);
        EXPECT_EQ(r.dataRange, hi - lo);
    }
}

TEST(CIPSpectra2D, ChangeBufferDropsTheTransformAndDataExtremesUsesScaleFields) {
    Raster r(4, 2, {3, -1, 7, 2, 0, 5, 9, -4});
    r.minValue = 123.0f;
    r.maxValue = 456.0f;
    r.dataExtremes(2);
    EXPECT_EQ(r.minData, -4.0f);
    EXPECT_EQ(r.maxData, 9.0f);
    EXPECT_EQ(r.minLocation, 5);  // counted from entry 2
    EXPECT_EQ(r.maxLocation, 4);
    EXPECT_EQ(r.dataRange, 13.0f);
    EXPECT_EQ(r.minValue, 123.0f);
    EXPECT_EQ(r.maxValue, 456.0f);

    r.real2DFft();
    EXPECT_NE(r.getTransform(), nullptr);
    EXPECT_EQ(r.getNumSpecDataPoints(), 3);
    EXPECT_EQ(r.getNumFftDataPoints(), 3);
    EXPECT_FALSE(r.compute());
    r.changeBuffer(3, 5);
    EXPECT_EQ(r.getTransform(), nullptr);
    EXPECT_EQ(r.getCols(), 3);
    EXPECT_EQ(r.getRows(), 5);
    EXPECT_EQ(r.numValues, 15);
    EXPECT_EQ(r.getNumSpecDataPoints(), 0);
    EXPECT_EQ(r.getSpecData(), nullptr);
}

TEST(CIPSpectra2D, RescaleCentresAndLimitsToSixteenBits) {
    struct Case {
        std::vector<double> v;
        bool limit;
        double scale;
    };
    // sum / capacity is the mean; dev the larger distance of min and max from it.
    const Case cases[] = {
        {{10, 20, 30, 40}, true, 1.0},                            // dev 15
        {{-50000, 50000, 0, 0}, false, 1.0},                      // no limit asked
        {{-50000, 50000, 0, 0}, true, 32767.0 / 50000.0},         // dev 50000
        {{0, 0, 0, 32768 * 4.0 / 3.0}, true, 32767.0 / 32768.0},  // dev exactly 32768
    };
    for (const Case& c : cases) {
        Raster r(2, 2, c.v);
        double sum = 0, lo = c.v[0], hi = c.v[0];
        for (double x : c.v) sum += x, lo = std::min(lo, x), hi = std::max(hi, x);
        const double mean = sum / 4.0;
        const float s = r.rescaleData(float(sum), float(lo), float(hi), c.limit);
        EXPECT_NEAR(s, c.scale, 1e-6);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.data[i], (c.v[size_t(i)] - mean) * c.scale, 1e-2);
    }
}

// ---- PSD ------------------------------------------------------------------------------------

// Ring sums of |F|^2 the way the PSD defines them: rows u = 0 .. s-1 of the spectrum, each
// with its mirror row nx-1-u (textbook: nx-u), binned at round(sqrt(u^2 + v^2)).
void radialReference(const std::vector<double>& f, int C, int R, std::vector<double>& pow,
                     std::vector<double>& psd) {
    const int nx = R, s = C / 2 + 1;
    pow.assign(size_t(s), 0.0);
    psd.assign(size_t(s), 0.0);
    std::vector<int> count(size_t(s), 0);
    for (int u = 0; u < s && u < nx; ++u) {
        for (int v = 0; v < s; ++v) {
            const int r = int(std::floor(std::sqrt(double(u * u + v * v)) + 0.5));
            if (r >= s) break;
            pow[size_t(r)] += std::norm(naiveDft2(f, C, R, u, v));
            count[size_t(r)]++;
            if (nx - 1 - u != u) {
                pow[size_t(r)] += std::norm(naiveDft2(f, C, R, nx - 1 - u, v));
                count[size_t(r)]++;
            }
        }
    }
    for (int r = 0; r < s; ++r)
        if (count[size_t(r)])
            psd[size_t(r)] = pow[size_t(r)] / count[size_t(r)], pow[size_t(r)] *= 2;
}

TEST(CIPSpectraPsd, ConstantRegionHasAllRadialPowerInEntryZero) {
    const int N = 8;
    const double c = 5;
    Image img(12, 10);
    img.setRegion(2, 1, N, N, std::vector<double>(size_t(N * N), c));
    CIPPsd2D psd(img.ctx.get(), N, N);
    psd.setShape(img.region);
    ASSERT_TRUE(psd.compute(0));
    ASSERT_NE(psd.getSpecData(), nullptr);
    ASSERT_NE(psd.getPsdData(), nullptr);
    const double dc = std::pow(N * N * c, 2);  // |F(0,0)|^2
    // Entry 0 holds F(0,0) and its "mirror" row nx-1 (which is 0 here): two samples.
    EXPECT_NEAR(psd.getSpecData()[0], 2 * dc, dc * 1e-5);
    EXPECT_NEAR(psd.getPsdData()[0], dc / 2, dc * 1e-5);
    for (int r = 1; r <= N / 2; ++r) {
        EXPECT_NEAR(psd.getSpecData()[r], 0.0, 1e-3) << r;
        EXPECT_NEAR(psd.getPsdData()[r], 0.0, 1e-3) << r;
    }
    EXPECT_NEAR(psd.getMaxPSD(), 0.0f, 1e-3);
    EXPECT_NEAR(psd.getMaxPOW(), 0.0f, 1e-3);
    EXPECT_EQ(psd.getMaxPSDLoc(), 0.0f);  // entry 1, counted from 1
    EXPECT_EQ(psd.getNumSpecDataPoints(), N / 2 + 1);
}

TEST(CIPSpectraPsd, RadialRingsMatchNaiveDftForSquareAndNonSquareRegions) {
    for (auto [C, R] : {std::pair{8, 8}, std::pair{8, 6}, std::pair{6, 10}}) {
        auto f = pseudoRandom(size_t(C * R), 77u + unsigned(C), 200.0);
        for (auto& x : f) x = std::round(x);
        Image img(C + 3, R + 2);
        img.setRegion(1, 2, C, R, f);
        CIPPsd2D psd(img.ctx.get(), C, R);
        psd.setShape(img.region);
        ASSERT_TRUE(psd.compute(0)) << C << "x" << R;
        std::vector<double> pow, ref;
        radialReference(f, C, R, pow, ref);
        const int s = C / 2 + 1;
        ASSERT_EQ(psd.getNumSpecDataPoints(), s);
        double big = 0.0, sum = 0.0;
        for (double p : pow) big = std::max(big, p);
        for (int r = 0; r < s; ++r) {
            EXPECT_NEAR(psd.getSpecData()[r], pow[size_t(r)], big * 1e-5)
                << C << "x" << R << " r=" << r;
            EXPECT_NEAR(psd.getPsdData()[r], ref[size_t(r)], big * 1e-5)
                << C << "x" << R << " r=" << r;
            if (r >= 1) sum += pow[size_t(r)];
        }
        // The sum over entries 1 .. s-1 is kept as the power series' total.
        EXPECT_NEAR(psd.getTransform()->getPowData()->total, sum, big * 1e-4);
        EXPECT_NEAR(psd.getSumPOW(1, s - 1), sum, big * 1e-4);
    }
}

TEST(CIPSpectraPsd, LineAverageOfConstantFourByFour) {
    const double c = 3;
    Image img(6, 6);
    img.setRegion(1, 1, 4, 4, std::vector<double>(16, c));
    CIPPsd2D psd(img.ctx.get(), 4, 4);
    psd.setShape(img.region);
    ASSERT_TRUE(psd.compute(1));
    // Each line spectrum is (4c, 0, 0). pow = S * 2 * lines (textbook: S * 2 / lines).
    EXPECT_NEAR(psd.getSpecData()[0], 4 * std::pow(4 * c, 2) * 2 * 4, 1e-2);  // 512 c^2
    EXPECT_NEAR(psd.getPsdData()[0], 4 * std::pow(4 * c, 2) * 2.828427125, 1e-2);
    EXPECT_EQ(psd.getSpecData()[1], 0.0f);
    EXPECT_EQ(psd.getSpecData()[2], 0.0f);
}

TEST(CIPSpectraPsd, RowAndColumnSpectraMatchNaiveDftOnNonSquareRegion) {
    const int C = 8, R = 5;
    auto f = pseudoRandom(size_t(C * R), 41u, 300.0);
    for (auto& x : f) x = std::round(x);
    for (int mode : {1, 2}) {
        Image img(C + 2, R + 4);
        img.setRegion(2, 3, C, R, f);
        CIPPsd2D psd(img.ctx.get(), C, R);
        psd.setShape(img.region);
        ASSERT_TRUE(psd.compute(mode));
        // mode 1: R lines (rows) of C samples; mode 2: C lines (columns) of R samples.
        const int lines = mode == 1 ? R : C, len = mode == 1 ? C : R, s = len / 2 + 1;
        ASSERT_EQ(psd.getNumSpecDataPoints(), s) << mode;
        std::vector<double> S(size_t(s), 0.0);
        for (int j = 0; j < lines; ++j) {
            std::vector<double> line;
            for (int i = 0; i < len; ++i)
                line.push_back(mode == 1 ? f[size_t(j * C + i)] : f[size_t(i * C + j)]);
            auto X = naiveDft(line);
            for (int k = 0; k < s; ++k) S[size_t(k)] += std::norm(X[size_t(k)]);
        }
        double big = 0.0;
        for (double v : S) big = std::max(big, v);
        for (int k = 0; k < s; ++k) {
            EXPECT_NEAR(psd.getSpecData()[k], S[size_t(k)] * 2 * lines, big * lines * 1e-5)
                << "mode " << mode << " k=" << k;
            EXPECT_NEAR(psd.getPsdData()[k], S[size_t(k)] * 2.828427125, big * 1e-5)
                << "mode " << mode << " k=" << k;
        }
        // Extremes from entry 1, locations counted from there.
        int maxK = 1;
        for (int k = 2; k < s; ++k)
            if (S[size_t(k)] > S[size_t(maxK)]) maxK = k;
        EXPECT_EQ(psd.getMaxPSDLoc(), float(maxK - 1)) << mode;
    }
}

TEST(CIPSpectraPsd, FailedFillKeepsNoTransformAndQueriesAnswerZero) {
    Image img(4, 4);
    CIPPsd2D psd(img.ctx.get(), 4, 4);
    psd.setShape(nullptr);
    EXPECT_FALSE(psd.compute(0));
    EXPECT_FALSE(psd.compute(2));
    EXPECT_EQ(psd.getSpecData(), nullptr);
    EXPECT_EQ(psd.getPsdData(), nullptr);
    EXPECT_EQ(psd.getMaxPSD(), 0.0f);
    EXPECT_EQ(psd.getSumPOW(1, 2), 0.0f);
    EXPECT_EQ(psd.getNumSpecDataPoints(), 0);

    CIPReal2DFft lone(nullptr, 4, 3);
    EXPECT_EQ(lone.getSpecData(), nullptr);
    EXPECT_EQ(lone.getPsdData(), nullptr);
    EXPECT_EQ(lone.getMinPOW(), 0.0f);
    EXPECT_EQ(lone.getMaxPSDLoc(), 0.0f);
}

TEST(CIPSpectraPsd, EmptyObjectTakenByTheContextStaysHarmless) {
    // The context makes PSD objects without a size check; an empty one must not write anywhere.
    Image img(4, 4);
    CIP2DDataObject* made =
        img.ctx->adopt2DDataObject([&] { return std::make_unique<CIPPsd2D>(img.ctx.get(), 0, 0); });
    ASSERT_NE(made, nullptr);
    auto* psd = static_cast<CIPPsd2D*>(made);
    for (int mode : {0, 1, 2}) {
        psd->compute(mode);
        EXPECT_EQ(psd->getPsdData(), nullptr) << mode;
    }
    for (short p : img.pixels) EXPECT_EQ(p, -7);
}

// ---- autocorrelation ------------------------------------------------------------------------

TEST(CIPSpectraAutocorrelation, WritesScaledCircularAutocorrelationOverTheRegion) {
    struct Case {
        int C, R;
        double amplitude;
    };
    // Small values: divisor 1; large ones push e * peak past 32767 and halve it until it fits.
    for (const Case& k : {Case{6, 4, 40.0}, Case{5, 7, 20000.0}, Case{8, 8, 30000.0}}) {
        const int C = k.C, R = k.R, N = C * R;
        auto f = pseudoRandom(size_t(N), 123u + unsigned(C), k.amplitude);
        for (auto& x : f) x = std::round(x);
        Image img(C + 4, R + 3);
        img.setRegion(3, 1, C, R, f);

        double mean = 0;
        for (double x : f) mean += x;
        mean /= N;
        std::vector<double> g(f);
        for (auto& x : g) x -= mean;
        // acf(tx, ty) = sum g(x, y) g(x + tx, y + ty), circular, lag (0, 0) at element 0.
        std::vector<double> acf(size_t(N), 0.0);
        for (int ty = 0; ty < R; ++ty)
            for (int tx = 0; tx < C; ++tx)
                for (int y = 0; y < R; ++y)
                    for (int x = 0; x < C; ++x)
                        acf[size_t(ty * C + tx)] +=
                            g[size_t(y * C + x)] * g[size_t(((y + ty) % R) * C + (x + tx) % C)];
        double peak = acf[0] / N, divisor = 1;
        while (peak >= 32768) peak /= 2, divisor *= 2;

        CIPAutoCorolation a(img.ctx.get(), C, R);
        a.setShape(img.region);
        ASSERT_TRUE(a.compute()) << C << "x" << R;
        EXPECT_EQ(a.getPeakDivisor(), float(divisor)) << C << "x" << R;
        const double top = acf[0] / (N * divisor);
        EXPECT_NEAR(a.getPeakValue(), std::round(top), 1.0);
        auto written = img.regionValues(3, 1, C, R);
        for (int i = 0; i < N; ++i) {
            const double want = std::clamp(acf[size_t(i)] / (N * divisor), -32767.0, 32767.0);
            EXPECT_NEAR(written[size_t(i)], want, 1.0 + std::fabs(want) * 1e-5)
                << C << "x" << R << " " << i;
        }
        EXPECT_EQ(img.at(0, 0), -7);  // outside the region untouched
    }
}

TEST(CIPSpectraAutocorrelation, FailsWithoutARegion) {
    Image img(4, 4);
    CIPAutoCorolation a(img.ctx.get(), 4, 4);
    a.setShape(nullptr);
    EXPECT_FALSE(a.compute());
    EXPECT_FALSE(a.valid);
}

// ---- rotation -------------------------------------------------------------------------------

TEST(CIPSpectraRotation, ZeroAndQuarterTurnOfSquareRegions) {
    for (int n : {4, 5}) {
        std::vector<double> v(size_t(n * n));
        for (int i = 0; i < n * n; ++i) v[size_t(i)] = 100 + i;
        {
            Image img(n + 3, n + 2);
            img.setRegion(2, 1, n, n, v);
            CIP2DDataObject r(img.ctx.get(), n, n);
            r.setShape(img.region);
            r.rotate(0.0f);
            EXPECT_EQ(img.regionValues(2, 1, n, n), v) << n;
        }
        Image img(n + 3, n + 2);
        img.setRegion(2, 1, n, n, v);
        CIP2DDataObject r(img.ctx.get(), n, n);
        r.setShape(img.region);
        r.rotate(90.0f);
        // A quarter turn about the centre: offset (dx, dy) lands on (n - 1 - dy, dx).
        for (int dy = 0; dy < n; ++dy)
            for (int dx = 0; dx < n; ++dx)
                EXPECT_EQ(img.at(2 + n - 1 - dy, 1 + dx), v[size_t(dy * n + dx)])
                    << n << ": " << dx << "," << dy;
        EXPECT_EQ(img.at(0, 0), -7);
    }
}

TEST(CIPSpectraRotation, PlacesNoSourceReachesKeepTheMean) {
    // 4 x 2 region turned by 90 degrees about (1.5, 0.5): offset (dx, dy) goes to
    // (round(2 - dy), round(dx - 1)); columns 0 and 3 fall outside.
    const std::vector<double> v = {10, 20, 30, 40, 50, 60, 70, 80};
    Image img(6, 4);
    img.setRegion(1, 1, 4, 2, v);
    CIP2DDataObject r(img.ctx.get(), 4, 2);
    r.setShape(img.region);
    r.rotate(90.0f);
    const double mean = 45;
    const std::vector<double> want = {mean, 60, 20, mean, mean, 70, 30, mean};
    EXPECT_EQ(img.regionValues(1, 1, 4, 2), want);
}

TEST(CIPSpectraRotation, NothingHappensWithoutARegion) {
    Image img(4, 4);
    CIP2DDataObject r(img.ctx.get(), 4, 4);
    r.setShape(nullptr);
    r.rotate(90.0f);
    for (short p : img.pixels) EXPECT_EQ(p, -7);
}

}  // namespace
