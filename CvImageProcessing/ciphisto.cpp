#include "CvImageProcessing/ciphisto.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipconvert.h"
#include "CvImageProcessing/cipgrid.h"
#include "CvImageProcessing/cipline.h"
#include "CvImageProcessing/cipmath.h"
#include "CvImageProcessing/cipshape.h"
#include "CvImageProcessing/cipspan.h"

namespace {

// Entry i of a series' own array, 0 outside it.
float entryOf(const CIPDataObject& d, int i) {
    const int n = std::min(d.numValues, d.capacity);
    return (d.data != nullptr && i >= 0 && i < n) ? d.data[i] : 0.0f;
}

}  // namespace

// ======================================================================== integrals

CIPIntegral::CIPIntegral(CIProcessing* p, int n) : CIPDataObject(p, n) {}

CIPIntegral::~CIPIntegral() {
    // The view must not reach back into an object that is going away.
    if (zoomedData) static_cast<CIPIntegral*>(zoomedData.get())->viewOwner = nullptr;
    if (viewOwner != nullptr) viewOwner->zoomBase = 0.0f;
    if (source != nullptr) {
        if (source->integralLink == this) source->setIntegralLink(nullptr);
        source = nullptr;
    }
}

void CIPIntegral::sourceDestroyed(CIPDataObject* src) {
    if (source == src) source = nullptr;
    CIPDataObject::sourceDestroyed(src);
}

float CIPIntegral::sourceEntry(int i) const {
    return source != nullptr ? entryOf(*source, i) : 0.0f;
}

bool CIPIntegral::integrate(CIPDataObject* src) {
    deleteZoomedData();
    zoomBase = 0.0f;
    if (src == this) src = nullptr;  // an object cannot follow itself
    if (source != nullptr && source != src && source->integralLink == this)
        source->setIntegralLink(nullptr);
    source = src;
    if (src != nullptr) src->setIntegralLink(this);
    return integrate();
}

bool CIPIntegral::integrate() {
    valid = source != nullptr && source->valid;
    if (!valid) return false;
    const int n = std::min(numValues, capacity);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += sourceEntry(i);
        data[i] = sum;
    }
    dataExtremes(0);
    copyLsb(source);
    total = n > 0 ? data[n - 1] : 0.0f;
    numSamples = numValues;
    return valid;
}

float CIPIntegral::integrate(int a, int b) { return entryOf(*this, b) - entryOf(*this, a); }

float CIPIntegral::valueIsPercent(float v) { return total != 0.0f ? (v + zoomBase) / total : 0.0f; }

float CIPIntegral::valueIsNormalizedPercent(float v) {
    return zoomedData ? zoomedData->valueIsPercent(v) : valueIsPercent(v);
}

void CIPIntegral::zoomAt(int k, bool reverse) {
    if (!zoomedData) {
        zoomBase = k > 0 ? entryOf(*this, k - 1) : 0.0f;
        std::unique_ptr<CIPIntegral> view;
        if (reverse)
            view = std::make_unique<CIPReverseIntegral>(processing, capacity);
        else
            view = std::make_unique<CIPIntegral>(processing, capacity);
        view->autoScale = autoScale;
        view->viewOwner = this;
        zoomedData = std::move(view);
    } else if (k > 0) {
        zoomBase += entryOf(*zoomedData, k - 1);
    }
    zoomedData->integrate(source->zoomedData.get());
}

void CIPIntegral::zoom(int a, int) {
    if (source == nullptr || !source->zoomedData) return;
    zoomAt(a, false);
}

// ---------------------------------------------------------------- reverse integral

CIPReverseIntegral::CIPReverseIntegral(CIProcessing* p, int n) : CIPIntegral(p, n) {}

CIPReverseIntegral::~CIPReverseIntegral() = default;

bool CIPReverseIntegral::integrate(CIPDataObject* src) { return CIPIntegral::integrate(src); }

bool CIPReverseIntegral::integrate() {
    valid = source != nullptr && source->valid;
    if (!valid) return false;
    const int n = std::min(numValues, capacity);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum += sourceEntry(numValues - 1 - i);
        data[i] = sum;
    }
    dataExtremes(0);
    copyLsb(source);
    total = n > 0 ? data[n - 1] : 0.0f;
    numSamples = numValues;
    return valid;
}

void CIPReverseIntegral::zoom(int, int b) {
    if (source == nullptr || !source->zoomedData) return;
    zoomAt(std::max(capacity - 1 - b, 0), true);
}

// ======================================================================== reverse histogram

CIPReverseDataObject::CIPReverseDataObject(CIProcessing* p, int n) : CIPDataObject(p, n) {}

CIPReverseDataObject::~CIPReverseDataObject() = default;

void CIPReverseDataObject::countReversed(bool ranged, float lo, float hi) {
    const int n = std::min(numValues, capacity);
    if (data == nullptr || n <= 0) return;
    std::fill_n(data, n, 0.0f);
    CIPPoint p;
    if (processing != nullptr && shape != nullptr && processing->getFirstData(shape, p)) {
        do {
            if (ranged && !(p.z >= lo && p.z <= hi)) continue;
            data[cipMath().round((maxData - p.z) * dataScale, 0, n - 1)] += 1.0f;
        } while (processing->getNextData(shape, p));
    }
    dataExtremes(0);
}

