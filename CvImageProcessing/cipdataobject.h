// 1-D result series: an array of floats with a linear index <-> value mapping. Its own
// computation is the histogram of the image values in its shape; every other 1-D kind
// (integrals, region histograms, profiles, fits) and the 2-D objects derive from it and refill
// the array their own way, keeping the mapping, zoom, percent functions and peak finding.
// The profile measurements and derived series are implemented in cipprofile.cpp.
#pragma once
#include <memory>

#include "CvImageProcessing/cipexport.h"

// The grain record the main program fills; defined with the region histograms.
struct REGION;

class CIProcessing;
class CIPShape;
class CIPGrid;
class CIPPeak;
class CIPReal1DFft;
class CIPCurve;

class CIP_EXPORT CIPDataObject {
public:
    // Fields are public: the main program and sibling classes read them directly.
    bool valid = false;
    int numSamples = 0;
    int numValues = 0;
    int capacity = 0;
    int minLocation = 0;
    int maxLocation = 0;
    int numRzExtrema = 0;
    // capacity entries; owned: only init, changeBuffer and the destructor (re)allocate it.
    float* data = nullptr;
    float minData = 0.0f;
    float maxData = 0.0f;
    float dataRange = 0.0f;
    float lsb = 1.0f;
    float dataScale = 1.0f;
    float zoomOffsetLow = 0.0f;
    float zoomOffsetHigh = 0.0f;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float meanValue = 0.0f;
    float distance = 0.0f;
    float height = 0.0f;
    float radiusError = 0.0f;
    float ra = 0.0f;
    float valueRange = 0.0f;
    float rms = 0.0f;
    float rz = 0.0f;
    float radius = 0.0f;
    float segmentLength = 0.0f;
    float angle = 0.0f;
    CIPDataObject* integralLink = nullptr;  // the integral following our zoom; not owned
    std::unique_ptr<CIPDataObject> zoomedData;
    std::unique_ptr<CIPDataObject> filteredData;
    CIPShape* shape = nullptr;  // owned by the context
    std::unique_ptr<CIPPeak> peak;
    CIProcessing* processing = nullptr;
    std::unique_ptr<CIPDataObject> integral;
    std::unique_ptr<CIPReal1DFft> spectrum;
    std::unique_ptr<CIPDataObject> leveledData;
    std::unique_ptr<CIPDataObject> derivativeData;
    float total = 0.0f;
    std::unique_ptr<CIPCurve> fit;
    CIPShape* maskedShape = nullptr;  // owned by the context
    bool autoScale = true;
    float radiusCenterX = 0.0f;
    float radiusCenterY = 0.0f;

    CIPDataObject(CIProcessing* processing, int n);
    CIPDataObject();
    CIPDataObject(const CIPDataObject& other);
    CIPDataObject& operator=(const CIPDataObject&) = delete;

    // ---- virtuals, in table order ----
    virtual ~CIPDataObject();
    virtual void init(CIProcessing* processing, int n);
    virtual void changeBuffer(int n);

protected:
    virtual bool compute(int low, int high);

public:
    virtual bool compute();
    virtual void zoom(int a, int b);
    virtual bool integrate(CIPDataObject* src);
    virtual float integrate(int a, int b);
    virtual int findPeaks(bool centroid, int count, int threshold);
    virtual float valueIsPercent(float v);
    virtual float valueIsNormalizedPercent(float v);
    virtual int getTopPercent(float p);

protected:
    virtual float getDataValue(long item);

public:
    virtual void dataExtremes(int start);
    virtual int getNumSpecDataPoints();
    virtual float* getSpecData();
    virtual int getNumFftDataPoints();

protected:
    virtual bool computeDataScaleParameters();
    virtual int getBottomPercent(float p);

public:
    // Called on an integral when the series it follows is destroyed first; an integral that
    // keeps its own pointer to the source clears it here (the base forgets the back link).
    virtual void sourceDestroyed(CIPDataObject* src);

    // ---- shape and scale ----
    CIPShape* getShape() { return shape; }
    void setShape(CIPShape* s) { shape = s; }
    void setAutoScale(bool on);

