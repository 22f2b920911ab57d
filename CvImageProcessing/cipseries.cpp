// Series members of CIPMath: helpers, statistics, smoothing, filters, spectra and geometry.
#include "CvImageProcessing/cipseries.h"

#include "CvImageProcessing/cipcontext.h"
#include "CvImageProcessing/cipconvert.h"
#include "CvImageProcessing/cipline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Visits every pixel value of a shape; false when there is none.
template <class Fn>
bool forEachShapeValue(CIPShape* s, CIProcessing* p, Fn fn) {
    if (!s || !p) return false;
    CIPPoint pt;
    bool any = false;
    for (bool more = p->getFirstData(s, pt); more; more = p->getNextData(s, pt)) {
        fn(pt.z);
        any = true;
    }
    return any;
}

}  // namespace

// ---- small helpers ----

int CIPMath::round(float x) {
    return x >= 0.0f ? cipTruncToInt(x + 0.5f) : cipTruncToInt(x - 0.5f);
}

int CIPMath::round(float x, int lo, int hi) {
    const int r = round(x);
    if (r < lo) return lo;
    return r > hi ? hi : r;
}

void CIPMath::order(int& a, int& b) {
    if (b < a) std::swap(a, b);
}

int CIPMath::lesserOf(int a, int b) { return a < b ? a : b; }

int CIPMath::greaterOf(int a, int b) { return b < a ? a : b; }

float CIPMath::lesserOf(float a, float b) { return a < b ? a : b; }

float CIPMath::greaterOf(float a, float b) { return a > b ? a : b; }

// ---- extremes and locations ----

void CIPMath::dataExtremes(float* data, int n, int& minLoc, float& min, int& maxLoc, float& max) {
    if (!data || n <= 0) return;
    minLoc = maxLoc = 0;
    min = max = data[0];
    for (int i = 1; i < n; ++i) {
        if (data[i] < min) {
            min = data[i];
            minLoc = i;
        } else if (data[i] > max) {
            max = data[i];
            maxLoc = i;
        }
    }
}

int CIPMath::getMaxAbsLoc(float* data, int start, int end) {
    int loc = start;
    for (int i = start + 1; i <= end; ++i)
        if (std::fabs(data[i]) > std::fabs(data[loc])) loc = i;
    return loc;
}

int CIPMath::getMaxLoc(float* data, int start, int end, int n) {
    int loc = start;
    for (int i = start + 1; i <= end && i < n; ++i)
        if (data[i] > data[loc]) loc = i;
    return loc;
}

int CIPMath::getMinLoc(float* data, int start, int end, int n) {
    int loc = start;
    for (int i = start + 1; i <= end && i < n; ++i)
        if (data[i] < data[loc]) loc = i;
    return loc;
}

void CIPMath::locationOfMaximum(float* data, int start, int end, float& value, int& loc, int n) {
    loc = getMaxLoc(data, start, end, n);
    if (loc >= 0 && loc < n) value = data[loc];
}

void CIPMath::locationOfMinimum(float* data, int start, int end, float& value, int& loc, int n) {
    loc = getMinLoc(data, start, end, n);
    if (loc >= 0 && loc < n) value = data[loc];
}

void CIPMath::dataExtremes(CIProcessing* p, CIPShape* s, short& min, short& max) {
    float lo = 0.0f;
    float hi = 0.0f;
    bool first = true;
    const bool any = forEachShapeValue(s, p, [&](float z) {
        if (first) {
            lo = hi = z;
            first = false;
        } else if (z < lo) {
            lo = z;
        } else if (z > hi) {
            hi = z;
        }
    });
    min = any ? CIProcessing::truncateToShort(lo) : 0;
    max = any ? CIProcessing::truncateToShort(hi) : 0;
}

// ---- centroids and windows ----

