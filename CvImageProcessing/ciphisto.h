// Series made from other series or tables: running sums (integrals), the descending histogram
// of a shape, histograms over the main program's grain table and over a plain float array, and
// the span statistics of shapes and of their grains.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipexport.h"

class CIProcessing;
class CIPShape;
class CIPGrid;
class CIPPoint;

// One grain of the main program's grain analysis. The table crosses into the library by
// pointer, so the fields read here sit at fixed byte offsets; the library never writes them and
// the reserved bytes belong to the main program.
struct REGION {
    uint8_t inUse;  // non-zero: the record describes a grain
    uint8_t reserved0[111];
    double height;
    double area;
    double reserved1;
    double length;
    double reserved2;
    double diameter;
    uint8_t reserved3[16];
};
static_assert(sizeof(REGION) == 176, "grain records are 176 bytes");
static_assert(offsetof(REGION, inUse) == 0);
static_assert(offsetof(REGION, height) == 112);
static_assert(offsetof(REGION, area) == 120);
static_assert(offsetof(REGION, length) == 136);
static_assert(offsetof(REGION, diameter) == 152);

// Running sum of a source series from its first entry. It follows the source's zoom: the view
// integrates the source's view, and zoomBase carries the part of the whole sum below the window.
class CIP_EXPORT CIPIntegral : public CIPDataObject {
public:
    float zoomBase = 0.0f;
    CIPDataObject* source = nullptr;  // not owned

    CIPIntegral(CIProcessing* processing, int n);
    CIPIntegral(const CIPIntegral&) = delete;
    CIPIntegral& operator=(const CIPIntegral&) = delete;
    ~CIPIntegral() override;

    using CIPDataObject::integrate;
    void zoom(int a, int b) override;
    // Follows src from now on (src's integralLink becomes this object) and integrates it.
    bool integrate(CIPDataObject* src) override;
    // Entry b minus entry a (0 for an entry outside the series).
    float integrate(int a, int b) override;
    float valueIsPercent(float v) override;
    float valueIsNormalizedPercent(float v) override;
    // Refills the entries from the source; answers valid.
    virtual bool integrate();

    void sourceDestroyed(CIPDataObject* src) override;

protected:
    // Entry i of the source, 0 outside its series.
    float sourceEntry(int i) const;
    // Steps 3 to 5 of the zoom, with the window starting at entry k.
    void zoomAt(int k, bool reverse);

private:
    // Set in a view only: the integral whose view it is, so that deleting the view clears the
    // owner's zoomBase (deleteZoomedData is not virtual).
    CIPIntegral* viewOwner = nullptr;
};

// Running sum from the source's last entry: entry i belongs to source index n - 1 - i.
class CIP_EXPORT CIPReverseIntegral : public CIPIntegral {
public:
    CIPReverseIntegral(CIProcessing* processing, int n);
    ~CIPReverseIntegral() override;

    using CIPIntegral::integrate;
    void zoom(int a, int b) override;
    bool integrate(CIPDataObject* src) override;
    bool integrate() override;
};

// Histogram of the shape's pixel values with entry 0 holding the highest values. Reads and
// zooms keep the forward mapping of the base class.
class CIP_EXPORT CIPReverseDataObject : public CIPDataObject {
public:
    CIPReverseDataObject(CIProcessing* processing, int n);
    CIPReverseDataObject(const CIPReverseDataObject&) = delete;
    CIPReverseDataObject& operator=(const CIPReverseDataObject&) = delete;
    ~CIPReverseDataObject() override;

    bool compute() override;

protected:
    bool compute(int low, int high) override;

private:
    // Adds every pixel of the shape within [lo, hi] (all when `ranged` is false) to its bin.
    void countReversed(bool ranged, float lo, float hi);
};

// Histogram of the grains' areas over the caller's table of kNumRegions records. The height,
// length and diameter histograms differ only in the field they read.
class CIP_EXPORT CIPAreaHistogram : public CIPDataObject {
public:
    static constexpr int kNumRegions = 5000;

    std::unique_ptr<float[]>
        samples;                // values of the grains in use, table order; null until compute
    REGION* regions = nullptr;  // the caller's table; not owned