bool CIPReverseDataObject::compute() {
    deleteZoomedData();
    computeDataScaleParameters();
    if (valid) countReversed(false, 0.0f, 0.0f);
    return valid;
}

bool CIPReverseDataObject::compute(int low, int high) {
    computeDataScaleParameters(low, high);
    if (valid) countReversed(true, static_cast<float>(low), static_cast<float>(high));
    return valid;
}

// ======================================================================== region histograms

CIPAreaHistogram::CIPAreaHistogram(REGION* r, CIProcessing* p, int n)
    : CIPDataObject(p, n), regions(r) {}

CIPAreaHistogram::~CIPAreaHistogram() = default;

bool CIPAreaHistogram::getNumberOfSamples() {
    numSamples = 0;
    if (regions != nullptr) {
        for (int i = 0; i < kNumRegions; ++i)
            if (regions[i].inUse != 0) ++numSamples;
    }
    minData = maxData = 0.0f;
    valid = numSamples > 0;
    return valid;
}

bool CIPAreaHistogram::collectSamples(double REGION::*field) {
    samples.reset();
    if (!getNumberOfSamples()) return false;
    samples = std::make_unique<float[]>(static_cast<size_t>(numSamples));
    int k = 0;
    for (int i = 0; i < kNumRegions; ++i) {
        if (regions[i].inUse == 0) continue;
        const auto v = static_cast<float>(regions[i].*field);
        if (k == 0) {
            minData = maxData = v;
        } else if (v < minData) {
            minData = v;
        } else if (v > maxData) {
            maxData = v;
        }
        samples[static_cast<size_t>(k++)] = v;
    }
    makeHistogram();
    return valid;
}

void CIPAreaHistogram::makeHistogram() {
    valid = numSamples != 0;
    if (!valid) return;
    // A zero range would give lsb 0; one unit keeps the bins apart.
    if (maxData == minData) maxData = minData + 1.0f;
    computeLsb();
    total = static_cast<float>(numSamples);
    const int n = std::min(numValues, capacity);
    if (data == nullptr || n <= 0) return;
    std::fill_n(data, n, 0.0f);
    for (int i = 0; i < numSamples; ++i) data[index(samples[static_cast<size_t>(i)], true)] += 1.0f;
    dataExtremes(0);
}

bool CIPAreaHistogram::compute(int low, int high) {
    if (!samples) return valid;
    const auto lo = static_cast<float>(low);
    const auto hi = static_cast<float>(high);
    int kept = 0;
    for (int i = 0; i < numSamples; ++i) {
        const float v = samples[static_cast<size_t>(i)];
        if (!(lo <= v && v <= hi)) continue;
        if (kept == 0) {
            minData = maxData = v;
        } else if (v < minData) {
            minData = v;
        } else if (v > maxData) {
            maxData = v;
        }
        samples[static_cast<size_t>(kept++)] = v;
    }
    numSamples = kept;
    makeHistogram();
    return valid;
}

bool CIPAreaHistogram::compute() { return collectSamples(&REGION::area); }

void CIPAreaHistogram::zoom(int a, int b) {
    compute(cipTruncToInt(absoluteDataValue(a, true)), cipTruncToInt(absoluteDataValue(b, true)));
}

float CIPAreaHistogram::regionValue(long region, double REGION::*field) const {
    if (regions == nullptr || region < 0 || region >= kNumRegions) return 0.0f;
    return static_cast<float>(regions[region].*field);
}

float CIPAreaHistogram::getDataValue(long region) { return regionValue(region, &REGION::area); }

CIPHeightHistogram::CIPHeightHistogram(REGION* r, CIProcessing* p, int n)
    : CIPAreaHistogram(r, p, n) {}
CIPHeightHistogram::~CIPHeightHistogram() = default;
bool CIPHeightHistogram::compute() { return collectSamples(&REGION::height); }
float CIPHeightHistogram::getDataValue(long region) { return regionValue(region, &REGION::height); }

CIPDiameterHistogram::CIPDiameterHistogram(REGION* r, CIProcessing* p, int n)
    : CIPAreaHistogram(r, p, n) {}
CIPDiameterHistogram::~CIPDiameterHistogram() = default;
bool CIPDiameterHistogram::compute() { return collectSamples(&REGION::diameter); }
float CIPDiameterHistogram::getDataValue(long region) {
    return regionValue(region, &REGION::diameter);
}

CIPLengthHistogram::CIPLengthHistogram(REGION* r, CIProcessing* p, int n)
    : CIPAreaHistogram(r, p, n) {}
CIPLengthHistogram::~CIPLengthHistogram() = default;
bool CIPLengthHistogram::compute() { return collectSamples(&REGION::length); }
float CIPLengthHistogram::getDataValue(long region) { return regionValue(region, &REGION::length); }

