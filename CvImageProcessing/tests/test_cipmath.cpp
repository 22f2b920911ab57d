#include "CvImageProcessing/cipmath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Unit-offset n x n matrix built on the toolbox's own allocator, released on scope exit.
struct Mat {
    Mat(CIPMath& m, int rows, int cols)
        : math(m), r(rows), c(cols), a(m.dmatrix(1, rows, 1, cols)) {}
    ~Mat() { math.free_dmatrix(a, 1, r, 1, c); }
    CIPMath& math;
    int r, c;
    double** a;
};

// Solution of a 3x3 system by Cramer's rule, independent of the code under test.
std::vector<double> cramer3(const double A[9], const double b[3]) {
    auto det = [](const double m[9]) {
        return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
    };
    const double d = det(A);
    std::vector<double> x(3);
    for (int k = 0; k < 3; ++k) {
        double m[9];
        std::copy(A, A + 9, m);
        for (int i = 0; i < 3; ++i) m[i * 3 + k] = b[i];
        x[static_cast<size_t>(k)] = det(m) / d;
    }
    return x;
}

std::vector<std::complex<double>> naiveDft(const std::vector<double>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> s = 0.0;
        for (size_t j = 0; j < n; ++j)
            s += x[j] *
                 std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * j) / static_cast<double>(n));
        out[k] = s;
    }
    return out;
}

std::vector<float> randomFloats(size_t n, unsigned seed, float lo = -100.0f, float hi = 100.0f) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v) x = dist(gen);
    return v;
}

}  // namespace

// ---------------------------------------------------------------- peak record, object

TEST(CIPMathPeakInfo, FieldOrderAndWidthsAreFixed) {
    EXPECT_TRUE(std::is_standard_layout_v<CIPPeakInfo>);
    EXPECT_EQ(offsetof(CIPPeakInfo, edgePeak), 0u);
    EXPECT_EQ(offsetof(CIPPeakInfo, defaultedPeak), 1u);
    EXPECT_EQ(offsetof(CIPPeakInfo, valleyLeft), 2u);
    EXPECT_EQ(offsetof(CIPPeakInfo, start), 4u);
    EXPECT_EQ(offsetof(CIPPeakInfo, loc), 8u);
    EXPECT_EQ(offsetof(CIPPeakInfo, end), 12u);
    EXPECT_EQ(offsetof(CIPPeakInfo, height), 16u);
    EXPECT_EQ(offsetof(CIPPeakInfo, centroid), 20u);
    EXPECT_EQ(offsetof(CIPPeakInfo, width), 24u);
    EXPECT_EQ(offsetof(CIPPeakInfo, reserved1), 28u);
    EXPECT_EQ(offsetof(CIPPeakInfo, reserved2), 32u);
    EXPECT_EQ(offsetof(CIPPeakInfo, sum), 36u);
    EXPECT_EQ(sizeof(CIPPeakInfo), 40u);
}

TEST(CIPMathPeakInfo, InitResetsAllButSumAndAssignmentCopiesEverything) {
    CIPPeakInfo p;
    EXPECT_FALSE(p.edgePeak || p.defaultedPeak || p.valleyLeft);
    EXPECT_EQ(p.start, 0);
    EXPECT_EQ(p.loc, 0);
    EXPECT_EQ(p.end, 0);
    EXPECT_EQ(p.height, -1.0f);
    EXPECT_EQ(p.centroid, 0.0f);
    EXPECT_EQ(p.width, -1.0f);
    EXPECT_EQ(p.reserved1, -1.0f);
    EXPECT_EQ(p.reserved2, -1.0f);
    p.edgePeak = p.valleyLeft = true;
    p.loc = 7;
    p.height = 3.5f;
    p.sum = 12.0f;
    CIPPeakInfo q;
    q = p;
    EXPECT_TRUE(q.edgePeak && q.valleyLeft);
    EXPECT_EQ(q.loc, 7);
    EXPECT_EQ(q.height, 3.5f);
    EXPECT_EQ(q.sum, 12.0f);
    p.init();
    EXPECT_EQ(p.loc, 0);
    EXPECT_EQ(p.height, -1.0f);
    EXPECT_EQ(p.sum, 12.0f);
}

TEST(CIPMathObject, SharedObjectIsOneAndStartsAtZero) {
    CIPMath& a = cipMath();
    EXPECT_EQ(&a, &cipMath());
    CIPMath fresh;
    EXPECT_EQ(fresh.kernelLength, 0);
    EXPECT_EQ(fresh.seriesLength, 0);
    EXPECT_EQ(fresh.smoothTarget, nullptr);
    EXPECT_TRUE(fresh.kernel.empty());
    EXPECT_TRUE(fresh.smoothScratch.empty());
}

TEST(CIPMathObject, UnitOffsetAllocatorsCoverOneToN) {
    CIPMath m;
    int* iv = m.ivector(1, 5);
    double* dv = m.dvector(1, 5);
    for (int i = 1; i <= 5; ++i) {
        iv[i] = i;
        dv[i] = i * 0.5;
    }
    EXPECT_EQ(iv[5], 5);
    EXPECT_EQ(dv[5], 2.5);
    m.free_ivector(iv, 1, 5);
    m.free_dvector(dv, 1, 5);
    double** a = m.dmatrix(1, 3, 1, 4);
    // Rows lie in one row-major block.
    EXPECT_EQ(a[2], a[1] + 5);
    EXPECT_EQ(a[3], a[2] + 5);
    a[3][4] = 9.0;
    EXPECT_EQ(a[3][4], 9.0);
    m.free_dmatrix(a, 1, 3, 1, 4);
}

// ---------------------------------------------------------------- linear algebra

