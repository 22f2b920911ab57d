#include "CvImageProcessing/cipfit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Independent model formulas, written out here rather than taken from the classes.
double lorentzian(double x, double a1, double a2, double a3, double a4) {
    return a1 + a2 / ((x - a3) * (x - a3) + a4);
}

double oscillator(double x, double a1, double a2, double a3, double q) {
    const double w2 = a3 * a3;
    return a1 + a2 * w2 / std::sqrt((w2 - x * x) * (w2 - x * x) + w2 * x * x / (q * q));
}

double wormLikeChain(double x, double length, double k) {
    const double r = length / (length - x);
    return k * (r * r - 1.0 + 4.0 * x / length);
}

std::vector<float> sample(int n, float x0, float dx, const std::function<double(double)>& f) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<float>(f(x0 + i * dx));
    return v;
}

// Records the parameters the first curvature pass sees: the initial guesses.
template <class Fit>
class GuessRecorder : public Fit {
public:
    using Fit::Fit;
    void partialDerivatives(double x, double* const a, double* y, double* const dyda,
                            int na) override {
        if (!recorded) {
            for (int j = 1; j <= 4; ++j) guess[static_cast<size_t>(j)] = a[j];
            recorded = true;
        }
        Fit::partialDerivatives(x, a, y, dyda, na);
    }
    bool recorded = false;
    std::array<double, 5> guess{};
};

}  // namespace

// ---------------------------------------------------------------- recovery from clean data

TEST(CIPFitLorentzian, RecoversNoiseFreeLine) {
    struct Case {
        float x0, dx;
        double a1, a2, a3, a4;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 2.0, 5000.0, 30.3, 16.0},    // centre between samples
        {100.0f, 0.5f, -1.0, 800.0, 112.2, 4.0},  // offset and step enter the abscissa
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        const int n = 64;
        auto v =
            sample(n, c.x0, c.dx, [&](double x) { return lorentzian(x, c.a1, c.a2, c.a3, c.a4); });
        CIPLorenzianFit fit(n);
        ASSERT_TRUE(fit.compute(v.data(), c.x0, c.dx));
        EXPECT_TRUE(fit.valid);
        EXPECT_FLOAT_EQ(fit.dataRange, static_cast<float>(n));
        EXPECT_FLOAT_EQ(fit.xStart, c.x0);
        EXPECT_FLOAT_EQ(fit.xStep, c.dx);
        // The stop rule ends once chi-squared moves by < 0.1 four times: close, not exact.
        EXPECT_NEAR(fit.getFitCoefficient(3), c.a3, 1e-4);
        EXPECT_NEAR(fit.getFitCoefficient(4), c.a4, 1e-4 * c.a4);
        EXPECT_NEAR(fit.getFitCoefficient(2), c.a2, 1e-4 * c.a2);
        EXPECT_NEAR(fit.getFitCoefficient(1), c.a1, 1e-3);
    }
}

TEST(CIPFitOscillator, RecoversNoiseFreeResonance) {
    const double a1 = 5.0, a2 = 10.0, a3 = 50.0, q = 5.0;
    const int n = 100;
    auto v = sample(n, 0.0f, 1.0f, [&](double x) { return oscillator(x, a1, a2, a3, q); });
    CIPSimpleHarmonicOscillatorFit fit(n);
    ASSERT_TRUE(fit.compute(v.data(), 0.0f, 1.0f));
    EXPECT_TRUE(fit.valid);
    EXPECT_NEAR(fit.getFitCoefficient(3), a3, 1e-4);
    EXPECT_NEAR(fit.getFitCoefficient(4), q, 1e-4);
    EXPECT_NEAR(fit.getFitCoefficient(2), a2, 1e-4);
    EXPECT_NEAR(fit.getFitCoefficient(1), a1, 1e-4);
}

TEST(CIPFitWormLikeChain, SearchRecoversContourLength) {
    // The trial length must reach params before each evaluation, or every trial scores alike.
    const int n = 50;
    const double k = 32767.0 / (n * n + 3.0 - 4.0 / n);
    for (double length : {49.5, 49.2}) {
        SCOPED_TRACE(length);
        // The search evaluates the model at sample indices.
        auto v = sample(n, 0.0f, 1.0f, [&](double x) { return wormLikeChain(x, length, k); });
        CIPWormLikeChainFit fit(n);
        ASSERT_TRUE(fit.compute(v.data(), 0.0f, 1.0f));
        EXPECT_TRUE(fit.valid);
        EXPECT_NEAR(fit.getFitCoefficient(1), length, 1e-3);
        // compute writes the fitted curve into the object's own series.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(fit.data[i], wormLikeChain(i, fit.getFitCoefficient(1), k),
                        1e-3 * std::fabs(wormLikeChain(i, fit.getFitCoefficient(1), k)) + 1e-3)
                << i;
    }
}

