#include "CvImageProcessing/cipprofiler.h"

#include "CvImageProcessing/cipmath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Writes the linear expansion of the reduced series p into dst: mapEnd - mapStart + 1 samples.
// Each block mean sits at the first sample of its block; the last step carries on over the
// last block and the remainder.
void expandReduced(const CIPProfilerObject& p, float* dst) {
    const int n = p.numValues;
    const float* e = p.data;
    const int r = p.reduction;
    long o = 0;
    if (n == 1) {
        // No step to continue: the single mean stands for the whole stretch.
        for (int k = 0; k < r + p.remainder; ++k) dst[o++] = e[0];
        return;
    }
    float step = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
        step = (e[i + 1] - e[i]) / static_cast<float>(r);
        for (int k = 0; k < r; ++k) dst[o++] = e[i] + static_cast<float>(k) * step;
    }
    const int last = r + p.remainder;
    for (int k = 0; k < last; ++k) dst[o++] = e[n - 1] + static_cast<float>(k) * step;
}

// The stretch start..end limited to the series; false when nothing is left.
bool clampStretch(int numValues, int& start, int& end) {
    start = std::max(start, 0);
    end = std::min(end, numValues - 1);
    return end >= start;
}

}  // namespace

CIPProfilerObject::CIPProfilerObject(CIProcessing* processing, int n)
    : CIPDataObject(processing, n) {}

CIPProfilerObject::CIPProfilerObject(const CIPProfilerObject& other)
    : CIPDataObject(other),
      mapStart(other.mapStart),
      mapEnd(other.mapEnd),
      reduction(other.reduction),
      remainder(other.remainder),
      sourceCount(other.sourceCount),
      mapped(other.mapped),
      roughnessRa(other.roughnessRa),
      roughnessRq(other.roughnessRq),
      tir(other.tir),
      wavinessWa(other.wavinessWa),
      wavinessWq(other.wavinessWq) {}

CIPProfilerObject::~CIPProfilerObject() = default;

void CIPProfilerObject::getProfilerData() { (void)copyFromShapeData(); }

bool CIPProfilerObject::mapData(CIPDataObject* source, int a, int b) {
    if (!source || !source->data) return false;
    const int n = numValues;
    if (a < 0) a = 0;
    if (b > source->numValues - 1) b = source->numValues - 1;
    const int count = b - a + 1;
    // Fewer samples than entries leaves blocks of no samples: refuse instead of dividing by 0.
    if (n < 1 || !data || count < n) return false;
    reduction = count / n;
    remainder = count % n;
    mapStart = a;
    mapEnd = b;
    sourceCount = source->numValues;
    mapped = true;

    const float* src = source->data + a;
    const int r = reduction;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum = 0.0;
        for (int k = 0; k < r; ++k) sum += src[static_cast<long>(i) * r + k];
        data[i] = static_cast<float>(sum / r);
    }
    if (remainder > 0) {
        const long tail = static_cast<long>(n) * r;
        for (int k = 0; k < remainder; ++k) sum += src[tail + k];
        data[n - 1] = static_cast<float>(sum / (r + remainder));
    }
    return true;
}

bool CIPProfilerObject::mapOutData(CIPDataObject* target) {
    if (!mapped || !target || !target->data || target->numValues != sourceCount || numValues < 1)
        return false;
    expandReduced(*this, target->data + mapStart);
    return true;
}

