#include "CvImageProcessing/cipfit.h"

#include "CvImageProcessing/cipmath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A unit-offset matrix (rows 1..r, columns 1..c) in one block, for gaussj.
struct UnitMatrix {
    std::vector<double> store;
    std::vector<double*> rows;
    void resize(int r, int c) {
        const size_t stride = static_cast<size_t>(c) + 1;
        store.assign(static_cast<size_t>(r) * stride, 0.0);
        rows.assign(static_cast<size_t>(r) + 1, nullptr);
        for (int i = 1; i <= r; ++i) rows[i] = store.data() + static_cast<size_t>(i - 1) * stride;
    }
    void release() {
        store.clear();
        store.shrink_to_fit();
        rows.clear();
        rows.shrink_to_fit();
    }
    double** get() { return rows.data(); }
};

// Step scratch kept from the start call (alamda < 0) to the final call (alamda == 0).
struct MrqScratch {
    std::vector<double> atry, beta, da;
    UnitMatrix oneda;
    int mfit = 0;
    int ma = 0;
    double ochisq = 0.0;
    bool started = false;

    void release() {
        atry.clear();
        beta.clear();
        da.clear();
        oneda.release();
        mfit = 0;
        ma = 0;
        started = false;
    }
};

MrqScratch& mrqScratch() {
    static MrqScratch scratch;
    return scratch;
}

std::vector<double> unitVector(int n) {
    return std::vector<double>(static_cast<size_t>(n) + 1, 0.0);
}

// The extremes, their locations and the mean of the fit's values, from which the peak fits
// start their guesses.
void takeExtremes(CIPNonLinearFit& fit, float* values) {
    CIPMath& m = cipMath();
    const int n = fit.numValues;
    int minLoc = 0, maxLoc = 0;
    float minV = values[0], maxV = values[0];
    m.dataExtremes(values, n, minLoc, minV, maxLoc, maxV);
    fit.minLocation = minLoc;
    fit.maxLocation = maxLoc;
    fit.minValue = minV;
    fit.maxValue = maxV;
    fit.meanValue = m.mean(values, 0, n - 1);
}

}  // namespace

// ============================ CIPNonLinearFit ============================

CIPNonLinearFit::CIPNonLinearFit(int n, int count) : CIPDataObject(nullptr, n), paramCount(count) {
    if (count > 0) params = new double[static_cast<size_t>(count) + 1]();
}

CIPNonLinearFit::CIPNonLinearFit(const CIPNonLinearFit& other)
    : CIPDataObject(other),
      xStep(other.xStep),
      paramCount(other.paramCount),
      xStart(other.xStart),
      xCurrent(other.xCurrent) {
    if (other.params && paramCount > 0) {
        params = new double[static_cast<size_t>(paramCount) + 1];
        std::copy(other.params, other.params + paramCount + 1, params);
    }
}

CIPNonLinearFit::~CIPNonLinearFit() { delete[] params; }

double CIPNonLinearFit::getFitCoefficient(int i) {
    if (!params || i < 1 || i > paramCount) return 0.0;
    return params[i];
}

bool CIPNonLinearFit::compute(float* values, float x0, float dx) {
    if (!values || !params || numValues <= 0 || paramCount <= 0) return false;
    xStart = x0;
    xStep = dx;
    const int n = numValues;
    const int ma = paramCount;

    std::vector<int> ia(static_cast<size_t>(ma) + 1, 1);
    std::vector<double> x = unitVector(n), y = unitVector(n), sig = unitVector(n);
    UnitMatrix covar, alpha;
    covar.resize(ma, ma);
    alpha.resize(ma, ma);

    xCurrent = x0;
    for (int i = 1; i <= n; ++i) {
        x[i] = xCurrent;
        xCurrent += dx;
        y[i] = values[i - 1];
        sig[i] = 1.0;
    }

    double chisq = 0.0;
    double alamda = -1.0;
    mrqmin(x.data(), y.data(), sig.data(), n, params, ia.data(), ma, covar.get(), alpha.get(),
           &chisq, &alamda);
    // Stop after four steps that change chi-squared by less than 0.1; a rise starts the count anew.
    int smallSteps = 0;
    for (int iter = 0; iter < 100 && smallSteps < 4; ++iter) {
        const double previous = chisq;
        mrqmin(x.data(), y.data(), sig.data(), n, params, ia.data(), ma, covar.get(), alpha.get(),
               &chisq, &alamda);
        if (chisq > previous)
            smallSteps = 0;
        else if (std::fabs(previous - chisq) < 0.1)
            ++smallSteps;
    }
    alamda = 0.0;
    mrqmin(x.data(), y.data(), sig.data(), n, params, ia.data(), ma, covar.get(), alpha.get(),
           &chisq, &alamda);

    dataRange = static_cast<float>(numValues);
    valid = true;
    return true;
}

