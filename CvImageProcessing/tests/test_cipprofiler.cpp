#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipprofiler.h"

namespace {

using Series = std::vector<double>;

// ---- independent references -----------------------------------------------------------------

// Gaussian profile filter weights exp(-pi (i / (alpha L))^2) with the exact alpha = sqrt(ln2/pi),
// normalised to sum 1 over the L = width|1 taps.
Series gaussWeights(int width) {
    const int L = width | 1;
    const int h = L / 2;
    const double alpha = std::sqrt(std::log(2.0) / std::numbers::pi);
    Series w(static_cast<size_t>(L));
    double sum = 0.0;
    for (int i = -h; i <= h; ++i) {
        const double u = i / (alpha * L);
        w[static_cast<size_t>(i + h)] = std::exp(-std::numbers::pi * u * u);
        sum += w[static_cast<size_t>(i + h)];
    }
    for (double& v : w) v /= sum;
    return w;
}

// The profile filter with the series continued at both ends by a copy shifted by h samples and
// moved by the mean rise over h samples (taken over min(10, N - h) samples).
Series smoothRef(const Series& x, int width) {
    const int L = width | 1;
    const int N = static_cast<int>(x.size());
    const int h = L / 2;
    if (L <= 1 || N <= h) return x;
    const Series w = gaussWeights(width);
    const int m = std::min(10, N - h);
    double f = 0.0, g = 0.0;
    for (int i = 0; i < m; ++i) {
        f += x[h + i] - x[i];
        g += x[N - 1 - i] - x[N - 1 - h - i];
    }
    f /= m;
    g /= m;
    Series y(x.size());
    for (int i = 0; i < N; ++i) {
        double s = 0.0;
        for (int k = -h; k <= h; ++k) {
            const int j = i + k;
            const double v = j < 0 ? x[j + h] - f : (j >= N ? x[j - h] + g : x[j]);
            s += w[static_cast<size_t>(k + h)] * v;
        }
        y[static_cast<size_t>(i)] = s;
    }
    return y;
}

// Gaussian smoothing with the weights renormalised where the kernel leaves the series.
Series crossRef(const Series& x, int width) {
    const int n = static_cast<int>(x.size());
    if (width > n / 2) width = 0;
    const Series w = gaussWeights(width);
    const int h = static_cast<int>(w.size()) / 2;
    Series y(x.size());
    for (int i = 0; i < n; ++i) {
        double s = 0.0, ws = 0.0;
        for (int k = -h; k <= h; ++k)
            if (i + k >= 0 && i + k < n) {
                s += w[static_cast<size_t>(k + h)] * x[static_cast<size_t>(i + k)];
                ws += w[static_cast<size_t>(k + h)];
            }
        y[static_cast<size_t>(i)] = s / ws;
    }
    return y;
}

// Block means of `count` samples into n values (remainder joins the last block), expanded
// linearly with each mean at the first sample of its block.
Series blockMeans(const Series& x, int a, int count, int n) {
    const int r = count / n;
    Series m(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const int end = i == n - 1 ? count : (i + 1) * r;
        for (int k = i * r; k < end; ++k)
            m[static_cast<size_t>(i)] += x[static_cast<size_t>(a + k)];
        m[static_cast<size_t>(i)] /= end - i * r;
    }
    return m;
}
Series expand(const Series& m, int count) {
    const int n = static_cast<int>(m.size());
    const int r = count / n;
    Series out(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s) {
        const int i = std::min(s / r, n - 2);  // the last step continues past the last mean
        const double step = (m[static_cast<size_t>(i + 1)] - m[static_cast<size_t>(i)]) / r;
        out[static_cast<size_t>(s)] = m[static_cast<size_t>(i)] + (s - i * r) * step;
    }
    return out;
}

double stdDev(const Series& x, int a, int b) {
    double s = 0.0, s2 = 0.0;
    for (int i = a; i <= b; ++i) s += x[static_cast<size_t>(i)];
    const double mean = s / (b - a + 1);
    for (int i = a; i <= b; ++i)
        s2 += (x[static_cast<size_t>(i)] - mean) * (x[static_cast<size_t>(i)] - mean);
    return std::sqrt(s2 / (b - a + 1));
}
// Ra as the library defines it: mean |trunc(z)| about 0.
double raTrunc(const Series& x, int a, int b) {
    double s = 0.0;
    for (int i = a; i <= b; ++i) s += std::fabs(std::trunc(x[static_cast<size_t>(i)]));
    return s / (b - a + 1);
}
double rangeOf(const Series& x, int a, int b) {
    const auto [lo, hi] = std::minmax_element(x.begin() + a, x.begin() + b + 1);
    return *hi - *lo;
}

// ---- fixture ---------------------------------------------------------------------------------

class CIPProfilerTest : public ::testing::Test {
protected:
    std::vector<short> pixels = std::vector<short>(16, 0);
    CIPSingleProcessing ctx{pixels.data(), 4, 4};