int CIPMath::centroid(float* data, int a, int b, int n) {
    order(a, b);
    if (n <= 0) return a;
    a = std::clamp(a, 0, n - 1);
    b = std::clamp(b, a, n - 1);
    int minLoc = 0;
    int maxLoc = 0;
    float lo = 0.0f;
    float hi = 0.0f;
    dataExtremes(data + a, b - a + 1, minLoc, lo, maxLoc, hi);
    float s = 0.0f;
    float m = 0.0f;
    for (int k = 0; k <= b - a; ++k) {
        const float w = data[a + k] - lo;
        s += w;
        m += static_cast<float>(k) * w;
    }
    return s != 0.0f ? a + round(m / s) : a;
}

void CIPMath::getCutoffLimits(float* data, int lowest, int index, int highest, float pct, int& lo,
                              int& hi) {
    const float cut = data[index] * (100.0f - pct) / 100.0f;
    lo = index;
    while (lo >= lowest && data[lo] > cut) --lo;
    hi = index;
    while (hi <= highest && data[hi] > cut) ++hi;
}

int CIPMath::dataCentroid(float* data, int lowest, int index, int highest, float pct, int& lo,
                          int& hi) {
    getCutoffLimits(data, lowest, index, highest, pct, lo, hi);
    return centroid(data, lo, hi, highest + 1);
}

// ---- sums, differences, buffers ----

float CIPMath::sumData(float* data, int n) {
    float s = 0.0f;
    for (int i = 0; i < n; ++i) s += data[i];
    return s;
}

float CIPMath::sumSquares(float* data, int n) {
    float s = 0.0f;
    for (int i = 0; i < n; ++i) s += data[i] * data[i];
    return s;
}

void CIPMath::normalizeBuffer(float* data, int n) { normalizeBuffer(data, data, n); }

void CIPMath::normalizeBuffer(float* src, float* dst, int n) {
    const float s = sumData(src, n);
    for (int i = 0; i < n; ++i) dst[i] = src[i] / s;
}

void CIPMath::copyBuffer(float* src, float* dst, int n) {
    if (n > 0 && src != dst) std::memmove(dst, src, static_cast<size_t>(n) * sizeof(float));
}

void CIPMath::invertData(float* data, int n) {
    if (n <= 0) return;
    int minLoc = 0;
    int maxLoc = 0;
    float lo = 0.0f;
    float hi = 0.0f;
    dataExtremes(data, n, minLoc, lo, maxLoc, hi);
    const float sum = lo + hi;
    for (int i = 0; i < n; ++i) data[i] = sum - data[i];
}

void CIPMath::integrate(float* src, float* dst, int n, bool forward) {
    if (n <= 0) return;
    float s = 0.0f;
    if (forward) {
        for (int i = 0; i < n; ++i) {
            s += src[i];
            dst[i] = s;
        }
        return;
    }
    // Read all of src before writing: the arrays may be the same.
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        s += src[n - 1 - i];
        out[static_cast<size_t>(i)] = s;
    }
    std::copy(out.begin(), out.end(), dst);
}

void CIPMath::derivative(float* src, float* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] = src[i + 1] - src[i];
}

void CIPMath::highPass(float* src, float* dst, int start, int end, int, int) {
    for (int i = start; i <= end; ++i) dst[i] = src[i];
}

// ---- statistics of a window ----

float CIPMath::mean(float* data, int start, int end) {
    const int n = end - start + 1;
    if (n <= 0) return 0.0f;
    double s = 0.0;
    for (int i = start; i <= end; ++i) s += data[i];
    return static_cast<float>(s / n);
}

float CIPMath::variance(float* data, int start, int end, float& mean) {
    const int n = end - start + 1;
    if (n <= 0) {
        mean = 0.0f;
        return 0.0f;
    }
    float s = 0.0f;
    float s2 = 0.0f;
    for (int i = start; i <= end; ++i) {
        s += data[i];
        s2 += data[i] * data[i];
    }
    const float fn = static_cast<float>(n);
    mean = s / fn;
    return s2 / fn - mean * mean;
}

float CIPMath::sigma(float* data, int start, int end, float& mean) {
    const float v = variance(data, start, end, mean);
    return v >= 0.0f ? std::sqrt(v) : 0.0f;
}

