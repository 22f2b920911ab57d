#include "CvImageProcessing/ciplsq.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipshape.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Reference: least squares by normal equations in long double with Gaussian elimination and
// partial pivoting. basis(x, y) gives the model's terms for one point.
std::vector<double> referenceFit(
    const std::vector<std::array<double, 3>>& pts,
    const std::function<std::vector<long double>(double, double)>& basis) {
    const size_t n = basis(0.0, 0.0).size();
    std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1, 0.0L));
    for (const auto& p : pts) {
        const auto r = basis(p[0], p[1]);
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) a[i][j] += r[i] * r[j];
            a[i][n] += r[i] * p[2];
        }
    }
    for (size_t c = 0; c < n; ++c) {
        size_t piv = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        std::swap(a[c], a[piv]);
        for (size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const long double f = a[r][c] / a[c][c];
            for (size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(a[i][n] / a[i][i]);
    return x;
}

// Exposes the curve's arc-length helpers.
class ProbeCurve : public CIPCurve {
public:
    using CIPCurve::getAngle;
    using CIPCurve::getLength;
    using CIPCurve::getSlope;
};

void setLine(CIPCurve& c, float a, float b) {
    c.init(2);
    c.coefficients[0] = a;
    c.coefficients[1] = b;
    c.solved = true;
}

}  // namespace

TEST(CIPLeastSquaresCurve, StraightLineThroughThreePoints) {
    CIPCurve curve;
    curve.init(2);
    curve.initLeastSquares(3);
    curve.addPoint(0, 1);
    curve.addPoint(1, 3);
    curve.addPoint(2, 5);
    ASSERT_TRUE(curve.solveLeastSquares());
    EXPECT_NEAR(curve.coefficients[0], 1.0f, 1e-6);
    EXPECT_NEAR(curve.coefficients[1], 2.0f, 1e-6);
    EXPECT_NEAR(curve.valueAt(1.5f, 0.0f), 4.0f, 1e-6);
    ASSERT_NE(curve.leastSquares, nullptr);
    EXPECT_NEAR(curve.leastSquares->meanZ, 3.0f, 1e-6);
    EXPECT_NEAR(curve.leastSquares->linearCoefficient, 2.0f, 1e-6);
    EXPECT_EQ(curve.fitDataCount, 3);
}

TEST(CIPLeastSquaresCurve, TooFewPointsRefusedWithZeroCoefficients) {
    CIPCurve curve;
    curve.init(2);
    curve.initLeastSquares(1);
    curve.addPoint(1, 7);
    EXPECT_FALSE(curve.solveLeastSquares());
    EXPECT_FALSE(curve.solved);
    EXPECT_EQ(curve.coefficients[0], 0.0f);
    EXPECT_EQ(curve.coefficients[1], 0.0f);
    EXPECT_EQ(curve.valueAt(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(curve.leastSquares->meanZ, 0.0f);
}

TEST(CIPLeastSquaresSolver, SolveBeforeInitComputeFails) {
    CIPLeastSquares s;
    s.init(2);
    EXPECT_EQ(s.squareMatrix[0], -1.0);
    EXPECT_EQ(s.rowMatrix[0], 1.0);
    EXPECT_FALSE(s.solveMatrix());
    EXPECT_EQ(s.columnMatrix[0], 0.0);
    EXPECT_EQ(s.columnMatrix[1], 0.0);
}

TEST(CIPLeastSquaresSolver, SingularSystemRefused) {
    // Three points at x = 0 cannot fix a slope: the normal matrix has a zero row.
    CIPLeastSquares s;
    s.init(2);
    s.initCompute();
    s.addPoint(0, 1);
    s.addPoint(0, 3);
    s.addPoint(0, 5);
    EXPECT_FALSE(s.solveMatrix());
    EXPECT_EQ(s.columnMatrix[0], 0.0);
    EXPECT_EQ(s.columnMatrix[1], 0.0);
    EXPECT_EQ(s.meanZ, 0.0f);
    EXPECT_EQ(s.linearCoefficient, 0.0f);
}

TEST(CIPLeastSquaresSolver, UnknownCountsAndPointCounter) {
    struct Case {
        std::unique_ptr<CIPLeastSquares> solver;
        int unknowns;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<CIPLeastSquares>(), 4});
    cases.push_back({std::make_unique<CIP2DLeastSquares>(), 16});
    cases.push_back({std::make_unique<CIP2DNoCrossLeastSquares>(), 10});
    cases.push_back({std::make_unique<CIP2DNoCrossNoConstLeastSquares>(), 10});
    for (auto& c : cases) {
        c.solver->init(4);
        c.solver->initCompute();
        EXPECT_EQ(c.solver->numTerms, 4);
        EXPECT_EQ(c.solver->numUnknowns, c.unknowns);
        c.solver->addPoint(1.0f, 2.0f);
        c.solver->addPoint(3.0f, 2.0f);
        EXPECT_EQ(c.solver->squareMatrix[0], 2.0);
    }
}

TEST(CIPLeastSquaresCurve, CubicMatchesIndependentFit) {
    std::vector<std::array<double, 3>> pts;
    CIPCurve curve;
    curve.init(4);
    curve.initLeastSquares(12);
    for (int i = 0; i < 12; ++i) {
        const float x = static_cast<float>(i) * 0.5f - 2.0f;
        const float z = 0.3f - 1.2f * x + 0.4f * x * x + 0.05f * x * x * x +
                        0.1f * std::sin(static_cast<float>(i) * 1.7f);
        curve.addPoint(x, z);
        pts.push_back({x, 0.0, z});
    }
    ASSERT_TRUE(curve.solveLeastSquares());
    const auto ref = referenceFit(pts, [](double x, double) {
        return std::vector<long double>{1.0L, x, x * x, x * x * x};
    });
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(curve.coefficients[i], ref[static_cast<size_t>(i)], 1e-4) << i;
}

TEST(CIPLeastSquaresCurve, AddPointsUsesIndexAsAbscissa) {
    CIPCurve curve;
    curve.init(2);
    curve.initLeastSquares(4);
    float z[] = {5, 8, 11, 14};
    curve.addPoints(z, 4);
    ASSERT_TRUE(curve.solveLeastSquares());
    EXPECT_NEAR(curve.coefficients[0], 5.0f, 1e-5);
    EXPECT_NEAR(curve.coefficients[1], 3.0f, 1e-5);
    EXPECT_FLOAT_EQ(curve.fitData[3].values[0], 3.0f);
    EXPECT_FLOAT_EQ(curve.fitData[3].values[1], 14.0f);
}

TEST(CIPLeastSquaresCurve, PointsBeyondCountFittedButNotRecorded) {
    CIPCurve curve;
    curve.init(2);
    curve.initLeastSquares(2);
    curve.addPoint(0, 0);
    curve.addPoint(1, 1);
    curve.addPoint(2, 5);  // pulls the fit, not recorded
    EXPECT_EQ(curve.fitDataSize, 2);
    EXPECT_EQ(curve.fitDataCount, 2);
    ASSERT_TRUE(curve.solveLeastSquares());
    // Least squares through (0,0), (1,1), (2,5): slope 2.5, intercept -0.5.
    EXPECT_NEAR(curve.coefficients[0], -0.5f, 1e-5);
    EXPECT_NEAR(curve.coefficients[1], 2.5f, 1e-5);
}

TEST(CIPLeastSquaresCurve, ChiSquaredTestAgainstClosedForm) {
    CIPCurve curve;
    float variance = -7.0f;
    float probability = -7.0f;
    EXPECT_FALSE(curve.chiSquaredTest(0.95f, variance, probability));
    EXPECT_EQ(variance, -7.0f);
    EXPECT_EQ(probability, -7.0f);

    // Four points, two coefficients: nu = 2, and Q(1, c/2) = exp(-c/2).
    curve.init(2);
    curve.initLeastSquares(4);
    const float xs[] = {0, 1, 2, 3};
    const float zs[] = {0.1f, 0.9f, 2.2f, 2.9f};
    for (int i = 0; i < 4; ++i) curve.addPoint(xs[i], zs[i]);
    ASSERT_TRUE(curve.solveLeastSquares());
    double ss = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double r = curve.coefficients[0] + curve.coefficients[1] * xs[i] - zs[i];
        ss += r * r;
    }
    const bool pass = curve.chiSquaredTest(0.95f, variance, probability);
    EXPECT_NEAR(variance, ss / 2.0, 1e-5);
    EXPECT_NEAR(probability, std::exp(-0.475), 1e-5);
    EXPECT_EQ(pass, variance <= probability);
    EXPECT_TRUE(pass);

    // A bad fit fails: large residuals make the variance exceed the probability.
    curve.initLeastSquares(4);
    const float bad[] = {0, 10, -10, 0};
    for (int i = 0; i < 4; ++i) curve.addPoint(xs[i], bad[i]);
    curve.solveLeastSquares();
    EXPECT_FALSE(curve.chiSquaredTest(0.95f, variance, probability));
    EXPECT_GT(variance, probability);
}

TEST(CIPLeastSquaresCurve, ChiSquaredTestWithoutDegreesOfFreedomFails) {
    CIPCurve curve;
    curve.init(2);
    curve.initLeastSquares(2);
    curve.addPoint(0, 1);
    curve.addPoint(1, 2);
    ASSERT_TRUE(curve.solveLeastSquares());
    float variance = 0.0f;
    float probability = 0.0f;
    EXPECT_FALSE(curve.chiSquaredTest(0.95f, variance, probability));
}

TEST(CIPLeastSquaresCurve, DistanceToPoint) {
    CIPCurve curve;
    setLine(curve, 0.0f, 1.0f);  // z = x
    EXPECT_NEAR(curve.distanceToPoint(0.0f, 2.0f), std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(curve.distanceToPoint(3.0f, 3.0f), 0.0f, 1e-6);
    setLine(curve, 1.0f, -2.0f);  // z = 1 - 2x; distance of (1, 2): |2 + 2 - 1| / sqrt(5)
    EXPECT_NEAR(curve.distanceToPoint(1.0f, 2.0f), 3.0f / std::sqrt(5.0f), 1e-5);
    setLine(curve, 3.0f, 0.0f);  // horizontal: the vertical distance
    EXPECT_NEAR(curve.distanceToPoint(10.0f, -1.5f), 4.5f, 1e-6);
}

TEST(CIPLeastSquaresCurve, ChordDistance) {
    CIPCurve curve;
    setLine(curve, 1.0f, 0.75f);
    EXPECT_NEAR(curve.distance(0.0f, 4.0f), 5.0f, 1e-6);
}

TEST(CIPLeastSquaresCurve, ArcLengthSlopeAndAngle) {
    ProbeCurve curve;
    setLine(curve, 2.0f, 1.0f);
    EXPECT_NEAR(curve.getLength(3.0f, 0.0f), 3.0f * std::sqrt(2.0f), 1e-5);
    EXPECT_EQ(curve.getLength(3.0f, 0.0f), curve.getLength(0.0f, 3.0f));
    // The partial last step is not counted.
    EXPECT_NEAR(curve.getLength(0.0f, 2.5f), 3.0f * std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(curve.getAngle(7.0f), std::atan(1.0f), 1e-6);
    // Parabola z = x^2: slope 2x, arc sum over x = 0, 1.
    curve.init(3);
    curve.coefficients[0] = 0;
    curve.coefficients[1] = 0;
    curve.coefficients[2] = 1;
    curve.solved = true;
    EXPECT_NEAR(curve.getSlope(1.5f), 3.0f, 1e-6);
    EXPECT_NEAR(curve.getLength(0.0f, 2.0f), 1.0f + std::sqrt(5.0f), 1e-5);
    curve.solved = false;
    EXPECT_EQ(curve.getSlope(1.5f), 0.0f);
    EXPECT_EQ(curve.getAngle(1.5f), 0.0f);
}

TEST(CIPLeastSquaresVertical, SetThroughTwoPoints) {
    CIPVerticalCurve curve;
    CIPPoint a(3, 0, 1.0f);
    CIPPoint b(3, 4, 9.0f);
    curve.set(a, b);
    EXPECT_TRUE(curve.solved);
    EXPECT_NEAR(curve.valueAt(123.0f, 2.0f), 5.0f, 1e-6);
    EXPECT_NEAR(curve.valueAt(-5.0f, 2.0f), 5.0f, 1e-6);

    CIPPoint c(0, 7, 1.0f);
    CIPPoint d(9, 7, 3.0f);
    curve.set(c, d);
    EXPECT_FALSE(curve.solved);
    EXPECT_EQ(curve.valueAt(0.0f, 2.0f), 0.0f);
}

TEST(CIPLeastSquaresVertical, FitsInRows) {
    CIPVerticalCurve curve;
    curve.init(2);
    curve.initLeastSquares(3);
    curve.addPoint(0, 1);  // first argument is y
    curve.addPoint(1, 3);
    curve.addPoint(2, 5);
    ASSERT_TRUE(curve.solveLeastSquares());
    EXPECT_NEAR(curve.valueAt(100.0f, 1.5f), 4.0f, 1e-5);
    EXPECT_NEAR(curve.valueAt(-3.0f, 1.5f), 4.0f, 1e-5);
    float variance = 0, probability = 0;
    EXPECT_TRUE(curve.chiSquaredTest(0.95f, variance, probability));
    EXPECT_NEAR(variance, 0.0f, 1e-9);
}

TEST(CIPLeastSquaresSurface, FullTensorLayout) {
    CIPSurface s;
    s.init(2);
    EXPECT_EQ(s.numCoefficients, 4);
    s.initLeastSquares(9);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) s.addPoint(x, y, 1.0f + 2.0f * x + 3.0f * y + 4.0f * x * y);
    ASSERT_TRUE(s.solveLeastSquares());
    const float expect[] = {1, 2, 3, 4};  // element k*n + i is x^i y^k
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.coefficients[i], expect[i], 1e-4) << i;
    EXPECT_NEAR(s.valueAt(0.5f, 1.5f), 1 + 1 + 4.5f + 3, 1e-4);
}

TEST(CIPLeastSquaresSurface, NoCrossLayouts) {
    CIPNoCrossSurface plane;
    plane.init(2);
    EXPECT_EQ(plane.numCoefficients, 3);
    plane.initLeastSquares(9);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) plane.addPoint(x, y, 4.0f - 1.0f * x + 0.5f * y);
    ASSERT_TRUE(plane.solveLeastSquares());
    EXPECT_NEAR(plane.coefficients[0], 4.0f, 1e-4);
    EXPECT_NEAR(plane.coefficients[1], -1.0f, 1e-4);
    EXPECT_NEAR(plane.coefficients[2], 0.5f, 1e-4);

    // Order 3: 1, x, x^2, y, xy, y^2.
    CIPNoCrossSurface q;
    q.init(3);
    EXPECT_EQ(q.numCoefficients, 6);
    q.initLeastSquares(16);
    const float c[] = {1.0f, -2.0f, 0.5f, 3.0f, 0.25f, -0.75f};
    auto f = [&](float x, float y) {
        return c[0] + c[1] * x + c[2] * x * x + c[3] * y + c[4] * x * y + c[5] * y * y;
    };
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) q.addPoint(x, y, f(x, y));
    ASSERT_TRUE(q.solveLeastSquares());
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(q.coefficients[i], c[i], 1e-3) << i;
    EXPECT_NEAR(q.valueAt(1.5f, -0.5f), f(1.5f, -0.5f), 1e-3);
}