// ---------------------------------------------------------------- initial guesses

TEST(CIPFitGuess, LorentzianWidthFromFirstSampleBelowMean) {
    // mean 2; walking left from the peak at 3 stops at index 1 (1 < 2).
    std::vector<float> v = {0, 1, 2, 8, 2, 1, 0};
    GuessRecorder<CIPLorenzianFit> fit(7);
    ASSERT_TRUE(fit.compute(v.data(), 10.0f, 0.5f));
    ASSERT_TRUE(fit.recorded);
    EXPECT_DOUBLE_EQ(fit.guess[1], 0.0);
    EXPECT_DOUBLE_EQ(fit.guess[3], 11.5);                                 // 3 * 0.5 + 10
    EXPECT_NEAR(fit.guess[4], (2 * 0.5) * (2 * 0.5) * 1.0 / 7.0, 1e-12);  // ((f-c)dx)^2 (v[f]-a1)/D
    EXPECT_NEAR(fit.guess[2], 8.0 * fit.guess[4], 1e-12);
    EXPECT_FLOAT_EQ(fit.meanValue, 2.0f);
    EXPECT_EQ(fit.maxLocation, 3);
    EXPECT_EQ(fit.minLocation, 0);
}

TEST(CIPFitGuess, LorentzianPeakAtZeroCentresOnSampleOne) {
    struct Case {
        std::vector<float> v;
        double a4;  // width guess
    };
    // [10,9,1,1,1,1]: mean 3.83; the walk from 1 reaches 0 (at least 0) where D = 0 -> a4 = 1.
    // [10,0,0,5,5]: values[1] is below the mean 4, so f = c - 1 = 0 (not 1, which would give 0).
    const Case cases[] = {{{10, 9, 1, 1, 1, 1}, 1.0}, {{10, 0, 0, 5, 5}, 1.0}};
    for (const Case& c : cases) {
        GuessRecorder<CIPLorenzianFit> fit(static_cast<int>(c.v.size()));
        std::vector<float> v = c.v;
        ASSERT_TRUE(fit.compute(v.data(), 3.0f, 2.0f));
        EXPECT_DOUBLE_EQ(fit.guess[3], 5.0);  // c = 1: 1 * 2 + 3
        EXPECT_DOUBLE_EQ(fit.guess[4], c.a4);
        EXPECT_DOUBLE_EQ(fit.guess[2], (10.0 - fit.minValue) * c.a4);
    }
}

TEST(CIPFitGuess, OscillatorStartsFromMinimumFirstSampleAndPeak) {
    std::vector<float> v = {4, 6, 12, 7, 3, 2};
    GuessRecorder<CIPSimpleHarmonicOscillatorFit> fit(6);
    ASSERT_TRUE(fit.compute(v.data(), 1.0f, 0.25f));
    EXPECT_DOUBLE_EQ(fit.guess[1], 2.0);                 // values[minLocation]
    EXPECT_DOUBLE_EQ(fit.guess[2], 4.0);                 // values[0]
    EXPECT_DOUBLE_EQ(fit.guess[3], 1.5);                 // 2 * 0.25 + 1
    EXPECT_DOUBLE_EQ(fit.guess[4], (12.0 - 2.0) / 4.0);  // (values[c] - a1) / a2
}

// ---------------------------------------------------------------- models and derivatives