    std::unique_ptr<CIPProfilerObject> make(const Series& v) {
        auto p = std::make_unique<CIPProfilerObject>(&ctx, static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) p->data[i] = static_cast<float>(v[i]);
        return p;
    }
    static Series values(const CIPDataObject& d) { return Series(d.data, d.data + d.numValues); }
    static Series line(int n, double c, double s) {
        Series v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = c + s * i;
        return v;
    }
    static Series sine(int n, double amp, double wavelength, double phase = 0.0) {
        Series v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t>(i)] =
                amp * std::sin(2.0 * std::numbers::pi * i / wavelength + phase);
        return v;
    }
};

// ---- construction and copy --------------------------------------------------------------------

using CIPProfilerObjectTest = CIPProfilerTest;

TEST_F(CIPProfilerObjectTest, StartsUnmappedWithUnitReduction) {
    CIPProfilerObject p(&ctx, 10);
    EXPECT_EQ(p.numValues, 10);
    EXPECT_EQ(p.reduction, 1);
    EXPECT_FALSE(p.mapped);
    EXPECT_EQ(CIPProfilerObject::GetMaxReducedSize(), 2048);

    // The factory takes any size: an empty object refuses every computation.
    CIPProfilerObject empty(&ctx, 0);
    auto src = make(line(8, 0.0, 1.0));
    EXPECT_FALSE(empty.mapData(src.get(), 0, 7));
    EXPECT_FALSE(empty.computeRoughnessTIR(0, 7, 4, 3));
    EXPECT_FALSE(empty.computeWaviness(0, 7, 4));
    empty.smooth(5);
    auto out = make(Series(8, 0.0));
    EXPECT_FALSE(src->lowPassFilter(out.get(), &empty, 4.0));
}

TEST_F(CIPProfilerObjectTest, CopyDuplicatesSeriesAndFieldsWithoutSharing) {
    auto src = make(line(30, 1.0, 2.0));
    auto reduced = std::make_unique<CIPProfilerObject>(&ctx, 4);
    ASSERT_TRUE(reduced->mapData(src.get(), 0, 29));
    reduced->tir = 5.0f;
    CIPProfilerObject copy(*reduced);
    EXPECT_EQ(values(copy), values(*reduced));
    EXPECT_NE(copy.data, reduced->data);
    EXPECT_EQ(copy.reduction, 7);
    EXPECT_EQ(copy.remainder, 2);
    EXPECT_EQ(copy.sourceCount, 30);
    EXPECT_TRUE(copy.mapped);
    EXPECT_FLOAT_EQ(copy.tir, 5.0f);
    copy.data[0] = -1.0f;
    EXPECT_NE(reduced->data[0], -1.0f);
}

TEST_F(CIPProfilerObjectTest, GetProfilerDataReadsTheShape) {
    std::vector<short> img = {3, -1, 4, 1, -5, 9};
    CIPSingleProcessing row(img.data(), 6, 1);
    CIPProfilerObject p(&row, 6);
    p.getProfilerData();
    EXPECT_EQ(values(p), (Series{3, -1, 4, 1, -5, 9}));
}

TEST_F(CIPProfilerObjectTest, AdoptedByTheContextAndTemporariesTakeNoSlot) {
    CIPDataObject* d =
        ctx.adoptDataObject([this] { return std::make_unique<CIPProfilerObject>(&ctx, 3000); });
    auto* p = dynamic_cast<CIPProfilerObject*>(d);
    ASSERT_NE(p, nullptr);
    const Series s = sine(3000, 100.0, 500.0);
    for (int i = 0; i < 3000; ++i) p->data[i] = static_cast<float>(s[static_cast<size_t>(i)]);
    ASSERT_TRUE(p->computeRoughnessTIR(0, 2999, 100, 3));
    ASSERT_TRUE(p->computeWaviness(0, 2999, 100));
    int used = 0;
    for (const auto& o : ctx.dataObjects) used += o ? 1 : 0;
    EXPECT_EQ(used, 1);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(p->data[i], static_cast<float>(s[static_cast<size_t>(i)])) << i;
}