TEST(CIPMathLinearAlgebra, LuDecompMatchesDirectSolve) {
    CIPMath m;
    double A[9] = {2, -1, 3, 4, 5, -2, -3, 1, 7};
    const double A0[9] = {2, -1, 3, 4, 5, -2, -3, 1, 7};
    double b[3] = {5, -1, 8};
    const double b0[3] = {5, -1, 8};
    const auto ref = cramer3(A0, b0);
    ASSERT_TRUE(m.luDecomp(A, b, 3));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], ref[static_cast<size_t>(i)], 1e-12);
    EXPECT_TRUE(std::equal(A, A + 9, A0));  // A is not changed
}

TEST(CIPMathLinearAlgebra, ZeroRowFailsAndLeavesInputs) {
    CIPMath m;
    Mat a(m, 2, 2);
    a.a[1][1] = 1;
    a.a[1][2] = 2;
    a.a[2][1] = 0;
    a.a[2][2] = 0;
    int indx[3] = {0, 0, 0};
    double d = 0;
    EXPECT_FALSE(m.luDecomposition(a.a, 2, indx, &d));
    EXPECT_EQ(a.a[1][1], 1.0);
    EXPECT_EQ(a.a[1][2], 2.0);
    double A[4] = {1, 2, 0, 0};
    double b[2] = {3, 4};
    EXPECT_FALSE(m.luDecomp(A, b, 2));
    EXPECT_EQ(b[0], 3.0);
    EXPECT_EQ(b[1], 4.0);
}

TEST(CIPMathLinearAlgebra, EqualRowsPivotStandInVersusGaussJordan) {
    CIPMath m;
    Mat a(m, 2, 2);
    a.a[1][1] = 1;
    a.a[1][2] = 2;
    a.a[2][1] = 1;
    a.a[2][2] = 2;
    int indx[3] = {0, 0, 0};
    double d = 0;
    EXPECT_TRUE(m.luDecomposition(a.a, 2, indx, &d));
    EXPECT_EQ(a.a[2][2], static_cast<double>(1.0e-20f));
    EXPECT_NEAR(a.a[2][2], 9.99999968e-21, 1e-28);
    EXPECT_NE(a.a[2][2], 1.0e-20);  // the single-precision constant, not the double one

    Mat g(m, 2, 2), rhs(m, 2, 1);
    g.a[1][1] = 1;
    g.a[1][2] = 2;
    g.a[2][1] = 1;
    g.a[2][2] = 2;
    rhs.a[1][1] = 1;
    rhs.a[2][1] = 1;
    EXPECT_FALSE(m.gaussj(g.a, 2, rhs.a, 1));

    double flat[4] = {1, 2, 1, 2};
    double b[2] = {1, 1};
    EXPECT_FALSE(m.gaussJordanElimination(flat, b, 2));
    // Nearly singular: the single right-hand side form refuses pivots of 1e-19 and below.
    double tiny[4] = {1, 0, 0, 1e-19};
    double bt[2] = {1, 1};
    EXPECT_FALSE(m.gaussJordanElimination(tiny, bt, 2));
}