    CIPAreaHistogram(REGION* regions, CIProcessing* processing, int n);
    CIPAreaHistogram(const CIPAreaHistogram&) = delete;
    CIPAreaHistogram& operator=(const CIPAreaHistogram&) = delete;
    ~CIPAreaHistogram() override;

    // Keeps only the samples within [low, high] (for good) and bins them again.
    bool compute(int low, int high) override;
    bool compute() override;
    // Narrows the histogram in place to the values of bins a to b; there is no separate view.
    void zoom(int a, int b) override;

    using CIPDataObject::getDataValue;
    // The measured value of one grain of the table.
    float getDataValue(long region) override;

    // numSamples = grains in use; minData = maxData = 0; answers whether any grain is in use.
    bool getNumberOfSamples();
    // Bins the current samples.
    void makeHistogram();

protected:
    // compute() over one field of the records: collects the samples and bins them.
    bool collectSamples(double REGION::*field);
    // One record's field as a float; 0 without a table or outside it.
    float regionValue(long region, double REGION::*field) const;
};

class CIP_EXPORT CIPHeightHistogram : public CIPAreaHistogram {
public:
    CIPHeightHistogram(REGION* regions, CIProcessing* processing, int n);
    ~CIPHeightHistogram() override;
    using CIPAreaHistogram::compute;
    bool compute() override;
    using CIPAreaHistogram::getDataValue;
    float getDataValue(long region) override;
};

class CIP_EXPORT CIPDiameterHistogram : public CIPAreaHistogram {
public:
    CIPDiameterHistogram(REGION* regions, CIProcessing* processing, int n);
    ~CIPDiameterHistogram() override;
    using CIPAreaHistogram::compute;
    bool compute() override;
    using CIPAreaHistogram::getDataValue;
    float getDataValue(long region) override;
};

class CIP_EXPORT CIPLengthHistogram : public CIPAreaHistogram {
public:
    CIPLengthHistogram(REGION* regions, CIProcessing* processing, int n);
    ~CIPLengthHistogram() override;
    using CIPAreaHistogram::compute;
    bool compute() override;
    using CIPAreaHistogram::getDataValue;
    float getDataValue(long region) override;
};

// Histogram of a plain float array, without a context.
class CIP_EXPORT CIPHistogram : public CIPDataObject {
public:
    int numInput = 0;
    float* input = nullptr;  // the caller's values; not owned

    CIPHistogram();
    CIPHistogram(float* input, int n, int bins);
    CIPHistogram(const CIPHistogram&) = delete;
    CIPHistogram& operator=(const CIPHistogram&) = delete;
    ~CIPHistogram() override;

    using CIPDataObject::init;
    void init(float* input, int n, int bins);

    using CIPDataObject::compute;
    bool compute() override;

protected:
    bool computeDataScaleParameters() override;
};

// Six values of one shape: [1] mean and [2] deviation of its row spans, [3] and [4] of its
// column spans, [5] its pixel count; [0] is not used.
class CIP_EXPORT CIPShapeStatistics : public CIPDataObject {
public:
    explicit CIPShapeStatistics(CIProcessing* processing);
    CIPShapeStatistics(const CIPShapeStatistics&) = delete;
    CIPShapeStatistics& operator=(const CIPShapeStatistics&) = delete;
    ~CIPShapeStatistics() override;

    using CIPDataObject::compute;
    bool compute() override;
    // out[0] = mean spanning-line length of the grid, out[1] = its standard deviation.
    virtual bool compute(CIPGrid* grid, float* out);
};

// Statistics of every grain of a shape (or of the shape itself when it has none), ordered by
// area, largest first, after compute().
class CIP_EXPORT CIPShapesStatistics final {
public:
    CIPShape* firstShape = nullptr;
    int numShapes = 0;
    std::vector<std::unique_ptr<CIPShapeStatistics>> statistics;

    CIPShapesStatistics(CIProcessing* processing, CIPShape* shape);
    CIPShapesStatistics(const CIPShapesStatistics&) = delete;
    CIPShapesStatistics& operator=(const CIPShapesStatistics&) = delete;
    ~CIPShapesStatistics();

    virtual bool compute();
    // The six values of the i-th statistics in the current order; null outside 0 .. numShapes-1.
    float* getData(int i);
    // The six values of the first statistics whose shape contains p; null when none does.
    float* getData(CIPPoint* p);
};
