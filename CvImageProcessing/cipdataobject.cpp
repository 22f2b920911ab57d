#include "CvImageProcessing/cipdataobject.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CvImageProcessing/cip2dobject.h"
#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipconvert.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/ciphisto.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/ciplsq.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cippeak.h"
#include "CvImageProcessing/cipshape.h"

// ---- construction and storage ----

CIPDataObject::CIPDataObject(CIProcessing* p, int n) { init(p, n); }

CIPDataObject::CIPDataObject() { init(nullptr, 0); }

CIPDataObject::CIPDataObject(const CIPDataObject& other) {
    init(other.processing, other.numValues);
    if (data != nullptr && other.data != nullptr)
        std::copy_n(other.data, std::min(numValues, other.capacity), data);
}

CIPDataObject::~CIPDataObject() {
    freeOwned();
    delete[] data;
    data = nullptr;
}

// Deletes every owned sub-object and ends both integral links, so that no other object keeps
// a pointer into this one and this one keeps none into a deleted object.
void CIPDataObject::freeOwned() {
    deleteZoomedData();
    zoomedData.reset();
    peak.reset();
    filteredData.reset();
    integral.reset();  // its destructor ends the link to us
    leveledData.reset();
    spectrum.reset();
    derivativeData.reset();
    fit.reset();
    if (integralLink != nullptr) {
        CIPDataObject* link = integralLink;
        integralLink = nullptr;
        if (link->linkedSource == this) link->linkedSource = nullptr;
        link->sourceDestroyed(this);
    }
    if (linkedSource != nullptr) {
        if (linkedSource->integralLink == this) linkedSource->integralLink = nullptr;
        linkedSource = nullptr;
    }
}

void CIPDataObject::sourceDestroyed(CIPDataObject* src) {
    if (linkedSource == src) linkedSource = nullptr;
}

void CIPDataObject::setIntegralLink(CIPDataObject* target) {
    if (integralLink == target) {
        if (target != nullptr) target->linkedSource = this;
        return;
    }
    if (integralLink != nullptr && integralLink->linkedSource == this)
        integralLink->linkedSource = nullptr;
    integralLink = target;
    if (target == nullptr) return;
    CIPDataObject* previous = target->linkedSource;
    if (previous != nullptr && previous != this && previous->integralLink == target)
        previous->integralLink = nullptr;
    target->linkedSource = this;
}

void CIPDataObject::init(CIProcessing* p, int n) {
    // Re-initialising a live object must not leak its sub-objects nor leave links behind.
    freeOwned();
    processing = p;
    shape = p != nullptr ? p->imageShape : nullptr;
    maskedShape = nullptr;
    n = std::max(n, 0);
    numValues = capacity = n;
    delete[] data;
    data = n > 0 ? new float[static_cast<size_t>(n)] : nullptr;
    autoScale = true;
    total = 0.0f;
    numSamples = 0;
    valid = false;
    lsb = dataScale = 1.0f;
    zoomOffsetLow = zoomOffsetHigh = 0.0f;
}

void CIPDataObject::changeBuffer(int n) {
    n = std::max(n, 0);
    delete[] data;
    numValues = capacity = n;
    data = n > 0 ? new float[static_cast<size_t>(n)] : nullptr;
    renewPeak();
}

// A finder reads the array in place: after the array changes it is rebuilt over the new one,
// keeping its settings.
void CIPDataObject::renewPeak() {
    if (!peak) return;
    auto fresh = std::make_unique<CIPPeak>(data, numValues);
    fresh->thresholdCount = peak->thresholdCount;
    fresh->minPeakToPeak = peak->minPeakToPeak;
    std::copy(std::begin(peak->peakThresh), std::end(peak->peakThresh), fresh->peakThresh);
    fresh->maxPeakDx = peak->maxPeakDx;
    fresh->peakToValleyThreshold = peak->peakToValleyThreshold;
    fresh->peakSelector = peak->peakSelector;
    peak = std::move(fresh);
}