TEST(CIPLeastSquaresSurface, NoConstFitsThroughOrigin) {
    CIPNoCrossNoConstSurface s;
    s.init(2);
    s.initLeastSquares(9);
    for (int x = -1; x <= 1; ++x)
        for (int y = 0; y < 3; ++y) s.addPoint(x, y, 2.0f * x + 3.0f * y);
    ASSERT_TRUE(s.solveLeastSquares());
    EXPECT_NEAR(s.coefficients[0], 2.0f, 1e-5);
    EXPECT_NEAR(s.coefficients[1], 3.0f, 1e-5);
    EXPECT_NEAR(s.valueAt(4.0f, -2.0f), 2.0f, 1e-4);

    // With a constant in the data the model cannot follow it: compare with the least-squares
    // fit of z ~ a x + b y computed independently.
    std::vector<std::array<double, 3>> pts;
    s.initLeastSquares(9);
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            const float z = 5.0f + 2.0f * x + 3.0f * y;
            s.addPoint(x, y, z);
            pts.push_back({double(x), double(y), z});
        }
    }
    ASSERT_TRUE(s.solveLeastSquares());
    const auto ref = referenceFit(pts, [](double x, double y) {
        return std::vector<long double>{x, y};
    });
    EXPECT_NEAR(s.coefficients[0], ref[0], 1e-4);
    EXPECT_NEAR(s.coefficients[1], ref[1], 1e-4);
    EXPECT_GT(std::fabs(s.coefficients[0] - 2.0f), 0.1f);
    EXPECT_EQ(s.valueAt(0.0f, 0.0f), 0.0f);
    // Degrees of freedom count all three held coefficients: 9 - 3.
    double ss = 0.0;
    for (const auto& p : pts) {
        const double r = ref[0] * p[0] + ref[1] * p[1] - p[2];
        ss += r * r;
    }
    float variance = 0, probability = 0;
    s.chiSquaredTest(0.95f, variance, probability);
    EXPECT_NEAR(variance, ss / 6.0, 1e-3);
}

