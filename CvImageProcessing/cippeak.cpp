#include "CvImageProcessing/cippeak.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int clampIndex(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Moves each peak's location to the steepest rise (or fall) of the data between two of the
// peak's marks.
void moveToInflections(float* data, int size, CIPPeakInfo* peaks, int numPeaks,
                       int32_t CIPPeakInfo::*from, int32_t CIPPeakInfo::*to, bool rise) {
    if (!data || size < 2) return;
    CIPMath& m = cipMath();
    std::vector<float> d;
    for (int i = 0; i < numPeaks; ++i) {
        CIPPeakInfo& p = peaks[i];
        const int a = clampIndex(p.*from, 0, size - 1);
        const int b = clampIndex(p.*to, 0, size - 1);
        if (b <= a) continue;
        const int n = b - a;
        d.assign(static_cast<size_t>(n), 0.0f);
        m.derivative(data + a, d.data(), n);
        p.loc =
            a + (rise ? m.getMaxLoc(d.data(), 0, n - 1, n) : m.getMinLoc(d.data(), 0, n - 1, n));
    }
}

}  // namespace

// ============================== CIPPeakLocator ==============================

CIPPeakLocator::CIPPeakLocator(float* d, int n)
    : data(d),
      peaks(nullptr),
      size(n > 0 ? n : 0),
      numPeaks(0),
      thresholdCount(0),
      minPeakToPeak(0),
      peakThresh{0.0f, 0.0f, 0.0f, 0.0f},
      maxPeakDx(0.0f),
      peakToValleyThreshold(0.0f) {
    if (size > 0) peaks = new CIPPeakInfo[static_cast<size_t>(size)];
}

CIPPeakLocator::CIPPeakLocator(const CIPPeakLocator& o)
    : data(o.data),
      peaks(nullptr),
      size(o.size),
      numPeaks(o.numPeaks),
      thresholdCount(o.thresholdCount),
      minPeakToPeak(o.minPeakToPeak),
      peakThresh{o.peakThresh[0], o.peakThresh[1], o.peakThresh[2], o.peakThresh[3]},
      maxPeakDx(o.maxPeakDx),
      peakToValleyThreshold(o.peakToValleyThreshold) {
    if (size > 0) {
        peaks = new CIPPeakInfo[static_cast<size_t>(size)];
        std::copy(o.peaks, o.peaks + size, peaks);
    }
}

CIPPeakLocator& CIPPeakLocator::operator=(const CIPPeakLocator& o) {
    if (this == &o) return *this;
    CIPPeakInfo* table = nullptr;
    if (o.size > 0) {
        table = new CIPPeakInfo[static_cast<size_t>(o.size)];
        std::copy(o.peaks, o.peaks + o.size, table);
    }
    delete[] peaks;
    peaks = table;
    data = o.data;
    size = o.size;
    numPeaks = o.numPeaks;
    thresholdCount = o.thresholdCount;
    minPeakToPeak = o.minPeakToPeak;
    std::copy(o.peakThresh, o.peakThresh + 4, peakThresh);
    maxPeakDx = o.maxPeakDx;
    peakToValleyThreshold = o.peakToValleyThreshold;
    return *this;
}

CIPPeakLocator::~CIPPeakLocator() { delete[] peaks; }

// ---- settings ----

void CIPPeakLocator::setMaxPeakDx(float dx) { maxPeakDx = dx; }

void CIPPeakLocator::setPeakToValleyThreshold(float t) { peakToValleyThreshold = t; }

void CIPPeakLocator::setMinPeakToPeak(int d) { minPeakToPeak = d; }

void CIPPeakLocator::setPeakThresh(float* values, int count) {
    const int k = values ? clampIndex(count, 0, 4) : 0;
    for (int i = 0; i < k; ++i) peakThresh[i] = values[i];
    thresholdCount = k;
}

// ---- searches ----