// ---- reduction and expansion ------------------------------------------------------------------

using CIPProfilerMapTest = CIPProfilerTest;

TEST_F(CIPProfilerMapTest, TenSamplesIntoThreeEntries) {
    const Series x = {4, 8, 3, 1, 0, 5, 7, 2, 6, 9};
    auto src = make(x);
    CIPProfilerObject r(&ctx, 3);
    ASSERT_TRUE(r.mapData(src.get(), 0, 9));
    EXPECT_EQ(r.reduction, 3);
    EXPECT_EQ(r.remainder, 1);
    EXPECT_EQ(r.mapStart, 0);
    EXPECT_EQ(r.mapEnd, 9);
    EXPECT_EQ(r.sourceCount, 10);
    EXPECT_FLOAT_EQ(r.data[0], 15.0f / 3);
    EXPECT_FLOAT_EQ(r.data[1], 6.0f / 3);
    EXPECT_FLOAT_EQ(r.data[2], 24.0f / 4);  // the leftover sample joins the last block

    auto out = make(Series(10, -99.0));
    ASSERT_TRUE(r.mapOutData(out.get()));
    const Series want = expand(blockMeans(x, 0, 10, 3), 10);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out->data[i], want[static_cast<size_t>(i)], 1e-5) << i;
}

// Textbook: a mean line through block means of a ramp reproduces the ramp (each mean placed at
// its block centre). Here each mean sits at the first sample of its block, so the expanded ramp
// lies half a block above the source.
TEST_F(CIPProfilerMapTest, BlockMeansSitAtTheFirstSampleOfTheirBlock) {
    const int N = 4096;
    auto src = make(line(N, 0.0, 1.0));
    CIPProfilerObject r(&ctx, 2048);
    ASSERT_TRUE(r.mapData(src.get(), 0, N - 1));
    EXPECT_EQ(r.reduction, 2);
    EXPECT_EQ(r.remainder, 0);
    for (int j = 0; j < 2048; ++j) ASSERT_FLOAT_EQ(r.data[j], 2.0f * j + 0.5f) << j;
    auto out = make(Series(N, 0.0));
    ASSERT_TRUE(r.mapOutData(out.get()));
    for (int i = 0; i < N; ++i) {
        const double textbook = i;
        ASSERT_NEAR(out->data[i], textbook + 0.5, 1e-3) << i;
    }
}

TEST_F(CIPProfilerMapTest, StretchIsClampedAndExpansionStaysInsideIt) {
    const Series x = line(50, 10.0, -0.5);
    auto src = make(x);
    CIPProfilerObject r(&ctx, 5);
    ASSERT_TRUE(r.mapData(src.get(), -7, 200));
    EXPECT_EQ(r.mapStart, 0);
    EXPECT_EQ(r.mapEnd, 49);
    ASSERT_TRUE(r.mapData(src.get(), 10, 31));  // 22 samples: reduction 4, remainder 2
    EXPECT_EQ(r.reduction, 4);
    EXPECT_EQ(r.remainder, 2);
    auto out = make(Series(50, -7.0));
    ASSERT_TRUE(r.mapOutData(out.get()));
    const Series want = expand(blockMeans(x, 10, 22, 5), 22);
    for (int i = 0; i < 50; ++i) {
        if (i < 10 || i > 31)
            EXPECT_EQ(out->data[i], -7.0f) << i;
        else
            EXPECT_NEAR(out->data[i], want[static_cast<size_t>(i - 10)], 1e-4) << i;
    }
}

TEST_F(CIPProfilerMapTest, RefusesStretchesShorterThanTheSeries) {
    auto src = make(line(20, 0.0, 1.0));
    CIPProfilerObject r(&ctx, 5);
    struct Case {
        int a, b;
    };
    for (const Case c : {Case{0, 3}, Case{7, 6}, Case{30, 40}, Case{18, 100}, Case{-10, -1}}) {
        EXPECT_FALSE(r.mapData(src.get(), c.a, c.b)) << c.a << ".." << c.b;
        EXPECT_FALSE(r.mapped);
        EXPECT_EQ(r.reduction, 1);
    }
    EXPECT_FALSE(r.mapData(nullptr, 0, 19));
    // A larger work object than the series: no blocks of zero samples.
    auto work = std::make_unique<CIPProfilerObject>(&ctx, 40);
    auto out = make(Series(20, 0.0));
    EXPECT_FALSE(src->lowPassFilter(out.get(), work.get(), 5.0));
}