TEST(CIPLeastSquaresSurface, NoConstOrderThreeLayout) {
    // Solution order x, x^2, y, xy, y^2 (the held last coefficient plays no part).
    CIPNoCrossNoConstSurface s;
    s.init(3);
    s.initLeastSquares(25);
    const float c[] = {-2.0f, 0.5f, 3.0f, 0.25f, -0.75f};
    auto f = [&](float x, float y) {
        return c[0] * x + c[1] * x * x + c[2] * y + c[3] * x * y + c[4] * y * y;
    };
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y) s.addPoint(x, y, f(x, y));
    ASSERT_TRUE(s.solveLeastSquares());
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(s.coefficients[i], c[i], 1e-4) << i;
    EXPECT_NEAR(s.valueAt(1.25f, -0.5f), f(1.25f, -0.5f), 1e-4);
    float variance = 0, probability = 0;
    EXPECT_TRUE(s.chiSquaredTest(0.95f, variance, probability));
    EXPECT_NEAR(variance, 0.0f, 1e-8);
}

TEST(CIPLeastSquaresSurface, SecondInitLeastSquaresStartsEmpty) {
    std::vector<std::unique_ptr<CIPCurve>> fits;
    fits.push_back(std::make_unique<CIPCurve>());
    fits.push_back(std::make_unique<CIPVerticalCurve>());
    fits.push_back(std::make_unique<CIPSurface>());
    fits.push_back(std::make_unique<CIPNoCrossSurface>());
    fits.push_back(std::make_unique<CIPNoCrossNoConstSurface>());
    for (size_t k = 0; k < fits.size(); ++k) {
        auto& f = *fits[k];
        f.init(2);
        f.initLeastSquares(4);
        f.addPoint(1, 2);
        f.addPoint(2, 3);
        EXPECT_EQ(f.fitDataCount, 2) << k;
        f.initLeastSquares(6);
        EXPECT_EQ(f.fitDataSize, 6) << k;
        EXPECT_EQ(f.fitDataCount, 0) << k;
        EXPECT_EQ(f.leastSquares->squareMatrix[0], 0.0) << k;
        f.initLeastSquares(0);
        EXPECT_EQ(f.fitData, nullptr) << k;
        EXPECT_EQ(f.fitDataSize, 0) << k;
    }
}