TEST(CIPMathLinearAlgebra, GaussJordanInvertsAndSolves) {
    CIPMath m;
    const double A0[9] = {2, -1, 3, 4, 5, -2, -3, 1, 7};
    const double b0[3] = {5, -1, 8};
    const auto ref = cramer3(A0, b0);
    Mat a(m, 3, 3), b(m, 3, 1);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) a.a[i][j] = A0[(i - 1) * 3 + j - 1];
        b.a[i][1] = b0[i - 1];
    }
    ASSERT_TRUE(m.gaussj(a.a, 3, b.a, 1));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(b.a[i][1], ref[static_cast<size_t>(i - 1)], 1e-12);
        for (int j = 1; j <= 3; ++j) {
            double s = 0;
            for (int k = 1; k <= 3; ++k) s += A0[(i - 1) * 3 + k - 1] * a.a[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
    double flat[9];
    std::copy(A0, A0 + 9, flat);
    double bb[3] = {5, -1, 8};
    ASSERT_TRUE(m.gaussJordanElimination(flat, bb, 3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(bb[i], ref[static_cast<size_t>(i)], 1e-12);
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += A0[i * 3 + k] * flat[k * 3 + j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
}

TEST(CIPMathLinearAlgebra, SvdReconstructsMatrix) {
    CIPMath m;
    const int rows = 5, cols = 3;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-3, 3);
    double A[rows][cols];
    Mat a(m, rows, cols), v(m, cols, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) a.a[i + 1][j + 1] = A[i][j] = dist(gen);
    std::vector<double> w(cols + 1);
    ASSERT_TRUE(m.dsvdcmp(a.a, rows, cols, w.data(), v.a));
    for (int j = 1; j <= cols; ++j) EXPECT_GE(w[static_cast<size_t>(j)], 0.0);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            double s = 0;
            for (int k = 1; k <= cols; ++k) s += a.a[i][k] * w[static_cast<size_t>(k)] * v.a[j][k];
            EXPECT_NEAR(s, A[i - 1][j - 1], 1e-12);
        }
}

TEST(CIPMathLinearAlgebra, SingleValDecompSolvesAndDropsTinySingularValues) {
    CIPMath m;
    // Rank-deficient: the minimum-norm solution.
    double A[4] = {1, 1, 1, 1};
    double b[2] = {2, 2};
    ASSERT_TRUE(m.singleValDecomp(A, b, 2));
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_NEAR(b[1], 1.0, 1e-12);
    EXPECT_EQ(A[0], 1.0);

    // Full rank square system agrees with a direct solve.
    const double A0[9] = {2, -1, 3, 4, 5, -2, -3, 1, 7};
    const double b0[3] = {5, -1, 8};
    const auto ref = cramer3(A0, b0);
    double As[9];
    std::copy(A0, A0 + 9, As);
    double bs[3] = {5, -1, 8};
    ASSERT_TRUE(m.singleValDecomp(As, bs, 3));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(bs[i], ref[static_cast<size_t>(i)], 1e-12);

    // Over-determined: least-squares line through (0,1), (1,3), (2,5), (3,8).
    double L[8] = {1, 0, 1, 1, 1, 2, 1, 3};
    double y[4] = {1, 3, 5, 8};
    double x[2] = {0, 0};
    ASSERT_TRUE(m.singleValDecomp(L, y, x, 4, 2));
    // Normal equations: [4 6; 6 14] c = [17; 37].
    EXPECT_NEAR(x[0], (14.0 * 17 - 6.0 * 37) / (4.0 * 14 - 36), 1e-12);
    EXPECT_NEAR(x[1], (4.0 * 37 - 6.0 * 17) / (4.0 * 14 - 36), 1e-12);
    EXPECT_EQ(y[3], 8.0);

    // Fewer equations than unknowns: refused, x untouched.
    double W[2] = {1, 1};
    double wb[1] = {2};
    double wx[2] = {-7, -7};
    EXPECT_FALSE(m.singleValDecomp(W, wb, wx, 1, 2));
    EXPECT_EQ(wx[0], -7.0);
    EXPECT_EQ(wx[1], -7.0);
}

TEST(CIPMathLinearAlgebra, PythagAvoidsOverflowAndMproveRefines) {
    CIPMath m;
    EXPECT_DOUBLE_EQ(m.dpythag(3, -4), 5.0);
    EXPECT_DOUBLE_EQ(m.dpythag(1e200, 1e200), std::sqrt(2.0) * 1e200);
    EXPECT_DOUBLE_EQ(m.dpythag(1e-200, 1e-200), std::sqrt(2.0) * 1e-200);
    EXPECT_EQ(m.dpythag(0, 0), 0.0);

    const double A0[9] = {2, -1, 3, 4, 5, -2, -3, 1, 7};
    const double b0[3] = {5, -1, 8};
    const auto ref = cramer3(A0, b0);
    Mat a(m, 3, 3), lu(m, 3, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) a.a[i][j] = lu.a[i][j] = A0[(i - 1) * 3 + j - 1];
    int indx[4];
    double d;
    ASSERT_TRUE(m.luDecomposition(lu.a, 3, indx, &d));
    double b[4] = {0, 5, -1, 8};
    double x[4] = {0, ref[0] + 1e-3, ref[1] - 2e-3, ref[2] + 5e-4};
    m.mprove(a.a, lu.a, 3, indx, b, x);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x[i], ref[static_cast<size_t>(i - 1)], 1e-12);
}

TEST(CIPMathLinearAlgebra, CovsrtSpreadsFittedBlockAndZeroesHeldParameters) {
    CIPMath m;
    Mat c(m, 3, 3);
    c.a[1][1] = 1;
    c.a[1][2] = c.a[2][1] = 2;
    c.a[2][2] = 4;
    c.a[3][3] = 99;  // outside the fitted block: cleared
    int ia[4] = {0, 1, 0, 1};
    m.covsrt(c.a, 3, ia, 2);
    const double want[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 2}, {0, 0, 0, 0}, {0, 2, 0, 4}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(c.a[i][j], want[i][j]) << i << "," << j;
}

// ---------------------------------------------------------------- special functions

TEST(CIPMathSpecial, GammqKnownValuesAndClosedForms) {
    CIPMath m;
    float q = -1;
    ASSERT_TRUE(m.gammq(1.0f, 1.0f, q));  // series
    EXPECT_NEAR(q, std::exp(-1.0), 1e-6);
    ASSERT_TRUE(m.gammq(1.0f, 3.0f, q));  // continued fraction
    EXPECT_NEAR(q, 0.049787, 1e-6);
    // Q(1,x) = e^-x, Q(2,x) = e^-x (1 + x), Q(3,x) = e^-x (1 + x + x^2/2), on both paths.
    for (float x : {0.1f, 0.9f, 1.99f, 2.0f, 2.5f, 4.0f, 7.5f}) {
        const double e = std::exp(-static_cast<double>(x));
        ASSERT_TRUE(m.gammq(1.0f, x, q));
        EXPECT_NEAR(q, e, 2e-6) << x;
        ASSERT_TRUE(m.gammq(2.0f, x, q));
        EXPECT_NEAR(q, e * (1 + x), 2e-6) << x;
        ASSERT_TRUE(m.gammq(3.0f, x, q));
        EXPECT_NEAR(q, e * (1 + x + x * x / 2), 2e-6) << x;
    }
}

TEST(CIPMathSpecial, GammqRefusesInvalidArguments) {
    CIPMath m;
    float q = 5;
    EXPECT_FALSE(m.gammq(1.0f, 0.0f, q));  // the series reports x <= 0
    EXPECT_FALSE(m.gammq(0.0f, 1.0f, q));
    EXPECT_FALSE(m.gammq(-1.0f, 1.0f, q));
    EXPECT_FALSE(m.gammq(1.0f, -0.5f, q));
    float gamser = 3, gln = 0;
    EXPECT_FALSE(m.gser(&gamser, 2.0f, 0.0f, &gln));
    EXPECT_EQ(gamser, 0.0f);
    EXPECT_NEAR(gln, 0.0f, 1e-6);  // ln Gamma(2) = 0
}

TEST(CIPMathSpecial, GammqFailsWhenTheMethodDoesNotConverge) {
    CIPMath m;
    float q = 5;
    // x just below a + 1 with a large a needs far more than 100 series terms.
    EXPECT_FALSE(m.gammq(10000.0f, 9990.0f, q));
    float gamser = 7, gln = 0;
    EXPECT_FALSE(m.gser(&gamser, 10000.0f, 9990.0f, &gln));
    EXPECT_EQ(gamser, 7.0f);  // not written without convergence
}

TEST(CIPMathSpecial, GammlnMatchesLgamma) {
    CIPMath m;
    for (float x : {0.1f, 0.5f, 1.0f, 1.5f, 2.5f, 7.0f, 10.0f, 33.3f, 100.0f}) {
        const double ref = std::lgamma(static_cast<double>(x));
        EXPECT_NEAR(m.gammln(x), ref, 1e-6 * std::max(1.0, std::fabs(ref))) << x;
    }
}

TEST(CIPMathSpecial, Ran1RepeatsForSameSeedAndStaysInRange) {
    CIPMath m;
    long s1 = -12345;
    std::vector<double> first;
    for (int i = 0; i < 2000; ++i) first.push_back(m.ran1(&s1));
    long s2 = -12345;
    double sum = 0;
    for (int i = 0; i < 2000; ++i) {
        const double v = m.ran1(&s2);
        EXPECT_EQ(v, first[static_cast<size_t>(i)]);
        EXPECT_GT(v, 0.0);
        EXPECT_LE(v, 0.99999988);
        sum += v;
    }
    EXPECT_NEAR(sum / 2000, 0.5, 0.03);
    // A seed outside the generator's 31-bit range still gives deviates in range.
    long big = -(1L << 40);
    for (int i = 0; i < 100; ++i) {
        const double v = m.ran1(&big);
        EXPECT_GT(v, 0.0);
        EXPECT_LE(v, 0.99999988);
    }
}

TEST(CIPMathSpecial, GeneratorStateIsSharedByAllObjects) {
    CIPMath a, b;
    long s1 = -777;
    std::vector<double> one;
    for (int i = 0; i < 10; ++i) one.push_back(a.ran1(&s1));
    long s2 = -777;
    std::vector<double> mixed;
    for (int i = 0; i < 10; ++i) mixed.push_back((i % 2 ? a : b).ran1(&s2));
    EXPECT_EQ(one, mixed);
}

TEST(CIPMathSpecial, GasdevIsStandardNormal) {
    CIPMath m;
    long seed = -99;
    double s = 0, s2 = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double v = m.gasdev(&seed);
        s += v;
        s2 += v * v;
    }
    EXPECT_NEAR(s / n, 0.0, 0.03);
    EXPECT_NEAR(s2 / n, 1.0, 0.05);
}