TEST_F(CIPProfilerMapTest, MapOutRefusesUnmappedOrOtherSizedTargets) {
    auto src = make(line(12, 0.0, 1.0));
    CIPProfilerObject r(&ctx, 4);
    auto out = make(Series(12, 0.0));
    EXPECT_FALSE(r.mapOutData(out.get()));
    ASSERT_TRUE(r.mapData(src.get(), 0, 11));
    auto other = make(Series(13, 3.0));
    EXPECT_FALSE(r.mapOutData(other.get()));
    EXPECT_EQ(values(*other), Series(13, 3.0));
    EXPECT_FALSE(r.mapOutData(nullptr));
}

TEST_F(CIPProfilerMapTest, SingleEntryExpandsToItsMean) {
    auto src = make(Series{1, 2, 3, 6});
    CIPProfilerObject r(&ctx, 1);
    ASSERT_TRUE(r.mapData(src.get(), 0, 3));
    auto out = make(Series(4, 0.0));
    ASSERT_TRUE(r.mapOutData(out.get()));
    EXPECT_EQ(values(*out), Series(4, 3.0));
}

// ---- smoothing --------------------------------------------------------------------------------

using CIPProfilerSmoothTest = CIPProfilerTest;

TEST_F(CIPProfilerSmoothTest, ImpulseResponseIsTheGaussianProfileFilter) {
    for (int width : {2, 3, 4, 5, 10, 31}) {
        SCOPED_TRACE(width);
        Series x(200, 0.0);
        x[100] = 1000.0;
        auto p = make(x);
        p->smooth(width);
        const Series w = gaussWeights(width);
        const int h = static_cast<int>(w.size()) / 2;
        for (int i = 0; i < 200; ++i) {
            const int d = i - 100;
            const double want = std::abs(d) <= h ? 1000.0 * w[static_cast<size_t>(d + h)] : 0.0;
            EXPECT_NEAR(p->data[i], want, 1e-3) << i;
        }
    }
}

TEST_F(CIPProfilerSmoothTest, KernelValuesForSmallWidths) {
    struct Case {
        int width;
        Series taps;  // centre outward
    };
    const Case cases[] = {{4, {0.42799, 0.24215, 0.04386}},
                          {5, {0.42799, 0.24215, 0.04386}},
                          {2, {0.70867, 0.14566}}};
    for (const Case& c : cases) {
        Series x(40, 0.0);
        x[20] = 1.0;
        auto p = make(x);
        p->smooth(c.width);
        for (size_t k = 0; k < c.taps.size(); ++k) {
            EXPECT_NEAR(p->data[20 + k], c.taps[k], 2e-5) << c.width << " tap " << k;
            EXPECT_NEAR(p->data[20 - k], c.taps[k], 2e-5) << c.width << " tap -" << k;
        }
        EXPECT_EQ(p->data[20 + c.taps.size()], 0.0f);
    }
}

TEST_F(CIPProfilerSmoothTest, WidthsBelowTwoChangeNothing) {
    const Series x = {5, -3, 8, 1, 0, 2, 9, -4, 7, 6, 1, 3};
    for (int width : {1, 0, -1, -6}) {
        auto p = make(x);
        p->smooth(width);
        EXPECT_EQ(values(*p), x) << width;
    }
}

TEST_F(CIPProfilerSmoothTest, StraightLinesPassUnchanged) {
    struct Case {
        int n, width;
    };
    // The last three are shorter than h + 10: the edge windows shrink to the samples present.
    for (const Case c :
         {Case{100, 5}, Case{100, 21}, Case{60, 50}, Case{13, 21}, Case{11, 20}, Case{30, 41}}) {
        const Series x = line(c.n, 3.0, 0.25);
        auto p = make(x);
        p->smooth(c.width);
        for (int i = 0; i < c.n; ++i)
            ASSERT_NEAR(p->data[i], x[static_cast<size_t>(i)], 1e-4)
                << c.n << "/" << c.width << " @" << i;
    }
}