TEST(CIPLeastSquaresSurface, InitWithNonPositiveOrderLeavesEmpty) {
    CIPSurface s;
    s.init(3);
    s.init(0);
    EXPECT_EQ(s.numCoefficients, 0);
    EXPECT_EQ(s.order, 0);
    EXPECT_EQ(s.coefficients, nullptr);
    EXPECT_EQ(s.partialSums, nullptr);
    s.initLeastSquares(3);  // no coefficients: no solver is made
    EXPECT_EQ(s.leastSquares, nullptr);
    EXPECT_FALSE(s.solveLeastSquares());
    CIPCurve c;
    c.init(-1);
    EXPECT_EQ(c.numCoefficients, 0);
    EXPECT_EQ(c.coefficients, nullptr);
}

TEST(CIPLeastSquaresSurface, GenerateValuesRecordsGridOuterX) {
    CIPNoCrossSurface s;
    s.init(2);
    s.initLeastSquares(5);  // room for 5 of the 6 values
    s.coefficients[0] = 1;
    s.coefficients[1] = 2;
    s.coefficients[2] = 10;
    s.generateValues(2, 0.0f, 1.0f, 3, 0.5f, 0.5f);
    EXPECT_EQ(s.fitDataCount, 5);
    const float expect[][3] = {{0, 0.5f, 6}, {0, 1, 11}, {0, 1.5f, 16}, {1, 0.5f, 8}, {1, 1, 13}};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(s.fitData[i].values[j], expect[i][j]) << i << "," << j;
}