float CIPMath::meanAbsolute(float* data, int start, int end) {
    const int n = end - start + 1;
    if (n <= 0) return 0.0f;
    double s = 0.0;
    for (int i = start; i <= end; ++i) s += std::fabs(std::trunc(data[i]));
    return static_cast<float>(s / n);
}

float CIPMath::meanAbsolute(float* data, short* mask, int n) {
    double s = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (mask[i] != 0) {
            s += std::fabs(std::trunc(data[i]));
            ++count;
        }
    }
    return count > 0 ? static_cast<float>(s / count) : 0.0f;
}

float CIPMath::range(float* data, int start, int end) {
    if (end < start) return 0.0f;
    int minLoc = 0;
    int maxLoc = 0;
    float lo = 0.0f;
    float hi = 0.0f;
    dataExtremes(data + start, end - start + 1, minLoc, lo, maxLoc, hi);
    return hi - lo;
}

void CIPMath::subtractMean(float* data, int start, int end) {
    const float m = mean(data, start, end);
    for (int i = start; i <= end; ++i) data[i] -= m;
}

bool CIPMath::leastSquaresLine(float* data, int start, int end, float* slope, float* intercept) {
    const int n = end - start + 1;
    if (n < 2) {
        *slope = 0.0f;
        *intercept = 0.0f;
        return false;
    }
    // The abscissae run from start while the samples are read from data[0].
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int k = 0; k < n; ++k) {
        const double x = start + k;
        const double y = data[k];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    const double b = (n * sxy - sx * sy) / d;
    *slope = static_cast<float>(b);
    *intercept = static_cast<float>((sy - b * sx) / n);
    return true;
}

void CIPMath::subtractLine(float* src, float* dst, int n, float slope, float intercept) {
    float line = intercept;
    for (int k = 0; k < n; ++k) {
        dst[k] = src[k] - line;
        line += slope;
    }
}

// ---- percent points and offsets ----

int CIPMath::getBottomPercent(float* data, int n, float pct) {
    const float target = sumData(data, n) * pct / 100.0f;
    float before = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float cum = before + data[i];
        if (cum >= target) {
            if (i < n - 1) return (target - before < cum - target) ? i + 1 : i;
            return i;
        }
        before = cum;
    }
    return n;
}

int CIPMath::getTopPercent(float* data, int n, float pct) {
    const float target = sumData(data, n) * pct / 100.0f;
    float before = 0.0f;
    for (int i = n - 1; i >= 0; --i) {
        const float cum = before + data[i];
        if (cum >= target) {
            if (i > 0) return (target - before < cum - target) ? i - 1 : i;
            return 0;
        }
        before = cum;
    }
    return -1;
}

float CIPMath::dataPercent(float* data, int n, int index) {
    int m = 0;
    float maximum = data[0];
    for (int i = 1; i < n; ++i) {
        if (data[i] > maximum) {
            maximum = data[i];
            m = i;
        }
    }
    const float v = data[index] * 100.0f / maximum;
    return index < m ? -v : v;
}

int CIPMath::offsetData(float* data, int n, float pct) {
    if (n <= 0) return 0;
    int m = 0;
    float maximum = data[0];
    for (int i = 1; i < n; ++i) {
        if (data[i] > maximum) {
            maximum = data[i];
            m = i;
        }
    }
    float t = pct * maximum / 100.0f;
    // Indices stay 32-bit: long series must not wrap.
    int i = m;
    if (pct > 0.0f) {
        while (i < n && data[i] > t) ++i;
        if (i >= n) i = n - 1;
        if (i > m) return (data[i - 1] - t < t - data[i]) ? i - 1 : i;
        return m;
    }
    t = -t;
    while (i >= 0 && data[i] > t) --i;
    if (i < 0) i = 0;
    if (i < m) return (data[i + 1] - t < t - data[i]) ? i + 1 : i;
    return m;
}

// ---- smoothing ----

bool CIPMath::crossCorelate(float* src, float* dst, int width, int n) {
    if (!dst) return false;
    smoothTarget = dst;
    makeCorelator(width, n);
    crossCorelate(src);
    deleteCorelator();
    return true;
}

