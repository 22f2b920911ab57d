// Polynomial least squares: normal-equation solvers and the curve / surface fits built on them.
#pragma once
#include "CvImageProcessing/cipexport.h"

#include <memory>

class CIPPoint;
class CIPNtuplet;
class CIProcessing;
class CIPGrid;

// One variable: z ~ sum c[i] * x^i, i < n.
// The normal matrix is accumulated in its upper triangle only; element [0][0] counts the points.
class CIP_EXPORT CIPLeastSquares {
public:
    CIPLeastSquares();
    CIPLeastSquares(const CIPLeastSquares& other);
    CIPLeastSquares& operator=(const CIPLeastSquares& other);
    virtual ~CIPLeastSquares();

    virtual void init(int n);
    virtual bool solveMatrix();

    void initCompute();
    void addPoint(float x, float z);

    int numTerms = 0;
    int numUnknowns = 0;
    std::unique_ptr<double[]> columnMatrix;  // sums of z * R; the solution after a solve
    std::unique_ptr<double[]> rowMatrix;     // basis values of the current point; [0] is 1
    std::unique_ptr<double[]> squareMatrix;  // N x N, row-major
    float meanZ = 0.0f;
    float linearCoefficient = 0.0f;

protected:
    virtual void fillRowMatrix(float x);
    virtual int unknownsFor(int n) const { return n; }
    void cleanUp();
    void addToColumnMatrix(float z);
    void addToSquareMatrix(float);
    void symmetrize();
};

// Two variables, full tensor product: element k*n + i is x^i * y^k.
class CIP_EXPORT CIP2DLeastSquares : public CIPLeastSquares {
public:
    using CIPLeastSquares::addPoint;
    void init(int n) override;
    virtual void addPoint(float x, float y, float z);

protected:
    void fillRowMatrix(float y) override;
    virtual void fillRowMatrix(float x, float y);
    int unknownsFor(int n) const override { return n * n; }
};

// Two variables, total degree <= n - 1: block k holds y^k * x^0 .. y^k * x^(n-1-k).
class CIP_EXPORT CIP2DNoCrossLeastSquares : public CIP2DLeastSquares {
public:
    void init(int n) override;

protected:
    using CIP2DLeastSquares::fillRowMatrix;
    void fillRowMatrix(float y) override;
    int unknownsFor(int n) const override { return n * (n + 1) / 2; }
};

// As the no-cross solver, with the constant term dropped from the model at solve time.
class CIP_EXPORT CIP2DNoCrossNoConstLeastSquares : public CIP2DNoCrossLeastSquares {
public:
    bool solveMatrix() override;
};

// z as a polynomial in x. The curve keeps copies of the fitted points for the chi-squared test.
class CIP_EXPORT CIPCurve {
public:
    CIPCurve();
    CIPCurve(const CIPCurve& other);
    CIPCurve& operator=(const CIPCurve& other);
    virtual ~CIPCurve();

    virtual void set(CIPPoint& a, CIPPoint& b);
    virtual void init(int n);
    virtual void initLeastSquares(int count);
    virtual void initLeastSquares();
    virtual void addPoint(float x, float z);
    virtual void addPoints(float* z, int count);
    virtual bool solveLeastSquares();
    virtual bool chiSquaredTest(float c, float& variance, float& probability);
    virtual float distance(float x1, float x2);
    virtual float distanceToPoint(float x, float z);
    virtual float valueAt(float x, float y);

protected:
    virtual void deleteCurve();
    virtual void deleteFitData();

public:
    virtual void testLeastSquares();

    bool solved = false;
    std::unique_ptr<float[]> coefficients;
    std::unique_ptr<CIPLeastSquares> leastSquares;
    int numCoefficients = 0;
    std::unique_ptr<CIPNtuplet[]> fitData;
    int fitDataSize = 0;
    int fitDataCount = 0;

protected:
    // Arc-length helpers; kept reachable for subclasses.
    float getSlope(float x);
    float getAngle(float x);
    float getLength(float a, float b);

    void generateValues(int count, float x0, float dx);
    void addToFitData(float x, float z);
    void addToFitData(float x, float y, float z);
    bool solveCurve();
    // Number of values per recorded point: 2 for curves, 3 for surfaces.
    virtual int fitDataWidth() const { return 2; }
    // The solver of the class, for initLeastSquares.
    virtual std::unique_ptr<CIPLeastSquares> makeSolver() const;
    // The n handed to the solver's init.
    virtual int solverTerms() const { return numCoefficients; }
    virtual float residualAt(const CIPNtuplet& point);
    void copyFrom(const CIPCurve& other);
};

// z as a polynomial in y (x is ignored by valueAt).
class CIP_EXPORT CIPVerticalCurve : public CIPCurve {
public:
    void set(CIPPoint& a, CIPPoint& b) override;
    float valueAt(float x, float y) override;
};

// z as a polynomial in x and y, full tensor product of order n (n^2 coefficients).
class CIP_EXPORT CIPSurface : public CIPCurve {
public:
    CIPSurface();
    CIPSurface(const CIPSurface& other);
    CIPSurface& operator=(const CIPSurface& other);
    ~CIPSurface() override;

    using CIPCurve::addPoint;
    void init(int n) override;
    bool solveLeastSquares() override;
    bool solveLeastSquares(CIProcessing* p, CIPGrid* grid);
    bool chiSquaredTest(float c, float& variance, float& probability) override;
    float valueAt(float x, float y) override;
    void testLeastSquares() override;
    virtual void addPoint(float x, float y, float z);
    virtual void generateValues(int nx, float x0, float dx, int ny, float y0, float dy);

    int order = 0;
    std::unique_ptr<float[]> partialSums;

protected:
    void deleteCurve() override;
    int fitDataWidth() const override { return 3; }
    std::unique_ptr<CIPLeastSquares> makeSolver() const override;
    int solverTerms() const override { return order; }
    float residualAt(const CIPNtuplet& point) override;
    virtual int coefficientsFor(int n) const { return n * n; }
    void copySurface(const CIPSurface& other);
};

// Total degree <= order - 1; n(n+1)/2 coefficients in blocks of rising powers of y.
class CIP_EXPORT CIPNoCrossSurface : public CIPSurface {
public:
    void init(int n) override;
    float valueAt(float x, float y) override;
    void testLeastSquares() override;

protected:
    std::unique_ptr<CIPLeastSquares> makeSolver() const override;
    int coefficientsFor(int n) const override { return n * (n + 1) / 2; }
};

// As the no-cross surface without the constant term: the fit passes through z = 0 at the origin.
class CIP_EXPORT CIPNoCrossNoConstSurface : public CIPNoCrossSurface {
public:
    float valueAt(float x, float y) override;
    void testLeastSquares() override;

protected:
    std::unique_ptr<CIPLeastSquares> makeSolver() const override;
};