TEST(CIPLeastSquaresSurface, CopiesOwnTheirMemory) {
    CIPNoCrossSurface s;
    s.init(2);
    s.initLeastSquares(4);
    s.addPoint(0, 0, 1);
    s.addPoint(1, 0, 3);
    s.addPoint(0, 1, 4);
    s.addPoint(1, 1, 6);
    ASSERT_TRUE(s.solveLeastSquares());
    CIPNoCrossSurface copy(s);
    EXPECT_NE(copy.coefficients.get(), s.coefficients.get());
    EXPECT_NE(copy.partialSums.get(), s.partialSums.get());
    EXPECT_NE(copy.fitData.get(), s.fitData.get());
    ASSERT_NE(copy.leastSquares, nullptr);
    EXPECT_NE(copy.leastSquares.get(), s.leastSquares.get());
    EXPECT_NE(copy.leastSquares->squareMatrix.get(), s.leastSquares->squareMatrix.get());
    EXPECT_FLOAT_EQ(copy.valueAt(2, 3), s.valueAt(2, 3));
    s.coefficients[0] = 100;
    EXPECT_NEAR(copy.valueAt(0, 0), 1.0f, 1e-4);
    CIPNoCrossSurface assigned;
    assigned = copy;
    EXPECT_EQ(assigned.order, 2);
    EXPECT_NEAR(assigned.valueAt(1, 1), 6.0f, 1e-4);
}