void CIPDataObject::setAutoScale(bool on) {
    autoScale = on;
    if (filteredData) filteredData->setAutoScale(on);
    if (zoomedData) zoomedData->setAutoScale(on);
    if (integralLink != nullptr) integralLink->setAutoScale(on);
}

// ---- computation ----

bool CIPDataObject::computeDataScaleParameters() {
    numSamples = 0;
    if (data != nullptr) std::fill_n(data, std::min(numValues, capacity), 0.0f);
    CIPPoint p;
    if (processing != nullptr && shape != nullptr && processing->getFirstData(shape, p)) {
        numSamples = 1;
        minData = maxData = p.z;
        while (processing->getNextData(shape, p)) {
            if (p.z < minData)
                minData = p.z;
            else if (p.z > maxData)
                maxData = p.z;
            ++numSamples;
        }
    } else {
        minData = maxData = 0.0f;
    }
    if (!autoScale) {
        minData = -32767.0f;
        maxData = 32767.0f;
    }
    computeLsb();
    total = static_cast<float>(numSamples);
    valid = total != 0.0f;
    return valid;
}

bool CIPDataObject::computeDataScaleParameters(int low, int high) {
    numSamples = 0;
    if (data != nullptr) std::fill_n(data, std::min(numValues, capacity), 0.0f);
    CIPPoint p;
    const auto lo = static_cast<float>(low);
    const auto hi = static_cast<float>(high);
    if (processing != nullptr && shape != nullptr && processing->getFirstData(shape, p)) {
        do {
            if (p.z >= lo && p.z <= hi) ++numSamples;
        } while (processing->getNextData(shape, p));
    }
    minData = autoScale ? lo : -32767.0f;
    maxData = autoScale ? hi : 32767.0f;
    computeLsb();
    total = static_cast<float>(numSamples);
    valid = total != 0.0f;
    return valid;
}

void CIPDataObject::computeLsb() {
    dataRange = maxData - minData;
    lsb = numValues >= 2 ? dataRange / static_cast<float>(numValues - 1) : 1.0f;
    dataScale = lsb != 0.0f ? 1.0f / lsb : 1.0f;
}

void CIPDataObject::copyLsb(CIPDataObject* source) {
    if (source == nullptr) return;
    minData = source->minData;
    maxData = source->maxData;
    dataRange = source->dataRange;
    lsb = source->lsb;
    dataScale = source->dataScale;
}

bool CIPDataObject::compute() {
    deleteZoomedData();
    computeDataScaleParameters();
    if (valid && numValues > 0 && numValues <= capacity) {
        std::fill_n(data, numValues, 0.0f);
        CIPPoint p;
        if (processing->getFirstData(shape, p)) {
            do {
                data[index(p.z, true)] += 1.0f;
            } while (processing->getNextData(shape, p));
        }
        dataExtremes(0);
    }
    return valid;
}

bool CIPDataObject::compute(int low, int high) {
    computeDataScaleParameters(low, high);
    if (valid && numValues > 0 && numValues <= capacity) {
        std::fill_n(data, numValues, 0.0f);
        const auto lo = static_cast<float>(low);
        const auto hi = static_cast<float>(high);
        CIPPoint p;
        if (processing->getFirstData(shape, p)) {
            do {
                if (p.z >= lo && p.z <= hi) data[index(p.z, true)] += 1.0f;
            } while (processing->getNextData(shape, p));
        }
        dataExtremes(0);
    }
    return valid;
}

void CIPDataObject::dataExtremes(int start) {
    const int n = std::min(numValues, capacity) - start;
    if (data == nullptr || start < 0 || n <= 0) return;
    cipMath().dataExtremes(data + start, n, minLocation, minValue, maxLocation, maxValue);
}

float CIPDataObject::getDataValue(long) { return 0.0f; }

// ---- index <-> value mapping ----

namespace {
int clampIndex(int i, int n) { return std::clamp(i, 0, std::max(n - 1, 0)); }
}  // namespace