TEST_F(CIPProfilerSmoothTest, EdgesAreContinuedByAShiftedCopy) {
    Series x(40);
    for (int i = 0; i < 40; ++i) x[static_cast<size_t>(i)] = 0.02 * i * i + 5.0 * std::sin(0.7 * i);
    for (int width : {9, 62}) {  // 62: h = 31, so the edge windows hold 9 samples only
        auto p = make(x);
        p->smooth(width);
        const Series want = smoothRef(x, width);
        for (int i = 0; i < 40; ++i)
            EXPECT_NEAR(p->data[i], want[static_cast<size_t>(i)], 2e-3) << width << " @" << i;
    }
}

TEST_F(CIPProfilerSmoothTest, KernelWiderThanTheSeriesLeavesItAlone) {
    const Series x = {1, 4, 2, 8, 5};
    auto p = make(x);
    p->smooth(11);  // h = 5 >= N
    EXPECT_EQ(values(*p), x);
}

// ---- mean line and subtraction -----------------------------------------------------------------

using CIPProfilerLowPassTest = CIPProfilerTest;

TEST_F(CIPProfilerLowPassTest, MeanLineOfALine) {
    const Series x = line(300, -20.0, 0.5);
    auto p = make(x);
    auto out = make(Series(300, 0.0));
    auto sameSize = std::make_unique<CIPProfilerObject>(&ctx, 300);
    ASSERT_TRUE(p->lowPassFilter(out.get(), sameSize.get(), 20.0));
    for (int i = 0; i < 300; ++i) ASSERT_NEAR(out->data[i], x[static_cast<size_t>(i)], 1e-3) << i;

    // Three samples per block: the mean line is the line moved by one sample's rise, as the
    // means sit at the block starts (textbook: the line itself).
    auto third = std::make_unique<CIPProfilerObject>(&ctx, 100);
    ASSERT_TRUE(p->lowPassFilter(out.get(), third.get(), 20.0));
    EXPECT_EQ(third->reduction, 3);
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR(out->data[i], x[static_cast<size_t>(i)] + 0.5, 1e-3) << i;
    EXPECT_FALSE(p->lowPassFilter(nullptr, third.get(), 20.0));
}

TEST_F(CIPProfilerLowPassTest, MeanLineMatchesDirectFilter) {
    Series x = sine(600, 50.0, 150.0);
    for (int i = 0; i < 600; ++i) x[static_cast<size_t>(i)] += 8.0 * std::sin(2.1 * i);
    auto p = make(x);
    auto out = make(Series(600, 0.0));
    auto work = std::make_unique<CIPProfilerObject>(&ctx, 200);
    ASSERT_TRUE(p->lowPassFilter(out.get(), work.get(), 36.0));  // 12 reduced samples
    const Series want = expand(smoothRef(blockMeans(x, 0, 600, 200), 12), 600);
    for (int i = 0; i < 600; ++i)
        ASSERT_NEAR(out->data[i], want[static_cast<size_t>(i)], 2e-3) << i;
}

TEST_F(CIPProfilerLowPassTest, SubtractDataBuffer) {
    auto a = make(Series{5, 7, 9});
    auto b = make(Series{1, 2, 3});
    ASSERT_TRUE(a->subtractDataBuffer(b.get()));
    EXPECT_EQ(values(*a), (Series{4, 5, 6}));
    auto c = make(Series{1, 2});
    EXPECT_FALSE(a->subtractDataBuffer(c.get()));
    EXPECT_FALSE(a->subtractDataBuffer(nullptr));
    EXPECT_EQ(values(*a), (Series{4, 5, 6}));
}

// ---- waviness ----------------------------------------------------------------------------------

using CIPProfilerWavinessTest = CIPProfilerTest;

TEST_F(CIPProfilerWavinessTest, StraightLineHasNoWaviness) {
    for (int n : {500, 4096}) {  // whole blocks: see BlockMeansSitAtTheFirstSampleOfTheirBlock
        const Series x = line(n, 100.0, 0.75);
        auto p = make(x);
        ASSERT_TRUE(p->computeWaviness(0, n - 1, 80)) << n;
        EXPECT_EQ(p->wavinessWa, 0.0f) << n;
        EXPECT_NEAR(p->wavinessWq, 0.0f, 0.05f) << n;
        EXPECT_EQ(values(*p), values(*make(x)));  // the series itself is untouched
    }
}