bool CIPNonLinearFit::generateFit(float* out, int n) {
    if (!valid) return false;
    if (!out || !params) return n <= 0;
    float x = 0.0f;  // drawn from 0, not from xStart
    for (int k = 0; k < n; ++k) {
        out[k] = static_cast<float>(fitValue(x, params));
        x += xStep;
    }
    return valid;
}

void CIPNonLinearFit::partialDerivatives(double, double* const, double*, double* const, int) {}

double CIPNonLinearFit::fitValue(double, double* const) { return 0.0; }

void CIPNonLinearFit::mrqmin(double* const x, double* const y, double* const sig, int ndata,
                             double* const a, int* const ia, int ma, double** covar, double** alpha,
                             double* chisq, double* alamda) {
    MrqScratch& s = mrqScratch();
    if (*alamda < 0.0) {
        s.ma = ma;
        s.atry = unitVector(ma);
        s.beta = unitVector(ma);
        s.da = unitVector(ma);
        s.mfit = 0;
        for (int j = 1; j <= ma; ++j)
            if (ia[j]) ++s.mfit;
        s.oneda.resize(s.mfit, 1);
        s.started = true;
        *alamda = 0.001;
        mrqcof(x, y, sig, ndata, a, ia, ma, alpha, s.beta.data(), chisq);
        s.ochisq = *chisq;
        for (int j = 1; j <= ma; ++j) s.atry[j] = a[j];
    }
    // A step or a finish without a start (or for another parameter count) has nothing to work on.
    if (!s.started || s.ma != ma) return;

    const int mfit = s.mfit;
    double** oneda = s.oneda.get();
    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= mfit; ++k) covar[j][k] = alpha[j][k];
        covar[j][j] = alpha[j][j] * (1.0 + *alamda);
        oneda[j][1] = s.beta[j];
    }
    // A singular solve leaves covar and oneda part-reduced: never step with that correction.
    const bool solved = cipMath().gaussj(covar, mfit, oneda, 1);
    if (solved)
        for (int j = 1; j <= mfit; ++j) s.da[j] = oneda[j][1];

    if (*alamda == 0.0) {
        if (solved) cipMath().covsrt(covar, ma, ia, mfit);
        s.release();
        return;
    }
    if (!solved) {
        // Rejected step: more damping, parameters and chi-squared as they were.
        *alamda *= 10.0;
        *chisq = s.ochisq;
        return;
    }

    for (int j = 0, l = 1; l <= ma; ++l)
        if (ia[l]) s.atry[l] = a[l] + s.da[++j];
    mrqcof(x, y, sig, ndata, s.atry.data(), ia, ma, covar, s.da.data(), chisq);
    if (*chisq < s.ochisq) {
        *alamda *= 0.1;
        s.ochisq = *chisq;
        for (int j = 1; j <= mfit; ++j) {
            for (int k = 1; k <= mfit; ++k) alpha[j][k] = covar[j][k];
            s.beta[j] = s.da[j];
        }
        for (int l = 1; l <= ma; ++l) a[l] = s.atry[l];
    } else {
        *alamda *= 10.0;
        *chisq = s.ochisq;
    }
}