// ---------------------------------------------------------------- sorts

TEST(CIPMathSort, SortIsAscendingAcrossMethodThresholds) {
    CIPMath m;
    for (int n : {0, 1, 2, 7, 19, 20, 21, 49, 50, 51, 1000}) {
        auto v = randomFloats(static_cast<size_t>(n), static_cast<unsigned>(n) + 1);
        auto ref = v;
        std::sort(ref.begin(), ref.end());
        m.sort(v.data(), n);
        EXPECT_EQ(v, ref) << n;
        auto d = randomFloats(static_cast<size_t>(n), static_cast<unsigned>(n) + 3);
        auto dref = d;
        std::sort(dref.begin(), dref.end(), std::greater<float>());
        m.invertsort(d.data(), n);
        EXPECT_EQ(d, dref) << n;
    }
}

TEST(CIPMathSort, EachMethodHandlesDuplicatesAndPresortedInput) {
    CIPMath m;
    std::vector<std::vector<float>> inputs;
    std::vector<float> dup(300);
    for (size_t i = 0; i < dup.size(); ++i) dup[i] = static_cast<float>(i % 5);
    inputs.push_back(dup);
    std::vector<float> asc(300), desc(300);
    for (size_t i = 0; i < 300; ++i) {
        asc[i] = static_cast<float>(i);
        desc[i] = static_cast<float>(300 - i);
    }
    inputs.push_back(asc);
    inputs.push_back(desc);
    inputs.push_back(std::vector<float>(300, 2.5f));
    for (const auto& in : inputs) {
        auto ref = in;
        std::sort(ref.begin(), ref.end());
        auto a = in, b = in, c = in, d = in;
        m.piksort(static_cast<int>(a.size()), a.data());
        m.shellsort(b.size(), b.data());
        EXPECT_TRUE(m.quicksort(c.size(), c.data()));
        m.invertpiksort(static_cast<int>(d.size()), d.data());
        EXPECT_EQ(a, ref);
        EXPECT_EQ(b, ref);
        EXPECT_EQ(c, ref);
        std::reverse(ref.begin(), ref.end());
        EXPECT_EQ(d, ref);
    }
    std::vector<float> r = {1, 2, 3, 4};
    m.invertBuffer(r.data(), 4);
    EXPECT_EQ(r, (std::vector<float>{4, 3, 2, 1}));
}

TEST(CIPMathSort, InsertionSortIsStableOnSignedZeros) {
    // -0 and +0 compare equal: a stable sort keeps their order.
    CIPMath m;
    std::vector<float> v = {1.0f, 0.0f, -0.0f, 0.0f, -1.0f, -0.0f};
    m.piksort(static_cast<int>(v.size()), v.data());
    EXPECT_EQ(v[0], -1.0f);
    EXPECT_FALSE(std::signbit(v[1]));
    EXPECT_TRUE(std::signbit(v[2]));
    EXPECT_FALSE(std::signbit(v[3]));
    EXPECT_TRUE(std::signbit(v[4]));
}

TEST(CIPMathSort, SignedZeroOrderOfEachFloatMethod) {
    // -0 and +0 compare equal, so their final order shows how each method moves equal values.
    std::vector<float> in;
    for (int i = 0; i < 25; ++i) in.push_back(i % 3 == 0 ? 0.0f : (i % 3 == 1 ? -0.0f : 1.0f));
    auto signs = [](const std::vector<float>& v) {
        std::string s;
        for (float f : v) s += f != 0.0f ? '1' : (std::signbit(f) ? '-' : '+');
        return s;
    };
    CIPMath m;
    auto a = in, b = in, c = in;
    m.piksort(static_cast<int>(a.size()), a.data());
    m.shellsort(b.size(), b.data());
    m.invertpiksort(static_cast<int>(c.size()), c.data());
    EXPECT_EQ(signs(a), "+-+-+-+-+-+-+-+-+11111111") << "insertion";
    EXPECT_EQ(signs(b), "+-++-++-++-++----11111111") << "shell";
    EXPECT_EQ(signs(c), "11111111+-+-+-+-+-+-+-+-+") << "inverted insertion";
}