TEST_F(CIPProfilerWavinessTest, MatchesDirectComputation) {
    Series x = sine(1400, 300.0, 400.0);
    for (int i = 0; i < 1400; ++i)
        x[static_cast<size_t>(i)] += 40.0 * std::sin(2.0 * std::numbers::pi * i / 7.0) + 0.1 * i;
    auto p = make(x);
    const int start = 150, end = 1149, cutoff = 50;
    ASSERT_TRUE(p->computeWaviness(start, end, cutoff));
    // 1000 samples into 1000 entries: the mean line is the filtered stretch itself.
    const Series stretch(x.begin() + start, x.begin() + end + 1);
    Series w = smoothRef(stretch, cutoff);
    const int n = static_cast<int>(w.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        sx += i;
        sy += w[static_cast<size_t>(i)];
        sxx += double(i) * i;
        sxy += i * w[static_cast<size_t>(i)];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double icpt = (sy - slope * sx) / n;
    for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] -= icpt + slope * i;
    EXPECT_NEAR(p->wavinessWq, stdDev(w, 0, n - 1), 0.02);
    EXPECT_NEAR(p->wavinessWa, raTrunc(w, 0, n - 1), 0.01);
    EXPECT_GT(p->wavinessWq, 150.0f);
}

TEST_F(CIPProfilerWavinessTest, EmptyStretchIsRefused) {
    auto p = make(line(100, 0.0, 1.0));
    p->wavinessWa = 7.0f;
    p->wavinessWq = 8.0f;
    struct Case {
        int a, b;
    };
    for (const Case c : {Case{50, 49}, Case{10, -5}, Case{100, 200}, Case{-9, -1}}) {
        EXPECT_FALSE(p->computeWaviness(c.a, c.b, 10)) << c.a << ".." << c.b;
        EXPECT_FALSE(p->computeRoughnessTIR(c.a, c.b, 10, 3)) << c.a << ".." << c.b;
    }
    EXPECT_EQ(p->wavinessWa, 7.0f);
    EXPECT_EQ(p->wavinessWq, 8.0f);
    // A stretch reaching past the series is taken up to its end.
    EXPECT_TRUE(p->computeWaviness(60, 500, 10));
    EXPECT_TRUE(p->computeRoughnessTIR(-20, 30, 10, 3));
}

// ---- roughness ---------------------------------------------------------------------------------

using CIPProfilerRoughnessTest = CIPProfilerTest;

TEST_F(CIPProfilerRoughnessTest, MatchesDirectComputation) {
    const int N = 4300, start = 100, end = 4195, cutoff = 400, lambdaS = 3;
    const int count = end - start + 1;  // 4096: 2048 pairs
    Series x = sine(N, 100.0, 16.0, 0.3);
    for (int i = 0; i < N; ++i)
        x[static_cast<size_t>(i)] += 600.0 * std::sin(2.0 * std::numbers::pi * i / 3000.0);
    auto p = make(x);
    ASSERT_TRUE(p->computeRoughnessTIR(start, end, cutoff, lambdaS));

    EXPECT_NEAR(p->tir, rangeOf(crossRef(x, lambdaS), start, end), 0.05);

    const Series meanLine = expand(smoothRef(blockMeans(x, start, count, 2048), cutoff / 2), count);
    Series rough(static_cast<size_t>(N), 0.0);  // the rest of the copy stays cleared
    for (int k = 0; k < count; ++k)
        rough[static_cast<size_t>(k)] =
            x[static_cast<size_t>(start + k)] - meanLine[static_cast<size_t>(k)];
    const Series filtered = crossRef(rough, lambdaS);
    EXPECT_NEAR(p->roughnessRq, stdDev(filtered, 0, count - 1), 0.02);
    EXPECT_NEAR(p->roughnessRa, raTrunc(filtered, 0, count - 1), 0.01);
    EXPECT_GT(p->roughnessRq, 60.0f);
    EXPECT_EQ(values(*p), values(*make(x)));
}

TEST_F(CIPProfilerRoughnessTest, LongWaveHasNearlyNoRoughnessAndItsPeakToValleyAsTir) {
    const int N = 4096;
    const Series x = sine(N, 1000.0, 2048.0);
    auto p = make(x);
    ASSERT_TRUE(p->computeRoughnessTIR(0, N - 1, 80, 5));
    EXPECT_NEAR(p->tir, 2000.0f, 2.0f);
    EXPECT_LT(p->roughnessRa, 5.0f);
    EXPECT_LT(p->roughnessRq, 5.0f);
}

}  // namespace