void CIPNonLinearFit::mrqcof(double* const x, double* const y, double* const sig, int ndata,
                             double* const a, int* const ia, int ma, double** alpha,
                             double* const beta, double* chisq) {
    int mfit = 0;
    for (int j = 1; j <= ma; ++j)
        if (ia[j]) ++mfit;
    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= j; ++k) alpha[j][k] = 0.0;
        beta[j] = 0.0;
    }
    *chisq = 0.0;
    std::vector<double> dyda = unitVector(ma);
    for (int i = 1; i <= ndata; ++i) {
        // Models write nothing where they are undefined: such a point counts as 0 with no slope.
        double ymod = 0.0;
        std::fill(dyda.begin(), dyda.end(), 0.0);
        partialDerivatives(x[i], a, &ymod, dyda.data(), ma);
        const double sig2i = 1.0 / (sig[i] * sig[i]);
        const double dy = y[i] - ymod;
        for (int j = 0, l = 1; l <= ma; ++l) {
            if (!ia[l]) continue;
            const double wt = dyda[l] * sig2i;
            ++j;
            for (int k = 0, m = 1; m <= l; ++m)
                if (ia[m]) alpha[j][++k] += wt * dyda[m];
            beta[j] += dy * wt;
        }
        *chisq += dy * dy * sig2i;
    }
    for (int j = 2; j <= mfit; ++j)
        for (int k = 1; k < j; ++k) alpha[k][j] = alpha[j][k];
}

// ============================ CIPLorenzianFit ============================

CIPLorenzianFit::CIPLorenzianFit(int n) : CIPNonLinearFit(n, 4) {}

CIPLorenzianFit::~CIPLorenzianFit() = default;

bool CIPLorenzianFit::compute(float* values, float x0, float dx) {
    // The centre guess needs sample 1 even when the maximum is at 0.
    if (!values || !params || numValues < 2) return false;
    takeExtremes(*this, values);

    const int c = maxLocation == 0 ? 1 : maxLocation;
    params[3] = static_cast<double>(static_cast<float>(c) * dx + x0);
    params[1] = 0.0;
    // First sample left of the centre that lies below the mean.
    int f = c;
    if (values[c] < meanValue) {
        f = c - 1;
    } else {
        while (f > 0 && values[f] >= meanValue) --f;
    }
    if (f < 0) f = 0;
    const double d = static_cast<double>(maxValue) - values[f];
    if (d > 0.0) {
        const double w = static_cast<double>(f - c) * dx;
        params[4] = w * w * (values[f] - params[1]) / d;
    } else {
        params[4] = 1.0;
    }
    params[2] = (static_cast<double>(maxValue) - minValue) * params[4];
    return CIPNonLinearFit::compute(values, x0, dx);
}

void CIPLorenzianFit::partialDerivatives(double x, double* const a, double* y, double* const dyda,
                                         int na) {
    if (!a || !y || !dyda || na < 4) return;
    const double u = x - a[3];
    const double d = u * u + a[4];
    if (d == 0.0) {
        *y = 0.0;
        for (int j = 1; j <= 4; ++j) dyda[j] = 0.0;
        return;
    }
    *y = a[1] + a[2] / d;
    dyda[1] = 1.0;
    dyda[2] = 1.0 / d;
    dyda[4] = -a[2] / (d * d);
    dyda[3] = -2.0 * u * dyda[4];
}

double CIPLorenzianFit::fitValue(double x, double* const a) {
    if (!a) return 0.0;
    const double u = x - a[3];
    const double d = u * u + a[4];
    if (d == 0.0) return 0.0;
    return a[1] + a[2] / d;
}

// ============================ CIPSimpleHarmonicOscillatorFit ============================

CIPSimpleHarmonicOscillatorFit::CIPSimpleHarmonicOscillatorFit(int n) : CIPNonLinearFit(n, 4) {}

CIPSimpleHarmonicOscillatorFit::~CIPSimpleHarmonicOscillatorFit() = default;

bool CIPSimpleHarmonicOscillatorFit::compute(float* values, float x0, float dx) {
    if (!values || !params || numValues < 2) return false;
    takeExtremes(*this, values);

    const int c = maxLocation == 0 ? 1 : maxLocation;
    params[3] = static_cast<double>(static_cast<float>(c) * dx + x0);
    params[1] = values[minLocation];
    params[2] = values[0];
    // A zero first sample gives no quality estimate; start from 1.
    params[4] = params[2] != 0.0 ? (values[c] - params[1]) / params[2] : 1.0;
    return CIPNonLinearFit::compute(values, x0, dx);
}