float CIPDataObject::relativeDataValue(int i, bool clamp) {
    if (zoomedData) return zoomedData->relativeDataValue(i, clamp);
    if (clamp) i = clampIndex(i, numValues);
    return static_cast<float>(i) * lsb;
}

float CIPDataObject::absoluteDataValue(int i, bool clamp) {
    if (zoomedData) return zoomedData->absoluteDataValue(i, clamp);
    return relativeDataValue(i, clamp) + minData;
}

float CIPDataObject::absoluteDataValue(float v) {
    if (zoomedData) return zoomedData->absoluteDataValue(v);
    return v + minData;
}

float CIPDataObject::getDataValue(int i, bool clamp) {
    if (zoomedData) return zoomedData->getDataValue(i, clamp);
    return absoluteDataValue(i, clamp);
}

int CIPDataObject::index(float v, bool clamp) {
    if (zoomedData) return zoomedData->index(v, clamp);
    const int r = cipMath().round((v - minData) * dataScale);
    return clamp ? clampIndex(r, numValues) : r;
}

int CIPDataObject::index(long item, bool clamp) {
    if (zoomedData) return zoomedData->index(item, clamp);
    return index(getDataValue(item), clamp);
}

int CIPDataObject::relativeIndex(float v, bool clamp) {
    if (zoomedData) return zoomedData->relativeIndex(v, clamp);
    const int r = cipMath().round(v * dataScale);
    return clamp ? clampIndex(r, numValues) : r;
}

float CIPDataObject::getDataValueFromEnd(int i) {
    if (zoomedData) return zoomedData->getDataValueFromEnd(i);
    const int j = clampIndex(numValues - 1 - i, numValues);
    return static_cast<float>(j) * lsb + zoomOffsetHigh;
}

float CIPDataObject::getData(int i) {
    if (zoomedData) return zoomedData->getData(i);
    if (data == nullptr || i < 0 || i >= numValues || i >= capacity) return 0.0f;
    return data[i];
}

float* CIPDataObject::getData() {
    if (zoomedData) return zoomedData->getData();
    return data;
}

float CIPDataObject::getMinData() { return zoomedData ? zoomedData->getMinData() : minData; }
float CIPDataObject::getMaxData() { return zoomedData ? zoomedData->getMaxData() : maxData; }
float CIPDataObject::getDataRange() { return zoomedData ? zoomedData->getDataRange() : dataRange; }
float CIPDataObject::getDataScale() { return zoomedData ? zoomedData->getDataScale() : dataScale; }
float CIPDataObject::getMaxHist() { return zoomedData ? zoomedData->getMaxHist() : maxValue; }
int CIPDataObject::getMaxLocation() {
    return zoomedData ? zoomedData->getMaxLocation() : maxLocation;
}
int CIPDataObject::getMinLocation() {
    return zoomedData ? zoomedData->getMinLocation() : minLocation;
}

// ---- zoom ----

void CIPDataObject::zoom(int a, int b) {
    const int low = cipTruncToInt(getDataValue(a, false));
    const int high = cipTruncToInt(getDataValue(b, false));
    if (!zoomedData) {
        zoomedData = std::make_unique<CIPDataObject>(processing, capacity);
        zoomedData->shape = shape;
    }
    zoomedData->zoomOffsetLow = minData - static_cast<float>(low);
    zoomedData->zoomOffsetHigh = maxData - static_cast<float>(high);
    zoomedData->compute(low, high);
    if (integralLink != nullptr) {
        integralLink->zoom(a, b);
        if (integralLink->zoomedData) {
            integralLink->zoomedData->zoomOffsetLow = zoomedData->zoomOffsetLow;
            integralLink->zoomedData->zoomOffsetHigh = zoomedData->zoomOffsetHigh;
        }
    }
}

