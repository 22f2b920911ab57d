// The data object's series seen as a profile: measurements over index windows and the series
// derived from it (derivative, smoothing, levelling, Fourier filters, fits, resampling).
#include <algorithm>
#include <cmath>
#include <vector>

#include "CvImageProcessing/cip2dobject.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/ciplsq.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"

namespace {

// An index window a..b inside an array of n entries.
bool windowInside(int a, int b, int n) { return a >= 0 && a <= b && b < n; }

}  // namespace

// ---- measurements ----

float CIPDataObject::computeSum(int a, int b) {
    cipMath().order(a, b);
    total = windowInside(a, b, capacity) ? cipMath().sumData(data + a, b - a + 1) : 0.0f;
    return total;
}

float CIPDataObject::computeHeight(int a, int b) {
    const bool inside = a >= 0 && b < capacity && a < capacity && b >= 0;
    height = inside ? data[b] - data[a] : 0.0f;
    return height;
}

float CIPDataObject::computeAverageHeight(int a, int b, int c, int d) {
    return computeAverageHeight(data, a, b, c, d);
}

float CIPDataObject::computeAverageHeight(float* series, int a, int b, int c, int d) {
    if (series == nullptr || !windowInside(a, b, capacity) || !windowInside(c, d, capacity)) {
        height = distance = 0.0f;
        return 0.0f;
    }
    height = cipMath().mean(series, c, d) - cipMath().mean(series, a, b);
    distance = static_cast<float>(c + d - a - b) / 2.0f;
    return height;
}

float CIPDataObject::getSlope(CIPDataObject* src, int a, int b, int c, int d) {
    if (src == nullptr) return 0.0f;
    // Both windows must also lie inside the source's own array.
    if (b >= src->capacity || d >= src->capacity) {
        height = distance = 0.0f;
        return 0.0f;
    }
    computeAverageHeight(src->data, a, b, c, d);
    return distance != 0.0f ? height / distance : 0.0f;
}

float CIPDataObject::computeLength(int a, int b) {
    CIPLine* line = shape != nullptr ? shape->getLine(0) : nullptr;
    distance = (a >= 0 && b < capacity && line != nullptr) ? line->getLength(b - a) : 0.0f;
    return distance;
}

float CIPDataObject::computeRms(int a, int b) {
    if (zoomedData) return zoomedData->computeRms(a, b);
    float mean = 0.0f;
    rms = windowInside(a, b, capacity) ? cipMath().sigma(data, a, b, mean) : 0.0f;
    return rms;
}

// Ra and the range read only inside the series (a window outside it answers 0).
float CIPDataObject::computeRa(int a, int b) {
    ra = windowInside(a, b, capacity) ? cipMath().meanAbsolute(data, a, b) : 0.0f;
    return ra;
}

float CIPDataObject::computeRange(int a, int b) {
    valueRange = windowInside(a, b, capacity) ? cipMath().range(data, a, b) : 0.0f;
    return valueRange;
}

// Mean peak-to-valley height over up to n pairs. Both lists are sorted by height descending,
// so the highest peaks pair with the shallowest valleys.
float CIPDataObject::computeRz(int a, int b, int n) {
    rz = 0.0f;
    numRzExtrema = 0;
    if (!windowInside(a, b, capacity) || b == a) return rz;
    // One record per stretch between zero crossings; a window of b - a + 1 samples has at most
    // that many stretches.
    const auto records = static_cast<size_t>(b - a + 2);
    std::vector<CIPPeakInfo> valleys(records);
    std::vector<CIPPeakInfo> peaks(records);
    int numValleys = 0;
    int numPeaks = 0;
    cipMath().localExtrema(data, a, b, valleys.data(), peaks.data(), &numValleys, &numPeaks);
    int k = std::min(numValleys, numPeaks);
    if (n < k) k = n;
    if (k < 1) return rz;
    cipMath().invertsortSize(peaks.data(), numPeaks);
    cipMath().invertsortSize(valleys.data(), numValleys);
    float sum = 0.0f;
    for (size_t i = 0; i < static_cast<size_t>(k); ++i) sum += peaks[i].height - valleys[i].height;
    rz = sum / static_cast<float>(k);
    numRzExtrema = 2 * k;
    return rz;
}

float CIPDataObject::computeRadius(int a, int b, float xStep, float zStep) {
    if (!windowInside(a, b, capacity)) {
        radius = 0.0f;
        return radius;
    }
    float xc = 0.0f;
    float zc = 0.0f;
    float err = 0.0f;
    radius = cipMath().radius(data, a, b, xStep, zStep, xc, zc, err);
    radiusCenterX = xc;
    radiusCenterY = zc;
    radiusError = err;
    return radius;
}

float CIPDataObject::computeSegmentLength(int a, int b, float xStep, float zStep) {
    segmentLength =
        windowInside(a, b, capacity) ? cipMath().segmentLength(data, a, b, xStep, zStep) : 0.0f;
    return segmentLength;
}