int CIPPeakLocator::findPeaks() {
    for (int i = 0; i < size; ++i) peaks[i].init();
    numPeaks = 0;
    if (!data || size < 2) return 0;

    // 32-bit throughout: long series are searched to their end.
    const int last = size - 1;
    int e = 0;
    int start = 0;
    bool firstPass = true;
    do {
        int loc;
        if (firstPass && !(data[1] > data[0])) {
            // A series that does not rise at its start has an edge peak at sample 0.
            loc = 0;
            start = 0;
        } else {
            start = e;
            while (start < last && data[start + 1] <= data[start]) ++start;
            loc = start + 1;
            // Over rising or flat samples: loc ends on the last sample of a top plateau.
            while (loc < last && data[loc + 1] >= data[loc]) ++loc;
        }
        firstPass = false;
        loc = clampIndex(loc, 0, last);
        const float height = data[loc];
        e = loc + 1;
        while (e < last && data[e + 1] <= data[e]) ++e;
        if (start < last) {
            e = std::min(e, last);
            CIPPeakInfo& p = peaks[numPeaks];
            p.start = start;
            p.loc = loc;
            p.end = e;
            p.height = height;
            p.width = static_cast<float>(e - start + 1);
            p.centroid = static_cast<float>(loc);
            p.edgePeak = (loc == 0 || loc == last);
            ++numPeaks;
        }
    } while (start < last && numPeaks < size);
    return numPeaks;
}

int CIPPeakLocator::findPeaks(bool keepEdges) {
    findPeaks();
    if (!keepEdges) {
        if (numPeaks > 0 && peaks[0].edgePeak) removePeak(0);
        if (numPeaks > 0 && peaks[numPeaks - 1].edgePeak) removePeak(numPeaks - 1);
    }
    return numPeaks;
}

int CIPPeakLocator::findPeaks(int threshold, bool keepEdges, int /*count*/) {
    findPeaks(keepEdges);
    const float t = static_cast<float>(threshold);
    int i = 0;
    while (i < numPeaks) {
        if (!(peaks[i].height > t))
            removePeak(i);
        else
            ++i;
    }
    return numPeaks;
}

int CIPPeakLocator::findValleys(float* values, float minSpacing, float minWidth,
                                bool includeEdges) {
    CIPMath& m = cipMath();
    if (!values) {
        numPeaks = 0;
        return 0;
    }
    if (findPeaks() == 0) return 0;

    auto finish = [&](CIPPeakInfo& v) {
        v.width = static_cast<float>(v.end - v.start + 1);
        v.height = values[v.loc];
        v.edgePeak = true;
    };
    CIPPeakInfo left;
    CIPPeakInfo right;
    bool haveLeft = false;
    bool haveRight = false;
    if (includeEdges) {
        if (!peaks[0].edgePeak) {
            left.start = left.loc = peaks[0].start;
            left.end = peaks[0].loc;
            finish(left);
            haveLeft = true;
        }
        const CIPPeakInfo& lastPeak = peaks[numPeaks - 1];
        if (numPeaks > 1 && !lastPeak.edgePeak) {
            right.start = lastPeak.loc;
            right.loc = right.end = lastPeak.end;
            finish(right);
            haveRight = true;
        }
    }

    // Each record becomes the valley between its peak and the next one.
    for (int i = 0; i < numPeaks - 1; ++i) {
        CIPPeakInfo& v = peaks[i];
        v.start = v.loc;
        v.end = peaks[i + 1].loc;
        v.loc = m.getMinLoc(values, v.start, v.end, size);
        v.width = static_cast<float>(v.end - v.start + 1);
        v.height = values[v.loc];
    }
    --numPeaks;

    if (haveLeft && numPeaks < size) {
        std::copy_backward(peaks, peaks + numPeaks, peaks + numPeaks + 1);
        peaks[0] = left;
        ++numPeaks;
    }
    if (haveRight && numPeaks < size) peaks[numPeaks++] = right;

    int i = 0;
    while (i < numPeaks) {
        if (peaks[i].width < minWidth)
            absorbPeak(values, i);  // always removes record i: test the same index again
        else
            ++i;
    }
    for (i = 0; i < numPeaks - 1; ++i) {
        if (static_cast<float>(peaks[i + 1].loc - peaks[i].loc) < minSpacing) absorbPeak(values, i);
    }
    return numPeaks;
}