void CIPDataObject::deleteZoomedData() {
    if (zoomedData) {
        zoomedData->deleteZoomedData();
        zoomedData.reset();
    }
    if (integralLink != nullptr && integralLink != this) integralLink->deleteZoomedData();
}

// ---- percent functions ----

float CIPDataObject::valueIsPercent(float v) { return total != 0.0f ? v / total : 0.0f; }

float CIPDataObject::valueIsNormalizedPercent(float v) {
    return zoomedData ? zoomedData->valueIsPercent(v) : valueIsPercent(v);
}

int CIPDataObject::getIndexAtPercent(float& percent) {
    if (zoomedData) return zoomedData->getIndexAtPercent(percent);
    const int n = std::min(numValues, capacity);
    if (data == nullptr || n <= 0) return 0;
    const float target = percent * maxValue / 100.0f;
    int r = 0;
    while (r < n && data[r] < target) ++r;
    if (r > 0) {
        if (r == n) r = n - 1;
        if (data[r] - target > target - data[r - 1]) --r;
    }
    percent = maxValue != 0.0f ? data[r] * 100.0f / maxValue : 0.0f;
    return r;
}

int CIPDataObject::getTopPercent(float p) {
    if (data == nullptr || capacity <= 0) return 0;
    const int i = cipMath().getTopPercent(data, capacity, p);
    return cipTruncToInt(absoluteDataValue(i, false));
}

int CIPDataObject::getBottomPercent(float p) {
    if (data == nullptr || capacity <= 0) return 0;
    const int i = cipMath().getBottomPercent(data, capacity, p);
    return cipTruncToInt(absoluteDataValue(i, false));
}

float CIPDataObject::getMajorityValue(int n, float) {
    n = std::min(n, capacity);
    if (data == nullptr || n <= 0) return 0.0f;
    cipMath().dataExtremes(data, n, minLocation, minValue, maxLocation, maxValue);
    CIPHistogram bins(data, n, 5);
    bins.compute();
    return bins.getDataValue(bins.maxLocation, true);
}

// ---- integration ----

bool CIPDataObject::integrate(bool reverse) {
    if (!integral) {
        if (reverse)
            integral = std::make_unique<CIPReverseIntegral>(processing, capacity);
        else
            integral = std::make_unique<CIPIntegral>(processing, capacity);
        setIntegralLink(integral.get());
    }
    return integral->integrate(this);
}

float CIPDataObject::integrate(int a, int b) {
    if (!integral) integrate(true);
    return integral->integrate(a, b);
}

bool CIPDataObject::integrate(CIPDataObject*) { return false; }

// ---- peaks ----

CIPPeak* CIPDataObject::getPeak() {
    if (!peak) peak = std::make_unique<CIPPeak>(data, numValues);
    return peak.get();
}

int CIPDataObject::findPeaks(bool centroid, int count, int threshold) {
    if (zoomedData) return zoomedData->findPeaks(centroid, count, threshold);
    CIPPeak* finder = getPeak();
    const int n = finder->findPeaks(threshold, false, count);
    if (centroid) {
        for (int i = 0; i < count; ++i) peakCentroid(i, count);
    }
    if (count == 2) finder->setRelativePeaks();
    return n;
}

void CIPDataObject::peakCentroid(int i, int n) {
    if (zoomedData) {
        zoomedData->peakCentroid(i, n);
        return;
    }
    CIPPeak* finder = getPeak();
    // Records beyond the finder's table do not exist.
    if (i < 0 || i >= n || i >= finder->size || finder->peaks == nullptr) return;
    CIPPeakInfo& rec = finder->peaks[i];
    rec.centroid = regionCentroid(rec.start, rec.end);
    rec.loc = index(rec.centroid, true);
}

float CIPDataObject::regionCentroid(int a, int b) {
    if (zoomedData) return zoomedData->regionCentroid(a, b);
    const short low = CIProcessing::truncateToShort(getDataValue(a - 1, true));
    const short high = CIProcessing::truncateToShort(getDataValue(b + 1, true));
    return dataCentroid(low, high);
}