    // ---- index <-> value mapping (each goes to the zoomed view when there is one) ----
    float relativeDataValue(int i, bool clamp);
    float absoluteDataValue(int i, bool clamp);
    float absoluteDataValue(float v);
    float getDataValue(int i, bool clamp);
    int index(float v, bool clamp);
    int index(long item, bool clamp);
    int relativeIndex(float v, bool clamp);
    float getDataValueFromEnd(int i);
    float getData(int i);
    float* getData();
    float getMinData();
    float getMaxData();
    float getDataRange();
    float getDataScale();
    float getMaxHist();
    int getMaxLocation();

    // ---- zoom ----
    void deleteZoomedData();

    // ---- percent ----
    int getIndexAtPercent(float& percent);

    // ---- integration ----
    bool integrate(bool reverse);

    // ---- peaks ----
    float regionCentroid(int a, int b);
    void setMinPeakToPeak(int d);
    void setMaxPeakDx(float dx);
    void setPeakToValleyThreshold(float t);
    void setPeakThresh(float a, float b);
    void setPeakThresh(float* thresholds, int n);
    // The finder over data[0 .. numValues-1], made on first use.
    CIPPeak* getPeak();

    // ---- image transfer ----
    // Writes the series back into the shape's pixels; false when the shape has more points
    // than the series holds (writing stops there).
    bool copyToShapeData();

    // ---- profile measurements (cipprofile.cpp) ----
    float computeSum(int a, int b);
    float computeHeight(int a, int b);
    float computeAverageHeight(int a, int b, int c, int d);
    float getSlope(CIPDataObject* src, int a, int b, int c, int d);
    float computeLength(int a, int b);
    float computeRms(int a, int b);
    float computeRa(int a, int b);
    float computeRange(int a, int b);
    float computeRz(int a, int b, int n);
    float computeRadius(int a, int b, float xStep, float zStep);
    float computeSegmentLength(int a, int b, float xStep, float zStep);
    float computeAngle(int a, int b, float xStep, float zStep);
    double getCos(int i);
    double getSin(int i);
    float getLineLsb(float a, float b);

    // ---- derived series (cipprofile.cpp) ----
    void derivative();
    void crossCorelate(float width);
    void removeMedian();
    void removeCenter();
    void highPass(float f);
    void lowPass(float f);
    void bandPass(float f1, float f2);
    void real1DFft(int a, int b);
    bool leastSquaresFit(int order);
    bool makeLine(float* values, int i, int j);
    void levelData(CIPDataObject* src, int a, int b, int c, int d);
    void levelData(CIPDataObject* src, float slope);
    void removeMedian(CIPDataObject* src);
    void highPass(int a, int b, float f);
    void lowPass(int a, int b, float f);
    void bandPass(int a, int b, float f1, float f2);
    bool interpolate(float* out, int start, int end);

protected:
    // Members below are internal to the series family; subclasses may use them.
    CIPShape* getMaskedShape() { return maskedShape; }
    void setMaskedShape(CIPShape* s) { maskedShape = s; }
    bool computeDataScaleParameters(int low, int high);
    void computeLsb();
    void copyLsb(CIPDataObject* source);
    int getMinLocation();
    float getMajorityValue(int n, float ignored);
    void peakCentroid(int i, int n);
    float dataCentroid(short low, short high);
    void setPeakSelector(short s);
    bool copyFromShapeData();
    bool copyFromShapeData(CIPShape* s, bool extremes);
    bool copyFromShapeData(CIPGrid* g, bool extremes);
    bool copyToShapeData(CIPShape* s);
    float computeAverageHeight(float* series, int a, int b, int c, int d);
    void levelData(int a, int b, int c, int d, bool fresh);
    void levelData(float slope);
    void derivative(CIPDataObject* src);
    void crossCorelate(CIPDataObject* src, int width);
    void subtractMean();

    // The object whose integralLink points at this one (kept so either side can end the link).
    CIPDataObject* linkedSource = nullptr;

public:
    // Makes this object's integralLink point at `integral` (null ends the link), keeping both
    // sides consistent so that neither can hold a dangling pointer after a deletion.
    void setIntegralLink(CIPDataObject* integral);

private:
    void freeOwned();
    void renewPeak();
};
