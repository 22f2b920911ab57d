// The library's numerical toolbox: linear algebra, special functions, sorts, series helpers,
// smoothing and filters, Fourier-transform wrappers and profile geometry; and the peak record.
#pragma once
#include "CvImageProcessing/cipexport.h"

#include <cstdint>
#include <vector>

class CIProcessing;
class CIPShape;
class CIPPoint;

// Peak record. Plain and contiguous: the main program reads `loc` and `centroid` of arrays of
// these directly, so the field order and widths are fixed.
class CIP_EXPORT CIPPeakInfo {
public:
    CIPPeakInfo() { init(); }
    ~CIPPeakInfo() = default;
    CIPPeakInfo(const CIPPeakInfo&) = default;
    CIPPeakInfo& operator=(const CIPPeakInfo&) = default;

    // Resets every field except `sum`.
    void init() {
        edgePeak = false;
        defaultedPeak = false;
        valleyLeft = false;
        start = 0;
        loc = 0;
        end = 0;
        height = -1.0f;
        centroid = 0.0f;
        width = -1.0f;
        reserved1 = -1.0f;
        reserved2 = -1.0f;
    }

    bool edgePeak;
    bool defaultedPeak;
    bool valleyLeft;
    int32_t start;
    int32_t loc;
    int32_t end;
    float height;
    float centroid;
    float width;
    float reserved1;
    float reserved2;
    float sum = 0.0f;  // init() leaves it alone; only the peak locator's sumData sets it
};

class CIP_EXPORT CIPMath {
public:
    CIPMath() = default;
    CIPMath(const CIPMath&) = default;
    CIPMath& operator=(const CIPMath&) = default;
    ~CIPMath() = default;

    // ---- unit-offset allocators (index nl..nh valid; nl must be >= 0, the library passes 1) ----
    int* ivector(long nl, long nh);
    double* dvector(long nl, long nh);
    double** dmatrix(long nrl, long nrh, long ncl, long nch);
    void free_ivector(int* v, long nl, long nh);
    void free_dvector(double* v, long nl, long nh);
    void free_dmatrix(double** m, long nrl, long nrh, long ncl, long nch);

    // ---- linear algebra (unit-offset unless noted) ----
    bool luDecomposition(double** a, int n, int* indx, double* d);
    bool luBackSubstitution(double** a, int n, int* indx, double* b);
    void mprove(double** a, double** alud, int n, int* indx, double* b, double* x);
    bool luDecomp(double* A, double* b, int n);  // A row-major 0-based n*n, b 0-based
    double dpythag(double a, double b);
    bool dsvdcmp(double** a, int m, int n, double* w, double** v);
    void dsvbksb(double** u, double* w, double** v, int m, int n, double* b, double* x);
    bool singleValDecomp(double* A, double* b, int n);
    bool singleValDecomp(double* A, double* b, double* x, int m, int n);
    bool gaussj(double** a, int n, double** b, int m);
    bool gaussJordanElimination(double* a, double* b, short n);  // 0-based row-major
    void covsrt(double** covar, int ma, int* ia, int mfit);

    // ---- random numbers and special functions ----
    double ran1(long* idum);
    double gasdev(long* idum);
    float gammln(float x);
    bool gser(float* gamser, float a, float x, float* gln);
    bool gcf(float* gammcf, float a, float x, float* gln);
    bool gammq(float a, float x, float& q);

    // ---- sorts of float arrays (0-based, in place) ----
    void piksort(int n, float* arr);
    void invertpiksort(int n, float* arr);
    void shellsort(unsigned long n, float* arr);
    bool quicksort(unsigned long n, float* arr);
    void sort(float* arr, int n);
    void invertsort(float* arr, int n);
    void invertBuffer(float* arr, int n);

    // ---- sorts of peak records by one key: insertion sort below twenty records (equal keys keep
    // their order), shell sort from twenty on ----
    void invertsortSize(CIPPeakInfo* arr, int n);
    void sortLocation(CIPPeakInfo* arr, int n);
    void sortWidth(CIPPeakInfo* arr, int n);
    void sortSum(CIPPeakInfo* arr, int n);

    // ---- polynomials (coefficients ascending, 0-based) ----
    float evaluatePolynomial(float x, float* c, int n);
    float evaluatePolynomialDerivative(float x, float* c, int n);

    // Series members. The four transform wrappers (real1DFft, real1DInverseFft, real2DFft,
    // real2DInverseFft) are defined in cipmath.cpp with the rest of the numerics above; every
    // other member below is defined in cipseries.cpp.

    // ---- small helpers ----
    int round(float x);
    int round(float x, int lo, int hi);
    void order(int& a, int& b);
    int lesserOf(int a, int b);
    int greaterOf(int a, int b);
    float lesserOf(float a, float b);
    float greaterOf(float a, float b);

