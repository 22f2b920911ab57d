// Nonlinear fits of a model curve to a float series: the Levenberg-Marquardt base and its
// Lorentzian, damped-oscillator and worm-like-chain models.
#pragma once
#include "CvImageProcessing/cipexport.h"
#include "CvImageProcessing/cipdataobject.h"

#include <cstdint>

// A data object without processing context that fits a model to a series. Parameters are
// unit-offset: params[1..paramCount]. Only one fit may run at a time (mrqmin keeps
// process-wide scratch between its start and final calls).
class CIP_EXPORT CIPNonLinearFit : public CIPDataObject {
public:
    CIPNonLinearFit(int n, int paramCount);
    // Copies never share the parameter array. No assignment: the data object has none.
    CIPNonLinearFit(const CIPNonLinearFit& other);
    CIPNonLinearFit& operator=(const CIPNonLinearFit&) = delete;
    ~CIPNonLinearFit() override;

    // Fits values[0..numValues-1] sampled at x0 + i*dx; the result is params.
    virtual bool compute(float* values, float x0, float dx);
    // out[k] = fitValue(k*xStep) for k = 0..n-1, from x = 0 (not from xStart); answers valid.
    virtual bool generateFit(float* out, int n);
    // Writes the model value into *y and its derivatives into dyda[1..na].
    virtual void partialDerivatives(double x, double* const a, double* y, double* const dyda,
                                    int na);
    virtual double fitValue(double x, double* const a);

    // params[i] for 1 <= i <= paramCount, else 0.
    double getFitCoefficient(int i);

    // One Levenberg-Marquardt step; all arrays unit-offset. alamda < 0 starts, 0 finishes
    // (covariance into covar). A singular solve is a rejected step.
    void mrqmin(double* const x, double* const y, double* const sig, int ndata, double* const a,
                int* const ia, int ma, double** covar, double** alpha, double* chisq,
                double* alamda);
    // Curvature matrix, gradient vector and chi-squared at a.
    void mrqcof(double* const x, double* const y, double* const sig, int ndata, double* const a,
                int* const ia, int ma, double** alpha, double* const beta, double* chisq);

    float xStep = 1.0f;
    double* params = nullptr;
    int32_t paramCount = 0;
    float xStart = 0.0f;
    double xCurrent = 0.0;
};

// a1 + a2 / ((x - a3)^2 + a4): a3 the centre, a4 the squared half width.
class CIP_EXPORT CIPLorenzianFit : public CIPNonLinearFit {
public:
    explicit CIPLorenzianFit(int n = 0);
    CIPLorenzianFit(const CIPLorenzianFit&) = default;
    CIPLorenzianFit& operator=(const CIPLorenzianFit&) = delete;
    ~CIPLorenzianFit() override;

    bool compute(float* values, float x0, float dx) override;
    void partialDerivatives(double x, double* const a, double* y, double* const dyda,
                            int na) override;
    double fitValue(double x, double* const a) override;
};

// a1 + a2*a3^2 / sqrt((a3^2 - x^2)^2 + a3^2*x^2/a4^2): a3 the resonance, a4 the quality.
class CIP_EXPORT CIPSimpleHarmonicOscillatorFit : public CIPNonLinearFit {
public:
    explicit CIPSimpleHarmonicOscillatorFit(int n = 0);
    CIPSimpleHarmonicOscillatorFit(const CIPSimpleHarmonicOscillatorFit&) = default;
    CIPSimpleHarmonicOscillatorFit& operator=(const CIPSimpleHarmonicOscillatorFit&) = delete;
    ~CIPSimpleHarmonicOscillatorFit() override;

    bool compute(float* values, float x0, float dx) override;
    void partialDerivatives(double x, double* const a, double* y, double* const dyda,
                            int na) override;
    double fitValue(double x, double* const a) override;
};

// K*((L/(L - x))^2 - 1 + 4x/L) with L = params[1], K = wormLikeConst; fitted by a
// one-parameter search over L.
class CIP_EXPORT CIPWormLikeChainFit : public CIPNonLinearFit {
public:
    explicit CIPWormLikeChainFit(int n = 0);
    CIPWormLikeChainFit(const CIPWormLikeChainFit&) = default;
    CIPWormLikeChainFit& operator=(const CIPWormLikeChainFit&) = delete;
    ~CIPWormLikeChainFit() override;

    bool compute(float* values, float x0, float dx) override;
    bool generateFit(float* out, int n) override;
    void partialDerivatives(double x, double* const a, double* y, double* const dyda,
                            int na) override;
    double fitValue(double x, double* const a) override;

    void setTemperature(float t);
    void setPersistenceLength(float p);
    // 32767 / (n^2 + 3 - 4/n), n = numValues: the model reaches 32767 at x = n - 1 when L = n.
    void setWormLikeConst();

    float temperature = 298.0f;
    float wormLikeConst = 0.0f;
    float persistenceLength = 0.4f;
};