void CIPMath::makeCorelator(int width, int n) {
    if (width > n / 2 || width < 0) width = 0;
    seriesLength = n;
    deleteCorelator();
    smoothScratch.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    kernelLength = width | 1;
    kernelHalfWidth = kernelLength / 2;
    kernel.assign(static_cast<size_t>(kernelLength), 0.0f);
    const float len = static_cast<float>(kernelLength);
    const float e = len * 0.4697f;
    const float expo = -14.23883f / (len * len);
    const int half = kernelHalfWidth;
    kernel[static_cast<size_t>(half)] = 1.0f / e;
    float sides = 0.0f;
    for (int i = 1; i <= half; ++i) {
        const float w = std::exp(static_cast<float>(i * i) * expo) / e;
        kernel[static_cast<size_t>(half - i)] = w;
        kernel[static_cast<size_t>(half + i)] = w;
        sides += w;
    }
    kernelWeight = 2.0f * sides + kernel[static_cast<size_t>(half)];
}

void CIPMath::crossCorelate(float* src) {
    const int n = seriesLength;
    const int half = kernelHalfWidth;
    for (int i = 0; i < n; ++i) {
        float sum = 0.0f;
        float weight = kernelWeight;
        for (int j = -half; j <= half; ++j) {
            const float k = kernel[static_cast<size_t>(j + half)];
            const int idx = i + j;
            if (idx >= 0 && idx < n)
                sum += k * src[idx];
            else
                weight -= k;
        }
        smoothScratch[static_cast<size_t>(i)] = sum / weight;
    }
    if (n > 0) std::copy(smoothScratch.begin(), smoothScratch.begin() + n, smoothTarget);
}

void CIPMath::deleteCorelator() {
    kernel.clear();
    kernel.shrink_to_fit();
    smoothScratch.clear();
    smoothScratch.shrink_to_fit();
}

// ---- filters ----

void CIPMath::medianFilter(float* data, int n, int w) {
    if (w < 3 || w > n) return;
    const int half = (w - 1) / 2;
    const int count = n - w + 1;
    std::vector<float> filtered(static_cast<size_t>(count));
    std::vector<float> window(static_cast<size_t>(w));
    for (int i = 0; i < count; ++i) {
        std::copy(data + i, data + i + w, window.begin());
        sort(window.data(), w);
        filtered[static_cast<size_t>(i)] = window[static_cast<size_t>(half)];
    }
    std::copy(filtered.begin(), filtered.end(), data + half);
}

void CIPMath::averageFilter(float* data, int n, int w) {
    if (w < 3) return;
    for (int index = 0; index <= n - w; index += w) {
        const float m = mean(data, index, index + w - 1);
        std::fill(data + index, data + index + w, m);
    }
}

void CIPMath::convolute(short* in, float* out, int cols, int rows, float* k) {
    if (cols < 3 || rows < 3) return;
    float norm = 0.0f;
    for (int i = 0; i < 9; ++i) norm += k[i];
    if (norm == 0.0f) norm = 1.0f;
    auto px = [&](int r, int c) {
        return static_cast<float>(in[static_cast<size_t>(r) * cols + c]);
    };
    for (int r = 1; r <= rows - 2; ++r) {
        for (int c = 1; c <= cols - 2; ++c) {
            const float v = k[0] * px(r + 1, c - 1) + k[1] * px(r + 1, c) +
                            k[2] * px(r + 1, c + 1) + k[3] * px(r, c - 1) + k[4] * px(r, c) +
                            k[5] * px(r, c + 1) + k[6] * px(r - 1, c - 1) + k[7] * px(r - 1, c) +
                            k[8] * px(r - 1, c + 1);
            out[static_cast<size_t>(r) * cols + c] = v / norm;
        }
    }
    for (int r = 1; r <= rows - 2; ++r) {
        float* row = out + static_cast<size_t>(r) * cols;
        row[0] = row[1];
        row[cols - 1] = row[cols - 2];
    }
    std::copy(out + cols, out + 2 * cols, out);
    std::copy(out + static_cast<size_t>(rows - 2) * cols,
              out + static_cast<size_t>(rows - 1) * cols,
              out + static_cast<size_t>(rows - 1) * cols);
}