void CIPPeakLocator::findLeftInflections() {
    moveToInflections(data, size, peaks, numPeaks, &CIPPeakInfo::start, &CIPPeakInfo::loc, true);
}

void CIPPeakLocator::findRightInflections() {
    moveToInflections(data, size, peaks, numPeaks, &CIPPeakInfo::loc, &CIPPeakInfo::end, false);
}

// ---- record edits and filters ----

void CIPPeakLocator::removePeak(int i) {
    if (i < 0 || i >= numPeaks) return;
    std::copy(peaks + i + 1, peaks + numPeaks, peaks + i);
    --numPeaks;
    peaks[numPeaks].init();
}

void CIPPeakLocator::absorbPeak(float* values, int i) {
    if (!values || i < 0 || i >= numPeaks) return;
    CIPPeakInfo& r = peaks[i];
    const float L = values[r.start];
    const float R = values[r.end];
    int nb = -1;
    if (L < R) {
        if (i > 0) {
            nb = i - 1;
            peaks[nb].end = r.end;
        } else if (numPeaks > 1 && values[peaks[1].start] < values[peaks[1].end]) {
            nb = 1;
            peaks[nb].start = r.start;
        }
    } else {
        if (i < numPeaks - 1) {
            nb = i + 1;
            peaks[nb].start = r.start;
        } else if (i > 0 && !(values[peaks[i - 1].start] < values[peaks[i - 1].end])) {
            nb = i - 1;
            peaks[nb].end = r.end;
        }
    }
    if (nb >= 0) {
        CIPPeakInfo& n = peaks[nb];
        n.loc = cipMath().getMinLoc(values, n.start, n.end, size);
        n.width = static_cast<float>(n.end - n.start + 1);
        n.height = values[n.loc];
    }
    removePeak(i);
}

void CIPPeakLocator::minSpacingFilter(int count) {
    if (count > 2) count = std::min(count, numPeaks);
    if (numPeaks <= 0) return;
    bool removed;
    do {
        removed = false;
        // Only records in use take part, whatever count asks for.
        const int n = std::min(std::max(count, 0), numPeaks);
        orderBySize(numPeaks);
        orderByLocation(n);
        const int m = getMaxPeakIndex(n);

        // Marking sets loc to -1.
        for (int b = m; b >= 1; --b) {
            if (peaks[b].loc == -1) continue;
            int ref = peaks[b].loc;
            const float hb = peaks[b].height;
            for (int j = b - 1; j >= 0; --j) {
                if (!(ref - peaks[j].loc < minPeakToPeak)) break;
                if (count == 2 || hb >= peaks[j].height) {
                    peaks[j].loc = -1;
                } else {
                    const int jl = peaks[j].loc;
                    peaks[b].loc = -1;
                    ref = jl;
                }
            }
        }
        for (int a = m; a <= n - 2; ++a) {
            if (peaks[a].loc == -1) continue;
            for (int k = a + 1; k < n; ++k) {
                if (!(peaks[k].loc - peaks[a].loc < minPeakToPeak)) break;
                peaks[k].loc = -1;
            }
        }
        for (int i = n - 1; i >= 0; --i) {
            if (peaks[i].loc == -1) {
                removePeak(i);
                removed = true;
            }
        }
    } while (removed && numPeaks >= count);
}

