// 2-D result objects: a raster of a rectangular region of the image, the base of the spectra,
// the autocorrelation, the PSD and the plane-fit and calibration objects.
//
// A raster holds cols x rows values row by row: element (x, y) at index y * cols + x.
#pragma once
#include <memory>

#include "CvImageProcessing/cipdataobject.h"
#include "CvImageProcessing/cipexport.h"

class CIProcessing;
class CIPReal2DFft;

// 2-D result object (spectra, plane fits, grating); every 2-D kind derives from it.
class CIP_EXPORT CIP2DDataObject : public CIPDataObject {
public:
    CIP2DDataObject();
    CIP2DDataObject(CIProcessing* processing, int cols, int rows);
    CIP2DDataObject(const CIP2DDataObject&) = delete;
    CIP2DDataObject& operator=(const CIP2DDataObject&) = delete;
    ~CIP2DDataObject() override;

    using CIPDataObject::compute;
    bool compute() override;
    // Extremes of entries start.. into the scale fields minData/maxData; dataRange follows.
    void dataExtremes(int start) override;
    int getNumSpecDataPoints() override;
    float* getSpecData() override;
    int getNumFftDataPoints() override;
    using CIPDataObject::changeBuffer;
    // New raster of c x r values; the transform is dropped.
    virtual void changeBuffer(int c, int r);

    // Forward transform of the raster into a new transform object.
    void real2DFft();
    // Raster = inverse of the transform divided by cols * rows; 0 without a transform, else 1.
    float real2DInverseFft();
    // Forward nearest-neighbour rotation of the shape's region about the raster centre,
    // written back into the image.
    void rotate(float degrees);

    int getCols() const { return cols; }
    int getRows() const { return rows; }
    CIPReal2DFft* getTransform() const { return transform.get(); }

protected:
    // Raster minus its mean (sum / capacity), scaled into the 16-bit range when limit is set and
    // the deviation reaches 32768; answers the scale applied.
    float rescaleData(float sum, float min, float max, bool limit);

    int cols = 0;
    int rows = 0;
    std::unique_ptr<CIPReal2DFft> transform;
};

// Spectrum of a 1-D series in FFTW halfcomplex order (r0, r1 .. r(n/2), i((n+1)/2-1) .. i1).
// The series is the caller's; invert() writes the (filtered) inverse back into it.
class CIP_EXPORT CIPReal1DFft : public CIPDataObject {
public:
    CIPReal1DFft(float* series, int n);
    CIPReal1DFft(const CIPReal1DFft&) = delete;
    CIPReal1DFft& operator=(const CIPReal1DFft&) = delete;
    ~CIPReal1DFft() override;

    using CIPDataObject::compute;
    bool compute() override;
    int getNumSpecDataPoints() override;
    float* getSpecData() override;
    virtual bool highPass(float fc);
    virtual bool lowPass(float fc);
    virtual bool bandPass(float f1, float f2);
    virtual bool invert();
    // Amplitude (not squared, not scaled) of each of the n/2 + 1 frequencies.
    virtual void powerSpectrum();

    float getAmplitude(int k);
    int getMaxAmplitudePos();
    float* getSourceData() const { return sourceData; }
    // Moves the transform on to another series of the same length (line by line use).
    void setSourceData(float* series) { sourceData = series; }
    CIPDataObject* getAmplitudeData() const { return amplitudeData.get(); }

protected:
    float* sourceData = nullptr;  // not owned
    std::unique_ptr<CIPDataObject> amplitudeData;
};

// Complex 2-D spectrum: the data array stores cols x rows complex values of two doubles each
// (re, im), element (i, l) at complex index i * rows + l.
class CIP_EXPORT CIPReal2DFft : public CIP2DDataObject {
public:
    CIPReal2DFft(CIProcessing* processing, int a, int b);
    CIPReal2DFft(const CIPReal2DFft&) = delete;
    CIPReal2DFft& operator=(const CIPReal2DFft&) = delete;
    ~CIPReal2DFft() override;

    int getNumSpecDataPoints() override;
    float* getSpecData() override;
    using CIP2DDataObject::compute;
    // Transform of d's raster; needs an object of (d.rows, d.cols / 2 + 1).
    virtual bool compute(CIP2DDataObject* d);
    // Spectrum becomes |F|^2 in place (imaginary parts 0); answers the largest power.
    virtual float amplitude();
    virtual void powerSpectrum();
    virtual float* getPsdData();

    float getMinPSD();
    float getMaxPSD();
    float getMinPSDLoc();
    float getMaxPSDLoc();
    float getMinPOW();
    float getMaxPOW();
    float getSumPOW(int i, int j);

    int getNumComplex() const { return numComplex; }
    // Complex element k (0 .. numComplex - 1) of the array.
    double getReal(int k) const;
    double getImag(int k) const;
    void setComplex(int k, double re, double im);
    void* complexData() { return static_cast<void*>(data); }
    CIPDataObject* getPowData() const { return powData.get(); }
    CIPDataObject* getPsdObject() const { return psdData.get(); }

protected:
    void replaceSeries(int n);

    int numComplex = 0;
    std::unique_ptr<CIPDataObject> powData;
    std::unique_ptr<CIPDataObject> psdData;
};

// Power and PSD averaged over rings of equal spatial frequency.
class CIP_EXPORT CIPRadialFft : public CIPReal2DFft {
public:
    CIPRadialFft(CIProcessing* processing, int a, int b);
    ~CIPRadialFft() override;
    using CIPReal2DFft::compute;
    bool compute(CIP2DDataObject* d) override;
    void powerSpectrum() override;
};

// Spectrum built from the 1-D spectra of the lines of a raster: a lines of length b give
// (cols = number of lines, rows = b / 2 + 1 frequencies). Made with (line length, lines).
class CIP_EXPORT CIPReal2DFftX : public CIPReal2DFft {
public:
    CIPReal2DFftX(CIProcessing* processing, int a, int b);
    ~CIPReal2DFftX() override;
    using CIPReal2DFft::compute;
    bool compute(CIP2DDataObject* d) override;
    void powerSpectrum() override;
};

// PSD analysis object: reads its region and holds a radial (mode 0), row (mode 1) or
// column (mode 2) transform.
class CIP_EXPORT CIPPsd2D : public CIP2DDataObject {
public:
    CIPPsd2D(CIProcessing* processing, int cols, int rows);
    ~CIPPsd2D() override;

    float* getSpecData() override;
    using CIP2DDataObject::compute;
    virtual bool compute(int mode);
    virtual float* getPsdData();

    float getMinPSD();
    float getMaxPSD();
    float getMinPSDLoc();
    float getMaxPSDLoc();
    float getMinPOW();
    float getMaxPOW();
    float getSumPOW(int i, int j);
};

// 2-D circular autocorrelation of the region, scaled into the 16-bit range and written back.
class CIP_EXPORT CIPAutoCorolation : public CIP2DDataObject {
public:
    CIPAutoCorolation(CIProcessing* processing, int cols, int rows);
    ~CIPAutoCorolation() override;
    using CIP2DDataObject::compute;
    bool compute() override;

    float getPeakValue() const { return peakValue; }
    float getPeakDivisor() const { return peakDivisor; }

protected:
    float peakValue = 0.0f;
    float peakDivisor = 1.0f;
};