// ---- crossings and extrema ----

int CIPMath::crossOverValue(float* data, int start, int end, int* out, float level) {
    if (end < start) return 0;
    int count = 0;
    bool lookForRise = data[start] <= level;
    int i = start;
    for (;;) {
        if (lookForRise) {
            while (i <= end && data[i] <= level) ++i;
        } else {
            while (i <= end && data[i] >= level) ++i;
        }
        if (i > end) break;
        if (out) out[count] = i;
        ++count;
        lookForRise = !lookForRise;
    }
    return count;
}

void CIPMath::localExtrema(float* data, int start, int end, CIPPeakInfo* negatives,
                           CIPPeakInfo* positives, int* nNeg, int* nPos) {
    int neg = 0;
    int pos = 0;
    if (end >= start) {
        std::vector<int> bounds(static_cast<size_t>(end - start + 3));
        bounds[0] = start;
        const int k = crossOverValue(data, start, end, bounds.data() + 1, 0.0f);
        bounds[static_cast<size_t>(k) + 1] = end;
        for (int i = 0; i < k; ++i) {
            const int j = getMaxAbsLoc(data, bounds[static_cast<size_t>(i)],
                                       bounds[static_cast<size_t>(i) + 1]);
            CIPPeakInfo& rec = data[j] >= 0.0f ? positives[pos++] : negatives[neg++];
            rec.start = i;
            rec.loc = j;
            rec.end = i + 1;
            rec.height = data[j];
        }
    }
    if (nNeg) *nNeg = neg;
    if (nPos) *nPos = pos;
}

// ---- spectra (the transforms themselves live with the rest of the toolbox) ----

void CIPMath::powerSpectrum(float* src, float* dst, int n) {
    if (n <= 0) return;
    dst[0] = std::fabs(src[0]);
    for (int k = 1; k < (n + 1) / 2; ++k)
        dst[k] = std::sqrt(src[k] * src[k] + src[n - k] * src[n - k]);
    if (n % 2 == 0) dst[n / 2] = std::fabs(src[n / 2]);
}

// ---- profile geometry ----

float CIPMath::radius(float* data, int start, int end, float dx, float dz, float& xc, float& zc,
                      float& rms) {
    const int count = end - start + 1;
    xc = zc = rms = 0.0f;
    if (count <= 0) return 0.0f;
    const float n = static_cast<float>(count);
    const float s0 = static_cast<float>(start);
    const float sx = dx * n * (s0 + (n - 1.0f) / 2.0f);
    const float sxx = dx * dx * n * (s0 * s0 + (n - 1.0f) * (s0 + (2.0f * n - 1.0f) / 6.0f));
    float sz = 0.0f, szz = 0.0f, sxz = 0.0f, sr = 0.0f, sxr = 0.0f, szr = 0.0f;
    for (int k = 0; k < count; ++k) {
        const float x = static_cast<float>(start + k) * dx;
        const float z = data[start + k] * dz;
        const float r2 = x * x + z * z;
        sz += z;
        szz += z * z;
        sxz += x * z;
        sr += r2;
        sxr += x * r2;
        szr += z * r2;
    }
    const float v = sx * sx - n * sxx;
    const float w = sz * sz - n * szz;
    const float a = sx * sz - n * sxz;
    const float d = 2.0f * (v * w - a * a);
    if (d == 0.0f) return 0.0f;
    const float q = sxx + szz;
    const float c = sx * q - n * sxr;
    const float u = sz * q - n * szr;
    const float cx = (w * c - a * u) / d;
    const float cz = (v * u - a * c) / d;
    const float r = std::sqrt(cx * cx + cz * cz + (sr - 2.0f * (sx * cx + sz * cz)) / n);
    float dev = 0.0f;
    for (int k = 0; k < count; ++k) {
        const float x = static_cast<float>(start + k) * dx;
        const float z = data[start + k] * dz;
        const float e = r - std::sqrt((x - cx) * (x - cx) + (z - cz) * (z - cz));
        dev += e * e;
    }
    xc = cx;
    zc = cz;
    rms = std::sqrt(dev / n);
    return r;
}