void CIPPeakLocator::peakToValleyThresholdFilter(int count) {
    if (count > 2) count = std::min(count, numPeaks);
    if (numPeaks <= 0) return;
    // The window limit is the fixed sample 511, not size - 1: the analyses that use this filter
    // work on 512-sample sections, and a peak whose window runs past them is dropped whatever
    // the series length.
    constexpr int kLastWindowSample = 511;
    orderBySize(numPeaks);
    std::vector<bool> marked(static_cast<size_t>(numPeaks), false);
    for (int i = 0; i < numPeaks; ++i) {
        const CIPPeakInfo saved = peaks[i];
        thresholdPeak(i, 0.0f, static_cast<float>(size));
        const bool ok = thresholdPeak(i, peakToValleyThreshold, 5.0f);
        if (!ok || peaks[i].start < 0 || peaks[i].end > kLastWindowSample)
            marked[static_cast<size_t>(i)] = true;
        else
            peaks[i] = saved;
    }
    for (int i = numPeaks - 1; i >= 0; --i)
        if (marked[static_cast<size_t>(i)]) removePeak(i);
    orderByLocation(count);
}

bool CIPPeakLocator::thresholdPeak(int i, float pct, float maxShift) {
    if (!data || i < 0 || i >= numPeaks) return false;
    CIPPeakInfo& p = peaks[i];
    if (p.edgePeak || p.defaultedPeak || p.loc < 0 || p.loc >= size) return false;
    // Rewrites the record's start and end to the cut-off window limits.
    const int c = cipMath().dataCentroid(data, 0, p.loc, size - 1, pct, p.start, p.end);
    if (std::fabs(static_cast<float>(p.loc - c)) < maxShift) {
        p.centroid = static_cast<float>(c);
        p.loc = cipMath().round(static_cast<float>(c));
        return true;
    }
    return false;
}

void CIPPeakLocator::thresholdPeaks(int count) {
    const int n = std::min(std::max(count, 0), numPeaks);
    const int k = std::min(n, std::min(thresholdCount, 4));
    for (int i = 0; i < k; ++i) thresholdPeak(i, peakThresh[i], static_cast<float>(size));
    orderByLocation(n);
}

int CIPPeakLocator::getMaxPeakIndex(int count) {
    const int n = std::min(count, numPeaks);
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (peaks[i].height > peaks[best].height) best = i;
    return best;
}

bool CIPPeakLocator::sumData(int i, float pct) {
    if (!data || i < 0 || i >= numPeaks) return false;
    CIPPeakInfo& p = peaks[i];
    const int last = size - 1;
    // A window left outside the series by an earlier cut-off must not be read outside it.
    const int loc = clampIndex(p.loc, 0, last);
    const int lowest = clampIndex(p.start, 0, last);
    const int highest = clampIndex(p.end, 0, last);
    int lo = 0;
    int hi = 0;
    cipMath().getCutoffLimits(data, lowest, loc, highest, pct, lo, hi);
    lo = clampIndex(lo, 0, last);
    hi = clampIndex(hi, lo, last);
    p.sum = cipMath().sumData(data + lo, hi - lo + 1);
    return true;
}

// ---- ordering (only records in use are ordered) ----

void CIPPeakLocator::orderBySize(int n) {
    n = std::min(n, numPeaks);
    if (n > 1) cipMath().invertsortSize(peaks, n);
}

void CIPPeakLocator::orderByLocation(int n) {
    n = std::min(n, numPeaks);
    if (n > 1) cipMath().sortLocation(peaks, n);
}

void CIPPeakLocator::orderByWidth(int n) {
    n = std::min(n, numPeaks);
    if (n > 1) cipMath().sortWidth(peaks, n);
}

void CIPPeakLocator::orderBySum(int n) {
    n = std::min(n, numPeaks);
    if (n > 1) cipMath().sortSum(peaks, n);
}

// ================================= CIPPeak ==================================

CIPPeak::CIPPeak(float* d, int n)
    : CIPPeakLocator(d, n),
      peakSelector(0),
      lowerPeakLoc(0),
      higherPeakLoc(0),
      leftPeakLoc(0),
      rightPeakLoc(0),
      validPeakDistance(false) {
    peakThresh[0] = 0.0f;
    peakThresh[1] = 0.0f;
    thresholdCount = 2;
}

CIPPeak::~CIPPeak() = default;

void CIPPeak::setPeakThresh(float first, float second) {
    peakThresh[1] = first;
    peakThresh[0] = second;
}

void CIPPeak::setPeakSelector(int s) { peakSelector = s; }