TEST(CIPFitModel, DerivativesMatchFiniteDifferences) {
    CIPLorenzianFit lor(1);
    CIPSimpleHarmonicOscillatorFit osc(1);
    CIPWormLikeChainFit wlc(20);
    struct Case {
        CIPNonLinearFit* fit;
        std::vector<double> a;  // unit-offset
        double x;
    };
    const Case cases[] = {
        {&lor, {0, 1.5, 300.0, 12.0, 9.0}, 10.0},
        {&lor, {0, -2.0, 50.0, 3.0, 0.5}, 2.5},
        {&osc, {0, 5.0, 10.0, 50.0, 5.0}, 40.0},
        {&osc, {0, 1.0, 3.0, 20.0, 2.5}, 27.0},
        {&wlc, {0, 19.5}, 12.0},
        {&wlc, {0, 25.0}, 3.0},
    };
    for (const Case& c : cases) {
        std::vector<double> a = c.a;
        const int na = static_cast<int>(a.size()) - 1;
        std::vector<double> dyda(a.size(), 0.0);
        double y = 0.0;
        c.fit->partialDerivatives(c.x, a.data(), &y, dyda.data(), na);
        EXPECT_NEAR(y, c.fit->fitValue(c.x, a.data()), 1e-12 * std::fabs(y));
        for (int j = 1; j <= na; ++j) {
            const double h = 1e-6 * std::max(1.0, std::fabs(a[j]));
            std::vector<double> up = a, dn = a;
            up[j] += h;
            dn[j] -= h;
            const double numeric =
                (c.fit->fitValue(c.x, up.data()) - c.fit->fitValue(c.x, dn.data())) / (2 * h);
            EXPECT_NEAR(dyda[j], numeric, 1e-5 * std::max(1.0, std::fabs(numeric)))
                << "param " << j << " x " << c.x;
        }
    }
}

TEST(CIPFitModel, ValuesAgainstIndependentFormulas) {
    CIPLorenzianFit lor;
    CIPSimpleHarmonicOscillatorFit osc;
    CIPWormLikeChainFit wlc(10);
    double la[] = {0, 1.0, 40.0, 5.0, 4.0};
    EXPECT_DOUBLE_EQ(lor.fitValue(7.0, la), lorentzian(7.0, 1, 40, 5, 4));
    double oa[] = {0, 1.0, 2.0, 30.0, 4.0};
    EXPECT_DOUBLE_EQ(osc.fitValue(20.0, oa), oscillator(20.0, 1, 2, 30, 4));
    double wa[] = {0, 12.0};
    EXPECT_DOUBLE_EQ(wlc.fitValue(4.0, wa), wormLikeChain(4.0, 12.0, wlc.wormLikeConst));
}

TEST(CIPFitModel, ZeroDenominatorsYieldZero) {
    CIPLorenzianFit lor;
    CIPSimpleHarmonicOscillatorFit osc;
    CIPWormLikeChainFit wlc(10);
    double la[] = {0, 1.0, 40.0, 5.0, 0.0};  // a4 = 0, x at the centre
    EXPECT_EQ(lor.fitValue(5.0, la), 0.0);
    double oa[] = {0, 1.0, 2.0, 0.0, 4.0};  // a3 = 0, x = 0: the root is 0
    EXPECT_EQ(osc.fitValue(0.0, oa), 0.0);
    double wa[] = {0, 6.0};  // L = x
    EXPECT_EQ(wlc.fitValue(6.0, wa), 0.0);
    double w0[] = {0, 0.0};  // L = 0 (4x/L)
    EXPECT_EQ(wlc.fitValue(3.0, w0), 0.0);
    // The derivative passes agree: no infinities reach the curvature sums.
    double y = 7.0, d[5] = {0, 9, 9, 9, 9};
    lor.partialDerivatives(5.0, la, &y, d, 4);
    EXPECT_EQ(y, 0.0);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(d[j], 0.0);
}

// ---------------------------------------------------------------- wormlike-chain constants

TEST(CIPFitWormLikeChain, ConstantScalesCurveTo32767) {
    for (int n : {2, 10, 256}) {
        CIPWormLikeChainFit fit(n);
        EXPECT_FLOAT_EQ(fit.temperature, 298.0f);
        EXPECT_FLOAT_EQ(fit.persistenceLength, 0.4f);
        EXPECT_FLOAT_EQ(fit.wormLikeConst, 32767.0f / (n * n + 3.0f - 4.0f / n));
        double a[] = {0, static_cast<double>(n)};
        EXPECT_NEAR(fit.fitValue(n - 1, a), 32767.0, 0.05);
    }
    // No scale for 0 or 1 samples (the divisor would be infinite or 0).
    EXPECT_EQ(CIPWormLikeChainFit(0).wormLikeConst, 0.0f);
    EXPECT_EQ(CIPWormLikeChainFit(1).wormLikeConst, 0.0f);
}