void CIPProfilerObject::smooth(int width) {
    // The next odd length at or above the width.
    const int L = static_cast<int>(static_cast<double>(width) + 0.5) | 1;
    if (L <= 1 || !data) return;
    const int N = numValues;
    const int h = L / 2;
    // The edge continuation shifts the profile by h samples: it needs more than h of them.
    if (N <= h) return;

    const double a = 0.4697 * L;
    std::vector<double> K(static_cast<size_t>(L));
    K[static_cast<size_t>(h)] = 1.0 / a;
    double W = K[static_cast<size_t>(h)];
    for (int i = 1; i <= h; ++i) {
        const double w =
            std::exp(-14.23882933 * static_cast<double>(i) * i / (static_cast<double>(L) * L)) / a;
        K[static_cast<size_t>(h - i)] = w;
        K[static_cast<size_t>(h + i)] = w;
        W += 2.0 * w;
    }

    // Mean rise over h samples at each end, over 10 samples where the series has them (fewer on
    // a short series, so that no sample beyond the ends is read).
    const float* x = data;
    const int m = std::min(10, N - h);
    double f = 0.0;
    double g = 0.0;
    for (int i = 0; i < m; ++i) {
        f += static_cast<double>(x[h + i]) - x[i];
        g += static_cast<double>(x[N - 1 - i]) - x[N - 1 - h - i];
    }
    f /= m;
    g /= m;

    auto v = [&](int j) -> double {
        if (j < 0) return x[j + h] - f;
        if (j >= N) return x[j - h] + g;
        return x[j];
    };
    std::vector<float> y(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) {
        double s = 0.0;
        if (i >= h && i + h < N) {
            const float* p = x + (i - h);
            for (int k = 0; k < L; ++k) s += K[static_cast<size_t>(k)] * p[k];
        } else {
            for (int k = 0; k < L; ++k) s += K[static_cast<size_t>(k)] * v(i - h + k);
        }
        y[static_cast<size_t>(i)] = static_cast<float>(s / W);
    }
    std::copy(y.begin(), y.end(), data);
}

bool CIPProfilerObject::lowPassFilter(CIPProfilerObject* out, CIPProfilerObject* work,
                                      double cutoff) {
    if (!out || !work) return false;
    if (!work->mapData(this, 0, numValues - 1)) return false;
    work->smooth(cipMath().round(static_cast<float>(cutoff / work->reduction)));
    (void)work->mapOutData(out);
    return true;
}

bool CIPProfilerObject::subtractDataBuffer(CIPProfilerObject* other) {
    if (!other || other->numValues != numValues || !data || !other->data) return false;
    for (int i = 0; i < numValues; ++i) data[i] -= other->data[i];
    return true;
}

bool CIPProfilerObject::computeRoughnessTIR(int start, int end, int cutoff, int lambdaS) {
    if (!data || !clampStretch(numValues, start, end)) return false;
    const int count = end - start + 1;
    auto R = std::make_unique<CIPProfilerObject>(processing, std::min(count, GetMaxReducedSize()));
    if (!R->mapData(this, start, end)) return false;

    auto C = std::make_unique<CIPProfilerObject>(*this);
    C->crossCorelate(static_cast<float>(lambdaS) / C->dataScale);
    if (!C->filteredData) return false;
    tir = C->filteredData->computeRange(start, end);

    std::fill(C->data, C->data + C->capacity, 0.0f);
    R->smooth(cutoff / R->reduction);

    // Roughness profile: the stretch minus its expanded mean line.
    std::vector<float> meanLine(static_cast<size_t>(count));
    expandReduced(*R, meanLine.data());
    for (int k = 0; k < count && start + k < numValues; ++k)
        C->data[k] = data[start + k] - meanLine[static_cast<size_t>(k)];

    C->crossCorelate(static_cast<float>(lambdaS) / C->dataScale);
    if (!C->filteredData) return false;
    roughnessRa = C->filteredData->computeRa(0, end - start);
    roughnessRq = C->filteredData->computeRms(0, end - start);
    return true;
}

bool CIPProfilerObject::computeWaviness(int start, int end, int cutoff) {
    if (!data || !clampStretch(numValues, start, end)) return false;
    const int count = end - start + 1;
    auto R = std::make_unique<CIPProfilerObject>(processing, std::min(count, GetMaxReducedSize()));
    if (!R->mapData(this, start, end)) return false;
    R->smooth(cutoff / R->reduction);
    // The least-squares line of R removed from R itself (the levelling step of removeMedian,
    // done here in place so that R's own entries are measured).
    const int n = R->numValues;
    float slope = 0.0f;
    float intercept = 0.0f;
    cipMath().leastSquaresLine(R->data, 0, R->capacity - 1, &slope, &intercept);
    cipMath().subtractLine(R->data, R->data, R->capacity, slope, intercept);
    wavinessWa = R->computeRa(0, n - 1);
    wavinessWq = R->computeRms(0, n - 1);
    return true;
}