float CIPDataObject::computeAngle(int a, int b, float xStep, float zStep) {
    angle = windowInside(a, b, capacity) ? cipMath().angle(data, a, b, xStep, zStep) : 0.0f;
    return angle;
}

double CIPDataObject::getCos(int i) { return shape != nullptr ? shape->getCos(i) : 0.0; }

double CIPDataObject::getSin(int i) { return shape != nullptr ? shape->getSin(i) : 0.0; }

float CIPDataObject::getLineLsb(float a, float b) {
    CIPLine* line = shape != nullptr ? shape->getLine(0) : nullptr;
    return line != nullptr ? line->getLineLsb(a, b) : 0.0f;
}

// ---- derived series ----

namespace {

// A derived series that reads like its source: same scale, own extremes, all entries valid.
void finishDerived(CIPDataObject& result, CIPDataObject* src) {
    result.minData = src->minData;
    result.maxData = src->maxData;
    result.dataRange = src->dataRange;
    result.lsb = src->lsb;
    result.dataScale = src->dataScale;
    result.dataExtremes(0);
    result.valid = true;
    result.numSamples = result.numValues;
}

}  // namespace

void CIPDataObject::derivative() {
    if (zoomedData) {
        zoomedData->derivative();
        return;
    }
    derivative(this);
}

void CIPDataObject::derivative(CIPDataObject* src) {
    if (src == nullptr) return;
    if (src->zoomedData) {
        if (!zoomedData) {
            zoomedData = std::make_unique<CIPDataObject>(processing, capacity);
            zoomedData->shape = shape;
        }
        zoomedData->derivative(src->zoomedData.get());
        return;
    }
    const int n = std::min(src->numValues, src->capacity);
    if (n < 2) return;
    derivativeData.reset();
    derivativeData = std::make_unique<CIPDataObject>(processing, n - 1);
    cipMath().derivative(src->data, derivativeData->data, n - 1);
    finishDerived(*derivativeData, src);
}

void CIPDataObject::crossCorelate(float width) {
    if (zoomedData) {
        zoomedData->crossCorelate(width);
        return;
    }
    crossCorelate(this, cipMath().round(width * dataScale));
}

void CIPDataObject::crossCorelate(CIPDataObject* src, int width) {
    if (src == nullptr) return;
    if (src->zoomedData) {
        if (!zoomedData) {
            zoomedData = std::make_unique<CIPDataObject>(processing, capacity);
            zoomedData->shape = shape;
        }
        zoomedData->crossCorelate(src->zoomedData.get(), width);
        return;
    }
    filteredData.reset();
    filteredData = std::make_unique<CIPDataObject>(processing, capacity);
    const int n = std::min(capacity, src->capacity);
    if (n > 0) cipMath().crossCorelate(src->data, filteredData->data, width, n);
    finishDerived(*filteredData, src);
}

namespace {

// The series of src minus its least-squares straight line over its first n entries, into dst.
void LevelStraightLine(const CIPDataObject& src, float* dst, int n) {
    if (n <= 0) return;
    float slope = 0.0f;
    float intercept = 0.0f;
    cipMath().leastSquaresLine(src.data, 0, n - 1, &slope, &intercept);
    cipMath().subtractLine(src.data, dst, n, slope, intercept);
}

}  // namespace

void CIPDataObject::removeMedian() {
    if (zoomedData) {
        zoomedData->removeMedian();
        return;
    }
    leveledData = std::make_unique<CIPDataObject>(processing, capacity);
    LevelStraightLine(*this, leveledData->data, capacity);
    finishDerived(*leveledData, this);
}

// The levelling applied to this object itself: its entries become src's series minus src's line.
void CIPDataObject::removeMedian(CIPDataObject* src) {
    if (src == nullptr) return;
    if (src->zoomedData) {
        if (!zoomedData) {
            zoomedData = std::make_unique<CIPDataObject>(processing, capacity);
            zoomedData->shape = shape;
        }
        zoomedData->removeMedian(src->zoomedData.get());
        return;
    }
    LevelStraightLine(*src, data, std::min(capacity, src->capacity));
    finishDerived(*this, src);
}

// With a zoomed view the whole operation runs on the view, whose levelled series is centred.
void CIPDataObject::removeCenter() {
    if (zoomedData) {
        zoomedData->removeCenter();
        return;
    }
    removeMedian();
    if (leveledData) leveledData->subtractMean();
}

void CIPDataObject::subtractMean() {
    if (zoomedData) {
        zoomedData->subtractMean();
        return;
    }
    if (data != nullptr && capacity > 0) cipMath().subtractMean(data, 0, capacity - 1);
}

void CIPDataObject::levelData(int a, int b, int c, int d, bool fresh) {
    if (!fresh && leveledData) {
        leveledData->levelData(leveledData.get(), a, b, c, d);
        return;
    }
    leveledData.reset();
    leveledData = std::make_unique<CIPDataObject>(processing, capacity);
    leveledData->levelData(this, a, b, c, d);
}