TEST(CIPFitWormLikeChain, TemperatureAndPersistenceDoNotEnterConstant) {
    CIPWormLikeChainFit fit(10);
    const float k = fit.wormLikeConst;
    fit.setTemperature(350.0f);
    fit.setPersistenceLength(2.0f);
    EXPECT_FLOAT_EQ(fit.temperature, 350.0f);
    EXPECT_FLOAT_EQ(fit.persistenceLength, 2.0f);
    EXPECT_EQ(fit.wormLikeConst, k);
}

TEST(CIPFitWormLikeChain, GenerateFitNeedsNonZeroLength) {
    CIPWormLikeChainFit fit(4);
    float out[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(fit.generateFit(out, 4));  // not computed yet
    fit.valid = true;
    fit.params[1] = 0.0;
    EXPECT_TRUE(fit.generateFit(out, 4));
    for (float f : out) EXPECT_EQ(f, -1.0f);
    fit.params[1] = 8.0;
    EXPECT_TRUE(fit.generateFit(out, 4));
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(out[k], static_cast<float>(wormLikeChain(k, 8.0, fit.wormLikeConst)));
}

// ---------------------------------------------------------------- object contract

TEST(CIPFitObject, CoefficientsOutsideRangeAreZero) {
    CIPLorenzianFit fit(8);
    EXPECT_EQ(fit.paramCount, 4);
    EXPECT_EQ(fit.numValues, 8);
    for (int i = 1; i <= 4; ++i) fit.params[i] = i * 1.5;
    EXPECT_EQ(fit.getFitCoefficient(0), 0.0);
    EXPECT_EQ(fit.getFitCoefficient(5), 0.0);
    EXPECT_EQ(fit.getFitCoefficient(-1), 0.0);
    EXPECT_EQ(fit.getFitCoefficient(4), 6.0);
    CIPNonLinearFit none(3, 0);
    EXPECT_EQ(none.params, nullptr);
    EXPECT_EQ(none.getFitCoefficient(1), 0.0);
    EXPECT_EQ(CIPWormLikeChainFit().paramCount, 1);
}

TEST(CIPFitObject, GenerateFitBeforeComputeWritesNothing) {
    CIPLorenzianFit fit(4);
    float out[4] = {7, 7, 7, 7};
    EXPECT_FALSE(fit.generateFit(out, 4));
    for (float f : out) EXPECT_EQ(f, 7.0f);
}

TEST(CIPFitObject, GenerateFitDrawsFromZeroWhateverTheOffset) {
    // Kept as the library has always drawn it: the curve starts at x = 0, not at xStart, so
    // it is shifted by x0 against the fitted samples (nothing inside the library calls it).
    const int n = 40;
    auto v = sample(n, 50.0f, 1.0f, [](double x) { return lorentzian(x, 0, 900, 68.0, 9.0); });
    CIPLorenzianFit fit(n);
    ASSERT_TRUE(fit.compute(v.data(), 50.0f, 1.0f));
    std::vector<float> out(n);
    ASSERT_TRUE(fit.generateFit(out.data(), n));
    for (int k = 0; k < n; ++k)
        EXPECT_FLOAT_EQ(out[k], static_cast<float>(fit.fitValue(k * 1.0, fit.params)));
    // The peak of the drawn curve is not where the data peak is.
    EXPECT_LT(out[18], v[18] * 0.5f);
}

TEST(CIPFitObject, CopyOwnsItsParameters) {
    CIPLorenzianFit fit(5);
    for (int i = 1; i <= 4; ++i) fit.params[i] = i;
    fit.xStep = 0.25f;
    CIPLorenzianFit copy(fit);
    EXPECT_NE(copy.params, fit.params);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(copy.getFitCoefficient(i), i);
    EXPECT_FLOAT_EQ(copy.xStep, 0.25f);
    fit.params[2] = 99;
    EXPECT_EQ(copy.getFitCoefficient(2), 2.0);
}

TEST(CIPFitObject, NothingToFitIsRefused) {
    CIPLorenzianFit empty(0);
    float v[2] = {1, 2};
    EXPECT_FALSE(empty.compute(v, 0, 1));
    CIPLorenzianFit one(1);  // the centre guess needs a second sample
    EXPECT_FALSE(one.compute(v, 0, 1));
    CIPLorenzianFit two(2);
    EXPECT_FALSE(two.compute(nullptr, 0, 1));
    EXPECT_FALSE(two.valid);
    CIPWormLikeChainFit wlc(0);
    EXPECT_FALSE(wlc.compute(v, 0, 1));
}

// ---------------------------------------------------------------- Levenberg-Marquardt steps

namespace {

// Straight-line model whose output is scripted per curvature pass, to count the steps.
class ScriptedFit : public CIPNonLinearFit {
public:
    ScriptedFit(int n, std::function<double(int pass)> level)
        : CIPNonLinearFit(n, 1), level_(std::move(level)) {}
    void partialDerivatives(double, double* const, double* y, double* const dyda, int) override {
        *y = level_(calls / numValues);
        dyda[1] = 1.0;
        ++calls;
    }
    int passes() const { return calls / numValues; }
    int calls = 0;

private:
    std::function<double(int)> level_;
};

// y = a1 * x; a2 has no effect, so the curvature matrix is singular.
class DeadParameterFit : public CIPNonLinearFit {
public:
    explicit DeadParameterFit(int n) : CIPNonLinearFit(n, 2) {}
    void partialDerivatives(double x, double* const a, double* y, double* const dyda,
                            int) override {
        *y = a[1] * x;
        dyda[1] = x;
        dyda[2] = 0.0;
    }
};

}  // namespace

TEST(CIPFitStopRule, FourSmallChangesEndTheFit) {
    // Data are 0; the model level is the residual. The start call evaluates twice (start point
    // and its first trial, pass 1). Passes 2..5 drop chi-squared by > 0.1, passes 6..9 by
    // < 0.1: the loop ends after 8 steps.
    ScriptedFit fit(3, [](int pass) {
        if (pass <= 4) return 100.0 - 20.0 * pass;
        return 0.05 / pass;
    });
    std::vector<float> v(3, 0.0f);
    ASSERT_TRUE(fit.compute(v.data(), 0, 1));
    EXPECT_EQ(fit.passes(), 2 + 8);
}

TEST(CIPFitStopRule, HundredStepsAtMost) {
    // Every step lowers chi-squared by a lot: only the iteration limit ends the fit.
    ScriptedFit fit(2, [](int pass) { return 1000.0 - 2.0 * pass; });
    std::vector<float> v(2, 0.0f);
    ASSERT_TRUE(fit.compute(v.data(), 0, 1));
    EXPECT_TRUE(fit.valid);
    EXPECT_EQ(fit.passes(), 2 + 100);  // start call: two passes
}

TEST(CIPFitStopRule, RejectedStepsCountAsSmall) {
    // A rising chi-squared is rejected and reported unchanged: four such steps end the fit.
    ScriptedFit fit(2, [](int pass) { return 10.0 + pass; });
    std::vector<float> v(2, 0.0f);
    ASSERT_TRUE(fit.compute(v.data(), 0, 1));
    EXPECT_EQ(fit.passes(), 2 + 4);  // start call: two passes
}

TEST(CIPFitMarquardt, SingularSolveIsRejectedStep) {
    const int n = 4;
    DeadParameterFit fit(n);
    std::vector<double> x = {0, 1, 2, 3, 4}, y = {0, 2, 4, 6, 8}, sig = {0, 1, 1, 1, 1};
    std::vector<int> ia = {0, 1, 1};
    double a[] = {0, 0.5, 3.0};
    std::vector<double> cs(3 * 3), as(3 * 3);
    double* covar[3] = {nullptr, &cs[3], &cs[6]};
    double* alpha[3] = {nullptr, &as[3], &as[6]};
    double chisq = -1, alamda = -1;
    fit.mrqmin(x.data(), y.data(), sig.data(), n, a, ia.data(), 2, covar, alpha, &chisq, &alamda);
    // Start pass: chi-squared at a = (0.5, 3) is sum((2i - 0.5i)^2) = 2.25 * 30.
    EXPECT_DOUBLE_EQ(chisq, 2.25 * 30);
    EXPECT_DOUBLE_EQ(alamda, 0.01);  // 0.001, then the singular solve: x 10
    EXPECT_EQ(a[1], 0.5);
    EXPECT_EQ(a[2], 3.0);
    for (int step = 0; step < 3; ++step)
        fit.mrqmin(x.data(), y.data(), sig.data(), n, a, ia.data(), 2, covar, alpha, &chisq,
                   &alamda);
    EXPECT_NEAR(alamda, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(chisq, 2.25 * 30);
    EXPECT_TRUE(std::isfinite(a[1]) && std::isfinite(a[2]));
    EXPECT_EQ(a[1], 0.5);
    alamda = 0;
    fit.mrqmin(x.data(), y.data(), sig.data(), n, a, ia.data(), 2, covar, alpha, &chisq, &alamda);
    EXPECT_EQ(a[1], 0.5);
    EXPECT_EQ(a[2], 3.0);
}

TEST(CIPFitMarquardt, FixedParameterLeavesRegularSystem) {
    // With the dead parameter held (ia = 0) the solve is regular and a1 is found.
    const int n = 4;
    DeadParameterFit fit(n);
    std::vector<double> x = {0, 1, 2, 3, 4}, y = {0, 2, 4, 6, 8}, sig = {0, 1, 1, 1, 1};
    std::vector<int> ia = {0, 1, 0};
    double a[] = {0, 0.5, 3.0};
    std::vector<double> cs(3 * 3), as(3 * 3);
    double* covar[3] = {nullptr, &cs[3], &cs[6]};
    double* alpha[3] = {nullptr, &as[3], &as[6]};
    double chisq = 0, alamda = -1;
    fit.mrqmin(x.data(), y.data(), sig.data(), n, a, ia.data(), 2, covar, alpha, &chisq, &alamda);
    for (int step = 0; step < 10; ++step)
        fit.mrqmin(x.data(), y.data(), sig.data(), n, a, ia.data(), 2, covar, alpha, &chisq,
                   &alamda);
    EXPECT_NEAR(a[1], 2.0, 1e-9);
    EXPECT_EQ(a[2], 3.0);
    EXPECT_NEAR(chisq, 0.0, 1e-12);
    alamda = 0;
    fit.mrqmin(x.data(), y.data(), sig.data(), n, a, ia.data(), 2, covar, alpha, &chisq, &alamda);
    // Covariance of a1: 1 / sum(x^2); the held parameter's row and column are cleared.
    EXPECT_NEAR(covar[1][1], 1.0 / 30.0, 1e-12);
    EXPECT_EQ(covar[2][2], 0.0);
    EXPECT_EQ(covar[1][2], 0.0);
}

TEST(CIPFitMarquardt, CurvatureAndGradientAgainstDirectSums) {
    // y = a1 + a2 x at a = (1, 2), data 0..: alpha = sum w [1 x; x x^2], beta = sum w dy [1; x].
    class LineFit : public CIPNonLinearFit {
    public:
        LineFit() : CIPNonLinearFit(3, 2) {}
        void partialDerivatives(double x, double* const a, double* y, double* const dyda,
                                int) override {
            *y = a[1] + a[2] * x;
            dyda[1] = 1.0;
            dyda[2] = x;
        }
    } fit;
    std::vector<double> x = {0, 0, 1, 2}, y = {0, 0, 5, 4}, sig = {0, 1, 2, 1};
    std::vector<int> ia = {0, 1, 1};
    double a[] = {0, 1.0, 2.0};
    std::vector<double> as(3 * 3), beta(3);
    double* alpha[3] = {nullptr, &as[3], &as[6]};
    double chisq = 0;
    fit.mrqcof(x.data(), y.data(), sig.data(), 3, a, ia.data(), 2, alpha, beta.data(), &chisq);
    double A11 = 0, A12 = 0, A22 = 0, B1 = 0, B2 = 0, C = 0;
    for (int i = 1; i <= 3; ++i) {
        const double w = 1.0 / (sig[i] * sig[i]), dy = y[i] - (1.0 + 2.0 * x[i]);
        A11 += w;
        A12 += w * x[i];
        A22 += w * x[i] * x[i];
        B1 += w * dy;
        B2 += w * dy * x[i];
        C += w * dy * dy;
    }
    EXPECT_DOUBLE_EQ(alpha[1][1], A11);
    EXPECT_DOUBLE_EQ(alpha[2][1], A12);
    EXPECT_DOUBLE_EQ(alpha[1][2], A12);
    EXPECT_DOUBLE_EQ(alpha[2][2], A22);
    EXPECT_DOUBLE_EQ(beta[1], B1);
    EXPECT_DOUBLE_EQ(beta[2], B2);
    EXPECT_DOUBLE_EQ(chisq, C);
}