float CIPDataObject::dataCentroid(short low, short high) {
    if (zoomedData) return zoomedData->dataCentroid(low, high);
    double sum = 0.0;
    long count = 0;
    CIPPoint p;
    if (processing != nullptr && shape != nullptr && processing->getFirstData(shape, p)) {
        do {
            if (p.z >= low && p.z <= high) {
                sum += p.z;
                ++count;
            }
        } while (processing->getNextData(shape, p));
    }
    if (count == 0) return static_cast<float>((low + high) / 2);
    return static_cast<float>(sum / static_cast<double>(count));
}

void CIPDataObject::setMinPeakToPeak(int d) {
    if (zoomedData) {
        zoomedData->setMinPeakToPeak(d);
        return;
    }
    const float steps = lsb != 0.0f ? static_cast<float>(d) / lsb : static_cast<float>(d);
    getPeak()->setMinPeakToPeak(cipTruncToInt(steps));
}

void CIPDataObject::setMaxPeakDx(float dx) { getPeak()->setMaxPeakDx(lsb != 0.0f ? dx / lsb : dx); }

void CIPDataObject::setPeakToValleyThreshold(float t) { getPeak()->setPeakToValleyThreshold(t); }

void CIPDataObject::setPeakThresh(float a, float b) {
    if (zoomedData) {
        zoomedData->setPeakThresh(a, b);
        return;
    }
    getPeak()->setPeakThresh(a, b);
}

void CIPDataObject::setPeakThresh(float* thresholds, int n) {
    if (zoomedData) {
        zoomedData->setPeakThresh(thresholds, n);
        return;
    }
    getPeak()->CIPPeakLocator::setPeakThresh(thresholds, n);
}

void CIPDataObject::setPeakSelector(short s) {
    if (zoomedData) {
        zoomedData->setPeakSelector(s);
        return;
    }
    getPeak()->setPeakSelector(s);
}

// ---- spectrum queries ----

int CIPDataObject::getNumSpecDataPoints() {
    return spectrum ? spectrum->getNumSpecDataPoints() : 0;
}

float* CIPDataObject::getSpecData() { return spectrum ? spectrum->getSpecData() : nullptr; }

int CIPDataObject::getNumFftDataPoints() { return getNumSpecDataPoints(); }

// ---- image transfer ----

bool CIPDataObject::copyFromShapeData() { return copyFromShapeData(shape, true); }

bool CIPDataObject::copyFromShapeData(CIPShape* s, bool extremes) {
    if (s == nullptr) return false;
    return copyFromShapeData(s->grid.get(), extremes);
}

// Stores the grid's values from entry 0 on. A grid with more points than the array holds is
// cut at capacity and answers false.
bool CIPDataObject::copyFromShapeData(CIPGrid* g, bool extremes) {
    if (processing == nullptr || g == nullptr) return false;
    CIPPoint p;
    if (!processing->getFirstData(g, p)) return false;
    bool fits = true;
    numSamples = 0;
    do {
        if (numSamples >= capacity) {
            fits = false;
            break;
        }
        data[numSamples++] = p.z;
    } while (processing->getNextData(g, p));
    if (extremes) dataExtremes(0);
    return fits;
}

bool CIPDataObject::copyToShapeData() { return copyToShapeData(shape); }

// Writes entry k into the k-th point, rounded and limited to +/-32767. A shape with more
// points than the array holds is written up to capacity and answers false.
bool CIPDataObject::copyToShapeData(CIPShape* s) {
    if (processing == nullptr || s == nullptr || !s->grid) return false;
    CIPGrid* g = s->grid.get();
    CIPPoint p;
    if (!g->getFirstPoint(p)) return true;
    int k = 0;
    do {
        if (k >= capacity) return false;
        p.z = static_cast<float>(cipMath().round(data[k], -32767, 32767));
        processing->setData(p);
        ++k;
    } while (g->getNextPoint(p));
    return true;
}
