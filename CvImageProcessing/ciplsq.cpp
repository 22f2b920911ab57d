#include "CvImageProcessing/ciplsq.h"

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipmath.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

std::unique_ptr<double[]> copyArray(const std::unique_ptr<double[]>& src, int n) {
    if (!src || n <= 0) return nullptr;
    auto dst = std::make_unique<double[]>(static_cast<size_t>(n));
    std::copy(src.get(), src.get() + n, dst.get());
    return dst;
}

std::unique_ptr<float[]> copyArray(const std::unique_ptr<float[]>& src, int n) {
    if (!src || n <= 0) return nullptr;
    auto dst = std::make_unique<float[]>(static_cast<size_t>(n));
    std::copy(src.get(), src.get() + n, dst.get());
    return dst;
}

// Start of block k of a no-cross layout of order n: sum over m < k of (n - m).
int blockStart(int n, int k) { return k * n - k * (k - 1) / 2; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CIPLeastSquares

CIPLeastSquares::CIPLeastSquares() = default;

CIPLeastSquares::CIPLeastSquares(const CIPLeastSquares& other) { *this = other; }

CIPLeastSquares& CIPLeastSquares::operator=(const CIPLeastSquares& other) {
    if (this == &other) return *this;
    numTerms = other.numTerms;
    numUnknowns = other.numUnknowns;
    const int n = std::max(numUnknowns, 1);
    columnMatrix = copyArray(other.columnMatrix, n);
    rowMatrix = copyArray(other.rowMatrix, n);
    squareMatrix = copyArray(other.squareMatrix, n * n);
    meanZ = other.meanZ;
    linearCoefficient = other.linearCoefficient;
    return *this;
}

CIPLeastSquares::~CIPLeastSquares() = default;

void CIPLeastSquares::init(int n) {
    cleanUp();
    numTerms = n;
    numUnknowns = n > 0 ? unknownsFor(n) : 0;
    // At least one element, so that the point counter and the constant basis value exist.
    const size_t size = static_cast<size_t>(std::max(numUnknowns, 1));
    columnMatrix = std::make_unique<double[]>(size);
    rowMatrix = std::make_unique<double[]>(size);
    squareMatrix = std::make_unique<double[]>(size * size);
    // A negative point count makes a solve before initCompute fail.
    squareMatrix[0] = -1.0;
    rowMatrix[0] = 1.0;
}

void CIPLeastSquares::cleanUp() {
    if (!rowMatrix) return;
    columnMatrix.reset();
    rowMatrix.reset();
    squareMatrix.reset();
}

void CIPLeastSquares::initCompute() {
    if (!rowMatrix) return;
    const size_t n = static_cast<size_t>(std::max(numUnknowns, 1));
    std::fill(columnMatrix.get(), columnMatrix.get() + n, 0.0);
    std::fill(squareMatrix.get(), squareMatrix.get() + n * n, 0.0);
}

void CIPLeastSquares::addPoint(float x, float z) {
    if (!rowMatrix) return;
    fillRowMatrix(x);
    addToColumnMatrix(z);
    addToSquareMatrix(z);
}

void CIPLeastSquares::fillRowMatrix(float x) {
    for (int i = 1; i < numTerms; ++i) rowMatrix[i] = x * rowMatrix[i - 1];
}

void CIPLeastSquares::addToColumnMatrix(float z) {
    for (int i = 0; i < numUnknowns; ++i) columnMatrix[i] += z * rowMatrix[i];
}

void CIPLeastSquares::addToSquareMatrix(float) {
    const int n = numUnknowns;
    double* sq = squareMatrix.get();
    const double* row = rowMatrix.get();
    for (int j = 0; j < n; ++j) sq[j] += row[j];
    for (int i = 1; i < n; ++i)
        for (int j = i; j < n; ++j) sq[i * n + j] += row[i] * row[j];
}

void CIPLeastSquares::symmetrize() {
    const int n = numUnknowns;
    double* sq = squareMatrix.get();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) sq[j * n + i] = sq[i * n + j];
}