    // ---- extremes and locations ----
    void dataExtremes(float* data, int n, int& minLoc, float& min, int& maxLoc, float& max);
    int getMaxAbsLoc(float* data, int start, int end);
    int getMaxLoc(float* data, int start, int end, int n);
    int getMinLoc(float* data, int start, int end, int n);
    void locationOfMaximum(float* data, int start, int end, float& value, int& loc, int n);
    void locationOfMinimum(float* data, int start, int end, float& value, int& loc, int n);
    void dataExtremes(CIProcessing* p, CIPShape* s, short& min, short& max);

    // ---- centroids and windows ----
    int centroid(float* data, int a, int b, int n);
    void getCutoffLimits(float* data, int lowest, int index, int highest, float pct, int& lo,
                         int& hi);
    int dataCentroid(float* data, int lowest, int index, int highest, float pct, int& lo, int& hi);

    // ---- sums, differences, buffers ----
    float sumData(float* data, int n);
    float sumSquares(float* data, int n);
    void normalizeBuffer(float* data, int n);
    void normalizeBuffer(float* src, float* dst, int n);
    void copyBuffer(float* src, float* dst, int n);
    void invertData(float* data, int n);
    void integrate(float* src, float* dst, int n, bool forward);
    void derivative(float* src, float* dst, int n);
    void highPass(float* src, float* dst, int start, int end, int, int);

    // ---- statistics of a window start..end ----
    float mean(float* data, int start, int end);
    float variance(float* data, int start, int end, float& mean);
    float sigma(float* data, int start, int end, float& mean);
    float meanAbsolute(float* data, int start, int end);
    float meanAbsolute(float* data, short* mask, int n);
    float range(float* data, int start, int end);
    void subtractMean(float* data, int start, int end);
    bool leastSquaresLine(float* data, int start, int end, float* slope, float* intercept);
    void subtractLine(float* src, float* dst, int n, float slope, float intercept);

    // ---- percent points and offsets ----
    int getBottomPercent(float* data, int n, float pct);
    int getTopPercent(float* data, int n, float pct);
    float dataPercent(float* data, int n, int index);
    int offsetData(float* data, int n, float pct);

    // ---- smoothing and filters ----
    bool crossCorelate(float* src, float* dst, int width, int n);
    void medianFilter(float* data, int n, int w);
    void averageFilter(float* data, int n, int w);
    void convolute(short* in, float* out, int cols, int rows, float* k);

    // ---- crossings and extrema ----
    int crossOverValue(float* data, int start, int end, int* out, float level);
    void localExtrema(float* data, int start, int end, CIPPeakInfo* negatives,
                      CIPPeakInfo* positives, int* nNeg, int* nPos);

    // ---- Fourier transforms (FFTW halfcomplex order for 1-D; rows*(cols/2+1) complex for 2-D) ----
    void real1DFft(float* src, float* dst, int n);
    void real1DInverseFft(float* src, float* dst, int n);
    // dst: rows*(cols/2+1) complex values, each two doubles (re, im), row-major.
    void real2DFft(float* src, void* dst, int rows, int cols);
    // src is left untouched; dst receives rows*cols values divided by rows*cols.
    void real2DInverseFft(void* src, float* dst, int rows, int cols);
    void powerSpectrum(float* src, float* dst, int n);

    // ---- profile geometry ----
    float radius(float* data, int start, int end, float dx, float dz, float& xc, float& zc,
                 float& rms);
    float segmentLength(float* data, int start, int end, float dx, float dz);
    float angle(float* data, int i1, int i2, float dx, float dz);
    float triangleArea(short a, short b, short c, float s);
    float triangleArea(CIProcessing* p, CIPPoint& p1, CIPPoint& p2, CIPPoint& p3, float dx,
                       float dy, float dz, float& flat);
    float lineLength(CIPPoint& p1, CIPPoint& p2, float dxy, float dz);

    // ---- statistics over the pixels of a shape ----
    float mean(CIPShape* s, CIProcessing* p);
    float sigma(CIPShape* s, CIProcessing* p);
    float meanAbsolute(CIPShape* s, CIProcessing* p);
    float range(CIPShape* s, CIProcessing* p);

    // Smoothing state; the kernel and scratch exist only during one crossCorelate call.
    int32_t kernelLength = 0;
    int32_t seriesLength = 0;
    int32_t kernelHalfWidth = 0;
    float* smoothTarget = nullptr;
    std::vector<float> kernel;
    std::vector<float> smoothScratch;
    float kernelWeight = 0.0f;

private:
    void makeCorelator(int width, int n);
    void crossCorelate(float* src);
    void deleteCorelator();
};

// The library's own shared math object (made on first use, lives until unload).
CIP_EXPORT CIPMath& cipMath();