TEST(CIPLeastSquaresSurface, SelfChecksLeaveAFit) {
    CIPCurve c;
    c.testLeastSquares();
    EXPECT_TRUE(c.solved);
    EXPECT_EQ(c.numCoefficients, 5);
    CIPSurface s;
    s.testLeastSquares();
    EXPECT_TRUE(s.solved);
    EXPECT_EQ(s.order, 5);
    CIPNoCrossSurface nc;
    nc.testLeastSquares();
    EXPECT_TRUE(nc.solved);
    EXPECT_EQ(nc.fitDataSize, 25);
    CIPNoCrossNoConstSurface ncc;
    ncc.testLeastSquares();
    EXPECT_TRUE(ncc.solved);
    EXPECT_EQ(ncc.fitDataCount, 25);
}

TEST(CIPLeastSquaresSurface, SolveOverContextGrid) {
    // 16-bit image z = 3 + 2x - y over 6 x 5 pixels, fitted through the image shape's grid.
    const int cols = 6, rows = 5;
    std::vector<short> img(cols * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            img[static_cast<size_t>(y * cols + x)] = static_cast<short>(3 + 2 * x - y);
    CIPSingleProcessing p(img.data(), cols, rows);
    ASSERT_NE(p.imageShape, nullptr);
    CIPNoCrossSurface s;
    s.init(2);
    s.initLeastSquares(cols * rows);
    ASSERT_TRUE(s.solveLeastSquares(&p, p.imageShape->grid.get()));
    EXPECT_EQ(s.fitDataCount, cols * rows);
    EXPECT_NEAR(s.coefficients[0], 3.0f, 1e-4);
    EXPECT_NEAR(s.coefficients[1], 2.0f, 1e-4);
    EXPECT_NEAR(s.coefficients[2], -1.0f, 1e-4);
}

TEST(CIPLeastSquaresSurface, SolveOverFloatGridUsesRelativeCoordinates) {
    // A float buffer covering the rectangle (10,20)-(14,23) of a larger image: the fit is in
    // coordinates relative to the rectangle's corner.
    std::vector<short> big(40 * 40, 0);
    CIPSingleProcessing whole(big.data(), 40, 40);
    CIPhRectangle* r = whole.createhRectangle(10, 20, 14, 23);
    ASSERT_NE(r, nullptr);
    const int w = 5, h = 4;
    std::vector<float> buf(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            buf[static_cast<size_t>(y * w + x)] = 1.5f + 0.5f * x + 0.25f * y;
    CIPFProcessing fp(buf.data(), r->grid.get());
    CIPSurface s;
    s.init(2);
    s.initLeastSquares(0);
    ASSERT_TRUE(s.solveLeastSquares(&fp, r->grid.get()));
    EXPECT_NEAR(s.coefficients[0], 1.5f, 1e-4);
    EXPECT_NEAR(s.coefficients[1], 0.5f, 1e-4);
    EXPECT_NEAR(s.coefficients[2], 0.25f, 1e-4);
    EXPECT_NEAR(s.coefficients[3], 0.0f, 1e-4);
}