bool CIPLeastSquares::solveMatrix() {
    if (!rowMatrix) return false;
    const int n = numUnknowns;
    bool ok = n > 0 && !(n > squareMatrix[0]);
    if (ok) {
        symmetrize();
        meanZ = static_cast<float>(columnMatrix[0] / squareMatrix[0]);
        ok = cipMath().luDecomp(squareMatrix.get(), columnMatrix.get(), n);
        linearCoefficient = n > 1 ? static_cast<float>(columnMatrix[1]) : 0.0f;
    }
    if (!ok) {
        meanZ = 0.0f;
        linearCoefficient = 0.0f;
        std::fill(columnMatrix.get(), columnMatrix.get() + std::max(n, 1), 0.0);
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Two-variable solvers

void CIP2DLeastSquares::init(int n) { CIPLeastSquares::init(n); }

void CIP2DLeastSquares::addPoint(float x, float y, float z) {
    if (!rowMatrix) return;
    fillRowMatrix(x, y);
    addToColumnMatrix(z);
    addToSquareMatrix(z);
}

void CIP2DLeastSquares::fillRowMatrix(float x, float y) {
    CIPLeastSquares::fillRowMatrix(x);  // block 0: powers of x
    fillRowMatrix(y);
}

void CIP2DLeastSquares::fillRowMatrix(float y) {
    const int n = numTerms;
    for (int k = 1; k < n; ++k)
        for (int i = 0; i < n; ++i) rowMatrix[k * n + i] = y * rowMatrix[(k - 1) * n + i];
}

void CIP2DNoCrossLeastSquares::init(int n) { CIP2DLeastSquares::init(n); }

void CIP2DNoCrossLeastSquares::fillRowMatrix(float y) {
    const int n = numTerms;
    for (int k = 1; k < n; ++k) {
        const int prev = blockStart(n, k - 1);
        const int cur = blockStart(n, k);
        for (int i = 0; i < n - k; ++i) rowMatrix[cur + i] = y * rowMatrix[prev + i];
    }
}

bool CIP2DNoCrossNoConstLeastSquares::solveMatrix() {
    if (!rowMatrix) return false;
    const int n = numUnknowns;
    if (n <= 0 || n > squareMatrix[0]) return false;
    symmetrize();
    // Drop row and column 0: the model has no constant term.
    const int m = n - 1;
    double* sq = squareMatrix.get();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) sq[i * m + j] = sq[(i + 1) * n + (j + 1)];
    double* col = columnMatrix.get();
    for (int i = 0; i < m; ++i) col[i] = col[i + 1];
    const bool ok = m > 0 && cipMath().luDecomp(sq, col, m);
    if (!ok) std::fill(col, col + n, 0.0);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// CIPCurve

CIPCurve::CIPCurve() = default;

CIPCurve::CIPCurve(const CIPCurve& other) { copyFrom(other); }

CIPCurve& CIPCurve::operator=(const CIPCurve& other) {
    if (this != &other) copyFrom(other);
    return *this;
}

CIPCurve::~CIPCurve() = default;

void CIPCurve::copyFrom(const CIPCurve& other) {
    solved = other.solved;
    numCoefficients = other.numCoefficients;
    coefficients = copyArray(other.coefficients, numCoefficients);
    leastSquares.reset();
    if (other.leastSquares) {
        leastSquares = other.makeSolver();
        *leastSquares = *other.leastSquares;
    }
    fitDataSize = other.fitDataSize;
    fitDataCount = other.fitDataCount;
    fitData.reset();
    if (other.fitData && fitDataSize > 0) {
        fitData = std::make_unique<CIPNtuplet[]>(static_cast<size_t>(fitDataSize));
        for (int i = 0; i < fitDataSize; ++i) fitData[i] = other.fitData[i];
    }
}

void CIPCurve::set(CIPPoint&, CIPPoint&) {}

void CIPCurve::init(int n) {
    deleteCurve();
    if (n <= 0) return;
    numCoefficients = n;
    coefficients = std::make_unique<float[]>(static_cast<size_t>(n));
}

std::unique_ptr<CIPLeastSquares> CIPCurve::makeSolver() const {
    return std::make_unique<CIPLeastSquares>();
}

void CIPCurve::initLeastSquares() {
    if (solverTerms() > 0) {
        leastSquares = makeSolver();
        leastSquares->init(solverTerms());
        leastSquares->initCompute();
        solved = false;
    }
    deleteFitData();
}

void CIPCurve::initLeastSquares(int count) {
    initLeastSquares();
    if (count <= 0) return;
    fitData = std::make_unique<CIPNtuplet[]>(static_cast<size_t>(count));
    const int width = fitDataWidth();
    for (int i = 0; i < count; ++i) {
        fitData[i].init(width);
        std::fill(fitData[i].values.get(), fitData[i].values.get() + width, 0.0f);
    }
    fitDataSize = count;
    fitDataCount = 0;
}

void CIPCurve::addToFitData(float x, float z) {
    if (!fitData || fitDataCount >= fitDataSize) return;
    CIPNtuplet& t = fitData[fitDataCount++];
    t.values[0] = x;
    t.values[1] = z;
}

void CIPCurve::addToFitData(float x, float y, float z) {
    if (!fitData || fitDataCount >= fitDataSize) return;
    CIPNtuplet& t = fitData[fitDataCount++];
    t.values[0] = x;
    t.values[1] = y;
    t.values[2] = z;
}

void CIPCurve::addPoint(float x, float z) {
    if (leastSquares) leastSquares->addPoint(x, z);
    addToFitData(x, z);
}

void CIPCurve::addPoints(float* z, int count) {
    for (int i = 0; i < count; ++i) addPoint(static_cast<float>(i), z[i]);
}

bool CIPCurve::solveCurve() {
    if (!leastSquares || !coefficients) return solved = false;
    solved = leastSquares->solveMatrix();
    const int n = std::min(numCoefficients, std::max(leastSquares->numUnknowns, 0));
    for (int i = 0; i < n; ++i) coefficients[i] = static_cast<float>(leastSquares->columnMatrix[i]);
    return solved;
}

bool CIPCurve::solveLeastSquares() { return solveCurve(); }

float CIPCurve::residualAt(const CIPNtuplet& point) {
    const float x = point.values[0];
    return valueAt(x, x) - point.values[1];
}

bool CIPCurve::chiSquaredTest(float c, float& variance, float& probability) {
    if (!fitData || fitDataSize <= 0) return false;
    std::vector<float> residuals(static_cast<size_t>(fitDataSize));
    for (int i = 0; i < fitDataSize; ++i)
        residuals[static_cast<size_t>(i)] = residualAt(fitData[i]);
    const int dof = fitDataSize - numCoefficients;
    CIPMath& m = cipMath();
    variance = m.sumSquares(residuals.data(), fitDataSize) / static_cast<float>(dof);
    float q = 0.0f;
    const bool ok = m.gammq(static_cast<float>(dof) / 2.0f, c / 2.0f, q);
    if (!ok) return false;
    probability = q;
    return variance <= probability;
}

float CIPCurve::distance(float x1, float x2) {
    const float z1 = valueAt(x1, 0.0f);
    const float z2 = valueAt(x2, 0.0f);
    return std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
}

float CIPCurve::distanceToPoint(float x, float z) {
    const float b = numCoefficients > 1 ? coefficients[1] : 0.0f;
    if (b == 0.0f) return std::fabs(z - valueAt(x, 0.0f));
    const float a = coefficients[0];
    const float g = -1.0f / b;
    const float l = z - g * x;
    const float xi = (l - a) / (b - g);
    const float zi = (b * l - g * a) / (b - g);
    return std::sqrt((xi - x) * (xi - x) + (zi - z) * (zi - z));
}

float CIPCurve::valueAt(float x, float) {
    if (!solved || !coefficients) return 0.0f;
    return cipMath().evaluatePolynomial(x, coefficients.get(), numCoefficients);
}

float CIPCurve::getSlope(float x) {
    if (!solved || !coefficients) return 0.0f;
    return cipMath().evaluatePolynomialDerivative(x, coefficients.get(), numCoefficients);
}

float CIPCurve::getAngle(float x) {
    if (!solved) return 0.0f;
    return std::atan(getSlope(x));
}

float CIPCurve::getLength(float a, float b) {
    if (b < a) std::swap(a, b);
    float length = 0.0f;
    for (float x = a; x < b; x += 1.0f) {
        const float s = getSlope(x);
        length += std::sqrt(s * s + 1.0f);
    }
    return length;
}

void CIPCurve::generateValues(int count, float x0, float dx) {
    if (!fitData) return;
    fitDataCount = 0;
    float x = x0;
    for (int i = 0; i < count; ++i) {
        addToFitData(x, valueAt(x, 0.0f));
        x += dx;
    }
}

void CIPCurve::deleteCurve() {
    if (coefficients) {
        coefficients.reset();
        numCoefficients = 0;
    }
    leastSquares.reset();
    solved = false;
    deleteFitData();
}

void CIPCurve::deleteFitData() {
    fitData.reset();
    fitDataSize = 0;
    fitDataCount = 0;
}

namespace {

// Self-check polynomial of degree 4.
float testPolynomial(float x) { return 2.0f + x * (-1.5f + x * (0.75f + x * (0.25f - 0.05f * x))); }

}  // namespace

void CIPCurve::testLeastSquares() {
    init(5);
    initLeastSquares(5);
    for (int i = 0; i < 5; ++i)
        addPoint(static_cast<float>(i), testPolynomial(static_cast<float>(i)));
    solveLeastSquares();
    for (int i = 0; i < 5; ++i) {
        const float v = static_cast<float>(i);
        (void)valueAt(v, v);
    }
}

// ---------------------------------------------------------------------------------------------
// CIPVerticalCurve

void CIPVerticalCurve::set(CIPPoint& a, CIPPoint& b) {
    if (a.y == b.y) {
        solved = false;
        return;
    }
    init(2);
    coefficients[1] = (b.z - a.z) / static_cast<float>(b.y - a.y);
    coefficients[0] = a.z - static_cast<float>(a.y) * coefficients[1];
    solved = true;
}

float CIPVerticalCurve::valueAt(float, float y) {
    if (!solved || !coefficients) return 0.0f;
    return cipMath().evaluatePolynomial(y, coefficients.get(), numCoefficients);
}

// ---------------------------------------------------------------------------------------------
// CIPSurface

CIPSurface::CIPSurface() = default;

CIPSurface::CIPSurface(const CIPSurface& other) : CIPCurve(other) { copySurface(other); }

CIPSurface& CIPSurface::operator=(const CIPSurface& other) {
    if (this != &other) {
        CIPCurve::operator=(other);
        copySurface(other);
    }
    return *this;
}

CIPSurface::~CIPSurface() = default;

void CIPSurface::copySurface(const CIPSurface& other) {
    order = other.order;
    partialSums = copyArray(other.partialSums, order);
}

void CIPSurface::init(int n) {
    deleteCurve();
    if (n <= 0) return;
    order = n;
    numCoefficients = coefficientsFor(n);
    coefficients = std::make_unique<float[]>(static_cast<size_t>(numCoefficients));
    partialSums = std::make_unique<float[]>(static_cast<size_t>(n));
}

std::unique_ptr<CIPLeastSquares> CIPSurface::makeSolver() const {
    return std::make_unique<CIP2DLeastSquares>();
}

void CIPSurface::addPoint(float x, float y, float z) {
    if (leastSquares) static_cast<CIP2DLeastSquares&>(*leastSquares).addPoint(x, y, z);
    addToFitData(x, y, z);
}

bool CIPSurface::solveLeastSquares() { return solveCurve(); }

bool CIPSurface::solveLeastSquares(CIProcessing* p, CIPGrid* grid) {
    if (p && grid) {
        CIPPoint pt;
        for (bool more = p->getFirstData(grid, pt); more; more = p->getNextData(grid, pt)) {
            CIPPoint rel = pt;
            rel.z = pt.z;
            p->getRelative(rel);
            addPoint(static_cast<float>(rel.x), static_cast<float>(rel.y), rel.z);
        }
    }
    return solveCurve();
}

float CIPSurface::residualAt(const CIPNtuplet& point) {
    return valueAt(point.values[0], point.values[1]) - point.values[2];
}

bool CIPSurface::chiSquaredTest(float c, float& variance, float& probability) {
    return CIPCurve::chiSquaredTest(c, variance, probability);
}

float CIPSurface::valueAt(float x, float y) {
    if (order <= 0 || !coefficients) return 0.0f;
    const int n = order;
    CIPMath& m = cipMath();
    for (int k = 0; k < n; ++k)
        partialSums[k] = m.evaluatePolynomial(x, coefficients.get() + k * n, n);
    return m.evaluatePolynomial(y, partialSums.get(), n);
}

void CIPSurface::generateValues(int nx, float x0, float dx, int ny, float y0, float dy) {
    if (!fitData) return;
    fitDataCount = 0;
    float x = x0;
    for (int i = 0; i < nx; ++i) {
        float y = y0;
        for (int j = 0; j < ny; ++j) {
            addToFitData(x, y, valueAt(x, y));
            y += dy;
        }
        x += dx;
    }
}

void CIPSurface::deleteCurve() {
    CIPCurve::deleteCurve();
    partialSums.reset();
    order = 0;
}

namespace {

float testSurface(float x, float y) {
    return 1.0f + 0.5f * x - 0.25f * y + 0.125f * x * y + 0.0625f * x * x - 0.03125f * y * y;
}

template <class Surface>
void runSurfaceCheck(Surface& s, int count) {
    s.init(5);
    s.initLeastSquares(count);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            s.addPoint(static_cast<float>(i), static_cast<float>(j),
                       testSurface(static_cast<float>(i), static_cast<float>(j)));
    s.solveLeastSquares();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) (void)s.valueAt(static_cast<float>(i), static_cast<float>(j));
}

}  // namespace

void CIPSurface::testLeastSquares() { runSurfaceCheck(*this, 0); }

// ---------------------------------------------------------------------------------------------
// CIPNoCrossSurface

void CIPNoCrossSurface::init(int n) { CIPSurface::init(n); }

std::unique_ptr<CIPLeastSquares> CIPNoCrossSurface::makeSolver() const {
    return std::make_unique<CIP2DNoCrossLeastSquares>();
}

float CIPNoCrossSurface::valueAt(float x, float y) {
    if (order <= 0 || !coefficients) return 0.0f;
    const int n = order;
    CIPMath& m = cipMath();
    for (int k = 0; k < n; ++k)
        partialSums[k] = m.evaluatePolynomial(x, coefficients.get() + blockStart(n, k), n - k);
    return m.evaluatePolynomial(y, partialSums.get(), n);
}

void CIPNoCrossSurface::testLeastSquares() { runSurfaceCheck(*this, 25); }

// ---------------------------------------------------------------------------------------------
// CIPNoCrossNoConstSurface

std::unique_ptr<CIPLeastSquares> CIPNoCrossNoConstSurface::makeSolver() const {
    return std::make_unique<CIP2DNoCrossNoConstLeastSquares>();
}

float CIPNoCrossNoConstSurface::valueAt(float x, float y) {
    if (order <= 0 || !coefficients) return 0.0f;
    const int n = order;
    CIPMath& m = cipMath();
    // Block 0 lost its constant: its coefficients start at the power x^1.
    partialSums[0] = n > 1 ? x * m.evaluatePolynomial(x, coefficients.get(), n - 1) : 0.0f;
    for (int k = 1; k < n; ++k)
        partialSums[k] = m.evaluatePolynomial(x, coefficients.get() + blockStart(n, k) - 1, n - k);
    return m.evaluatePolynomial(y, partialSums.get(), n);
}

void CIPNoCrossNoConstSurface::testLeastSquares() {
    init(5);
    initLeastSquares(25);
    std::mt19937 gen(12345u);
    std::uniform_real_distribution<float> factor(0.8f, 1.2f);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const float x = -50.0f + 25.0f * static_cast<float>(i);
            const float y = -50.0f + 25.0f * static_cast<float>(j);
            const float z = (0.02f * x - 0.01f * y + 1.0e-4f * x * y) * factor(gen);
            addPoint(x, y, z);
        }
    }
    solveLeastSquares();
    float variance = 0.0f;
    float probability = 0.0f;
    chiSquaredTest(0.95f, variance, probability);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            (void)valueAt(-50.0f + 25.0f * static_cast<float>(i),
                          -50.0f + 25.0f * static_cast<float>(j));
}
