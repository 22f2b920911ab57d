// Peak location over a float series: the locator keeps a table of peak records and filters,
// refines and orders them; CIPPeak adds the selection of the few largest peaks a data object
// reports, with default records, valleys, level crossings and the relations of the first two.
//
// All indices (sample positions, record positions) are 32-bit: series far longer than 64 Ki
// samples are searched correctly.
#pragma once
#include "CvImageProcessing/cipexport.h"
#include "CvImageProcessing/cipmath.h"

#include <cstddef>
#include <cstdint>

class CIP_EXPORT CIPPeakLocator {
public:
    // The series is not owned; the table holds n records (n < 0 counts as 0).
    CIPPeakLocator(float* data, int n);
    // Copies get their own table (never shared): the destructor frees it.
    CIPPeakLocator(const CIPPeakLocator& other);
    CIPPeakLocator& operator=(const CIPPeakLocator& other);
    virtual ~CIPPeakLocator();

    // ---- settings ----
    void setMaxPeakDx(float dx);
    void setPeakToValleyThreshold(float t);
    void setMinPeakToPeak(int d);
    void setPeakThresh(float* values, int count);

    // ---- searches (results: records in use) ----
    int findPeaks();
    int findPeaks(bool keepEdges);
    virtual int findPeaks(int threshold, bool keepEdges, int count);
    int findValleys(float* values, float minSpacing, float minWidth, bool includeEdges);
    void findLeftInflections();
    void findRightInflections();

    // ---- record edits and filters ----
    void removePeak(int i);
    void absorbPeak(float* values, int i);
    void minSpacingFilter(int count);
    void peakToValleyThresholdFilter(int count);
    bool thresholdPeak(int i, float pct, float maxShift);
    void thresholdPeaks(int count);
    int getMaxPeakIndex(int count);
    bool sumData(int i, float pct);

    // ---- ordering of the first n records ----
    void orderBySize(int n);
    void orderByLocation(int n);
    void orderByWidth(int n);
    void orderBySum(int n);

    // Read directly by the main program and the data objects: order and widths are fixed.
    float* data;
    CIPPeakInfo* peaks;
    int32_t size;
    int32_t numPeaks;
    int32_t thresholdCount;
    int32_t minPeakToPeak;
    float peakThresh[4];
    float maxPeakDx;
    float peakToValleyThreshold;
};

class CIP_EXPORT CIPPeak : public CIPPeakLocator {
public:
    CIPPeak(float* data, int n);
    CIPPeak(const CIPPeak&) = default;
    CIPPeak& operator=(const CIPPeak&) = default;
    ~CIPPeak() override;

    using CIPPeakLocator::findPeaks;
    using CIPPeakLocator::setPeakThresh;

    // The first argument goes to the second entry.
    void setPeakThresh(float first, float second);
    void setPeakSelector(int s);

    int findPeaks(int threshold, bool keepEdges, int count) override;
    void getMaxPeaks(int count);
    void thresholdAllPeaks(float pct);
    void findValley(int count);
    int findPeakIntersections(int level, float minDistance);
    void adjustPeakLocation(int i);
    bool adjustPeakLocation();
    void setRelativePeaks();
    void swapPeaks();
    void offsetPeak(float offset);
    int getBottomPercent(float pct);
    float peakPercent(int index);
    float getPeak(int& i);
    bool getValidPeakDistance();

    int32_t peakSelector;
    int32_t lowerPeakLoc;
    int32_t higherPeakLoc;
    int32_t leftPeakLoc;
    int32_t rightPeakLoc;
    bool validPeakDistance;
};

// The main program reads these members in place (64-bit layout: vtable pointer first).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CIPPeakLocator, data) == 8);
static_assert(offsetof(CIPPeakLocator, peaks) == 16);
static_assert(offsetof(CIPPeakLocator, size) == 24);
static_assert(offsetof(CIPPeakLocator, numPeaks) == 28);
static_assert(offsetof(CIPPeakLocator, thresholdCount) == 32);
static_assert(offsetof(CIPPeakLocator, minPeakToPeak) == 36);
static_assert(offsetof(CIPPeakLocator, peakThresh) == 40);
static_assert(offsetof(CIPPeakLocator, maxPeakDx) == 56);
static_assert(offsetof(CIPPeakLocator, peakToValleyThreshold) == 60);
static_assert(sizeof(CIPPeakLocator) == 64);
static_assert(offsetof(CIPPeak, peakSelector) == 64);
static_assert(offsetof(CIPPeak, lowerPeakLoc) == 68);
static_assert(offsetof(CIPPeak, higherPeakLoc) == 72);
static_assert(offsetof(CIPPeak, leftPeakLoc) == 76);
static_assert(offsetof(CIPPeak, rightPeakLoc) == 80);
static_assert(offsetof(CIPPeak, validPeakDistance) == 84);
static_assert(sizeof(CIPPeak) == 88);
#pragma GCC diagnostic pop