int CIPPeak::findPeaks(int threshold, bool keepEdges, int count) {
    CIPPeakLocator::findPeaks(threshold, keepEdges, count);
    getMaxPeaks(count);
    thresholdPeaks(count);
    findValley(count);
    orderBySize(count);
    return numPeaks;
}

void CIPPeak::getMaxPeaks(int count) {
    if (count > 2) count = std::min(count, numPeaks);
    count = std::min(count, size);  // never beyond the table
    if (numPeaks >= count) {
        validPeakDistance = true;
        if (peakToValleyThreshold != 0.0f) peakToValleyThresholdFilter(count);
        minSpacingFilter(count);
    } else {
        validPeakDistance = false;
    }
    if (numPeaks < count && data) {
        CIPMath& m = cipMath();
        for (int j = numPeaks; j < count; ++j) peaks[j].defaultedPeak = true;
        if (numPeaks == 0) {
            CIPPeakInfo& p = peaks[0];
            p.loc = m.getMinLoc(data, 0, size - 1, size);
            p.height = data[p.loc];
            p.start = p.end = p.loc;
            p.centroid = static_cast<float>(p.loc);
            numPeaks = 1;
        }
        if (count == 2) {
            for (int j = numPeaks; j >= 1; --j) {
                CIPPeakInfo& p = peaks[j];
                p.loc = (size + peaks[j - 1].loc - 1) / 2;
                p.start = p.end = p.loc;
                p.width = 1.0f;
                p.centroid = static_cast<float>(p.loc);
                p.height = data[p.loc];
            }
            numPeaks = 2;
        }
    }
    orderByLocation(std::min(count, numPeaks));
}

void CIPPeak::thresholdAllPeaks(float pct) {
    if (!data) return;
    for (int i = 0; i < numPeaks; ++i) {
        CIPPeakInfo& p = peaks[i];
        if (p.edgePeak || p.defaultedPeak || p.loc < 0 || p.loc >= size) continue;
        p.loc = cipMath().dataCentroid(data, 0, p.loc, size - 1, pct, p.start, p.end);
        p.centroid = static_cast<float>(p.loc);
    }
}

void CIPPeak::findValley(int count) {
    if (count > 2) count = std::min(count, numPeaks);
    if (peakSelector != 3 || numPeaks <= 1 || !data) return;
    const int n = std::min(count, numPeaks);
    for (int i = 0; i + 1 < n; ++i) {
        CIPPeakInfo& v = peaks[i];
        v.start = v.loc;
        v.end = peaks[i + 1].loc;
        v.loc = cipMath().getMinLoc(data, v.start, v.end, size);
        v.width = static_cast<float>(v.end - v.start + 1);
        v.height = data[v.loc];
    }
    --numPeaks;
}

int CIPPeak::findPeakIntersections(int level, float minDistance) {
    for (int i = 0; i < size; ++i) peaks[i].init();
    numPeaks = 0;
    if (!data) return 0;
    CIPMath& m = cipMath();
    const float lev = static_cast<float>(level);
    int i = 0;
    while (i < size && data[i] >= lev) ++i;
    while (i < size && numPeaks < size) {
        while (i < size && data[i] < lev) ++i;
        if (i >= size) break;
        const int s = i;
        while (i < size && data[i] >= lev) ++i;
        if (i >= size) break;  // still at or above the level at the end: not a crossing
        CIPPeakInfo& p = peaks[numPeaks++];
        p.start = s;
        p.end = i;
        p.loc = m.centroid(data, s, i, size);
        p.centroid = static_cast<float>(p.loc);
        p.height = data[p.loc];
        p.width = static_cast<float>(p.end - p.start + 1);
    }
    int j = 1;
    while (j < numPeaks) {
        if (static_cast<float>(peaks[j].loc - peaks[j - 1].loc) > minDistance) {
            ++j;
            continue;
        }
        CIPPeakInfo& p = peaks[j - 1];
        p.end = peaks[j].end;
        p.loc = m.centroid(data, p.start, p.end, size);
        p.centroid = static_cast<float>(p.loc);
        p.height = data[p.loc];
        p.width = static_cast<float>(p.end - p.start + 1);
        removePeak(j);
    }
    return numPeaks;
}