void CIPSimpleHarmonicOscillatorFit::partialDerivatives(double x, double* const a, double* y,
                                                        double* const dyda, int na) {
    if (!a || !y || !dyda || na < 4) return;
    const double a3 = a[3], a4 = a[4];
    const double b = a3 * a3;
    const double c = x * x;
    if (a4 == 0.0) {  // infinite damping term: treated like a zero root
        *y = 0.0;
        for (int j = 1; j <= 4; ++j) dyda[j] = 0.0;
        return;
    }
    const double d = c / (a4 * a4);
    const double e = (b - c) * (b - c) + b * d;
    const double f = std::sqrt(e);
    if (f == 0.0) {
        *y = 0.0;
        for (int j = 1; j <= 4; ++j) dyda[j] = 0.0;
        return;
    }
    *y = a[1] + a[2] * b / f;
    dyda[1] = 1.0;
    dyda[2] = b / f;
    dyda[3] = (2.0 * a3 * f - b * (2.0 * a3 * 2.0 * (b - c) + 2.0 * a3 * d) / (2.0 * f)) * a[2] / e;
    dyda[4] = d * b * b * a[2] / (f * e * a4);
}

double CIPSimpleHarmonicOscillatorFit::fitValue(double x, double* const a) {
    if (!a || a[4] == 0.0) return 0.0;
    const double b = a[3] * a[3];
    const double c = x * x;
    const double root = std::sqrt((b - c) * (b - c) + b * c / (a[4] * a[4]));
    if (root == 0.0) return 0.0;
    return a[1] + a[2] * b / root;
}

// ============================ CIPWormLikeChainFit ============================

CIPWormLikeChainFit::CIPWormLikeChainFit(int n) : CIPNonLinearFit(n, 1) { setWormLikeConst(); }

CIPWormLikeChainFit::~CIPWormLikeChainFit() = default;

void CIPWormLikeChainFit::setTemperature(float t) {
    temperature = t;
    setWormLikeConst();
}

void CIPWormLikeChainFit::setPersistenceLength(float p) {
    persistenceLength = p;
    setWormLikeConst();
}

void CIPWormLikeChainFit::setWormLikeConst() {
    const int n = numValues;
    // n = 0 and n = 1 have no scale (the divisor is undefined or 0).
    if (n <= 0) {
        wormLikeConst = 0.0f;
        return;
    }
    const float fn = static_cast<float>(n);
    const float divisor = fn * fn + 3.0f - 4.0f / fn;
    wormLikeConst = divisor != 0.0f ? 32767.0f / divisor : 0.0f;
}

bool CIPWormLikeChainFit::compute(float* values, float x0, float dx) {
    if (!values || !params || numValues <= 0) return false;
    setWormLikeConst();
    const int n = numValues;
    // Each trial length goes into params before the model is evaluated with it.
    auto error = [&](float length) {
        params[1] = length;
        float e = 0.0f;
        for (int i = 0; i < n; ++i)
            e +=
                static_cast<float>(std::fabs(fitValue(static_cast<double>(i), params) - values[i]));
        return e;
    };

    float length = static_cast<float>(n - 2) * dx + x0;
    float best = length;
    float e = error(length);
    float e0 = e;
    for (int k = 0; k < 100; ++k) {
        e0 = e;
        length += 0.1f;
        e = error(length);
        if (e <= e0)
            best = length;
        else
            break;
    }
    e = e0;

    length = static_cast<float>(n) * dx + x0;
    for (int k = 0; k < 100; ++k) {
        e0 = e;
        length -= 0.1f;
        e = error(length);
        if (e <= e0)
            best = length;
        else
            break;
    }

    params[1] = best;
    valid = true;
    generateFit(data, n);
    return true;
}

bool CIPWormLikeChainFit::generateFit(float* out, int n) {
    if (!valid) return false;
    if (!params || params[1] == 0.0) return valid;
    return CIPNonLinearFit::generateFit(out, n);
}

void CIPWormLikeChainFit::partialDerivatives(double x, double* const a, double* y,
                                             double* const dyda, int na) {
    if (!a || !y || !dyda || na < 1) return;
    const double length = a[1];
    if (length == 0.0 || length == x) return;
    const double k = wormLikeConst;
    const double r = length - x;
    dyda[1] = -2.0 * k * x * (length / (r * r * r) + 2.0 / (length * length));
    *y = fitValue(x, a);
}

double CIPWormLikeChainFit::fitValue(double x, double* const a) {
    if (!a) return 0.0;
    const double length = a[1];
    // Undefined at L = x and (through 4x/L) at L = 0.
    if (length == x || length == 0.0) return 0.0;
    const double q = length / (length - x);
    return wormLikeConst * (q * q - 1.0 + 4.0 * x / length);
}