TEST(CIPMathSort, PeakRecordSortsByEachKey) {
    CIPMath m;
    for (int n : {5, 19, 20, 40}) {
        std::vector<CIPPeakInfo> p(static_cast<size_t>(n));
        std::mt19937 gen(static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i) {
            auto& r = p[static_cast<size_t>(i)];
            r.loc = static_cast<int32_t>(gen() % 1000);
            r.height = static_cast<float>(gen() % 50);
            r.width = static_cast<float>(gen() % 70);
            r.sum = static_cast<float>(gen() % 90);
            r.start = i;  // identity, to check that records move whole
            r.centroid = static_cast<float>(r.loc) + 0.5f;
        }
        auto whole = [](const std::vector<CIPPeakInfo>& v) {
            for (const auto& r : v) ASSERT_EQ(r.centroid, static_cast<float>(r.loc) + 0.5f);
        };
        auto q = p;
        m.invertsortSize(q.data(), n);
        whole(q);
        EXPECT_TRUE(std::is_sorted(q.begin(), q.end(),
                                   [](auto& a, auto& b) { return a.height > b.height; }));
        q = p;
        m.sortLocation(q.data(), n);
        whole(q);
        EXPECT_TRUE(
            std::is_sorted(q.begin(), q.end(), [](auto& a, auto& b) { return a.loc < b.loc; }));
        q = p;
        m.sortWidth(q.data(), n);
        EXPECT_TRUE(
            std::is_sorted(q.begin(), q.end(), [](auto& a, auto& b) { return a.width < b.width; }));
        q = p;
        m.sortSum(q.data(), n);
        EXPECT_TRUE(
            std::is_sorted(q.begin(), q.end(), [](auto& a, auto& b) { return a.sum < b.sum; }));
    }
}

TEST(CIPMathSort, InvertSortSizeKeepsEqualHeightsInOrderBelowTwenty) {
    CIPMath m;
    std::vector<CIPPeakInfo> p(19);
    for (int i = 0; i < 19; ++i) {
        p[static_cast<size_t>(i)].height = static_cast<float>(i % 3);
        p[static_cast<size_t>(i)].loc = i;
    }
    m.invertsortSize(p.data(), 19);
    for (size_t i = 1; i < p.size(); ++i) {
        ASSERT_GE(p[i - 1].height, p[i].height);
        if (p[i - 1].height == p[i].height) {
            EXPECT_LT(p[i - 1].loc, p[i].loc);
        }
    }
}