void CIPPeak::adjustPeakLocation(int i) {
    if (!data || i < 0 || i >= numPeaks) return;
    CIPPeakInfo& p = peaks[i];
    const int s = p.start;
    const int e = p.end;
    const int last = size - 1;
    int leftSpan = (i == 0) ? s / 10 : (s - peaks[i - 1].end) / 10;
    int rightSpan;
    if (i == numPeaks - 1) {
        rightSpan = last - e;
        if (numPeaks > 1) rightSpan = std::min(rightSpan, leftSpan);
    } else {
        rightSpan = (peaks[i + 1].start - e) / 10;
    }
    if (i == 0) leftSpan = numPeaks > 1 ? std::min(std::min(leftSpan, rightSpan), s) : s;

    CIPMath& m = cipMath();
    // Both windows stay inside the series.
    const int l1 = clampIndex(s, 0, last);
    const int l0 = clampIndex(s - std::max(leftSpan, 0), 0, l1);
    const int r0 = clampIndex(e, 0, last);
    const int r1 = clampIndex(e + std::max(rightSpan, 0), r0, last);
    float mL = 0.0f;
    float mR = 0.0f;
    int pL = l0;
    int pR = r0;
    m.locationOfMinimum(data, l0, l1, mL, pL, size);
    m.locationOfMinimum(data, r0, r1, mR, pR, size);
    p.valleyLeft = mL < mR;
    if (p.valleyLeft) {
        p.start = 2 * pL - s;
        p.loc = pL;
        p.end = s;
    } else {
        p.start = e;
        p.loc = pR;
        p.end = 2 * pR - e;
    }
}

bool CIPPeak::adjustPeakLocation() {
    for (int i = 0; i < numPeaks; ++i) {
        adjustPeakLocation(i);
        if (i > 0 && peaks[i].valleyLeft != peaks[i - 1].valleyLeft) return i == numPeaks - 1;
    }
    return true;
}

void CIPPeak::setRelativePeaks() {
    if (size < 2) return;
    const CIPPeakInfo& a = peaks[0];
    const CIPPeakInfo& b = peaks[1];
    leftPeakLoc = std::min(a.loc, b.loc);
    rightPeakLoc = std::max(a.loc, b.loc);
    if (a.height < b.height) {
        lowerPeakLoc = a.loc;
        higherPeakLoc = b.loc;
    } else {
        lowerPeakLoc = b.loc;
        higherPeakLoc = a.loc;
    }
}

void CIPPeak::swapPeaks() {
    if (size >= 2) std::swap(peaks[0], peaks[1]);
}

void CIPPeak::offsetPeak(float offset) {
    if (!data || size < 2) return;
    peaks[1].loc = peaks[0].loc;
    peaks[1].centroid = static_cast<float>(peaks[0].loc);
    peaks[1].height = peaks[0].height;
    // The offset is the percentage of the maximum at which record 0 is placed: right of the
    // maximum when positive, left of it otherwise; the whole series is searched.
    const int loc = clampIndex(cipMath().offsetData(data, size, offset), 0, size - 1);
    peaks[0].loc = loc;
    peaks[0].centroid = static_cast<float>(loc);
    peaks[0].height = data[loc];
}

int CIPPeak::getBottomPercent(float pct) {
    if (!data) return 0;
    return cipMath().getBottomPercent(data, size, pct);
}

float CIPPeak::peakPercent(int index) {
    if (!data || index < 0 || index >= size) return 0.0f;
    return cipMath().dataPercent(data, size, index);
}

float CIPPeak::getPeak(int& i) {
    if (numPeaks <= 0) return 0.0f;
    i = clampIndex(i, 0, numPeaks - 1);
    return static_cast<float>(peaks[i].loc);
}

bool CIPPeak::getValidPeakDistance() { return validPeakDistance; }