void CIPDataObject::levelData(float slope) {
    leveledData.reset();
    leveledData = std::make_unique<CIPDataObject>(processing, capacity);
    leveledData->levelData(this, slope);
}

void CIPDataObject::levelData(CIPDataObject* src, int a, int b, int c, int d) {
    if (src == nullptr || src->capacity < capacity) return;
    computeAverageHeight(src->data, a, b, c, d);
    if (distance != 0.0f && capacity > 0)
        cipMath().subtractLine(src->data, data, capacity, height / distance, 0.0f);
}

void CIPDataObject::levelData(CIPDataObject* src, float slope) {
    if (src == nullptr) return;
    const int n = std::min(capacity, src->capacity);
    float s = 0.0f;
    for (int i = 0; i < n; ++i) {
        data[i] = src->data[i] - s;
        s += slope;
    }
}

void CIPDataObject::highPass(float f) {
    filteredData.reset();
    filteredData = std::make_unique<CIPDataObject>(processing, numValues);
    if (numValues <= 0) return;
    std::copy_n(data, numValues, filteredData->data);
    filteredData->highPass(0, numValues - 1, f * dataScale);
}

void CIPDataObject::lowPass(float f) {
    filteredData.reset();
    filteredData = std::make_unique<CIPDataObject>(processing, numValues);
    if (numValues <= 0) return;
    std::copy_n(data, numValues, filteredData->data);
    filteredData->lowPass(0, numValues - 1, f * dataScale);
}

void CIPDataObject::bandPass(float f1, float f2) {
    filteredData.reset();
    filteredData = std::make_unique<CIPDataObject>(processing, numValues);
    if (numValues <= 0) return;
    std::copy_n(data, numValues, filteredData->data);
    filteredData->bandPass(0, numValues - 1, f1 * dataScale, f2 * dataScale);
}

void CIPDataObject::real1DFft(int a, int b) {
    if (zoomedData) {
        zoomedData->real1DFft(a, b);
        return;
    }
    if (!windowInside(a, b, capacity)) return;
    spectrum.reset();
    spectrum = std::make_unique<CIPReal1DFft>(data + a, b - a + 1);
    spectrum->compute();
}

// The window filters act on this object's own entries, also while a zoomed view exists: the
// spectrum is made here directly rather than through real1DFft, which would go to the view.
void CIPDataObject::highPass(int a, int b, float f) {
    if (!windowInside(a, b, capacity)) return;
    spectrum = std::make_unique<CIPReal1DFft>(data + a, b - a + 1);
    spectrum->compute();
    spectrum->highPass(f);
}

void CIPDataObject::lowPass(int a, int b, float f) {
    if (!windowInside(a, b, capacity)) return;
    spectrum = std::make_unique<CIPReal1DFft>(data + a, b - a + 1);
    spectrum->compute();
    spectrum->lowPass(f);
}

void CIPDataObject::bandPass(int a, int b, float f1, float f2) {
    if (!windowInside(a, b, capacity)) return;
    spectrum = std::make_unique<CIPReal1DFft>(data + a, b - a + 1);
    spectrum->compute();
    spectrum->bandPass(f1, f2);
}

bool CIPDataObject::leastSquaresFit(int order) {
    fit.reset();
    fit = std::make_unique<CIPCurve>();
    fit->init(order);
    fit->initLeastSquares();
    if (data != nullptr && capacity > 0) fit->addPoints(data, capacity);
    return fit->solveLeastSquares();
}

// The straight line through (i, values[i]) and (j, values[j]); coefficients ascend (constant
// term first).
bool CIPDataObject::makeLine(float* values, int i, int j) {
    if (i == j || values == nullptr) return false;
    const float slope = (values[j] - values[i]) / static_cast<float>(j - i);
    fit.reset();
    fit = std::make_unique<CIPCurve>();
    fit->init(2);
    fit->coefficients[0] = values[i] - static_cast<float>(i) * slope;
    fit->coefficients[1] = slope;
    fit->solved = true;
    return true;
}

// Stretches entries start..end linearly onto numValues output points. A stretch of fewer than
// two samples has no step and answers false, as does one longer than the series.
bool CIPDataObject::interpolate(float* out, int start, int end) {
    const int m = end - start + 1;
    if (out == nullptr || m < 2 || start < 0 || end >= capacity) return false;
    const float step = static_cast<float>(numValues - 1) / static_cast<float>(m - 1);
    if (step < 1.0f) return false;
    float position = step;
    int o = 0;
    for (int s = start; s < end; ++s) {
        const int t = std::min(cipMath().round(position), numValues - 1);
        out[o] = data[s];
        if (t > o) {
            const float inc = (data[s + 1] - data[s]) / static_cast<float>(t - o);
            for (int k = o + 1; k <= t; ++k) out[k] = out[k - 1] + inc;
        }
        position += step;
        o = t;
    }
    return true;
}