// ======================================================================== plain histogram

CIPHistogram::CIPHistogram() = default;

CIPHistogram::CIPHistogram(float* in, int n, int bins) { init(in, n, bins); }

CIPHistogram::~CIPHistogram() = default;

void CIPHistogram::init(float* in, int n, int bins) {
    CIPDataObject::init(nullptr, bins);
    input = in;
    numInput = n;
}

bool CIPHistogram::computeDataScaleParameters() {
    const int n = std::min(numValues, capacity);
    if (data != nullptr && n > 0) std::fill_n(data, n, 0.0f);
    // Without a value there is no range to take.
    if (input == nullptr || numInput < 1) {
        numSamples = 0;
        total = 0.0f;
        valid = false;
        return false;
    }
    minData = maxData = input[0];
    numSamples = numInput;
    for (int i = 0; i < numInput; ++i) {
        const float v = input[i];
        if (v < minData)
            minData = v;
        else if (v > maxData)
            maxData = v;
    }
    computeLsb();
    total = static_cast<float>(numSamples);
    valid = true;
    return valid;
}

bool CIPHistogram::compute() {
    deleteZoomedData();
    computeDataScaleParameters();
    const int n = std::min(numValues, capacity);
    if (valid && data != nullptr && n > 0) {
        std::fill_n(data, n, 0.0f);
        for (int i = 0; i < numInput; ++i) data[index(input[i], true)] += 1.0f;
        dataExtremes(0);
    }
    return valid;
}

// ======================================================================== shape statistics

CIPShapeStatistics::CIPShapeStatistics(CIProcessing* p) : CIPDataObject(p, 6) {
    std::fill_n(data, 6, 0.0f);
}

CIPShapeStatistics::~CIPShapeStatistics() = default;

bool CIPShapeStatistics::compute(CIPGrid* grid, float* out) {
    out[0] = out[1] = 0.0f;
    valid = true;
    const int n = grid != nullptr ? grid->getNumLines() : 0;
    if (n <= 0) return true;
    float sum = 0.0f;
    float sumSq = 0.0f;
    for (CIPSpanningLine* line = grid->getFirstLine(); line != nullptr;
         line = grid->getNextLine()) {
        const auto len = static_cast<float>(line->getLength());
        sum += len;
        sumSq += len * len;
    }
    const auto count = static_cast<float>(n);
    out[0] = sum / count;
    const float var = sumSq / count - out[0] * out[0];
    out[1] = var > 0.0f ? std::sqrt(var) : 0.0f;
    return true;
}

bool CIPShapeStatistics::compute() {
    CIPGrid* rows = shape != nullptr ? shape->grid.get() : nullptr;
    compute(rows, data + 1);
    // A shape's column grid is made on demand; without one, a temporary one from the row grid
    // serves and the caller's shape stays as it was.
    CIPGrid* cols = shape != nullptr ? shape->vGrid.get() : nullptr;
    std::unique_ptr<CIPVGrid> temp;
    if (cols == nullptr && rows != nullptr) {
        temp = std::make_unique<CIPVGrid>(shape);
        temp->makeGrid(rows);
        cols = temp.get();
    }
    compute(cols, data + 3);
    data[5] = rows != nullptr ? static_cast<float>(rows->getNumPointsInGrid()) : 0.0f;
    valid = true;
    return true;
}

CIPShapesStatistics::CIPShapesStatistics(CIProcessing* p, CIPShape* shape) {
    if (shape == nullptr) return;
    int wanted = 1;
    firstShape = shape;
    if (shape->firstSubShape != nullptr) {
        wanted = shape->numShapes;
        firstShape = shape->firstSubShape;
    }
    // The chain decides when it is shorter than the count says.
    CIPShape* s = firstShape;
    for (int i = 0; i < wanted && s != nullptr; ++i, s = s->nextShape) {
        auto st = std::make_unique<CIPShapeStatistics>(p);
        st->setShape(s);
        statistics.push_back(std::move(st));
    }
    numShapes = static_cast<int>(statistics.size());
}

CIPShapesStatistics::~CIPShapesStatistics() = default;

bool CIPShapesStatistics::compute() {
    for (auto& st : statistics) st->compute();
    for (int i = 0; i + 1 < numShapes; ++i) {
        for (int j = i + 1; j < numShapes; ++j) {
            if (statistics[static_cast<size_t>(j)]->data[5] >
                statistics[static_cast<size_t>(i)]->data[5])
                std::swap(statistics[static_cast<size_t>(i)], statistics[static_cast<size_t>(j)]);
        }
    }
    return true;
}

float* CIPShapesStatistics::getData(int i) {
    if (i < 0 || i >= numShapes) return nullptr;
    return statistics[static_cast<size_t>(i)]->data;
}

float* CIPShapesStatistics::getData(CIPPoint* p) {
    if (p == nullptr) return nullptr;
    for (auto& st : statistics) {
        CIPShape* s = st->getShape();
        if (s != nullptr && s->includedIn(p, nullptr) != nullptr) return st->data;
    }
    return nullptr;
}