// Equal keys end in a fixed order: below twenty records the insertion sort keeps them in input
// order, from twenty on the shell sort's gaps decide it. Peak lists and reports depend on it.
TEST(CIPMathSort, PeakRecordTieOrderForEachKeyAndMethod) {
    using Sorter = void (CIPMath::*)(CIPPeakInfo*, int);
    struct Case {
        const char* name;
        Sorter sort;
        int n;
        const char* order;  // record numbers after sorting
    };
    const Case cases[] = {
        {"size 19", &CIPMath::invertsortSize, 19, "1 5 9 13 17 2 6 10 14 18 3 7 11 15 0 4 8 12 16"},
        {"size 25", &CIPMath::invertsortSize, 25,
         "13 1 17 5 21 9 2 6 10 14 18 22 3 7 11 15 19 23 12 0 16 4 20 8 24"},
        {"location 19", &CIPMath::sortLocation, 19,
         "0 3 6 9 12 15 18 2 5 8 11 14 17 1 4 7 10 13 16"},
        {"location 25", &CIPMath::sortLocation, 25,
         "0 18 15 3 21 9 6 24 12 14 23 20 17 8 5 2 11 13 1 19 16 4 22 10 7"},
        {"width 19", &CIPMath::sortWidth, 19, "0 2 5 7 10 12 15 17 1 4 6 9 11 14 16 3 8 13 18"},
        {"width 25", &CIPMath::sortWidth, 25,
         "0 5 2 7 17 22 10 15 12 20 1 6 16 4 14 11 21 9 19 24 13 8 18 23 3"},
        {"sum 19", &CIPMath::sortSum, 19, "1 4 7 10 13 16 0 3 6 9 12 15 18 2 5 8 11 14 17"},
        {"sum 25", &CIPMath::sortSum, 25,
         "13 1 19 16 4 22 10 7 21 18 15 24 12 0 9 6 3 17 14 2 20 8 5 23 11"},
    };
    CIPMath m;
    for (const auto& c : cases) {
        std::vector<CIPPeakInfo> p(static_cast<size_t>(c.n));
        for (int i = 0; i < c.n; ++i) {
            auto& r = p[static_cast<size_t>(i)];
            r.start = i;
            r.height = static_cast<float>(i * 7 % 4);
            r.loc = i * 5 % 3;
            r.width = static_cast<float>(i * 3 % 5 / 2);
            r.sum = static_cast<float>((c.n - i) % 3);
        }
        (m.*c.sort)(p.data(), c.n);
        std::string order;
        for (const auto& r : p) order += (order.empty() ? "" : " ") + std::to_string(r.start);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

// ---------------------------------------------------------------- polynomials, helpers

TEST(CIPMathPolynomial, HornerValueAndDerivative) {
    CIPMath m;
    float c[4] = {1, 2, 3, -1};
    EXPECT_FLOAT_EQ(m.evaluatePolynomial(2.0f, c, 4), 1 + 4 + 12 - 8);
    EXPECT_FLOAT_EQ(m.evaluatePolynomialDerivative(2.0f, c, 4), 2 + 12 - 12);
    EXPECT_FLOAT_EQ(m.evaluatePolynomial(5.0f, c, 1), 1.0f);
    EXPECT_EQ(m.evaluatePolynomialDerivative(5.0f, c, 1), 0.0f);
    EXPECT_FLOAT_EQ(m.evaluatePolynomialDerivative(5.0f, c, 2), 2.0f);
}

TEST(CIPMathRound, HalvesAwayFromZeroAndDefinedOutOfRange) {
    CIPMath m;
    struct Case {
        float x;
        int want;
    };
    const Case cases[] = {{2.5f, 3},        {-2.5f, -3},      {-0.4f, 0}, {0.4f, 0},
                          {2.49f, 2},       {-2.51f, -3},     {0.0f, 0},  {-0.5f, -1},
                          {1e20f, INT_MAX}, {-1e20f, INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(m.round(c.x), c.want) << c.x;
    EXPECT_EQ(m.round(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(m.round(7.6f, 0, 5), 5);
    EXPECT_EQ(m.round(-7.6f, 0, 5), 0);
    EXPECT_EQ(m.round(3.2f, 0, 5), 3);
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

// ---------------------------------------------------------------- Fourier transforms

TEST(CIPMathFft, EightSamplesGiveKnownHalfcomplexAndAmplitudes) {
    CIPMath m;
    float x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float hc[8];
    m.real1DFft(x, hc, 8);
    const float want[8] = {36, -4, -4, -4, -4, 1.6568542f, 4, 9.6568542f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(hc[i], want[i], 1e-4) << i;
    float amp[9];
    std::fill(amp, amp + 9, -1.0f);
    m.powerSpectrum(hc, amp, 8);
    const float wantAmp[5] = {36, 10.452503f, 5.6568542f, 4.3295688f, 4};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(amp[i], wantAmp[i], 1e-4) << i;
    EXPECT_EQ(amp[5], -1.0f);  // 5 amplitudes only
}

TEST(CIPMathFft, MatchesNaiveDftForOddAndEvenLengths) {
    CIPMath m;
    for (int n : {1, 2, 7, 8, 15, 64}) {
        auto xs = randomFloats(static_cast<size_t>(n), static_cast<unsigned>(n) * 11);
        const std::vector<double> xd(xs.begin(), xs.end());
        const auto ref = naiveDft(xd);
        std::vector<float> hc(static_cast<size_t>(n));
        m.real1DFft(xs.data(), hc.data(), n);
        const double tol = 1e-4 * n * 100;
        EXPECT_NEAR(hc[0], ref[0].real(), tol);
        for (int k = 1; k <= n / 2; ++k)
            EXPECT_NEAR(hc[static_cast<size_t>(k)], ref[static_cast<size_t>(k)].real(), tol);
        for (int k = 1; k < (n + 1) / 2; ++k)
            EXPECT_NEAR(hc[static_cast<size_t>(n - k)], ref[static_cast<size_t>(k)].imag(), tol);
        std::vector<float> amp(static_cast<size_t>(n) + 1, -1.0f);
        m.powerSpectrum(hc.data(), amp.data(), n);
        for (int k = 0; k <= n / 2; ++k)
            EXPECT_NEAR(amp[static_cast<size_t>(k)], std::abs(ref[static_cast<size_t>(k)]), tol)
                << n << " " << k;
        EXPECT_EQ(amp[static_cast<size_t>(n / 2 + 1)], -1.0f);
        // Inverse is unscaled: divide by n to get the samples back.
        std::vector<float> back(static_cast<size_t>(n));
        m.real1DInverseFft(hc.data(), back.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[static_cast<size_t>(i)] / n, xs[static_cast<size_t>(i)], 1e-3);
    }
}

TEST(CIPMathFft, PowerSpectrumOfSevenValuesGivesFour) {
    CIPMath m;
    float hc[7] = {3, 1, 2, 3, 4, 5, 6};
    float amp[8];
    std::fill(amp, amp + 8, -1.0f);
    m.powerSpectrum(hc, amp, 7);
    EXPECT_FLOAT_EQ(amp[0], 3);
    EXPECT_FLOAT_EQ(amp[1], std::sqrt(1.0f + 36.0f));
    EXPECT_FLOAT_EQ(amp[2], std::sqrt(4.0f + 25.0f));
    EXPECT_FLOAT_EQ(amp[3], std::sqrt(9.0f + 16.0f));
    EXPECT_EQ(amp[4], -1.0f);
    m.powerSpectrum(hc, amp + 7, 0);  // nothing for n = 0
    EXPECT_EQ(amp[7], -1.0f);
}

TEST(CIPMathFft, TwoDimensionalRoundTripAndNaiveReference) {
    CIPMath m;
    struct Size {
        int rows, cols;
    };
    for (Size s : {Size{8, 8}, Size{4, 6}, Size{3, 5}, Size{6, 3}, Size{1, 9}}) {
        const int rows = s.rows, cols = s.cols, half = cols / 2 + 1;
        auto raster = randomFloats(static_cast<size_t>(rows * cols),
                                   static_cast<unsigned>(rows * 100 + cols));
        // The spectrum lives in a float buffer, as the 2-D objects keep it.
        std::vector<float> spec(static_cast<size_t>(rows * half * 4), 0.0f);
        m.real2DFft(raster.data(), spec.data(), rows, cols);
        std::vector<double> cplx(static_cast<size_t>(rows * half * 2));
        std::memcpy(cplx.data(), spec.data(), cplx.size() * sizeof(double));
        for (int u = 0; u < rows; ++u)
            for (int v = 0; v < half; ++v) {
                std::complex<double> ref = 0.0;
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < cols; ++x)
                        ref += static_cast<double>(raster[static_cast<size_t>(y * cols + x)]) *
                               std::polar(1.0, -2 * M_PI *
                                                   (static_cast<double>(u * y) / rows +
                                                    static_cast<double>(v * x) / cols));
                const size_t at = static_cast<size_t>((u * half + v) * 2);
                EXPECT_NEAR(cplx[at], ref.real(), 1e-3)
                    << rows << "x" << cols << " " << u << "," << v;
                EXPECT_NEAR(cplx[at + 1], ref.imag(), 1e-3)
                    << rows << "x" << cols << " " << u << "," << v;
            }
        const auto kept = spec;
        std::vector<float> back(static_cast<size_t>(rows * cols));
        m.real2DInverseFft(spec.data(), back.data(), rows, cols);
        for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], raster[i], 1e-3);
        // The spectrum stays readable (compared bitwise: the bytes are doubles).
        EXPECT_EQ(std::memcmp(spec.data(), kept.data(), spec.size() * sizeof(float)), 0);
    }
}

// ---------------------------------------------------------------- smoothing and filters

TEST(CIPMathSmoothing, ImpulseResponseIsTheNormalisedKernel) {
    CIPMath m;
    struct Case {
        int width;
        std::vector<float> kernel;
    };
    const std::vector<float> five = {0.04386f, 0.24215f, 0.42799f, 0.24215f, 0.04386f};
    const Case cases[] = {{2, {0.14566f, 0.70867f, 0.14566f}}, {4, five}, {5, five}};
    for (const auto& c : cases) {
        std::vector<float> src(21, 0.0f), dst(21, -9.0f);
        src[10] = 1.0f;
        ASSERT_TRUE(m.crossCorelate(src.data(), dst.data(), c.width, 21));
        const int half = static_cast<int>(c.kernel.size()) / 2;
        EXPECT_EQ(m.kernelLength, 2 * half + 1);
        for (int i = 0; i < 21; ++i) {
            const int k = i - 10 + half;
            const float want = (k >= 0 && k < static_cast<int>(c.kernel.size()))
                                   ? c.kernel[static_cast<size_t>(k)]
                                   : 0.0f;
            EXPECT_NEAR(dst[static_cast<size_t>(i)], want, 2e-5) << c.width << " " << i;
        }
        // Kernel and scratch exist only during the call; the length stays recorded.
        EXPECT_TRUE(m.kernel.empty());
        EXPECT_TRUE(m.smoothScratch.empty());
        EXPECT_EQ(m.seriesLength, 21);
    }
}

TEST(CIPMathSmoothing, EdgesAreRenormalisedNotExtended) {
    CIPMath m;
    std::vector<float> ramp(12), out(12);
    for (int i = 0; i < 12; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(i);
    ASSERT_TRUE(m.crossCorelate(ramp.data(), out.data(), 4, 12));
    EXPECT_NEAR(out[0], 0.462f, 1e-3);
    EXPECT_NEAR(out[1], 1.0917f, 1e-3);
    for (int i = 2; i <= 9; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], static_cast<float>(i), 1e-4);
    EXPECT_NEAR(out[10], 9.9083f, 1e-3);
    EXPECT_NEAR(out[11], 10.538f, 1e-3);
}

TEST(CIPMathSmoothing, WideKernelCopiesAndNullTargetRefuses) {
    CIPMath m;
    auto src = randomFloats(10, 3);
    std::vector<float> dst(10, 0.0f);
    ASSERT_TRUE(m.crossCorelate(src.data(), dst.data(), 6, 10));  // 6 > 10/2: width 0
    EXPECT_EQ(m.kernelLength, 1);
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(dst[i], src[i], 1e-4);
    const auto before = src;
    EXPECT_FALSE(m.crossCorelate(src.data(), nullptr, 2, 10));
    EXPECT_EQ(src, before);
    // A copy of the toolbox after smoothing shares nothing.
    CIPMath copy = m;
    EXPECT_TRUE(copy.kernel.empty());
}

TEST(CIPMathFilters, MedianFilterWindows) {
    CIPMath m;
    std::vector<float> a = {5, 1, 9, 3, 7};
    m.medianFilter(a.data(), 5, 3);
    EXPECT_EQ(a, (std::vector<float>{5, 5, 3, 7, 7}));
    std::vector<float> b = {4, 1, 3, 2, 5};  // even window: lower middle value
    m.medianFilter(b.data(), 5, 4);
    EXPECT_EQ(b, (std::vector<float>{4, 2, 2, 2, 5}));
    std::vector<float> c = {3, 1, 2};
    m.medianFilter(c.data(), 3, 2);  // w < 3: nothing
    EXPECT_EQ(c, (std::vector<float>{3, 1, 2}));
    m.medianFilter(c.data(), 3, 5);  // window longer than the series: nothing
    EXPECT_EQ(c, (std::vector<float>{3, 1, 2}));
    // A spike is removed and a long series keeps both ends.
    std::vector<float> d(60, 1.0f);
    d[30] = 100.0f;
    d[0] = -5.0f;
    d[59] = 8.0f;
    m.medianFilter(d.data(), 60, 5);
    EXPECT_EQ(d[30], 1.0f);
    EXPECT_EQ(d[0], -5.0f);
    EXPECT_EQ(d[59], 8.0f);
}

TEST(CIPMathFilters, AverageFilterBlocks) {
    CIPMath m;
    std::vector<float> a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    m.averageFilter(a.data(), 10, 3);
    EXPECT_EQ(a, (std::vector<float>{2, 2, 2, 5, 5, 5, 8, 8, 8, 10}));
    std::vector<float> b = {1, 5, 9};
    m.averageFilter(b.data(), 3, 2);
    EXPECT_EQ(b, (std::vector<float>{1, 5, 9}));
}

TEST(CIPMathFilters, ConvoluteOrientationAndBorders) {
    CIPMath m;
    const int cols = 4, rows = 4;
    std::vector<short> in(cols * rows);
    for (int i = 0; i < cols * rows; ++i) in[static_cast<size_t>(i)] = static_cast<short>(i * i);
    std::vector<float> out(cols * rows, -1.0f);
    float below[9] = {0, 2, 0, 0, 0, 0, 0, 0, 0};  // k1 reads the following row
    m.convolute(in.data(), out.data(), cols, rows, below);
    auto I = [&](int r, int c) {
        return static_cast<float>(in[static_cast<size_t>(r * cols + c)]);
    };
    auto O = [&](int r, int c) { return out[static_cast<size_t>(r * cols + c)]; };
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_FLOAT_EQ(O(r, c), I(r + 1, c));
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(O(r, 0), O(r, 1));
        EXPECT_EQ(O(r, 3), O(r, 2));
    }
    for (int c = 0; c < cols; ++c) {
        EXPECT_EQ(O(0, c), O(1, c));
        EXPECT_EQ(O(3, c), O(2, c));
    }
    float zeroSum[9] = {0, 0, 0, 0, 1, 0, 0, 0, -1};  // sums to 0: normaliser 1
    m.convolute(in.data(), out.data(), cols, rows, zeroSum);
    EXPECT_FLOAT_EQ(O(1, 1), I(1, 1) - I(0, 2));
    float above[9] = {0, 0, 0, 0, 0, 0, 0, 1, 0};  // k7 reads the preceding row
    m.convolute(in.data(), out.data(), cols, rows, above);
    EXPECT_FLOAT_EQ(O(2, 2), I(1, 2));
}

// ---------------------------------------------------------------- statistics

TEST(CIPMathStatistics, WindowStatistics) {
    CIPMath m;
    float d[6] = {9, 1, 2, 3, 4, 9};
    EXPECT_FLOAT_EQ(m.mean(d, 1, 4), 2.5f);
    float mean = 0;
    EXPECT_FLOAT_EQ(m.variance(d, 1, 4, mean), 1.25f);
    EXPECT_FLOAT_EQ(mean, 2.5f);
    EXPECT_FLOAT_EQ(m.sigma(d, 1, 4, mean), std::sqrt(1.25f));
    EXPECT_FLOAT_EQ(m.sigma(d, 2, 2, mean), 0.0f);
    EXPECT_FLOAT_EQ(m.range(d, 1, 4), 3.0f);
    EXPECT_FLOAT_EQ(m.sumData(d, 6), 28.0f);
    EXPECT_FLOAT_EQ(m.sumSquares(d, 3), 81.0f + 1.0f + 4.0f);
    m.subtractMean(d, 1, 4);
    EXPECT_FLOAT_EQ(d[1], -1.5f);
    EXPECT_FLOAT_EQ(d[4], 1.5f);
    EXPECT_FLOAT_EQ(d[0], 9.0f);

    float r[4] = {-1.7f, 2.9f, 0.5f, -3.2f};
    EXPECT_FLOAT_EQ(m.meanAbsolute(r, 0, 2), 1.0f);  // |-1| + |2| + |0|
    short mask[4] = {0, 1, 0, 1};
    EXPECT_FLOAT_EQ(m.meanAbsolute(r, mask, 4), 2.5f);
    short none[4] = {0, 0, 0, 0};
    EXPECT_EQ(m.meanAbsolute(r, none, 4), 0.0f);
}

TEST(CIPMathStatistics, LeastSquaresLineUsesStartAsFirstAbscissa) {
    CIPMath m;
    float d[3] = {1, 3, 5};
    float slope = -1, icpt = -1;
    ASSERT_TRUE(m.leastSquaresLine(d, 10, 12, &slope, &icpt));
    EXPECT_NEAR(slope, 2.0f, 1e-4);
    EXPECT_NEAR(icpt, -19.0f, 1e-3);
    EXPECT_FALSE(m.leastSquaresLine(d, 4, 4, &slope, &icpt));
    EXPECT_EQ(slope, 0.0f);
    EXPECT_EQ(icpt, 0.0f);
    float out[3];
    m.subtractLine(d, out, 3, 2.0f, 1.0f);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
}

// ---------------------------------------------------------------- geometry

TEST(CIPMathGeometry, RadiusOfPointsOnACircle) {
    CIPMath m;
    struct Case {
        float dx, dz;
        int start;
    };
    for (Case c : {Case{1, 1, 0}, Case{0.5f, 2, 0}, Case{1, 1, 5}}) {
        std::vector<float> d(64, 0.0f);
        // Centre (10, -20) relative to the first point, r = 25, over 20 units of x.
        const int count = static_cast<int>(20 / c.dx) + 1;
        for (int k = 0; k < count; ++k) {
            const double x = k * static_cast<double>(c.dx);
            const double z = -20.0 + std::sqrt(625.0 - (x - 10.0) * (x - 10.0));
            d[static_cast<size_t>(c.start + k)] = static_cast<float>(z / c.dz);
        }
        float xc, zc, rms;
        const float r = m.radius(d.data(), c.start, c.start + count - 1, c.dx, c.dz, xc, zc, rms);
        EXPECT_NEAR(r, 25.0f, 0.05f);
        EXPECT_NEAR(xc, 10.0f + c.start * c.dx, 0.05f);
        EXPECT_NEAR(zc, -20.0f, 0.05f);
        EXPECT_NEAR(rms, 0.0f, 0.01f);
    }
}

TEST(CIPMathGeometry, CollinearPointsGiveNoCircle) {
    CIPMath m;
    float line[8], flat[8];
    for (int i = 0; i < 8; ++i) {
        line[i] = static_cast<float>(i);
        flat[i] = 0.0f;
    }
    float xc = 1, zc = 1, rms = 1;
    EXPECT_EQ(m.radius(line, 0, 7, 1, 1, xc, zc, rms), 0.0f);
    EXPECT_EQ(xc, 0.0f);
    EXPECT_EQ(zc, 0.0f);
    EXPECT_EQ(rms, 0.0f);
    EXPECT_EQ(m.radius(flat, 2, 6, 1, 1, xc, zc, rms), 0.0f);
}

TEST(CIPMathGeometry, SegmentLengthAndAngle) {
    CIPMath m;
    float d[3] = {0, 3, 3};
    EXPECT_FLOAT_EQ(m.segmentLength(d, 0, 2, 4, 1), 9.0f);
    EXPECT_FLOAT_EQ(m.segmentLength(d, 1, 1, 4, 1), 0.0f);
    float e[3] = {0, 5, 2};
    EXPECT_FLOAT_EQ(m.angle(e, 0, 2, 1, 1), static_cast<float>(M_PI / 4));
    EXPECT_FLOAT_EQ(m.angle(e, 2, 0, 1, 1), static_cast<float>(-3 * M_PI / 4));
}