float CIPMath::segmentLength(float* data, int start, int end, float dx, float dz) {
    float len = 0.0f;
    for (int i = start + 1; i <= end; ++i) {
        const float h = (data[i] - data[i - 1]) * dz;
        len += std::sqrt(h * h + dx * dx);
    }
    return len;
}

float CIPMath::angle(float* data, int i1, int i2, float dx, float dz) {
    return std::atan2((data[i2] - data[i1]) * dz, static_cast<float>(i2 - i1) * dx);
}

float CIPMath::triangleArea(short a, short b, short c, float s) {
    const float ba = static_cast<float>(b - a);
    const float bc = static_cast<float>(b - c);
    return std::sqrt((ba * ba + bc * bc) * s + 1.0f);
}

float CIPMath::triangleArea(CIProcessing* p, CIPPoint& p1, CIPPoint& p2, CIPPoint& p3, float dx,
                            float dy, float dz, float& flat) {
    if (!p || !p->getData(p1) || !p->getData(p2) || !p->getData(p3)) {
        flat = 0.0f;
        return 0.0f;
    }
    const float x = static_cast<float>(p2.x - p1.x) * dx;
    const float y = static_cast<float>(p3.y - p1.y) * dy;
    const float z21 = (p2.z - p1.z) * dz;
    const float z31 = (p3.z - p1.z) * dz;
    const float z32 = (p3.z - p2.z) * dz;
    const float a = std::sqrt(x * x + z21 * z21);
    const float b = std::sqrt(y * y + z31 * z31);
    const float c = std::sqrt(x * x + y * y + z32 * z32);
    flat = std::fabs(x * y) / 2.0f;
    const float s = (a + b + c) / 2.0f;
    // Rounding can push a degenerate triangle's product just below zero.
    const float h = s * (s - a) * (s - b) * (s - c);
    return h > 0.0f ? std::sqrt(h) : 0.0f;
}

float CIPMath::lineLength(CIPPoint& p1, CIPPoint& p2, float dxy, float dz) {
    const float x = static_cast<float>(p2.x - p1.x) * dxy;
    const float y = static_cast<float>(p2.y - p1.y) * dxy;
    const float z = (p2.z - p1.z) * dz;
    return std::sqrt(x * x + y * y + z * z);
}

// ---- statistics over the pixels of a shape ----

float CIPMath::mean(CIPShape* s, CIProcessing* p) {
    double sum = 0.0;
    long count = 0;
    if (!forEachShapeValue(s, p, [&](float z) {
            sum += z;
            ++count;
        }))
        return 0.0f;
    return static_cast<float>(sum / static_cast<double>(count));
}

float CIPMath::sigma(CIPShape* s, CIProcessing* p) {
    double sum = 0.0;
    double sum2 = 0.0;
    long count = 0;
    if (!forEachShapeValue(s, p, [&](float z) {
            sum += z;
            sum2 += static_cast<double>(z) * z;
            ++count;
        }))
        return 0.0f;
    const double m = sum / static_cast<double>(count);
    const double v = sum2 / static_cast<double>(count) - m * m;
    return v >= 0.0 ? static_cast<float>(std::sqrt(v)) : 0.0f;
}

float CIPMath::meanAbsolute(CIPShape* s, CIProcessing* p) {
    double sum = 0.0;
    long count = 0;
    if (!forEachShapeValue(s, p, [&](float z) {
            sum += std::fabs(z);
            ++count;
        }))
        return 0.0f;
    return static_cast<float>(sum / static_cast<double>(count));
}

float CIPMath::range(CIPShape* s, CIProcessing* p) {
    float lo = 0.0f;
    float hi = 0.0f;
    bool first = true;
    if (!forEachShapeValue(s, p, [&](float z) {
            if (first) {
                lo = hi = z;
                first = false;
            } else if (z < lo) {
                lo = z;
            } else if (z > hi) {
                hi = z;
            }
        }))
        return 0.0f;
    return hi - lo;
}
